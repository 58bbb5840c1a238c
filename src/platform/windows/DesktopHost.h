// The desktop build's host: the host bridge stub and the host shell of a desktop run and of every
// test. The bridge answers from a settings record (the "platform" part of
// apps/desktop/host-settings.json), with the fixed test answers as defaults; notices to the host
// are logged, kept in memory and appended as JSON lines to a notices file.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "eng/WeakFactory.h"
#include "platform/Platform.h"
#include "platform/ZNative.h"
#include "platform/windows/DesktopVoice.h"

namespace rarov {

// One notice the module gave the host: the operation's name and its argument.
struct HostNotice {
    std::string name;
    nlohmann::json args;
};

class DesktopPlatform : public Platform {
public:
    static constexpr const char* TAG = "DesktopPlatform";
    // Settings (all optional): "gameType", "openId", "accessToken", "ip" (list of {ip, port}),
    // "port", "version", "language" (or "lang"), "inputMethod", "inviteCode" (text),
    // "enterSource", "roomCreateArgs" (merged over the defaults), "mttEventId", "mttDeskId",
    // "justView" (1: enter a table only to watch), "viewOpenId" (the watched player, as text),
    // "nick", "regInfo" (host fields of the registration record), "debug", "judgeInBack",
    // "accountChange", "reObtainIP" ("never", "fail" or "refresh"), "reObtainHosts",
    // "noticesFile", "quitOnExit", "voiceCacheDir", "imageCacheDir", and for voice clips
    // "voiceClip" (the WAV recorded where no capture device is), "voiceFixture" (that clip even
    // with a device) and "voiceUploadUrl" (in place of the module's upload address).
    explicit DesktopPlatform(nlohmann::json settings);
    ~DesktopPlatform() override;

    // The settings with what a person set on the command line: --server HOST:PORT (the one
    // address), --game-type N, --method N, --invite-code TEXT, --language CODE, --voice-clip FILE,
    // --voice-upload-url URL, --just-view N, --view-openid TEXT, --match-id N (the tournament),
    // --view-match-desk-id N (its table to watch) and --voice-fixture (no value). Flags it does not
    // know are left in `rest`; nothing on a malformed value, with the reason in `error`.
    static std::optional<nlohmann::json> withOverrides(nlohmann::json settings, const std::vector<std::string>& args,
                                                       std::vector<std::string>* rest, std::string* error);

    nlohmann::json getVokRegInfo() override;
    std::string getVokOpenId() override;
    std::string getVokAccessToken() override;
    bool getVokIsAccountChange() override;
    void sendUinToBugly(const std::string&) override {}

    std::optional<std::string> getBaseVersion() override { return "1.0.73"; }
    bool isDebugEnv() override;
    std::string getLang() override;
    bool isOpenSound() override { return true; }
    bool judgeInBack() override;
    std::string getVoiceCacheDirectory() override;
    std::string getImageCacheDirectory() override;
    bool isEnabledWifi() override { return false; }
    bool isEnabledGPRS() override { return true; }
    int getBatteryLevel() override { return 50; }
    std::optional<int> getNetworkStatus() override { return 3; }
    void playVibrate(std::optional<int> = std::nullopt) override {}

    std::vector<ServerAddress> getVokHost() override;
    std::optional<int> getVokPort() override;
    void updateVokHostAndPort(const std::vector<ServerAddress>& list, const std::string& host, int port) override;
    void requestVokReObtainIP(CodeCallback cb) override;

    int getVokMethod() override;
    void setVokMethod(int method) override;
    nlohmann::json getVokCreateArgs() override;
    std::string getVokInviteCode() override;
    void set_invite_code(const std::string& inviteCode) override;
    int getVokEnterSource() override;
    int getVokJustView() override;
    int getVokGameType() override;
    int getVokMatchId() override;
    int getVokViewMatchDeskId() override;
    std::string getVokViewOpenId() override;
    GpsPosition getVokGPSPosition() override { return {}; }
    int getVokGPSState() override { return 1; }

    void notifyVokSuccess(const nlohmann::json& deskEnterNotice) override;
    void notifyVokError(std::optional<int> type = std::nullopt) override;
    void notifyVokExit(const nlohmann::json& deskExitNotice) override;
    // No end function: nobody closes the desktop game from outside.
    void setEndDirectorFunc() override {}
    void uploadError(const nlohmann::json& report) override;

    // Voice through the desktop's recorder (DesktopVoice); with the answers held (below), the
    // asks wait for a test's answers instead.
    void startRecordVoice(const std::string& filePath, int duration, HostCallback cb) override;
    void stopRecordVoice(HostCallback cb) override;
    void cancelRecordVoice() override;
    bool convertAmrToWav(const std::string& amrFilePath, const std::string& wavFilePath) override;
    // The module plays its clips itself.
    void playRecordVoice(const std::string&) override {}
    void stopPlayingVoice() override {}
    // Recorded as a notice without its `key`, which goes out in the upload only.
    void uploadFile(const nlohmann::json& record, CodeCallback cb) override;

