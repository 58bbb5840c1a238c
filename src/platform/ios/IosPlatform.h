// The iOS adapter of the host bridge: class methods of the host's two Objective-C classes, with
// records and numbers both ways.
#pragma once

#include <memory>

#include "eng/WeakFactory.h"
#include "platform/BridgeAlgorithms.h"
#include "platform/Platform.h"
#include "platform/ios/ObjcBridge.h"

namespace rarov {

// An adapter behind the Platform interface that holds a shared bridge object for its calls into
// Objective-C. The private helpers come in two pairs: call and callJson name the class and can
// carry arguments, while text and number name just a method and hand back a typed value or
// nothing. The methods marked override must match the interface exactly, so a signature changed on
// one side alone stops the build.
class IosPlatform : public Platform {
public:
    static constexpr const char* TAG = "ios-pf";
    // Classes are named by text, as call takes them, so a class renamed in the host app gives no
    // compile error here.
    static constexpr const char* CLASSNAME = "IOSNative";
    static constexpr const char* CLASSNAME_VOK = "RarovAPI";

    // Registers the end function with the host.
    explicit IosPlatform(std::shared_ptr<ObjcBridge> objc, BridgeContext context = {});

    nlohmann::json getVokRegInfo() override;
    std::string getVokOpenId() override;
    std::string getVokAccessToken() override;
    bool getVokIsAccountChange() override;
    void sendUinToBugly(const std::string& uin) override;

    // No value is distinct from an empty text, so test the result before using it.
    // getNetworkStatus and getVokPort keep the same distinction for 0.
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
    std::optional<int> getNetworkStatus() override;
    // C++ takes a default argument from the static type of the call. Through a Platform pointer
    // the default declared there applies, so the two declarations have to agree.
    void playVibrate(std::optional<int> milliseconds = std::nullopt) override;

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
    GpsPosition getVokGPSPosition() override;
    int getVokGPSState() override;

    void notifyVokSuccess(const nlohmann::json& deskEnterNotice) override;
    // An absent type is distinct from type 0; the desktop host, for one, records it as 2.
    void notifyVokError(std::optional<int> type = std::nullopt) override;
    void notifyVokExit(const nlohmann::json& deskExitNotice) override;
    void setEndDirectorFunc() override;
    void uploadError(const nlohmann::json& report) override;

    // Start and stop answer with a JSON record through HostCallback, while uploadFile answers with
    // a plain int through CodeCallback.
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
    void joinGroup() override;
    void copyToBoard(const std::string& text) override;
    void jumpToApp(int type, const std::string& number) override;
    void setHeaderStatus(const nlohmann::json& record) override;
    void inviteVokFriend(const nlohmann::json& record) override;
    void shareVok(const std::string& filepath, int type) override;
    // The result can be nothing, as it is on the desktop host, so callers need a path without a
    // code.
    std::optional<std::string> produceQRCode(const std::string& text, int gameType) override;
    void toAuthorityLayer() override;
    void endAudioEngine() override;

    void setEditBoxSendCallBack(std::function<void(const std::string&)> cb) override;
    void openKeyboard(const HostRecord& record) override;
    void closeKeyboard(const HostRecord& record) override;
    void listenKeyboardShow(const HostRecord& record) override;
    void listenKeyboardHide(const HostRecord& record) override;
    void getIosVersion(const HostRecord& record) override;

    // iOS only; no caller yet.
    void removeWebView();
    void sendMail(const HostRecord& record);

private:
    // Leaving args at nullopt says there is no record at all, which stays distinct from passing an
    // empty one.
    ObjcResult call(const char* cls, const char* method, std::optional<HostRecord> args = std::nullopt);
    ObjcResult callJson(const char* cls, const char* method, nlohmann::json values);
    std::optional<std::string> text(const char* method);
    std::optional<int> number(const char* method);

    // Shared ownership keeps the bridge alive at least as long as this adapter. Members are
    // destroyed in reverse order, so the bridge reference is released after _guards and _weak.
    std::shared_ptr<ObjcBridge> _objc;
    bridge::NoticeGuards _guards;
    // Last member: the host keeps the end function, which may outlive this adapter.
    eng::WeakFactory<IosPlatform> _weak{this};
};

}  // namespace rarov
