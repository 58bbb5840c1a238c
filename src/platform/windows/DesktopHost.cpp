/*
 * Answers the module's host questions from a JSON settings record and turns its requests into
 * recorded notices. Most getters go through number() or text(), which fall back to a default when
 * a key is missing or unreadable, so an empty record still gives a playable setup. Requests pass
 * through record(), which logs, appends to a file and remembers them. Requests that expect an
 * answer either get one from the recorder or the scheduler, or park their callback in a queue that
 * an answer method empties from the front. The second class supplies keys and paths and turns SDL
 * window events into show and hide actions.
 */
#include "platform/windows/DesktopHost.h"
#include "framework/Md5.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/ImageTools.h"
#include "eng/Scheduler.h"
#include "eng/Sprite.h"
#include "framework/log/Log.h"
#include "platform/BridgeAlgorithms.h"

namespace rarov {

namespace {
// Callers append relative names directly, so the engine's path has to end in a separator.
std::string writable() { return eng::Director::getInstance()->getFileUtils()->getWritablePath(); }

// The test server of the desktop build, when the settings name none.
constexpr const char* kDefaultIp = "127.0.0.1";
// Used twice: in the default address and as the fallback of getVokPort.
constexpr int kDefaultPort = 7010;

// Picks the default room_id of getVokCreateArgs, so type 51 gives 20001 and an unlisted type gives
// 0. A room_id in the roomCreateArgs setting still replaces it.
int roomIdFor(int gameType) {
    switch (gameType) {
    case 50: return 3000008;
    case 51: return 20001;
    case 56: return 50008;
    default: return 0;
    }
}
}  // namespace

// A null or list is swapped for an empty object because later code uses value(), which throws on
// anything but an object.
DesktopPlatform::DesktopPlatform(nlohmann::json settings) : _settings(std::move(settings)) {
    if (!_settings.is_object()) _settings = nlohmann::json::object();
}

// Works on its own copy of the settings, so a failure halfway drops the flags already applied and
// leaves the caller's record as it was. The `rest` list is written as the loop runs and may
// already hold entries when a later flag fails.
std::optional<nlohmann::json> DesktopPlatform::withOverrides(nlohmann::json settings,
                                                             const std::vector<std::string>& args,
                                                             std::vector<std::string>* rest, std::string* error) {
    if (!settings.is_object()) settings = nlohmann::json::object();
    auto fail = [&](const std::string& why) -> std::optional<nlohmann::json> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Wraps the text as JSON so that flags go through the same number reader as the settings.
    auto whole = [](const std::string& v) { return bridge::numberOf(nlohmann::json(v)); };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag == "--voice-fixture") {
            settings["voiceFixture"] = true;
            continue;
        }
        const bool known = flag == "--server" || flag == "--game-type" || flag == "--method" ||
                           flag == "--invite-code" || flag == "--language" || flag == "--voice-clip" ||
                           flag == "--voice-upload-url" || flag == "--just-view" || flag == "--view-openid" ||
                           flag == "--match-id" || flag == "--view-match-desk-id";
        if (!known) {
            if (rest) rest->push_back(flag);
            continue;
        }
        // The value is consumed by the ++i below, so the loop does not look at it again as a flag
        // of its own.
        if (i + 1 >= args.size()) return fail(flag + " needs a value");
        const std::string& v = args[++i];
        if (flag == "--server") {
            // Splitting at the last colon lets the host part contain colons: a:b:7010 gives host
            // a:b and port 7010. Without a colon the port stays empty and the check fails before
            // substr uses the position; a colon at 0 means an empty host and is refused too.
            size_t colon = v.rfind(':');
            auto port = colon == std::string::npos ? std::nullopt : whole(v.substr(colon + 1));
            if (colon == 0 || !port || *port < 1 || *port > 65535) return fail("--server takes HOST:PORT");
            // Replaces the whole address list with one entry, in the list form that getVokHost
            // reads.
            settings["ip"] = nlohmann::json::array({{{"ip", v.substr(0, colon)}, {"port", *port}}});
        } else if (flag == "--game-type" || flag == "--method" || flag == "--just-view") {
            auto n = whole(v);
            if (!n) return fail(flag + " takes a whole number");
            // The setting names differ from the flags: --method is stored as inputMethod, which
            // getVokMethod reads.
            settings[flag == "--method" ? "inputMethod" : flag == "--just-view" ? "justView" : "gameType"] = *n;
        } else if (flag == "--match-id" || flag == "--view-match-desk-id") {
            auto n = whole(v);
            if (!n) return fail(flag + " takes a whole number");
            settings[flag == "--match-id" ? "mttEventId" : "mttDeskId"] = *n;
        } else if (flag == "--view-openid") {
            settings["viewOpenId"] = v;
        } else if (flag == "--invite-code") {
            settings["inviteCode"] = v;
        } else if (flag == "--voice-clip") {
            settings["voiceClip"] = v;
        } else if (flag == "--voice-upload-url") {
            settings["voiceUploadUrl"] = v;
        } else {
            // Unlike the other text flags, an empty value is refused here. getLang uses the
            // language entry as soon as the key exists and would not go on to lang.
            if (v.empty()) return fail("--language takes a code");
            settings["language"] = v;
        }
    }
    return settings;
}

