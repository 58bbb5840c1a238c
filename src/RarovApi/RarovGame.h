// The login object (`REVAREDIV`): takes the module from the start function to its first enter
// request. It makes the one scene, has the module manager put up the global layer and the start
// screen, opens the server link on the host's addresses, logs in with the host's register command
// (up to four attempts in a row), decides from the login reply whether the hot update runs first,
// and hands the game entry's enter request to the global controller. It also sends script error
// reports to the game server through the host.
//
// The link, the global controller and the update screen reach it only through its three bus
// handlers, which stay until the bus is emptied.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "eng/WeakFactory.h"

namespace rarov {

class Runtime;
struct NetReply;

class RarovGame {
public:
    static constexpr const char* TAG = "RarovGame";
    // Attempts that fail (time-out or any code without its own rule) are resent while the count
    // is at most this: the first attempt and three resends.
    static constexpr int kMaxLoginResends = 3;
    static constexpr float kServerStopNoticeDelay = 2;
    static constexpr const char* kUinKey = "__uin";

    explicit RarovGame(Runtime& rt);
    ~RarovGame();
    RarovGame(const RarovGame&) = delete;
    RarovGame& operator=(const RarovGame&) = delete;

    void enterScene();
    // Whether init logs in at once when the link is already open: always (a new address, a lost
    // session), or only on the first load after an update restart.
    enum class LoginWhenConnected { AfterUpdate, Always };
    // Starts the link, or logs in on the open one as `when` says. False when the host has no
    // server address (it is asked for some).
    bool init(LoginWhenConnected when = LoginWhenConnected::AfterUpdate);
    void reLogin() { init(LoginWhenConnected::Always); }
    void login();
    void signIn(int cmd, nlohmann::json body);
    void onSignInReply(int cmd, const nlohmann::json& body, const NetReply& reply);
    void onLoginSuccess(const nlohmann::json& body);
    void enterHotUpdate();
    void enterDesk();
    void uploadError(const std::string& text);

    // The register command of a host login type.
    static int getRegisterCmd(int loginType);

    int loginTryNum = 0;
    // The MD5 of the installed resource list, sent as `res_md5`, is the process state's
    // STRING_UPDATE_FILE_MD5: a rebuilt load logs in with it at once.

private:
    void addEvents();
    void toast(const std::string& key);

    Runtime& _rt;
    // Last member: callbacks that outlive this object see it gone.
    eng::WeakFactory<RarovGame> _weak{this};
};

}  // namespace rarov
