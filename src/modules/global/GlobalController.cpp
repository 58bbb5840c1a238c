#include "modules/global/GlobalController.h"

#include <cmath>

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/SK.h"
#include "eng/Director.h"
#include "eng/KeyValueStore.h"
#include "framework/log/Log.h"
#include "music/MusicPlayer.h"
#include "net/Net.h"
#include "net/Pb.h"
#include "platform/Platform.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

Runtime& GlobalController::rt() { return Runtime::current(); }

std::weak_ptr<GlobalController> GlobalController::weakSelf() {
    return std::static_pointer_cast<GlobalController>(shared_from_this());
}

std::shared_ptr<IView> GlobalController::onInitView() {
    // The styles are the player's preferences, read at each lookup.
    TablePokerManager::StyleSource styles;
    styles.tableStyle = [] {
        Runtime* r = Runtime::peek();
        return r && r->cache ? r->cache->GlobalInfo.getGameTableStyle() : GC::GAME_TABLE_STYLE::DEFAULT;
    };
    styles.pokerStyle = [] {
        Runtime* r = Runtime::peek();
        return r && r->cache ? r->cache->GlobalInfo.getGamePokerStyle() : GC::GAME_POKER_STYLE::DEFAULT;
    };
    return GlobalView::create(std::move(styles));
}

void GlobalController::onInitModuleEvent() {
    using C = GlobalController;
    addModuleEvent<ET::NET_INPUT_REQ>(with<C>([](C& c, const EnterDeskArgs& a) { c.enterDesk(a); }));
    addModuleEvent<ET::FORCE_REFRESH_GAME_EVENT>(with<C>([](C& c) { c.queryDesk(false); }));
    addModuleEvent<ET::APPLICATION_ACTIONS_EVENT>(
        with<C>([](C& c, const ApplicationActionsArgs& a) { c.onApplicationActions(a); }));
    addModuleEvent<ET::EVENT_USER_LOGIN_ELSEWHERE>(with<C>([](C& c) { c.endSession(true); }));
    addModuleEvent<ET::NET_FORBID_LOGIN_NOTIFY>(with<C>([](C& c) { c.endSession(false); }));
    addModuleEvent<ET::USER_PROP_CHANGE_NOTIFY>(with<C>([](C& c, const NetReply& r) { c.onUserPropChange(r); }));
    addModuleEvent<ET::NET_BROADCAST_OTHER_EVT>(with<C>([](C& c, const BroadcastArgs& b) { c.onBroadcast(b); }));
    addModuleEvent<ET::START_SHOW_BROADCAST_EVT>(with<C>([](C& c) {
        if (auto v = c.getGlobalView()) v->startShowBroadcast();
    }));
    addModuleEvent<ET::GLOBAL_TOAST>(with<C>([](C& c, const ToastArgs& a) { c.showToast(a); }));
    addModuleEvent<ET::GLOBAL_REMOVE_TOAST>(with<C>([](C& c) {
        if (auto v = c.getGlobalView()) v->removeToast();
    }));
    addModuleEvent<ET::GLOBAL_WAIT_EVENT>(with<C>([](C& c, const WaitArgs& a) { c.showWait(a); }));
    addModuleEvent<ET::GLOBAL_SHOW_TRANPARENT_LOADING>(with<C>([](C& c) {
        if (auto v = c.getGlobalView()) v->showTransparentLoading();
    }));
    addModuleEvent<ET::GLOBAL_REMOVE_TRANPARENT_LOADING>(with<C>([](C& c) {
        if (auto v = c.getGlobalView()) v->removeTransparentLoading();
    }));
    addModuleEvent<ET::EVT_NEW_PLAYER_GUIDE>(with<C>([](C& c) {
        auto v = c.getGlobalView();
        eng::KeyValueStore* store = rt().keyValueStore;
        if (v && store && !store->getBoolForKey(SK::IS_GUIDED, false)) v->showNewPlayerGuide();
    }));
}

// ---- Desk entry -------------------------------------------------------------------------------

void GlobalController::enterDesk(const EnterDeskArgs& args) {
    if (rt().globals.LOGIN_STOPPED) return;
    bus().dispatch<ET::GLOBAL_WAIT_EVENT>(WaitArgs{WaitMethod::Show});
    // The old controller and desk stay until the accepted entry replaces them; a query of the
    // table being left has nothing to rebuild any more.
    if (_modules) _modules->removeGameView();
    _deskQuery.reset();
    sendEnterDesk(args);
}

