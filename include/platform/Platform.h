// The host bridge (`zt.platform`): what the module asks of the host app and tells it. Every
// adapter (platform/android, platform/ios, the desktop stub in platform/windows) offers every
// operation; one that a platform cannot serve does nothing and returns the neutral answer.
// Whatever form the host uses on the wire (JSON text on Android, records and numbers on iOS),
// callers get the typed results below.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace rarov {

// One entry of the host's server list; the list order is the try order.
struct ServerAddress {
    std::string ip;
    int port = 0;
    bool operator==(const ServerAddress&) const = default;
};

struct GpsPosition {
    std::string latitude;
    std::string longitude;
    std::string address;
};

// The host's results of a voice recording, in the `error` of its answers (ours, shared with the
// desktop's recorder; the table knows them as GameConstants::RECORD_VOICE_CODE). The failures
// carry the numbers of their toast texts ("voice_error_tips" + code).
namespace HOST_RECORD_VOICE_CODE {
inline constexpr int NO_INIT = -1;  // no answer yet
inline constexpr int SUCCESS = 0;
inline constexpr int SHORT = 100;
inline constexpr int NO_AUDIO_AUTH = 101;
inline constexpr int NO_MIKE_AUTH = 103;
inline constexpr int BUSY = 104;
inline constexpr int NO_VIOCE_FILE = 105;
inline constexpr int INIT_AUDIO_FAIL = 106;
}  // namespace HOST_RECORD_VOICE_CODE

// A callback the host calls with a record, a number or a text (normalised to JSON).
using HostCallback = std::function<void(const nlohmann::json&)>;
// A callback that receives a host result code.
using CodeCallback = std::function<void(int)>;

// An argument record with function members, as the keyboard and voice operations take it.
struct HostRecord {
    nlohmann::json values = nlohmann::json::object();
    std::map<std::string, HostCallback> callbacks;
};

// What the login keeps of the last successful login, for the account check.
struct LoginMarks {
    std::optional<std::string> pre_openid;
    std::optional<std::string> pre_access_token;
};

// What later layers hand the bridge: the login's marks, the installed resource list's MD5, the
// load's language, host shell and vibration switch, and the steps of the end function. Unset
// members read as absent (no vibration switch: vibration is on).
class ZNative;

struct BridgeContext {
    std::function<LoginMarks()> loginMarks;
    std::function<std::string()> resMd5;
    std::function<void()> stopNet;
    // The player's gold, for the shop on iOS.
    std::function<long long()> gold;
    // Run last by the end function: the host's teardown of this load of the module.
    std::function<void()> unloadModule;
    // Run first by the end function: the load's event handlers go.
    std::function<void()> clearEvents;
    // The player's vibration switch.
    std::function<bool()> vibrationOn;
    // The load's language code and host shell, for the registration record.
    std::function<std::string()> language;
    std::function<ZNative*()> native;
};

class Platform {
public:
    static constexpr const char* TAG = "Platform";
    virtual ~Platform() = default;

    BridgeContext context;

    // Identity and login.
    // The registration record; null when the host gives none.
    virtual nlohmann::json getVokRegInfo() = 0;
    virtual std::string getVokOpenId() = 0;
    virtual std::string getVokAccessToken() = 0;
    int getVokLoginType() { return 4; }
    virtual bool getVokIsAccountChange() = 0;
    virtual void sendUinToBugly(const std::string& uin) = 0;

    // Facts of the app and the device.
    virtual std::optional<std::string> getBaseVersion() = 0;
    virtual bool isDebugEnv() = 0;
    virtual std::string getLang() = 0;
    virtual bool isOpenSound() = 0;
    virtual bool judgeInBack() = 0;
    // Cache folders, each ending in a path separator.
    virtual std::string getVoiceCacheDirectory() = 0;
    virtual std::string getImageCacheDirectory() = 0;
    virtual bool isEnabledWifi() = 0;
    virtual bool isEnabledGPRS() = 0;
    virtual int getBatteryLevel() = 0;
    // Nothing, 0 or less hides the signal icon.
    virtual std::optional<int> getNetworkStatus() = 0;
    virtual void playVibrate(std::optional<int> milliseconds = std::nullopt) = 0;

