/*
 * Carries a load from its first scene to the request to enter a game. enterScene runs init, which
 * starts the link or logs in on an open one; login sends the host's registration record through
 * signIn, and onSignInReply sorts the reply into success, a refusal passed to the host, or a
 * resend. Success goes on through enterHotUpdate to the update or to enterDesk. loginTryNum counts
 * attempts across these asynchronous steps, and ProcessState's ALREADY_HOTUPADED marks the first
 * login after an update restart.
 */
#include "RarovApi/RarovGame.h"

#include "modules/update/HotUpdateController.h"
#include "runtime/ProcessState.h"

#include <cstdio>

#include "cache/Cache.h"
#include "common/CMD.h"
#include "common/ET.h"
#include "common/EventArgs.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/KeyValueStore.h"
#include "framework/log/Log.h"
#include "modules/ModuleManager/ModuleManager.h"
#include "modules/game/AbstractGameEntry.h"
#include "net/Net.h"
#include "platform/Platform.h"
#include "platform/ZNative.h"
#include "res/GameTxt.h"
#include "runtime/ProcessState.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// Nothing is converted: a missing key, a body that is no object or a number such as 42 gives
// nullopt. The `contains` test must come before the lookup, because the const `[]` of
// nlohmann::json must not be used with an absent key.
std::optional<std::string> textMember(const nlohmann::json& body, const char* key) {
    if (!body.is_object() || !body.contains(key) || !body[key].is_string()) return std::nullopt;
    return body[key].get<std::string>();
}
}  // namespace

RarovGame::RarovGame(Runtime& rt) : _rt(rt) {
    // The envelopes carry the uin once a login has given one.
    if (rt.gameNet && rt.gameNet->netSerializer) {
        // The source looks up the live runtime at each call instead of capturing `rt`, which a
        // rebuild destroys. With no load, no cache or no uin it gives 0.
        rt.gameNet->netSerializer->setUidSource([] {
            Runtime* r = Runtime::peek();
            return r && r->cache ? r->cache->user.uin.value_or(0) : 0;
        });
    }
    // The host bridge outlives this load: it asks whatever load is live.
    if (Platform* p = rt.host.platform.get()) {
        p->context.loginMarks = [] {
            Runtime* r = Runtime::peek();
            if (!r || !r->cache) return LoginMarks{};
            return LoginMarks{r->cache->user.pre_openid, r->cache->user.pre_access_token};
        };
    }
}

RarovGame::~RarovGame() = default;

// A type outside the list falls back to the plain command: 2 gives WX_REG, while 0 or 9 gives REG.
int RarovGame::getRegisterCmd(int loginType) {
    switch (loginType) {
    case 1: return CMD::QQ_REG;
    case 2: return CMD::WX_REG;
    case 3: return CMD::FACEBOOK_REG;
    case 4: return CMD::CMD_VOK_USER_REG;
    default: return CMD::REG;
    }
}

void RarovGame::enterScene() {
    loginTryNum = 0;
    // Before the link starts, once per load: after an update restart the update has set it to
    // what it installed, and the login goes out at once with it.
    ProcessState& ps = ProcessState::get();
    // Even after an update restart the list is read again when the stored string is empty.
    if (!ps.ALREADY_HOTUPADED || ps.STRING_UPDATE_FILE_MD5.empty())
        ps.STRING_UPDATE_FILE_MD5 = HotUpdateController::installedListMd5();
    if (ps.STRING_UPDATE_FILE_MD5.empty()) logi("no installed resource list", TAG);
    init(LoginWhenConnected::AfterUpdate);
    auto scene = eng::Scene::create();
    auto* d = eng::Director::getInstance();
    if (d->getRunningScene()) {
        d->replaceScene(scene);
    } else {
        d->runWithScene(scene);
    }
    if (_rt.moduleManager) _rt.moduleManager->init(scene);
    addEvents();
}

void RarovGame::addEvents() {
    GameEvent& bus = _rt.zt.event;
    bus.on<ET::LOGIN_NET_IP_CHANGE>(_weak.bind([](RarovGame& g) { g.reLogin(); }));
    bus.on<ET::LOGIN_NET_GOTO_LOGIN>(_weak.bind([](RarovGame& g) { g.login(); }));
    // Goes straight to the desk: passing through enterHotUpdate again could start the same update
    // once more.
    bus.on<ET::LOGIN_HOT_UPDATE_CACEL_ENTER_GAME>(_weak.bind([](RarovGame& g) { g.enterDesk(); }));
}

