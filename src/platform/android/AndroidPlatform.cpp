/*
 * Passes the module's requests to static methods of three Java classes and turns the answers into
 * C++ values. Requests go through call(), which logs a failure and still hands the result back.
 * text() and number() build on it for methods without arguments and reduce a failed or wrongly
 * typed answer to an empty optional, so callers can choose a fallback. Code and record callbacks
 * are wrapped before they are handed over, since the host answers them in text. The constructor
 * stores the context and then registers the end function, and error and exit notices pass through
 * shared guards first.
 */
#include "platform/android/AndroidPlatform.h"

#include "framework/log/Log.h"

namespace rarov {

namespace {
constexpr const char* U = AndroidPlatform::CLASSNAME;
constexpr const char* T = AndroidPlatform::CLASSNAME_VOK;
constexpr const char* E = AndroidPlatform::CLASSNAME_ENGINE;

// The host answers a code callback with JSON text whose `ret` is the code.
JavaCallback retOf(CodeCallback cb) {
    // The wrapper holds its own copy of the callback, because the host may answer long after the
    // request returned. The wrapper itself is never empty, so the test inside is what keeps an
    // empty callback from being called.
    return [cb = std::move(cb)](const std::string& text) {
        if (!cb) return;
        auto j = bridge::readObject(text);
        // For example {"ret":3} and {"ret":"3"} both give 3, while {} or a bare 3 gives -1,
        // because the text has to be an object that holds `ret`.
        std::optional<int> ret = j && j->contains("ret") ? bridge::numberOf((*j)["ret"]) : std::nullopt;
        cb(ret.value_or(-1));
    };
}

// A record result; text that does not decode reads as a failed one.
JavaCallback recordOf(HostCallback cb) {
    // The receiver gets a record in either case: the decoded object, or {"error":-1} when the text
    // is no JSON object, so it can look for `error` without checking the type first.
    return [cb = std::move(cb)](const std::string& text) {
        if (!cb) return;
        cb(bridge::readObject(text).valueOr(nlohmann::json{{"error", -1}}));
    };
}

// The type is tested before std::get, which throws on the wrong alternative. Only an int 1 counts;
// a bool answer does not.
bool isOne(const JavaResult& r) { return r.ok && std::holds_alternative<int>(r.value) && std::get<int>(r.value) == 1; }
}  // namespace

// The order in the body matters: the end function reads the context when the host calls it, so the
// context has to be in place before the registration. The bridge and the weak factory are ready by
// then, as members are built before the body runs.
AndroidPlatform::AndroidPlatform(std::shared_ptr<JavaBridge> java, BridgeContext ctx) : _java(std::move(java)) {
    context = std::move(ctx);
    setEndDirectorFunc();
}

JavaResult AndroidPlatform::call(const char* cls, const char* method, const char* signature,
                                 std::vector<JavaArg> args) {
    // Without a bridge a default-made result takes the place of the host's answer, so callers
    // follow the same path with or without a host.
    JavaResult r = _java ? _java->callStaticMethod(cls, method, signature, args) : JavaResult{};
    if (!r.ok) logw(std::string("host call failed: ") + cls + "." + method, TAG);
    return r;
}

// For methods that take nothing and return a String. An empty optional means there was no usable
// answer, which stays distinct from an empty string; the account check depends on that difference.
std::optional<std::string> AndroidPlatform::text(const char* cls, const char* method) {
    JavaResult r = call(cls, method, "()Ljava/lang/String;");
    if (!r.ok || !std::holds_alternative<std::string>(r.value)) return std::nullopt;
    return std::get<std::string>(r.value);
}

std::optional<int> AndroidPlatform::number(const char* cls, const char* method) {
    JavaResult r = call(cls, method, "()I");
    if (!r.ok) return std::nullopt;
    if (auto* i = std::get_if<int>(&r.value)) return *i;
    // A bool is taken as 1 or 0, so comparisons such as `== 1` work whichever of the two types the
    // bridge delivers.
    if (auto* b = std::get_if<bool>(&r.value)) return *b ? 1 : 0;
    return std::nullopt;
}

nlohmann::json AndroidPlatform::getVokRegInfo() {
    auto info = text(U, "getRegInfo");
    // Without an answer the result is JSON null and no record is built. An answer that does not
    // decode still gives a record, built from an empty object and the defaults, so callers have to
    // expect both forms.
    if (!info) return nullptr;
    bridge::RegInfoHost host{bridge::readObject(*info).valueOr(nlohmann::json::object()), "android", "CN_MAIN", true};
    return bridge::buildRegInfo(host, getVokOpenId(), getVokAccessToken(), context);
}

std::string AndroidPlatform::getVokOpenId() { return text(T, "get_openid").value_or(""); }
std::string AndroidPlatform::getVokAccessToken() { return text(T, "get_access_token").value_or(""); }

// The optionals go in as they are, not through getVokOpenId(), which would turn a missing value
// into "" and hide the difference between absent and empty. Without a loginMarks function the
// comparison is with default marks.
bool AndroidPlatform::getVokIsAccountChange() {
    LoginMarks marks = context.loginMarks ? context.loginMarks() : LoginMarks{};
    return bridge::accountChanged(text(T, "get_openid"), text(T, "get_access_token"), marks);
}

void AndroidPlatform::sendUinToBugly(const std::string&) {}

// Despite the optional type the result holds a value here: "1.0.0" takes the place of a missing
// answer.
std::optional<std::string> AndroidPlatform::getBaseVersion() { return text(U, "getBaseVersion").value_or("1.0.0"); }

bool AndroidPlatform::isDebugEnv() {
    JavaResult r = call(U, "isDebugEnv", "()Z");
    if (!r.ok) return false;
    if (auto* b = std::get_if<bool>(&r.value)) return *b;
    if (auto* i = std::get_if<int>(&r.value)) return *i != 0;
    return false;
}

std::string AndroidPlatform::getLang() { return text(U, "getLang").value_or("cn"); }
// A failed call gives an empty optional, which equals no number. The tests against 1 and the test
// against 0 in judgeInBack therefore all come out false when the host does not answer.
bool AndroidPlatform::isOpenSound() { return number(T, "isOpenSound") == 1; }
bool AndroidPlatform::judgeInBack() { return number(T, "judgeInBack") == 0; }
std::string AndroidPlatform::getVoiceCacheDirectory() { return text(T, "getVoiceCacheDirectory").value_or(""); }
std::string AndroidPlatform::getImageCacheDirectory() { return text(T, "getImageCacheDirectory").value_or(""); }
bool AndroidPlatform::isEnabledWifi() { return number(U, "isEnabledWifi") == 1; }
bool AndroidPlatform::isEnabledGPRS() { return number(U, "isEnabledGPRS") == 1; }
// An unknown level reads as full, 100, while the iOS adapter answers 0 in the same case.
int AndroidPlatform::getBatteryLevel() { return number(U, "getBatteryLevel").value_or(100); }
std::optional<int> AndroidPlatform::getNetworkStatus() { return number(T, "getNetworkStatus"); }

void AndroidPlatform::playVibrate(std::optional<int> milliseconds) {
    // Vibration is held back only when the setting can be read and is off; without a vibrationOn
    // function the call goes through.
    if (context.vibrationOn && !context.vibrationOn()) return;
    call(U, "playVibrate", "(I)V", {milliseconds.value_or(150)});
}

// A failed call becomes empty text, which readAddressList reports as an error. A missing answer
// and a damaged one therefore both end in the log line and an empty list.
std::vector<ServerAddress> AndroidPlatform::getVokHost() {
    auto list = bridge::readAddressList(text(T, "get_host").value_or(""));
    if (!list) {
        logw("the host's server list is unusable (" + list.error().reason + "): taken as none", TAG);
        return {};
    }
    return std::move(list).value();
}
std::optional<int> AndroidPlatform::getVokPort() { return number(T, "get_port"); }

// The host is given the whole list in its new order. With A, B, C and B as the working address it
// receives B, C, A; with an empty list it receives the working address alone.
void AndroidPlatform::updateVokHostAndPort(const std::vector<ServerAddress>& list, const std::string& host, int port) {
    call(T, "updateHostAndPort", "(Ljava/lang/String;)V",
         {bridge::addressListJson(bridge::rotateAddresses(list, host, port))});
}

void AndroidPlatform::requestVokReObtainIP(CodeCallback cb) {
    // The wrapper gets a copy of the callback, since the original is needed below to report -1
    // when the call itself failed and no answer is to be expected.
    JavaResult r = call(T, "requestVokReObtainIP", "(I)V", {retOf(cb)});
    if (!r.ok && cb) cb(-1);
}

int AndroidPlatform::getVokMethod() { return number(T, "get_method").value_or(0); }
void AndroidPlatform::setVokMethod(int method) { call(T, "set_method", "(I)V", {method}); }

// The result is an object in every case, empty when the host's text is unusable. A room_name such
// as "A%20B" arrives here as "A B".
nlohmann::json AndroidPlatform::getVokCreateArgs() {
    auto args = bridge::readCreateArgs(text(T, "getVokCreateArgs").value_or(""));
    if (!args) {
        logw("the host's table settings are unusable (" + args.error().reason + "): taken as none", TAG);
        return nlohmann::json::object();
    }
    return std::move(args).value();
}

std::string AndroidPlatform::getVokInviteCode() { return text(T, "get_invite_code").value_or(""); }
void AndroidPlatform::set_invite_code(const std::string& code) {
    call(T, "set_invite_code", "(Ljava/lang/String;)V", {code});
}
int AndroidPlatform::getVokEnterSource() { return number(T, "get_enter_source").value_or(0); }
int AndroidPlatform::getVokJustView() { return number(T, "getJustView").value_or(0); }
int AndroidPlatform::getVokGameType() { return number(T, "getGameType").value_or(0); }
int AndroidPlatform::getVokMatchId() { return number(T, "getMttEventId").value_or(0); }
int AndroidPlatform::getVokViewMatchDeskId() { return number(T, "getMttViewDeskId").value_or(0); }
std::string AndroidPlatform::getVokViewOpenId() { return text(T, "getViewOpenId").value_or(""); }

GpsPosition AndroidPlatform::getVokGPSPosition() {
    GpsPosition p;
    auto j = bridge::readObject(text(T, "getGPSPosition").value_or(""));
    if (!j) return p;
    // The key is tested first because operator[] on a non-const object would insert a null for a
    // missing one. A coordinate sent as a number is turned into text, and a missing or unusable
    // member becomes "".
    auto member = [&](const char* key) { return j->contains(key) ? bridge::textOf((*j)[key]).value_or("") : ""; };
    p.latitude = member("latitude");
    p.longitude = member("longitude");
    p.address = member("address");
    return p;
}

int AndroidPlatform::getVokGPSState() { return number(T, "getUserGPSState").value_or(0); }

void AndroidPlatform::notifyVokSuccess(const nlohmann::json& notice) {
    call(T, "notify_success", "(Ljava/lang/String;)V", {notice.dump()});
}

void AndroidPlatform::notifyVokError(std::optional<int> type) {
    int t = type.value_or(2);
    // The type is captured by value because the guard sends a second later, when this function's
    // locals are gone.
    _guards.error([this, t] { call(T, "notify_error", "(I)V", {t}); });
}

void AndroidPlatform::notifyVokExit(const nlohmann::json& notice) {
    std::string json = notice.dump();
    // Capturing by reference is enough here: the guard either sends during this call or drops the
    // notice, so the lambda does not outlive `json`.
    _guards.exit([&] { call(T, "notify_exit", "(Ljava/lang/String;)V", {json}); });
}

// The callback is bound through the weak factory and not to a plain `this`, because the host keeps
// it and may call it after this adapter is destroyed.
void AndroidPlatform::setEndDirectorFunc() {
    // The host may close the game after a hot update rebuilt the bridge: read the context then.
    call(T, "setEndDirectorFunc", "(I)V", {JavaCallback(_weak.bind([](AndroidPlatform& self, const std::string&) {
             bridge::endDirector(self.context);
         }))});
}

void AndroidPlatform::uploadError(const nlohmann::json& report) {
    call(U, "uploadError", "(Ljava/lang/String;)V", {report.dump()});
}

void AndroidPlatform::startRecordVoice(const std::string& filePath, int duration, HostCallback cb) {
    call(T, "startRecordVoice", "(Ljava/lang/String;II)V", {filePath, duration, recordOf(std::move(cb))});
}

void AndroidPlatform::stopRecordVoice(HostCallback cb) {
    JavaResult r = call(T, "stopRecordVoice", "(I)V", {recordOf(cb)});
    // On failure the error takes the same road as a host answer, as text through recordOf, so the
    // receiver sees the same {"error":-1} record in both cases.
    if (!r.ok && cb) recordOf(cb)(nlohmann::json{{"error", -1}}.dump());
}

void AndroidPlatform::cancelRecordVoice() { call(T, "cancelRecordVoice", "()V"); }

bool AndroidPlatform::convertAmrToWav(const std::string& amr, const std::string& wav) {
    // An empty path is refused before the host is asked.
    if (amr.empty() || wav.empty()) return false;
    return isOne(call(T, "convertAmrToWav", "(Ljava/lang/String;Ljava/lang/String;)I", {amr, wav}));
}

void AndroidPlatform::playRecordVoice(const std::string& filePath) {
    call(T, "playRecordVoice", "(Ljava/lang/String;)V", {filePath});
}
void AndroidPlatform::stopPlayingVoice() { call(T, "stopPlayingVoice", "()V"); }

void AndroidPlatform::uploadFile(const nlohmann::json& record, CodeCallback cb) {
    nlohmann::json r = record;
    // Erasing by key throws on JSON that is not an object, hence the test. The callback travels as
    // an argument of its own, so a "cb" entry has no place in the text.
    if (r.is_object()) r.erase("cb");
    // The host answers the upload with the bare code.
    JavaCallback done = [cb = std::move(cb)](const std::string& text) {
        if (!cb) return;
        auto j = nlohmann::json::parse(text, nullptr, false);
        // readObject would reject a bare number, so the text is parsed here without exceptions.
        // Both 7 and {"ret":7} give 7; broken text, or a value that is no number, gives -1.
        std::optional<int> code = j.is_discarded()                     ? std::nullopt
                                  : j.is_object() && j.contains("ret") ? bridge::numberOf(j["ret"])
                                                                       : bridge::numberOf(j);
        cb(code.value_or(-1));
    };
    call(U, "uploadFile", "(Ljava/lang/String;I)V", {r.dump(), done});
}

void AndroidPlatform::addVokFriend(const std::string& openid, const std::string& message, CodeCallback cb) {
    call(T, "addVokFriend", "(Ljava/lang/String;Ljava/lang/String;I)V", {openid, message, retOf(std::move(cb))});
}

void AndroidPlatform::setRemarkName(const std::string& remark_name, const std::string& remark_desc,
                                    const std::string& friend_id, const std::string& group_id, CodeCallback cb) {
    call(T, "setRemarkName", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
         {remark_name, remark_desc, friend_id, group_id, retOf(std::move(cb))});
}

nlohmann::json AndroidPlatform::getRemarksName() {
    return bridge::readObject(text(T, "getRemarksName").value_or("")).valueOr(nlohmann::json::object());
}

void AndroidPlatform::goShop() { call(T, "goShop", "()V"); }
void AndroidPlatform::copyToBoard(const std::string& t) { call(T, "copyToBoard", "(Ljava/lang/String;)V", {t}); }
void AndroidPlatform::jumpToApp(int type, const std::string& number) {
    call(T, "jumpToApp", "(ILjava/lang/String;)V", {type, number});
}
void AndroidPlatform::inviteVokFriend(const nlohmann::json& record) {
    call(T, "inviteVokFriend", "(Ljava/lang/String;)V", {record.dump()});
}
void AndroidPlatform::shareVok(const std::string& filepath, int type) {
    call(T, "shareVok", "(Ljava/lang/String;I)V", {filepath, type});
}

std::optional<std::string> AndroidPlatform::produceQRCode(const std::string& t, int gameType) {
    // text() covers only methods without arguments, so the failure and type checks are repeated
    // for this call.
    JavaResult r = call(T, "produceQRCode", "(Ljava/lang/String;I)Ljava/lang/String;", {t, gameType});
    if (!r.ok || !std::holds_alternative<std::string>(r.value)) return std::nullopt;
    return std::get<std::string>(r.value);
}

void AndroidPlatform::toAuthorityLayer() { call(T, "getAuthorityNotify", "()V"); }

void AndroidPlatform::setEditBoxSendCallBack(std::function<void(const std::string&)> cb) {
    // -1 clears the host's callback.
    if (cb)
        call(E, "setEditBoxSendCallBack", "(I)V", {JavaCallback(std::move(cb))});
    else
        call(E, "setEditBoxSendCallBack", "(I)V", {-1});
}

}  // namespace rarov