void GlobalController::sendEnterDesk(const EnterDeskArgs& args) {
    Runtime& r = rt();
    if (r.globals.LOGIN_STOPPED || !r.gameNet) return;
    NetRequest req;
    req.cmd = args.cmd;
    req.body = args.body;
    req.timeout = kEnterDeskTimeout;
    std::weak_ptr<GlobalController> weak = weakSelf();
    req.callback = [weak, args](const NetReply& reply) {
        if (auto self = weak.lock()) self->onEnterDeskReply(args, reply);
    };
    r.gameNet->send(std::move(req));
}

void GlobalController::onEnterDeskReply(const EnterDeskArgs& args, const NetReply& reply) {
    Runtime& r = rt();
    if (reply.ret == GC::NET_WORK_ERROR::TIMEOUT) {
        std::weak_ptr<GlobalController> weak = weakSelf();
        r.gameNet->startResend(args.cmd, [weak, args] {
            if (auto self = weak.lock()) self->sendEnterDesk(args);
        });
        return;
    }
    // A success without the reply's message names no table: as failed as any other code.
    if (reply.ret == 0 && reply.model) {
        const int gameType = static_cast<int>(pb::getInt(*reply.model, "game_type").value_or(GC::GAME_TYPE_NONE));
        if (_modules) _modules->createGameModule(gameType);
        return;
    }
    if (reply.ret == 0) logw("the enter reply carries no message; the entry counts as failed", TAG);
    ToastArgs toast;
    toast.txt = errorText(reply.ret, "input_roomerror_tips", true);
    bus().dispatch<ET::GLOBAL_TOAST>(toast);
    if (Platform* p = r.host.platform.get()) p->notifyVokError(GC::NOTIFY_VOK_ERROR::INPUT_DESK_FAIL);
}

std::string GlobalController::errorText(int code, const char* fallbackKey, bool formatted) const {
    Runtime& r = rt();
    if (r.cache && code != 0) {
        if (auto text = r.cache->Config.getErrorMsg(code)) return *text;
    }
    if (!r.gameTxt) return "";
    if (formatted) return r.gameTxt->format(fallbackKey, {code}).value_or("");
    return r.gameTxt->get(fallbackKey).value_or("");
}

// ---- Desk re-query ----------------------------------------------------------------------------

namespace {

double processTime() {
    auto* d = eng::Director::peekInstance();
    return d ? d->getProcessTime() : 0;
}

}  // namespace

static_assert(GlobalController::kDeskQueryLost > Net::kDefaultTimeout + Net::kResendInterval,
              "a query that timed out and waits for its resend is not lost");

std::optional<int> GlobalController::deskQueryCmd() const {
    Runtime& r = rt();
    auto desk = r.cache ? r.cache->desk : nullptr;
    return desk ? desk->getReqCmd(cache::DeskCmdKey::queryDeskCmd) : std::nullopt;
}

void GlobalController::queryDesk(bool cameBack) {
    Runtime& r = rt();
    if (r.globals.LOGIN_STOPPED || !r.gameNet) return;
    if (_deskQuery) {
        if (processTime() < _deskQuery->lostAt) {
            // Its reply rebuilds the table for this ask too; a burst of asks logs once.
            if (!_deskQuery->dropLogged)
                logw("a desk query is out: further asks are dropped until it is answered", TAG);
            _deskQuery->dropLogged = true;
            return;
        }
        logw("the desk query got no answer in " + std::to_string(static_cast<int>(kDeskQueryLost)) +
                 " s; it counts as lost",
             TAG);
        _deskQuery.reset();
    }
    std::optional<int> cmd = deskQueryCmd();
    if (!cmd) {
        logw("no desk to query", TAG);
        return;
    }
    _deskQuery = DeskQueryWait{++_deskQueriesSent};
    sendDeskQuery(*cmd, cameBack);
}

void GlobalController::sendDeskQuery(int cmd, bool cameBack) {
    if (!_deskQuery) return;
    _deskQuery->lostAt = processTime() + kDeskQueryLost;
    NetRequest req;
    req.cmd = cmd;
    std::weak_ptr<GlobalController> weak = weakSelf();
    req.callback = [weak, id = _deskQuery->id, cameBack](const NetReply& reply) {
        if (auto self = weak.lock()) self->onQueryDeskReply(id, cameBack, reply);
    };
    rt().gameNet->send(std::move(req));
}