// A missing key and an unreadable value both give the fallback, without a log line. value_or tests
// for presence, not for zero, so a 0 that was read is kept.
int DesktopPlatform::number(const char* key, int fallback) const {
    auto it = _settings.find(key);
    if (it == _settings.end()) return fallback;
    return bridge::numberOf(*it).value_or(fallback);
}

std::string DesktopPlatform::text(const char* key, const std::string& fallback) const {
    auto it = _settings.find(key);
    if (it == _settings.end()) return fallback;
    return bridge::textOf(*it).value_or(fallback);
}

nlohmann::json DesktopPlatform::getVokRegInfo() {
    // Defaults go in first so that regInfo entries can replace them or add new ones. With regInfo
    // {"nick": "x"} the nick becomes x while channel and version stay.
    nlohmann::json fields = {
        {"channel", "DUVELT_IOS_001"}, {"version", number("version", 450)}, {"nick", text("nick", "desktop")}};
    if (auto it = _settings.find("regInfo"); it != _settings.end() && it->is_object())
        for (auto& [k, v] : it->items()) fields[k] = v;
    bridge::RegInfoHost host{fields, "ios", "DUVELT_IOS_001", false};
    return bridge::buildRegInfo(host, getVokOpenId(), getVokAccessToken(), context);
}

std::string DesktopPlatform::getVokOpenId() { return text("openId"); }
std::string DesktopPlatform::getVokAccessToken() { return text("accessToken"); }

// Strict on type: a number 1 or a text "true" counts as no change.
bool DesktopPlatform::getVokIsAccountChange() {
    auto it = _settings.find("accountChange");
    return it != _settings.end() && it->is_boolean() && it->get<bool>();
}

bool DesktopPlatform::isDebugEnv() {
    // Only the value true counts; absent is the test environment.
    auto it = _settings.find("debug");
    if (it == _settings.end()) return true;
    return it->is_boolean() && it->get<bool>();
}

std::string DesktopPlatform::getLang() {
    // The presence of language decides, not its content: if it cannot be read as text the answer
    // is "id", and lang is not consulted.
    if (_settings.contains("language")) return text("language", "id");
    return text("lang", "id");
}

// The reverse of getVokIsAccountChange: only a boolean false gives false, while a missing or
// wrongly typed entry gives true.
bool DesktopPlatform::judgeInBack() {
    auto it = _settings.find("judgeInBack");
    return it == _settings.end() || !it->is_boolean() || it->get<bool>();
}

