// Recording fakes of the two host seams, and a runtime with the desktop host shell for the
// adapter tests.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "eng/Director.h"
#include "platform/android/JavaBridge.h"
#include "platform/ios/ObjcBridge.h"
#include "platform/windows/DesktopHost.h"
#include "runtime/Runtime.h"
#include "support/TestRuntime.h"

namespace rarov::test {

// Answers by method name; a method without an answer fails.
class FakeJava : public JavaBridge {
public:
    // One recorded call. The arguments are copied in when the call is made, so a test can still
    // read them after the caller's own vector is gone.
    struct Call {
        std::string cls, method, signature;
        std::vector<JavaArg> args;
        // The arguments as JSON, callbacks as "<fn>".
        nlohmann::json argsJson() const {
            // Set to an array at the start, because a default JSON value is null and a call
            // without arguments has to compare equal to [].
            nlohmann::json a = nlohmann::json::array();
            for (const auto& v : args) {
                if (auto* i = std::get_if<int>(&v))
                    a.push_back(*i);
                else if (auto* s = std::get_if<std::string>(&v))
                    a.push_back(*s);
                else
                    a.push_back("<fn>");
            }
            return a;
        }
        // The first callback among the arguments, or a default-constructed one when the call
        // carried none.
        JavaCallback callback() const {
            for (const auto& v : args)
                if (auto* f = std::get_if<JavaCallback>(&v)) return *f;
            return {};
        }
    };
    std::map<std::string, JavaValue> answers;
    std::vector<Call> calls;

    JavaResult callStaticMethod(const std::string& cls, const std::string& method, const std::string& signature,
                                const std::vector<JavaArg>& args) override {
        // Recorded before the answer is looked up, so a call that fails can be inspected too.
        calls.push_back({cls, method, signature, args});
        auto it = answers.find(method);
        if (it == answers.end()) return {};
        return {true, it->second};
    }
};

// Works as FakeJava does, with one record in place of the argument list. Answers go by method name
// alone, whatever the class. An answer of JSON null still counts as a success; only a missing
// entry makes the call fail.
class FakeObjc : public ObjcBridge {
public:
    struct Call {
        std::string cls, method;
        std::optional<HostRecord> args;
    };
    std::map<std::string, nlohmann::json> answers;
    std::vector<Call> calls;

    ObjcResult callStaticMethod(const std::string& cls, const std::string& method,
                                const std::optional<HostRecord>& args) override {
        calls.push_back({cls, method, args});
        auto it = answers.find(method);
        if (it == answers.end()) return {};
        return {true, it->second};
    }
};

inline constexpr const char* kRegKey = "reg-key-7";

// A fresh engine and a runtime whose host shell is the desktop one with a registration key.
struct BridgeRuntime {
    TempDir dir;
    std::unique_ptr<Runtime> rt;
    std::vector<std::string> logged;

    // The log sink set here keeps this object's address, so a BridgeRuntime has to stay where it
    // was built.
    explicit BridgeRuntime(std::shared_ptr<Platform> platform = nullptr) {
        resetEngine(dir);
        rt = std::make_unique<Runtime>(
            HostServices{std::move(platform), std::make_shared<DesktopNative>(nlohmann::json{{"regKey", kRegKey}})});
        rt->zt.log.setSink([this](const std::string& b) { logged.push_back(b); });
    }
    ~BridgeRuntime() {
        // The runtime has to go first: members are destroyed in reverse order, so logged would
        // otherwise die before the runtime whose sink writes to it.
        rt.reset();
        eng::Director::getInstance()->reset();
    }
    void advance(double seconds) { eng::Director::getInstance()->advance(seconds); }
};

}  // namespace rarov::test