void RarovGame::toast(const std::string& key) {
    ToastArgs t;
    t.txt = _rt.gameTxt ? _rt.gameTxt->get(key).value_or("") : "";
    _rt.zt.event.dispatch<ET::GLOBAL_TOAST>(t);
}

bool RarovGame::init(LoginWhenConnected when) {
    // Tested here and again in login, which the bus and the resend callback reach without passing
    // init.
    if (_rt.globals.LOGIN_STOPPED) return false;
    _rt.zt.event.dispatch<ET::GLOBAL_WAIT_EVENT>(WaitArgs{WaitMethod::Show});
    Platform* host = _rt.host.platform.get();
    Net* net = _rt.gameNet.get();
    if (!host || !net) return false;
    std::vector<ServerAddress> list = host->getVokHost();
    // Without an address the attempt ends here; a later LOGIN_NET_IP_CHANGE comes back in through
    // reLogin.
    if (list.empty()) {
        net->requestVokReObtainIP();
        return false;
    }
    if (net->isConnected()) {
        // On an open link, AfterUpdate without the restart flag sends nothing, yet init still
        // returns true.
        if (ProcessState::get().ALREADY_HOTUPADED || when == LoginWhenConnected::Always) login();
        return true;
    }
    // No login is sent from here: it follows when LOGIN_NET_GOTO_LOGIN arrives on the bus.
    net->start(list);
    return true;
}

void RarovGame::login() {
    if (_rt.globals.LOGIN_STOPPED) return;
    Platform* host = _rt.host.platform.get();
    if (!host) return;
    _rt.zt.event.dispatch<ET::GLOBAL_WAIT_EVENT>(WaitArgs{WaitMethod::Show});
    _rt.zt.event.dispatch<ET::GLOBAL_REMOVE_TOAST>();
    ++loginTryNum;
    nlohmann::json body = host->getVokRegInfo();
    // Erasing by key throws on a JSON value that is not an object, so such a record becomes an
    // empty one first.
    if (!body.is_object()) body = nlohmann::json::object();
    body.erase("pkg_name");
    body.erase("nick");
    signIn(getRegisterCmd(host->getVokLoginType()), std::move(body));
}

void RarovGame::signIn(int cmd, nlohmann::json body) {
    if (!_rt.gameNet) return;
    NetRequest req;
    req.cmd = cmd;
    // Copied, not moved: the callback captures the same body, and a successful login takes its
    // token and openid from there.
    req.body = body;
    req.callback =
        _weak.bind([cmd, body](RarovGame& self, const NetReply& reply) { self.onSignInReply(cmd, body, reply); });
    _rt.gameNet->send(std::move(req));
}

void RarovGame::onSignInReply(int cmd, const nlohmann::json& body, const NetReply& reply) {
    Platform* host = _rt.host.platform.get();
    if (reply.ret == 0) {
        cache::User& user = _rt.cache->user;
        // The cache is filled first, since the uin below and the patch order in enterHotUpdate are
        // read from it.
        user.updateCacheByLogin(reply.model.get());
        onLoginSuccess(body);
        if (user.uin) {
            if (host) host->sendUinToBugly(std::to_string(*user.uin));
            if (_rt.keyValueStore) {
                _rt.keyValueStore->setIntegerForKey(kUinKey, *user.uin);
                _rt.keyValueStore->flush();
            }
        }
        _rt.cache->Config.saveConfig(reply.model.get());
        loginTryNum = 0;
        enterHotUpdate();
        return;
    }
    // A refused token is not resent; the count is cleared so that a later login starts with its
    // full number of attempts.
    if (reply.ret == GC::GAME_RET_ERROR_CODE::GAME_TOKEN_FAIL) {
        loginTryNum = 0;
        if (host) host->notifyVokError(GC::NOTIFY_VOK_ERROR::TOKEN_FAIL);
        return;
    }
    if (reply.ret == GC::GAME_RET_ERROR_CODE::GAME_SERVER_STOPING) {
        loginTryNum = 0;
        toast("game_server_stoping");
        // The toast shows at once and the host hears two seconds later; the weak binding drops the
        // notice if this object has gone by then.
        Util::runOnce(kServerStopNoticeDelay, _weak.bind([](RarovGame& self) {
            if (Platform* p = self._rt.host.platform.get()) p->notifyVokError(GC::NOTIFY_VOK_ERROR::SERVER_STOP);
        }),
                      _weak.guard());
        return;
    }
    logw("login attempt " + std::to_string(loginTryNum) + " failed with " + std::to_string(reply.ret), TAG);
    // login has already counted this attempt: failures 1, 2 and 3 are resent, and the fourth (4 <=
    // 3 is false) falls through to the final error.
    if (loginTryNum <= kMaxLoginResends) {
        _rt.gameNet->startResend(cmd, _weak.bind([](RarovGame& self) { self.login(); }));
        return;
    }
    loginTryNum = 0;
    toast("tip_error_desc_" + std::to_string(GC::NOTIFY_VOK_ERROR::LOGIN_FAIL));
    if (host) host->notifyVokError(GC::NOTIFY_VOK_ERROR::LOGIN_FAIL);
}