    // Server addresses.
    virtual std::vector<ServerAddress> getVokHost() = 0;
    virtual std::optional<int> getVokPort() = 0;
    virtual void updateVokHostAndPort(const std::vector<ServerAddress>& list, const std::string& host, int port) = 0;
    // `cb` is called once: 0 when the host has refreshed its list.
    virtual void requestVokReObtainIP(CodeCallback cb) = 0;

    // Table facts from and to the host.
    virtual int getVokMethod() = 0;
    virtual void setVokMethod(int method) = 0;
    // `RoomCreateArgs`; an empty record when the host gives none.
    virtual nlohmann::json getVokCreateArgs() = 0;
    virtual std::string getVokInviteCode() = 0;
    virtual void set_invite_code(const std::string& inviteCode) = 0;
    virtual int getVokEnterSource() = 0;
    virtual int getVokJustView() = 0;
    virtual int getVokGameType() = 0;
    virtual int getVokMatchId() = 0;
    virtual int getVokViewMatchDeskId() = 0;
    virtual std::string getVokViewOpenId() = 0;
    virtual GpsPosition getVokGPSPosition() = 0;
    virtual int getVokGPSState() = 0;

    // Notices to the host.
    virtual void notifyVokSuccess(const nlohmann::json& deskEnterNotice) = 0;
    // Reaches the host 1 s later; further notices within that second are dropped. No type: 2.
    virtual void notifyVokError(std::optional<int> type = std::nullopt) = 0;
    // Reaches the host at once; another one within 0.2 s is dropped.
    virtual void notifyVokExit(const nlohmann::json& deskExitNotice) = 0;
    virtual void setEndDirectorFunc() = 0;
    virtual void uploadError(const nlohmann::json& report) = 0;

    // Voice. Record callbacks receive a record with `error` (and `recordPath`, `duration`).
    virtual void startRecordVoice(const std::string& filePath, int duration, HostCallback cb) = 0;
    virtual void stopRecordVoice(HostCallback cb) = 0;
    virtual void cancelRecordVoice() = 0;
    virtual bool convertAmrToWav(const std::string& amrFilePath, const std::string& wavFilePath) = 0;
    virtual void playRecordVoice(const std::string& filePath) = 0;
    virtual void stopPlayingVoice() = 0;
    // `record` is the voice upload record without its callback.
    virtual void uploadFile(const nlohmann::json& record, CodeCallback cb) = 0;

    // Friends, shop and service.
    virtual void addVokFriend(const std::string& openid, const std::string& message, CodeCallback cb) = 0;
    virtual void setRemarkName(const std::string& remark_name, const std::string& remark_desc,
                               const std::string& friend_id, const std::string& group_id, CodeCallback cb) = 0;
    virtual nlohmann::json getRemarksName() = 0;
    virtual void goShop() = 0;
    virtual void joinGroup() = 0;
    virtual void copyToBoard(const std::string& text) = 0;
    virtual void jumpToApp(int type, const std::string& number) = 0;
    virtual void setHeaderStatus(const nlohmann::json& record) = 0;
    virtual void inviteVokFriend(const nlohmann::json& record) = 0;
    virtual void shareVok(const std::string& filepath, int type) = 0;
    virtual std::optional<std::string> produceQRCode(const std::string& text, int gameType) = 0;
    virtual void toAuthorityLayer() = 0;
    // Asks the host to end the engine's sound.
    virtual void endAudioEngine() = 0;

    // Keyboard. An empty callback clears it.
    virtual void setEditBoxSendCallBack(std::function<void(const std::string&)> cb) = 0;
    virtual void openKeyboard(const HostRecord& record) = 0;
    virtual void closeKeyboard(const HostRecord& record) = 0;
    virtual void listenKeyboardShow(const HostRecord& record) = 0;
    virtual void listenKeyboardHide(const HostRecord& record) = 0;
    virtual void getIosVersion(const HostRecord& record) = 0;
};

}  // namespace rarov