// Guarantees a trailing slash, so callers can append a file name: "clips" becomes "clips/". An
// empty setting counts as unset. The fallback has to be non-empty, or back() could be reached on
// an empty string.
std::string DesktopPlatform::folderSetting(const char* key, const char* fallback) const {
    std::string folder = text(key);
    if (folder.empty()) folder = writable() + fallback;
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string DesktopPlatform::getVoiceCacheDirectory() { return folderSetting("voiceCacheDir", "download/voice/"); }
std::string DesktopPlatform::getImageCacheDirectory() { return folderSetting("imageCacheDir", "download/image/"); }

// A missing entry gives the default server, but an unusable one gives an empty list and a warning,
// so a mistyped setting does not quietly connect to the default.
std::vector<ServerAddress> DesktopPlatform::getVokHost() {
    auto it = _settings.find("ip");
    if (it == _settings.end()) return {{kDefaultIp, kDefaultPort}};
    auto list = bridge::addressesFromJson(*it);
    if (!list) {
        logw("the \"ip\" setting is unusable (" + list.error().reason + "): no server", TAG);
        return {};
    }
    return std::move(list).value();
}

std::optional<int> DesktopPlatform::getVokPort() { return number("port", kDefaultPort); }

// Only records the rotated list; the ip setting stays as it was, so getVokHost keeps giving the
// same answer. The helper returns JSON as text, hence the parse before it is stored as a notice.
void DesktopPlatform::updateVokHostAndPort(const std::vector<ServerAddress>& list, const std::string& host, int port) {
    record("updateVokHostAndPort",
           nlohmann::json::parse(bridge::addressListJson(bridge::rotateAddresses(list, host, port))));
}

void DesktopPlatform::requestVokReObtainIP(CodeCallback cb) {
    std::string mode = text("reObtainIP", "never");
    record("requestVokReObtainIP", {{"mode", mode}});
    // With "never" the callback is dropped and the caller gets no answer at all. Any mode other
    // than "never" and "refresh" ends in -1 below.
    if (mode == "never" || !cb) return;
    // The host answers later, never inside the request.
    auto answer = _weak.bind([mode, cb](DesktopPlatform& self, float) {
        if (mode == "refresh") {
            // The new list is stored before the callback runs, so a callback that calls getVokHost
            // at once already sees it. A missing reObtainHosts stores an empty list.
            self._settings["ip"] = self._settings.value("reObtainHosts", nlohmann::json::array());
            cb(0);
        } else {
            cb(-1);
        }
    });
    eng::Director::getInstance()->getScheduler()->scheduleOnce(answer, nullptr, 0, false, _weak.guard());
}

void DesktopPlatform::setRemarkName(const std::string& remark_name, const std::string& remark_desc,
                                    const std::string& friend_id, const std::string& group_id, CodeCallback cb) {
    record(
        "setRemarkName",
        {{"remark_name", remark_name}, {"remark_desc", remark_desc}, {"friend_id", friend_id}, {"group_id", group_id}});
    // An empty callback is queued as well, which keeps one entry for each request and so keeps
    // answers matched to requests in order.
    _remarkAnswers.push_back(std::move(cb));
}

bool DesktopPlatform::answerRemarkName(const nlohmann::json& answer) {
    if (_remarkAnswers.empty()) return false;
    // The callback leaves the queue before it runs, because it may call setRemarkName again and
    // grow the vector. That new request then waits for its own answer.
    CodeCallback cb = std::move(_remarkAnswers.front());
    _remarkAnswers.erase(_remarkAnswers.begin());
    // The two forms the hosts use: the number itself, or a JSON text holding it as `ret`.
    std::optional<int> code;
    // The text {"ret":1} and the number 1 both give code 1. A text without a readable ret leaves
    // the code empty, which is reported as -1.
    if (answer.is_string()) {
        if (auto j = bridge::readObject(answer.get<std::string>()); j && j->contains("ret"))
            code = bridge::numberOf((*j)["ret"]);
    } else {
        code = bridge::numberOf(answer);
    }
    if (cb) cb(code.value_or(-1));
    return true;
}

bool DesktopPlatform::sendKeyboardText(const std::string& text) {
    if (!_editBoxSend) return false;
    // Runs a copy, since the callback may register another one and would otherwise replace the
    // function that is executing.
    auto cb = _editBoxSend;
    cb(text);
    return true;
}

int DesktopPlatform::getVokMethod() { return number("inputMethod", 2); }
void DesktopPlatform::setVokMethod(int method) { record("setVokMethod", {{"method", method}}); }

nlohmann::json DesktopPlatform::getVokCreateArgs() {
    nlohmann::json args = {{"room_name", "测试房间"},
                           {"must_spend", 2},
                           {"last_time", 21600},
                           {"buyin_limit", 0},
                           {"room_id", roomIdFor(getVokGameType())},
                           {"straddle", 0},
                           {"carry_min", 100},
                           {"carry_max", 2000},
                           {"call_time", 1},
                           {"insurance", 1},
                           {"need_multiplecard", 1},
                           {"need_protocolpool", 1},
                           {"seat_limit", 9},
                           {"group_id", 9048},
                           {"group_name", "测试俱乐部"},
                           {"location_limit", 0},
                           {"bury_card", 1}};
    // Entries replace the defaults key by key, and a nested value is replaced whole, not merged.
    if (auto it = _settings.find("roomCreateArgs"); it != _settings.end() && it->is_object())
        for (auto& [k, v] : it->items()) args[k] = v;
    return args;
}

std::string DesktopPlatform::getVokInviteCode() { return text("inviteCode"); }
void DesktopPlatform::set_invite_code(const std::string& code) { record("set_invite_code", {{"invite_code", code}}); }

int DesktopPlatform::getVokEnterSource() {
    int game = getVokGameType();
    // Without an enterSource setting, game type 50 gives 50 and any other type gives 52.
    return number("enterSource", game == 50 ? 50 : 52);
}

int DesktopPlatform::getVokGameType() { return number("gameType", 50); }
int DesktopPlatform::getVokJustView() { return number("justView", 0); }
std::string DesktopPlatform::getVokViewOpenId() { return text("viewOpenId", "0"); }
int DesktopPlatform::getVokMatchId() { return number("mttEventId", 241); }
int DesktopPlatform::getVokViewMatchDeskId() { return number("mttDeskId", 0); }

void DesktopPlatform::notifyVokSuccess(const nlohmann::json& notice) { record("notifyVokSuccess", notice); }
void DesktopPlatform::notifyVokError(std::optional<int> type) {
    record("notifyVokError", {{"type", type.value_or(2)}});
}

// The notice is recorded before the quit check, so it is kept whether or not the run ends. With
// quitOnExit set to true, a reason of 3 becomes exit status 3, and a missing or unreadable reason
// becomes 0. The status is set before the director is told to end.
void DesktopPlatform::notifyVokExit(const nlohmann::json& notice) {
    record("notifyVokExit", notice);
    auto quit = _settings.find("quitOnExit");
    if (quit == _settings.end() || !quit->is_boolean() || !quit->get<bool>()) return;
    std::optional<int> reason =
        notice.is_object() && notice.contains("reason") ? bridge::numberOf(notice["reason"]) : std::nullopt;
    _exitStatus = reason.value_or(0);
    eng::Director::getInstance()->end();
}

void DesktopPlatform::uploadError(const nlohmann::json& report) { record("uploadError", report); }

// ---- voice -----------------------------------------------------------------------------------------------

DesktopPlatform::~DesktopPlatform() = default;

// Builds the recorder on first use and reads its settings then; later changes to voiceClip,
// voiceFixture or voiceUploadUrl do not reach an existing recorder.
DesktopVoice& DesktopPlatform::voice() {
    if (!_voice) {
        DesktopVoice::Settings s;
        s.fixture = text("voiceClip");
        s.fixtureOnly = _settings.value("voiceFixture", false);
        s.uploadUrl = text("voiceUploadUrl");
        _voice = std::make_unique<DesktopVoice>(std::move(s));
    }
    return *_voice;
}

void DesktopPlatform::startRecordVoice(const std::string& filePath, int duration, HostCallback cb) {
    record("startRecordVoice", {{"filePath", filePath}, {"duration", duration}});
    // The flag is read at each request. Turning it off does not release callbacks already queued;
    // they still wait for answerStartRecord.
    if (_holdVoice) {
        _startAnswers.push_back(std::move(cb));
        return;
    }
    voice().start(filePath, duration, std::move(cb));
}

void DesktopPlatform::stopRecordVoice(HostCallback cb) {
    record("stopRecordVoice", nlohmann::json::object());
    if (_holdVoice) {
        _stopAnswers.push_back(std::move(cb));
        return;
    }
    voice().stop(std::move(cb));
}

void DesktopPlatform::cancelRecordVoice() {
    record("cancelRecordVoice", nlohmann::json::object());
    // Uses _voice directly so that a cancel with nothing started does not create a recorder. Held
    // start and stop callbacks stay queued.
    if (_voice) _voice->cancel();
}

// Neither recorded nor affected by held answers: the result comes straight back from the recorder.
bool DesktopPlatform::convertAmrToWav(const std::string& amrFilePath, const std::string& wavFilePath) {
    return voice().convert(amrFilePath, wavFilePath);
}

void DesktopPlatform::uploadFile(const nlohmann::json& upload, CodeCallback cb) {
    // A copy, because the erase must not touch the record passed on to the upload. The empty
    // object covers other JSON types, on which erasing by key throws.
    nlohmann::json shown = upload.is_object() ? upload : nlohmann::json::object();
    shown.erase("key");
    record("uploadFile", shown);
    if (_holdVoice) {
        _uploadAnswers.push_back(std::move(cb));
        return;
    }
    voice().upload(upload, std::move(cb));
}

// Removes the callback before running it, as it may start another recording and push into the same
// vector. An empty callback is consumed and still returns true. The stop and upload versions work
// the same way.
bool DesktopPlatform::answerStartRecord(const nlohmann::json& answer) {
    if (_startAnswers.empty()) return false;
    auto cb = std::move(_startAnswers.front());
    _startAnswers.erase(_startAnswers.begin());
    if (cb) cb(answer);
    return true;
}

bool DesktopPlatform::answerStopRecord(const nlohmann::json& answer) {
    if (_stopAnswers.empty()) return false;
    auto cb = std::move(_stopAnswers.front());
    _stopAnswers.erase(_stopAnswers.begin());
    if (cb) cb(answer);
    return true;
}

bool DesktopPlatform::answerUpload(int code) {
    if (_uploadAnswers.empty()) return false;
    auto cb = std::move(_uploadAnswers.front());
    _uploadAnswers.erase(_uploadAnswers.begin());
    if (cb) cb(code);
    return true;
}

// Logs the request without recording a notice, and returns nothing, so callers take their path
// without a code.
std::optional<std::string> DesktopPlatform::produceQRCode(const std::string& t, int gameType) {
    logd("produceQRCode " + t + " " + std::to_string(gameType), TAG);
    return std::nullopt;
}

// Looked up for each notice, so changing the setting moves later notices to the new file.
std::string DesktopPlatform::noticesFile() const {
    std::string f = text("noticesFile");
    return f.empty() ? writable() + "host-notices.jsonl" : f;
}

void DesktopPlatform::record(const std::string& name, nlohmann::json args) {
    // Copies args into the line because the original is moved into _notices at the end. A call
    // setVokMethod(1) writes {"args":{"method":1},"notice":"setVokMethod"}, keys in sorted order.
    // Texts must be valid UTF-8, since dump() throws on others before anything is logged or
    // stored.
    nlohmann::json line = {{"notice", name}, {"args", args}};
    std::string text = line.dump();
    logd(text, TAG);
    // Opened and closed for each notice, so a line is handed to the system before the next one
    // starts. A file that cannot be opened only costs a warning; the notice is still kept in
    // memory.
    std::ofstream out(noticesFile(), std::ios::app);
    if (out)
        out << text << '\n';
    else
        logw("cannot append to " + noticesFile(), TAG);
    _notices.push_back({name, std::move(args)});
}

DesktopNative::DesktopNative(nlohmann::json settings) : _settings(std::move(settings)) {
    if (!_settings.is_object()) _settings = nlohmann::json::object();
}

namespace {
// SDL hands back the pointer given at registration. It calls a watch as an event is added to the
// queue, not when it is polled, and ignores the return value.
int watchWindow(void* self, SDL_Event* e) {
    static_cast<DesktopNative*>(self)->handleSdlEvent(e);
    return 0;
}
}  // namespace

DesktopNative::~DesktopNative() {
    // The function and pointer must be the same pair that was registered, or SDL would keep
    // calling into a destroyed object.
    if (_watching) SDL_DelEventWatch(watchWindow, this);
}

std::string DesktopNative::getUpdatePath() { return writable() + "update"; }

std::string DesktopNative::md5(std::string_view bytes) { return md5Hex(bytes); }

// The settings win over the environment, and an empty setting counts as unset. getenv returns null
// for an unset variable, so that is tested before the assignment; with neither source the result
// is empty.
std::string DesktopNative::secret(const char* key, const char* env) const {
    std::string v = _settings.value(key, std::string());
    if (v.empty())
        if (const char* e = std::getenv(env)) v = e;
    return v;
}

std::string DesktopNative::getSignKey() { return secret("signKey", "RAROV_SIGN_KEY"); }
std::string DesktopNative::getKey() { return secret("regKey", "RAROV_REG_KEY"); }

void DesktopNative::registerApplicationActions(std::function<void(const std::string&)> callback) {
    _actions = std::move(callback);
    // A second registration swaps the callback but keeps the single watch, so the destructor has
    // just one to remove.
    if (!_watching) {
        SDL_AddEventWatch(watchWindow, this);
        _watching = true;
    }
}

std::optional<std::string> DesktopNative::actionForWindowEvent(int sdlWindowEvent) {
    switch (sdlWindowEvent) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_FOCUS_LOST: return "hide";
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_FOCUS_GAINED: return "show";
    default: return std::nullopt;
    }
}

void DesktopNative::handleSdlEvent(const void* sdlEvent) {
    const auto* e = static_cast<const SDL_Event*>(sdlEvent);
    // SDL_Event is a union, so the window part may be read only after the type is checked.
    if (e->type != SDL_WINDOWEVENT) return;
    if (auto action = actionForWindowEvent(e->window.event)) reportApplicationAction(*action);
}

void DesktopNative::reportApplicationAction(const std::string& type) {
    // Only these two types go through the change filter; any other text is passed on each time.
    if (type == "hide" || type == "show") {
        const bool hide = type == "hide";
        if (hide == _hidden) return;
        // Updated even when no callback is registered, so a callback registered while hidden first
        // hears the next "show". It is set before the call, so a repeat reported from inside the
        // callback is filtered out.
        _hidden = hide;
    }
    if (_actions) _actions(type);
}

std::shared_ptr<eng::Sprite> DesktopNative::getCirleImg(const std::string& maskPath, const std::string& picturePath) {
    return eng::createCircleImage(maskPath, picturePath);
}

}  // namespace rarov