    void addVokFriend(const std::string&, const std::string&, CodeCallback) override {}
    // Recorded; the desktop has no friend list to store the remark in, so the answer waits for
    // answerRemarkName (a test's, as the host app would give it).
    void setRemarkName(const std::string& remark_name, const std::string& remark_desc, const std::string& friend_id,
                       const std::string& group_id, CodeCallback cb) override;
    nlohmann::json getRemarksName() override { return nlohmann::json::object(); }
    // Recorded as notices and nothing more: the texts may be the server's, so they never reach a
    // shell, a clipboard tool or a URL opener here.
    void goShop() override { record("goShop", nlohmann::json::object()); }
    void joinGroup() override { record("joinGroup", nlohmann::json::object()); }
    void copyToBoard(const std::string& text) override { record("copyToBoard", {{"text", text}}); }
    void jumpToApp(int type, const std::string& number) override {
        record("jumpToApp", {{"type", type}, {"number", number}});
    }
    void setHeaderStatus(const nlohmann::json&) override {}
    void inviteVokFriend(const nlohmann::json&) override {}
    void shareVok(const std::string&, int) override {}
    std::optional<std::string> produceQRCode(const std::string& text, int gameType) override;
    void toAuthorityLayer() override {}
    void endAudioEngine() override {}

    void setEditBoxSendCallBack(std::function<void(const std::string&)> cb) override { _editBoxSend = std::move(cb); }
    void openKeyboard(const HostRecord&) override {}
    void closeKeyboard(const HostRecord&) override {}
    void listenKeyboardShow(const HostRecord&) override {}
    void listenKeyboardHide(const HostRecord&) override {}
    void getIosVersion(const HostRecord&) override {}
    void removeWebView() {}
    void gameIsOver() {}

    // ---- test hooks: what the host app would do ----
    // Answers the oldest unanswered setRemarkName with the host's result in either of its forms:
    // a number (iOS) or a JSON text such as '{"ret":1}' (Android); anything else reads as a
    // failure. False when no call waits.
    bool answerRemarkName(const nlohmann::json& answer);
    std::size_t pendingRemarkNames() const { return _remarkAnswers.size(); }
    // The host keyboard reports a text to what setEditBoxSendCallBack registered; false when
    // nothing is registered.
    bool sendKeyboardText(const std::string& text);

    // Voice asks wait for these answers instead of the recorder's, as a host that takes its time
    // (or never answers) would. Each answer goes to the oldest waiting ask; false when none waits.
    void holdVoiceAnswers(bool hold) { _holdVoice = hold; }
    bool answerStartRecord(const nlohmann::json& answer);
    bool answerStopRecord(const nlohmann::json& answer);
    bool answerUpload(int code);
    std::size_t pendingStartRecords() const { return _startAnswers.size(); }
    std::size_t pendingStopRecords() const { return _stopAnswers.size(); }
    std::size_t pendingUploads() const { return _uploadAnswers.size(); }
    DesktopVoice& voice();

    // What the stub was told, oldest first.
    const std::vector<HostNotice>& notices() const { return _notices; }
    std::string noticesFile() const;
    // Set after an exit notice when "quitOnExit" is on: the reason code, the desktop build's exit
    // status. The frame loop is asked to end as well.
    std::optional<int> exitStatus() const { return _exitStatus; }

    nlohmann::json& settings() { return _settings; }

private:
    void record(const std::string& name, nlohmann::json args);
    std::string folderSetting(const char* key, const char* fallback) const;
    int number(const char* key, int fallback) const;
    std::string text(const char* key, const std::string& fallback = "") const;

    nlohmann::json _settings;
    std::vector<HostNotice> _notices;
    std::optional<int> _exitStatus;
    std::vector<CodeCallback> _remarkAnswers;
    std::function<void(const std::string&)> _editBoxSend;
    std::unique_ptr<DesktopVoice> _voice;
    bool _holdVoice = false;
    std::vector<HostCallback> _startAnswers;
    std::vector<HostCallback> _stopAnswers;
    std::vector<CodeCallback> _uploadAnswers;
    // Last member: pending answers hold its handles, so a stub that is gone answers nothing.
    eng::WeakFactory<DesktopPlatform> _weak{this};
};

class DesktopNative : public ZNative {
public:
    static constexpr const char* TAG = "DesktopNative";
    // Keys read: "signKey" and "regKey" (else the environment's RAROV_SIGN_KEY / RAROV_REG_KEY).
    explicit DesktopNative(nlohmann::json settings);
    ~DesktopNative() override;
    DesktopNative(const DesktopNative&) = delete;
    DesktopNative& operator=(const DesktopNative&) = delete;

    std::string getUpdatePath() override;
    std::string md5(std::string_view bytes) override;
    std::string getSignKey() override;
    std::string getKey() override;
    // Also watches the SDL window: minimise and focus lost give "hide", restore and focus gained
    // "show", once per change (a minimise loses the focus too, a restore gains it back).
    void registerApplicationActions(std::function<void(const std::string&)> callback) override;
    std::shared_ptr<eng::Sprite> getCirleImg(const std::string& maskPath, const std::string& picturePath) override;

    // What the window (or a test) reports: "show" or "hide". The module hears a change only: a
    // "hide" while hidden or a "show" while shown (the run starts shown) is not passed on.
    void reportApplicationAction(const std::string& type);
    // The action of an SDL window event id, or nothing for the ones that do not count.
    static std::optional<std::string> actionForWindowEvent(int sdlWindowEvent);
    // Feeds an SDL event as the window would.
    void handleSdlEvent(const void* sdlEvent);

private:
    std::string secret(const char* key, const char* env) const;
    nlohmann::json _settings;
    std::function<void(const std::string&)> _actions;
    bool _watching = false;
    bool _hidden = false;
};

}  // namespace rarov