void GlobalController::resendDeskQuery(unsigned id, bool cameBack) {
    Runtime& r = rt();
    // A resend outlives its wait when a new entry or the way back from the background ended it.
    if (!waitsFor(id)) return;
    if (r.globals.LOGIN_STOPPED || !r.gameNet) {
        _deskQuery.reset();
        return;
    }
    std::optional<int> cmd = deskQueryCmd();
    if (!cmd) {
        logw("no desk to query", TAG);
        _deskQuery.reset();
        return;
    }
    sendDeskQuery(*cmd, cameBack);
}

void GlobalController::onQueryDeskReply(unsigned id, bool cameBack, const NetReply& reply) {
    Runtime& r = rt();
    if (!waitsFor(id)) {
        logw("the answer of a desk query whose wait had ended is dropped", TAG);
        return;
    }
    if (reply.ret == GC::NET_WORK_ERROR::TIMEOUT) {
        // The wait goes on; the command is taken again from the desk of the moment.
        std::optional<int> cmd = deskQueryCmd();
        if (!cmd) {
            _deskQuery.reset();
            return;
        }
        std::weak_ptr<GlobalController> weak = weakSelf();
        r.gameNet->startResend(*cmd, [weak, id, cameBack] {
            if (auto self = weak.lock()) self->resendDeskQuery(id, cameBack);
        });
        return;
    }
    // Answered: whatever the rebuilt table finds wrong may ask again.
    _deskQuery.reset();
    if (reply.ret == 0 && reply.model) {
        if (r.cache) r.cache->user.come_back = true;
        if (_modules) _modules->reloadGameView();
        bus().dispatch<ET::COMMON_QUERY_DESK_EVT>(reply);
        return;
    }
    if (reply.ret == 0) logw("the desk query reply carries no message; the query counts as failed", TAG);
    if (cameBack) {
        // The kept table lost its handlers when the app came back: it cannot be played any more.
        // Rather than leave it dead under the touch blocker, log in and enter anew (the login
        // clears the toasts, so the player sees the wait and then the table).
        logw("the query of the kept table failed with " + std::to_string(reply.ret) + "; logging in anew", TAG);
        if (auto v = getGlobalView()) v->removeTransparentLoading();
        bus().dispatch<ET::LOGIN_NET_GOTO_LOGIN>();
        return;
    }
    if (reply.ret == GC::SERVER_ERROR::NOT_LOGIN) {
        bus().dispatch<ET::LOGIN_NET_GOTO_LOGIN>();
        return;
    }
    ToastArgs toast;
    toast.txt = errorText(reply.ret, "tip_error_desc_6", false);
    bus().dispatch<ET::GLOBAL_TOAST>(toast);
    if (Platform* p = r.host.platform.get()) p->notifyVokError(GC::NOTIFY_VOK_ERROR::QUERY_DESK_FAIL);
}

// ---- Foreground and background ----------------------------------------------------------------

void GlobalController::clearCommon() {
    Runtime& r = rt();
    bus().dispatch<ET::GLOBAL_REMOVE_TOAST>();
    bus().dispatch<ET::BACKGROUND_TO_GAME>();
    if (r.musicPlayer) {
        r.musicPlayer->initSetting();
        r.musicPlayer->setEffectMute(false);
    }
    if (auto v = getGlobalView()) v->stopCurBroadcast();
    // Replies to what was asked before the background never arrive; the pump runs again.
    if (r.gameNet) {
        r.gameNet->clean();
        r.gameNet->resume();
    }
    // A desk query out before the background lost its reply with the clean.
    _deskQuery.reset();
}

void GlobalController::clear() {
    clearCommon();
    bus().dispatch<ET::GLOBAL_WAIT_EVENT>(WaitArgs{WaitMethod::Show});
    if (_modules) _modules->removeGameView();
}

void GlobalController::clearKeepingTable() {
    clearCommon();
    // No push may reach the old table view before the query has rebuilt it.
    if (_modules) _modules->cleanAllGameEvent();
    bus().dispatch<ET::GLOBAL_SHOW_TRANPARENT_LOADING>();
}

