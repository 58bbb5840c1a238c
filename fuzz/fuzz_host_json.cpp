// What the host app hands the module: JSON text on Android, records and numbers on iOS. The
// input is the host's answer to every call and every callback; the readers of the bridge and
// both adapters take it. Whatever comes in, an address names somewhere, the table settings are a
// record with a text name, callbacks get a code or a record, and nothing crashes: numbers that do
// not fit an int (huge, infinite, NaN) must not reach a cast.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/BridgeAlgorithms.h"
#include "platform/android/AndroidPlatform.h"
#include "platform/android/JavaBridge.h"
#include "platform/ios/IosPlatform.h"
#include "platform/ios/ObjcBridge.h"

using namespace rarov;

namespace {

// Every host call succeeds with the input: as text, as a number read from it, or as a flag; every
// callback the module hands over is called with it at once.
class InputJava : public JavaBridge {
public:
    std::string input;
    JavaResult callStaticMethod(const std::string&, const std::string&, const std::string& signature,
                                const std::vector<JavaArg>& args) override {
        for (const auto& a : args)
            if (auto* f = std::get_if<JavaCallback>(&a)) (*f)(input);
        const std::string result = signature.substr(signature.find(')') + 1);
        if (result == "Ljava/lang/String;") return {true, input};
        if (result == "Z") return {true, !input.empty() && (input[0] & 1)};
        if (result == "I") {
            auto n = bridge::numberOf(nlohmann::json::parse(input, nullptr, false));
            return {true, n.value_or(0)};
        }
        return {true, {}};
    }
};

class InputObjc : public ObjcBridge {
public:
    nlohmann::json input;
    ObjcResult callStaticMethod(const std::string&, const std::string&,
                                const std::optional<HostRecord>& args) override {
        if (args)
            for (const auto& [name, cb] : args->callbacks)
                if (cb) cb(input);
        return {true, input};
    }
};

void checkAddresses(const std::vector<ServerAddress>& list) {
    for (const auto& a : list)
        if (a.ip.empty() || a.port < 1 || a.port > 65535) __builtin_trap();
}

// `named`: the table name was read from text and decoded (Android); iOS hands the record over as
// it comes.
void checkCreateArgs(const nlohmann::json& args, bool named = true) {
    if (!args.is_object()) __builtin_trap();
    if (named && !args.empty() && (!args.contains("room_name") || !args["room_name"].is_string())) __builtin_trap();
}

// Every value of the tree as the adapters read them, a few levels down.
void readValues(const nlohmann::json& v, int depth) {
    (void)bridge::numberOf(v);
    (void)bridge::textOf(v);
    if (depth == 0 || !v.is_structured()) return;
    for (const auto& e : v) readValues(e, depth - 1);
}

struct Adapters {
    std::shared_ptr<InputJava> java = std::make_shared<InputJava>();
    std::shared_ptr<InputObjc> objc = std::make_shared<InputObjc>();
    AndroidPlatform android{java};
    IosPlatform ios{objc};
};

Adapters& adapters() {
    static Adapters a;
    return a;
}

void exercise(Platform& p, bool namedArgs) {
    checkAddresses(p.getVokHost());
    checkCreateArgs(p.getVokCreateArgs(), namedArgs);
    (void)p.getVokRegInfo();
    (void)p.getVokGPSPosition();
    (void)p.getRemarksName();
    (void)p.getVokMethod();
    (void)p.getVokGameType();
    (void)p.getBatteryLevel();
    (void)p.getNetworkStatus();
    (void)p.getVokIsAccountChange();
    int codes = 0;
    p.requestVokReObtainIP([&](int) { ++codes; });
    p.addVokFriend("o", "hi", [&](int) { ++codes; });
    p.uploadFile(nlohmann::json{{"path", "x.amr"}}, [&](int) { ++codes; });
    p.stopRecordVoice([](const nlohmann::json& r) {
        if (!r.is_object()) __builtin_trap();
    });
    (void)codes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The adapters log every host answer they cannot use; the fuzzer reports on stderr.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    adapters();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (auto list = bridge::readAddressList(text)) checkAddresses(*list);
    if (auto args = bridge::readCreateArgs(text)) checkCreateArgs(*args);
    (void)bridge::readObject(text);
    (void)bridge::percentDecode(text);
    (void)bridge::cutUtf8(text, 12);

    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_discarded()) readValues(parsed, 4);

    Adapters& a = adapters();
    a.java->input = text;
    exercise(a.android, true);
    a.objc->input = parsed.is_discarded() ? nlohmann::json(text) : parsed;
    exercise(a.ios, false);
    return 0;
}
