/*
 * Passes the module's requests to static methods of two Objective-C classes, with arguments as
 * named values and callbacks gathered in a HostRecord. Everything goes through call(), which logs
 * a failure; callJson() wraps plain values for it, while text() and number() read answers of
 * methods on the T class. Answers arrive as JSON values and not as text, so most checks here
 * concern the value's type, and a missing or unsuitable one becomes a fallback. The constructor
 * stores the context and then registers the end function. Error and exit notices pass through
 * shared guards before they are sent.
 */
#include "platform/ios/IosPlatform.h"

#include "framework/log/Log.h"

namespace rarov {

namespace {
constexpr const char* N = IosPlatform::CLASSNAME;
constexpr const char* T = IosPlatform::CLASSNAME_VOK;

// An empty record is not the same as no record: call() without its last argument hands the bridge
// an empty optional. Which of the two a method is given is part of its calling form, so keep them
// apart.
HostRecord empty() { return HostRecord{}; }

// Code callbacks come back as a number; a record with `ret` is taken too.
HostCallback codeOf(CodeCallback cb) {
    // This wrapper is never empty itself, so withCallback registers it even for an empty `cb`. The
    // test inside is therefore needed to keep an empty function from being called.
    return [cb = std::move(cb)](const nlohmann::json& v) {
        if (!cb) return;
        // `v` is const, and operator[] on a const object must not be used with a missing key, so
        // contains() has to come first. Both 3 and {"ret":3} give 3; a record without `ret` gives
        // -1.
        std::optional<int> code = v.is_object() && v.contains("ret") ? bridge::numberOf(v["ret"]) : bridge::numberOf(v);
        cb(code.value_or(-1));
    };
}

// Record callbacks come back as a record; anything else reads as a failed result.
HostCallback recordOf(HostCallback cb) {
    return [cb = std::move(cb)](const nlohmann::json& v) {
        if (!cb) return;
        // An empty object still counts as a record and is passed on unchanged; null, a number or
        // text becomes {"error":-1}.
        cb(v.is_object() ? v : nlohmann::json{{"error", -1}});
    };
}

// Puts the values and one named callback into a single record. An empty callback leaves no entry,
// so the host does not see a name with nothing behind it.
HostRecord withCallback(nlohmann::json values, const char* name, HostCallback cb) {
    HostRecord r{std::move(values), {}};
    if (cb) r.callbacks[name] = std::move(cb);
    return r;
}

// Goes through numberOf, so the text "1" counts as well as the number 1.
bool isOne(const ObjcResult& r) { return r.ok && bridge::numberOf(r.value) == 1; }
}  // namespace

// The context is stored before the registration because the end function reads it when the host
// calls. The weak factory used for that registration is a member and so already exists when the
// body runs.
IosPlatform::IosPlatform(std::shared_ptr<ObjcBridge> objc, BridgeContext ctx) : _objc(std::move(objc)) {
    context = std::move(ctx);
    setEndDirectorFunc();
}

ObjcResult IosPlatform::call(const char* cls, const char* method, std::optional<HostRecord> args) {
    // Without a bridge a default-made result is returned, so callers need no null test of their
    // own.
    ObjcResult r = _objc ? _objc->callStaticMethod(cls, method, args) : ObjcResult{};
    if (!r.ok) logw(std::string("host call failed: ") + cls + "." + method, TAG);
    return r;
}

ObjcResult IosPlatform::callJson(const char* cls, const char* method, nlohmann::json values) {
    return call(cls, method, HostRecord{std::move(values), {}});
}

// Asks the T class only and sends no record. Methods of the N class, and those that expect a
// record, have to use call() directly.
std::optional<std::string> IosPlatform::text(const char* method) {
    ObjcResult r = call(T, method);
    return r.ok ? bridge::textOf(r.value) : std::nullopt;
}

std::optional<int> IosPlatform::number(const char* method) {
    ObjcResult r = call(T, method);
    return r.ok ? bridge::numberOf(r.value) : std::nullopt;
}

// A failed call or an answer that is no record counts as an empty one, and the record is still
// built from the defaults. The Android adapter returns JSON null when its call fails.
nlohmann::json IosPlatform::getVokRegInfo() {
    ObjcResult r = call(N, "getVokRegInfo", empty());
    bridge::RegInfoHost host{r.ok && r.value.is_object() ? r.value : nlohmann::json::object(), "ios", "CN_IOS", true};
    return bridge::buildRegInfo(host, getVokOpenId(), getVokAccessToken(), context);
}

std::string IosPlatform::getVokOpenId() { return text("getVokOpenId").value_or(""); }
std::string IosPlatform::getVokAccessToken() { return text("getVokAccessToken").value_or(""); }

// Passes the raw optionals on, since the getters would turn a missing value into "" and so hide
// that it was absent.
bool IosPlatform::getVokIsAccountChange() {
    LoginMarks marks = context.loginMarks ? context.loginMarks() : LoginMarks{};
    return bridge::accountChanged(text("getVokOpenId"), text("getVokAccessToken"), marks);
}

void IosPlatform::sendUinToBugly(const std::string& uin) { callJson(N, "sendUinToBugly", {{"uin", uin}}); }

// Gives no value when the host fails or its record has no `version`; no default version is put in,
// unlike on Android.
std::optional<std::string> IosPlatform::getBaseVersion() {
    ObjcResult r = call(N, "getBaseVersion", empty());
    if (!r.ok || !r.value.is_object() || !r.value.contains("version")) return std::nullopt;
    return bridge::textOf(r.value["version"]);
}

// A failed call gives an empty optional, which does not equal 0, so it reads as false here and in
// judgeInBack.
bool IosPlatform::isDebugEnv() { return number("isDebugEnv") == 0; }

std::string IosPlatform::getLang() {
    ObjcResult r = call(N, "getLang", empty());
    return r.ok ? bridge::textOf(r.value).value_or("cn") : "cn";
}

bool IosPlatform::isOpenSound() { return number("isOpenSound") == 1; }
bool IosPlatform::judgeInBack() { return number("judgeInBack") == 0; }
std::string IosPlatform::getVoiceCacheDirectory() { return text("getVoiceCacheDirectory").value_or(""); }
std::string IosPlatform::getImageCacheDirectory() { return text("getImageCacheDirectory").value_or(""); }
bool IosPlatform::isEnabledWifi() { return isOne(call(N, "isEnabledWifi", empty())); }
bool IosPlatform::isEnabledGPRS() { return isOne(call(N, "isEnabledGPRS", empty())); }

int IosPlatform::getBatteryLevel() {
    ObjcResult r = call(N, "getBatteryLevel", empty());
    // Falls back to 0 both when the call fails and when the answer is no number; the Android
    // adapter uses 100.
    return r.ok ? bridge::numberOf(r.value).value_or(0) : 0;
}

std::optional<int> IosPlatform::getNetworkStatus() { return number("getNetworkStatus"); }

// The duration is ignored, as the host method is given an empty record. Without a vibrationOn
// function vibration counts as allowed.
void IosPlatform::playVibrate(std::optional<int>) {
    if (context.vibrationOn && !context.vibrationOn()) return;
    call(N, "playVibrate", empty());
}

std::vector<ServerAddress> IosPlatform::getVokHost() {
    // The list itself comes as JSON text inside the answer, so it has to be decoded like the
    // Android one. A failed call becomes empty text, which is an error and ends as an empty list.
    auto list = bridge::readAddressList(text("getVokHost").value_or(""));
    if (!list) {
        logw("the host's server list is unusable (" + list.error().reason + "): taken as none", TAG);
        return {};
    }
    return std::move(list).value();
}
std::optional<int> IosPlatform::getVokPort() { return number("getVokPort"); }

// The rotated list is sent as JSON text under `addressList`, not as a nested array. With A, B, C
// and C as the working address the host gets C, A, B.
void IosPlatform::updateVokHostAndPort(const std::vector<ServerAddress>& list, const std::string& host, int port) {
    callJson(T, "updateVokHostAndPort",
             {{"addressList", bridge::addressListJson(bridge::rotateAddresses(list, host, port))}});
}

void IosPlatform::requestVokReObtainIP(CodeCallback cb) {
    // codeOf gets a copy because `cb` is used again below: when the call fails the caller hears -1
    // at once and need not wait for an answer.
    ObjcResult r = call(T, "requestVokReObtainIP", withCallback(nlohmann::json::object(), "cb", codeOf(cb)));
    if (!r.ok && cb) cb(-1);
}

int IosPlatform::getVokMethod() { return number("getVokMethod").value_or(0); }
void IosPlatform::setVokMethod(int method) { callJson(T, "setVokMethod", {{"method", method}}); }

nlohmann::json IosPlatform::getVokCreateArgs() {
    // The iOS host hands the table name over undecoded.
    ObjcResult r = call(T, "getVokCreateArgs");
    // The answer is already a record, so it is not sent through readCreateArgs, and `room_name` is
    // returned exactly as the host gave it. Anything but a record becomes an empty object.
    return r.ok && r.value.is_object() ? r.value : nlohmann::json::object();
}

std::string IosPlatform::getVokInviteCode() { return text("getVokInviteCode").value_or(""); }
void IosPlatform::set_invite_code(const std::string& code) { callJson(T, "set_invite_code", {{"invite_code", code}}); }
int IosPlatform::getVokEnterSource() { return number("getVokEnterSource").value_or(0); }
int IosPlatform::getVokJustView() { return number("getJustView").value_or(0); }
int IosPlatform::getVokGameType() { return number("getVokGameType").value_or(0); }
int IosPlatform::getVokMatchId() { return number("getVokMatchId").value_or(0); }
int IosPlatform::getVokViewMatchDeskId() { return number("getVokViewMatchDeskId").value_or(0); }
std::string IosPlatform::getVokViewOpenId() { return text("getVokViewOpenId").value_or(""); }

// The position keeps its default members when the host fails or answers with something other than
// a record.
GpsPosition IosPlatform::getVokGPSPosition() {
    GpsPosition p;
    ObjcResult r = call(T, "getVokGPSPosition");
    if (!r.ok || !r.value.is_object()) return p;
    auto member = [&](const char* key) {
        // Testing for the key first keeps operator[] from adding a null to the answer. Numbers
        // become text, and a value without a text form becomes "".
        return r.value.contains(key) ? bridge::textOf(r.value[key]).value_or("") : "";
    };
    p.latitude = member("latitude");
    p.longitude = member("longitude");
    p.address = member("address");
    return p;
}

int IosPlatform::getVokGPSState() { return number("getVokGPSState").value_or(0); }

void IosPlatform::notifyVokSuccess(const nlohmann::json& notice) {
    // The host expects named values, so a notice that is no object is replaced by an empty one and
    // the call is still made.
    callJson(T, "notifyVokSuccess", notice.is_object() ? notice : nlohmann::json::object());
}

void IosPlatform::notifyVokError(std::optional<int> type) {
    int t = type.value_or(2);
    // Runs a second after this function has returned, so `t` is copied into the lambda and not
    // referred to.
    _guards.error([this, t] { callJson(T, "notifyVokError", {{"type", t}}); });
}

void IosPlatform::notifyVokExit(const nlohmann::json& notice) {
    // The reference to `notice` holds because the guard calls the lambda at once or not at all.
    _guards.exit([&] { callJson(T, "notifyVokExit", notice.is_object() ? notice : nlohmann::json::object()); });
}

// The host holds on to this callback, possibly longer than the adapter lives, so it is bound
// weakly. The context is read through `self` at the time of the call, so a context replaced after
// the registration is the one used.
void IosPlatform::setEndDirectorFunc() {
    call(T, "setEndDirectorFunc",
         withCallback(nlohmann::json::object(), "endDirectorFunc",
                      _weak.bind([](IosPlatform& self, const nlohmann::json&) { bridge::endDirector(self.context); })));
}

void IosPlatform::uploadError(const nlohmann::json& report) { callJson(N, "uploadError", report); }

void IosPlatform::startRecordVoice(const std::string& filePath, int duration, HostCallback cb) {
    // The path and duration go in as values, while the callback sits beside them in the record's
    // own callback map under "cb".
    call(T, "startRecordVoice",
         withCallback({{"filePath", filePath}, {"duration", duration}}, "cb", recordOf(std::move(cb))));
}

void IosPlatform::stopRecordVoice(HostCallback cb) {
    ObjcResult r = call(T, "stopRecordVoice", withCallback(nlohmann::json::object(), "cb", recordOf(cb)));
    // Here the callback already takes a JSON value, so the error record is passed directly,
    // without the trip through text that the Android adapter makes.
    if (!r.ok && cb) cb(nlohmann::json{{"error", -1}});
}

void IosPlatform::cancelRecordVoice() { call(T, "cancelRecordVoice", empty()); }

bool IosPlatform::convertAmrToWav(const std::string& amr, const std::string& wav) {
    // Empty paths are turned away before the host is called, so they also leave no failure in the
    // log.
    if (amr.empty() || wav.empty()) return false;
    return isOne(callJson(T, "convertAmrToWav", {{"amrFilePath", amr}, {"wavFilePath", wav}}));
}

void IosPlatform::playRecordVoice(const std::string& filePath) {
    callJson(T, "playRecordVoice", {{"filePath", filePath}});
}
void IosPlatform::stopPlayingVoice() { call(T, "stopPlayingVoice"); }

void IosPlatform::uploadFile(const nlohmann::json& record, CodeCallback cb) {
    // Making sure of an object first is what allows the erase below, which throws on other JSON
    // types. A stale "cb" value would otherwise stand beside the callback of the same name.
    nlohmann::json values = record.is_object() ? record : nlohmann::json::object();
    values.erase("cb");
    call(N, "uploadFile", withCallback(std::move(values), "cb", codeOf(std::move(cb))));
}

void IosPlatform::addVokFriend(const std::string& openid, const std::string& message, CodeCallback cb) {
    call(T, "addVokFriend", withCallback({{"openid", openid}, {"message", message}}, "cb", codeOf(std::move(cb))));
}

// The host reads these by name, so the keys are the contract here and not the order, which is what
// counts in the Android call.
void IosPlatform::setRemarkName(const std::string& remark_name, const std::string& remark_desc,
                                const std::string& friend_id, const std::string& group_id, CodeCallback cb) {
    call(T, "setRemarkName",
         withCallback({{"remark_name", remark_name},
                       {"remark_desc", remark_desc},
                       {"friend_id", friend_id},
                       {"group_id", group_id}},
                      "cb", codeOf(std::move(cb))));
}

nlohmann::json IosPlatform::getRemarksName() {
    ObjcResult r = call(T, "getRemarksName");
    auto t = r.ok ? bridge::textOf(r.value) : std::nullopt;
    // The names come as JSON text and are decoded here. No answer becomes "", which is not an
    // object, and so ends as an empty one.
    return bridge::readObject(t.value_or("")).valueOr(nlohmann::json::object());
}

// Sends the current amount along, or 0 when the context has no gold function.
void IosPlatform::goShop() { callJson(T, "goShop", {{"gold", context.gold ? context.gold() : 0LL}}); }
void IosPlatform::joinGroup() { call(T, "joinGroup"); }
void IosPlatform::copyToBoard(const std::string& t) { callJson(N, "copyToBoard", {{"str", t}}); }
void IosPlatform::jumpToApp(int type, const std::string& number) {
    callJson(N, "jumpToApp", {{"type", type}, {"number", number}});
}
// The record goes over as it is, without the check for an object that the notices make.
void IosPlatform::setHeaderStatus(const nlohmann::json& record) { callJson(T, "setHeaderStatus", record); }
void IosPlatform::inviteVokFriend(const nlohmann::json& record) { callJson(T, "inviteVokFriend", record); }
void IosPlatform::shareVok(const std::string& filepath, int type) {
    callJson(T, "shareVok", {{"filepath", filepath}, {"type", type}});
}

std::optional<std::string> IosPlatform::produceQRCode(const std::string& url, int gameType) {
    ObjcResult r = callJson(T, "produceQRCode", {{"url", url}, {"game_type", gameType}});
    // The empty optional covers both a failed call and an answer that has no text form.
    return r.ok ? bridge::textOf(r.value) : std::nullopt;
}

void IosPlatform::toAuthorityLayer() { call(T, "toAuthorityLayer"); }
void IosPlatform::endAudioEngine() { call(T, "endAudioEngine", empty()); }

void IosPlatform::setEditBoxSendCallBack(std::function<void(const std::string&)> cb) {
    // The same key is used in one of two places: among the callbacks to set a function, or among
    // the values as -1 when there is none. Only one of them is filled in a call.
    HostRecord r;
    if (cb)
        r.callbacks["editBoxSendCb"] = [cb = std::move(cb)](const nlohmann::json& v) {
            // An answer that cannot be read as text reaches the callback as "". No test for an
            // empty function is needed, since the branch is taken only for a set one.
            cb(bridge::textOf(v).value_or(""));
        };
    else
        r.values["editBoxSendCb"] = -1;
    call(N, "setEditBoxSendCallBack", r);
}

// This and the next four calls that take a HostRecord pass it through whole, callbacks included.
// Those callbacks are not wrapped, so they receive the host's JSON values unchecked.
void IosPlatform::openKeyboard(const HostRecord& record) { call(N, "openKeyboard", record); }
void IosPlatform::closeKeyboard(const HostRecord& record) { call(N, "closeKeyboard", record); }
void IosPlatform::listenKeyboardShow(const HostRecord& record) { call(N, "listenKeyboardShow", record); }
void IosPlatform::listenKeyboardHide(const HostRecord& record) { call(N, "listenKeyboardHide", record); }
void IosPlatform::getIosVersion(const HostRecord& record) { call(N, "getIosVersion", record); }

void IosPlatform::removeWebView() {
    // call() has already logged a warning by then; this adds an entry at error level, so a failure
    // shows up twice in the log.
    if (!call(N, "removeWebView", empty()).ok) loge("removeWebView failed", TAG);
}

void IosPlatform::sendMail(const HostRecord& record) { call(N, "sendMail", record); }

}  // namespace rarov
