// The Android adapter of the host bridge: static methods of the host's Java classes, JSON text
// both ways.
#pragma once

#include <memory>

#include "eng/WeakFactory.h"
#include "platform/BridgeAlgorithms.h"
#include "platform/Platform.h"
#include "platform/android/JavaBridge.h"

namespace rarov {

// Implements the host bridge on top of a JavaBridge, which makes the actual static calls.
// Overrides that need an answer go through the private helpers call(), text() and number() and
// supply their own fallback, so a host that does not answer mostly shows up as a default value and
// a log line. Construction already calls the host, to register the end function. Notices share one
// set of guards, and the object cannot be copied because those guards cannot. Functions that have
// no counterpart on this platform are empty overrides, so shared code can call them without asking
// which system it runs on.
class AndroidPlatform : public Platform {
public:
    static constexpr const char* TAG = "android-pf";
    // Class names are written with slashes, the form JNI uses to look up a class.
    static constexpr const char* CLASSNAME = "com/zantor/game/api/Util";
    static constexpr const char* CLASSNAME_VOK = "com/zantor/game/api/RarovAPI";
    // The engine's own Java utility class, which owns the edit box send key.
    static constexpr const char* CLASSNAME_ENGINE = "com/zantor/eng/EngineUtil";

    // Registers the end function with the host.
    explicit AndroidPlatform(std::shared_ptr<JavaBridge> java, BridgeContext context = {});

    nlohmann::json getVokRegInfo() override;
    std::string getVokOpenId() override;
    std::string getVokAccessToken() override;
    bool getVokIsAccountChange() override;
    void sendUinToBugly(const std::string& uin) override;

    // The Android side fills in a default, so the optional is not empty here; the iOS adapter can
    // return an empty one.
    std::optional<std::string> getBaseVersion() override;
    bool isDebugEnv() override;
    std::string getLang() override;
    bool isOpenSound() override;
    bool judgeInBack() override;
    std::string getVoiceCacheDirectory() override;
    std::string getImageCacheDirectory() override;
    bool isEnabledWifi() override;
    bool isEnabledGPRS() override;
    int getBatteryLevel() override;
    // Stays empty when the host gives no usable number, so callers can tell "unknown" from a
    // status of 0.
    std::optional<int> getNetworkStatus() override;
    // Without a value 150 is sent. The default argument is repeated here because defaults are
    // taken from the static type through which a call is made.
    void playVibrate(std::optional<int> milliseconds = std::nullopt) override;

    std::vector<ServerAddress> getVokHost() override;
    std::optional<int> getVokPort() override;
    void updateVokHostAndPort(const std::vector<ServerAddress>& list, const std::string& host, int port) override;
    // The callback gets -1 at once, before this function returns, when the call to the host fails.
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
    GpsPosition getVokGPSPosition() override;
    int getVokGPSState() override;

    void notifyVokSuccess(const nlohmann::json& deskEnterNotice) override;
    // Without a type 2 is sent. The notice leaves with a delay, so nothing has reached the host
    // when this returns.
    void notifyVokError(std::optional<int> type = std::nullopt) override;
    void notifyVokExit(const nlohmann::json& deskExitNotice) override;
    void setEndDirectorFunc() override;
    void uploadError(const nlohmann::json& report) override;

    void startRecordVoice(const std::string& filePath, int duration, HostCallback cb) override;
    void stopRecordVoice(HostCallback cb) override;
    void cancelRecordVoice() override;
    bool convertAmrToWav(const std::string& amrFilePath, const std::string& wavFilePath) override;
    void playRecordVoice(const std::string& filePath) override;
    void stopPlayingVoice() override;
    void uploadFile(const nlohmann::json& record, CodeCallback cb) override;

    void addVokFriend(const std::string& openid, const std::string& message, CodeCallback cb) override;
    void setRemarkName(const std::string& remark_name, const std::string& remark_desc, const std::string& friend_id,
                       const std::string& group_id, CodeCallback cb) override;
    nlohmann::json getRemarksName() override;
    void goShop() override;
    // Does nothing here; the iOS adapter passes the request to its host.
    void joinGroup() override {}
    void copyToBoard(const std::string& text) override;
    void jumpToApp(int type, const std::string& number) override;
    void setHeaderStatus(const nlohmann::json&) override {}
    void inviteVokFriend(const nlohmann::json& record) override;
    void shareVok(const std::string& filepath, int type) override;
    std::optional<std::string> produceQRCode(const std::string& text, int gameType) override;
    void toAuthorityLayer() override;
    void endAudioEngine() override {}

    void setEditBoxSendCallBack(std::function<void(const std::string&)> cb) override;
    // The native keyboard is an iOS matter.
    void openKeyboard(const HostRecord&) override {}
    void closeKeyboard(const HostRecord&) override {}
    void listenKeyboardShow(const HostRecord&) override {}
    void listenKeyboardHide(const HostRecord&) override {}
    void getIosVersion(const HostRecord&) override {}

private:
    // The signature is a JNI method descriptor and has to agree with `args` in number, order and
    // type. A callback takes the place of an I, as in "(I)V".
    JavaResult call(const char* cls, const char* method, const char* signature, std::vector<JavaArg> args = {});
    // For methods of the form ()Ljava/lang/String; only; a method with arguments has to go through
    // call().
    std::optional<std::string> text(const char* cls, const char* method);
    // Asks with the signature ()I, so a method declared to return a boolean has to go through
    // call() instead.
    std::optional<int> number(const char* cls, const char* method);

    // May be null; call() tests it before each use.
    std::shared_ptr<JavaBridge> _java;
    // Kept per adapter and not per call, as a guard has to remember the previous notice to hold
    // back the next one.
    bridge::NoticeGuards _guards;
    // Last member: the host keeps the end function, which may outlive this adapter.
    eng::WeakFactory<AndroidPlatform> _weak{this};
};

}  // namespace rarov