void GlobalController::onApplicationActions(const ApplicationActionsArgs& args) {
    Runtime& r = rt();
    // After the server ended the session only the host may start it again.
    if (r.globals.LOGIN_STOPPED) return;
    Platform* host = r.host.platform.get();
    Net* net = r.gameNet.get();
    if (!host || !net) return;
    const bool show = args.type == AppAction::Show;
    if (show && host->getVokHost().empty()) {
        clear();
        net->requestVokReObtainIP();
        return;
    }
    if (r.globals.GAME_HOT_UPDATE) return;
    if (show && host->getVokIsAccountChange()) {
        clear();
        // The login after the new connection is the new account's.
        if (net->isConnected()) {
            net->disconnect();
        } else {
            net->onDisconnect();
        }
        return;
    }
    if (show && net->isConnected()) {
        net->startNetSpeedTestFunc();
        if (host->judgeInBack() && r.cache && r.cache->desk) {
            clearKeepingTable();
            queryDesk(true);
        } else {
            clear();
            bus().dispatch<ET::LOGIN_NET_GOTO_LOGIN>();
        }
        return;
    }
    if (show) {
        clear();
        net->onDisconnect();
        return;
    }
    if (args.type == AppAction::Hide) {
        bus().dispatch<ET::GET_INTO_BACKGROUND>();
        host->cancelRecordVoice();
        if (r.musicPlayer) r.musicPlayer->stopBackGround();
        net->pause();
    }
}

// ---- Pushes -----------------------------------------------------------------------------------

void GlobalController::endSession(bool tellHost) {
    Runtime& r = rt();
    bus().dispatch<ET::GLOBAL_WAIT_EVENT>(WaitArgs{WaitMethod::Show});
    if (_modules) _modules->removeGameView();
    if (tellHost) {
        if (Platform* p = r.host.platform.get()) p->notifyVokError(GC::NOTIFY_VOK_ERROR::USER_LOGIN_ELSE_WHERE);
    }
    // Logging in again would take the session back from the other device, which would do the same.
    r.globals.LOGIN_STOPPED = true;
    if (r.gameNet) {
        r.gameNet->stopAllResend();
        r.gameNet->stop();
    }
    logw(std::string("the server ended the session (") + (tellHost ? "logged in elsewhere" : "login forbidden") +
             "); the link stays down",
         TAG);
}

void GlobalController::onUserPropChange(const NetReply& reply) {
    Runtime& r = rt();
    if (!reply.model || !r.cache) return;
    const auto type = pb::getInt(*reply.model, "prop_type");
    const auto amount = pb::getInt(*reply.model, "remain_amount");
    if (type == GC::USER_PROP_TYPE_ROOM_CARD) {
        r.cache->user.card_amount = amount;
    } else if (type == GC::USER_PROP_TYPE_DIAMOND) {
        r.cache->user.diamond_amount = amount;
        bus().dispatch<ET::MTT_REBUY_ADDON_CHARGE_UPDATE>();
    }
}

void GlobalController::onBroadcast(const BroadcastArgs& record) {
    auto v = getGlobalView();
    // A push without its message has nothing to show.
    if (!v || (!record.model.nick && !record.model.content)) return;
    v->enterBroadcast(record);
}

// ---- Overlays ---------------------------------------------------------------------------------

void GlobalController::showToast(const ToastArgs& args) {
    Runtime& r = rt();
    // The start screen lies over the global layer while it is in charge: its own notices are the
    // ones the player can see then.
    if (r.globals.GAME_HOT_UPDATE && _modules && _modules->showStartScreenToast(args)) return;
    if (auto v = getGlobalView()) v->showToast(args);
}

void GlobalController::showWait(const WaitArgs& args) {
    auto v = getGlobalView();
    if (!v) return;
    if (args.method == WaitMethod::Show) {
        std::optional<std::string> text = args.txt;
        if (!text && rt().gameTxt) {
            auto tips = rt().gameTxt->getList("gameLoaddingTips001");
            if (tips && !tips->empty()) {
                auto i = static_cast<std::size_t>(std::floor(rt().zt.random() * static_cast<double>(tips->size())));
                text = (*tips)[std::min(i, tips->size() - 1)];
            }
        }
        v->showFullWait(text);
    } else {
        v->hideFullWait();
    }
}

}  // namespace rarov