void RarovGame::onLoginSuccess(const nlohmann::json& body) {
    cache::User& user = _rt.cache->user;
    // Both come from the body that was sent, not from the reply; a field absent there clears the
    // value of an earlier login.
    user.pre_access_token = textMember(body, "access_token");
    user.pre_openid = textMember(body, "openid");
}

void RarovGame::enterHotUpdate() {
    ProcessState& ps = ProcessState::get();
    const auto& order = _rt.cache->user.patch_update;
    const int status = order ? order->patch_status.value_or(GC::PATCH_STATUS::NULL_) : GC::PATCH_STATUS::NULL_;
    if (!order || status == GC::PATCH_STATUS::NULL_ || ps.ALREADY_HOTUPADED) {
        enterDesk();
    } else if (status == GC::PATCH_STATUS::ADVICE && _rt.settings.ADVICE_HOTUPADED_SKIP) {
        enterDesk();
    } else if (_rt.moduleManager) {
        _rt.moduleManager->startHotUpdate(*order);
    }
    // Cleared whichever branch ran, so the flag exempts one login only: the next reply with a
    // patch order can start an update again.
    ps.ALREADY_HOTUPADED = false;
}

void RarovGame::enterDesk() {
    Platform* host = _rt.host.platform.get();
    if (!host || !_rt.moduleManager) return;
    const int gameType = host->getVokGameType();
    auto entry = _rt.moduleManager->initGameEntry(gameType);
    if (!entry) {
        toast("not_support_to_upgrade_tips");
        loge("no game entry for game type " + std::to_string(gameType), TAG);
        // The host closes the module rather than leave the player before an empty screen.
        host->notifyVokError(GC::NOTIFY_VOK_ERROR::INPUT_DESK_FAIL);
        return;
    }
    // The login reply names no game type, so the entry builds the create or enter form.
    auto args = entry->getEnterDeskArgs(std::nullopt);
    // An entry that gives no arguments ends the step here, with no enter request sent.
    if (!args) return;
    _rt.zt.event.dispatch<ET::NET_INPUT_REQ>(*args);
}

void RarovGame::uploadError(const std::string& text) {
    Platform* host = _rt.host.platform.get();
    if (!host) return;
    // Reports can be sent before any login, so both a missing cache and a missing uin are allowed
    // for and give uid "0".
    const auto& uin = _rt.cache ? _rt.cache->user.uin : std::nullopt;
    nlohmann::json report = {
        {"host", _rt.globals.HTTP_NAME + "://" + _rt.globals.HOST_NAME + "/client/exc/record"},
        {"content", text},
        {"channel", _rt.globals.GAME_CHANNEL_NAME},
        {"uid", uin ? std::to_string(*uin) : std::string("0")},
        {"debug", host->isDebugEnv() ? "1" : "0"},
        {"version", host->getBaseVersion().value_or(_rt.settings.GAME_BASE_VERSION)},
    };
    host->uploadError(report);
}

}  // namespace rarov
