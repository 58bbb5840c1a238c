// Entering, sitting, standing and leaving: the pushes that change who is at the table, my own
// entry with its notice to the host, and the exits told to the host.
#include "modules/game/normalgame/GameController.h"

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/CMD.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/components/user/User.h"
#include "music/MusicPlayer.h"
#include "net/NetReply.h"
#include "net/Pb.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

// ---- entry ----------------------------------------------------------------------------------------------

void GameController::processInputGameEvt(const NetReply& reply) {
    // The waiting and loading screens go.
    AbstractGameController::processInputGameEvt(reply);
    auto d = desk();
    if (!d || !reply.model) return;
    const pb::Message& msg = *reply.model;
    const bool mine = table::isMe(pb::getInt(msg, "op_uin"));
    Runtime& rt = table::rt();

    // Other players' entries count only once my own has been handled.
    if (mine) {
        d->setIsMyGameSettling(false);
        d->setIsGameOverSettling(false);
        desk_init_success = true;
        if (auto v = liveGameView()) v->setRiverDelay(kEntryRiverDelay);
    } else if (!desk_init_success) {
        logd("an entry push before my own entry is dropped", TAG);
        return;
    }

    // The model takes the entry.
    d->updateCacheByInput(msg);

    if (mine && rt.cache) {
        // Friends' remark names and my hand-record counts come with my entry.
        rt.cache->FriendInfo.createRemarkMap(&msg);
        rt.cache->record.updateWithEnterDesk(&msg);
        // A new desk starts with an empty chat log.
        if (d->getDeskId() != d->getOldDeskId()) {
            rt.cache->chat.clear();
            rt.cache->FriendInfo.onlineFriends.clear();
        }
        d->setOldDeskId(d->getDeskId());
        // A desk that is not between hands has no settling pending.
        if (d->getStatus() != 0) d->setIsGameSettling(false);
    }

    // Another player's entry must pass the fingerprint check; my own is taken as it stands.
    if (!mine && !checkFingerprint(msg, CMD::INPUT_GAME_EVT)) return;

    auto v = view();
    if (!v) return;

    // The game's time left; cards may be marked to show when the desk allows it during the hand.
    updateGameLeftTimeByInput();
    if (d->getPlayInfo()->show_cards == 1) v->setShowCardType(1);

    // My entry: an error it carries is toasted, and the seats and controls are set up afresh.
    if (mine) {
        const int code = d->getActionCode().value_or(0);
        if (code > 0) {
            std::string text = table::errorText(code);
            if (text.empty()) text = table::textFormat("input_roomerror_tips", {code});
            table::toast(text);
        }
        v->initUser();
        v->initCallTime();
        v->setBottomBtnVisible();
        v->hideMyTurnsBt();
        v->hideOtherTurnsButton();
        v->hideAddMoneyView();
        if (!d->getIsAudit()) bus().dispatch<ET::EVT_NEW_PLAYER_GUIDE>();
        bus().dispatch<ET::HIDE_GAME_PROMPT_MID>();
    }

    // The entrant's seat fills (my own entry redraws the table) and the start button is refreshed.
    enterWaitingTips();
    const auto opUin = pb::getInt(msg, "op_uin");
    v->userEnter(opUin);
    v->initGameBeginBtn();

    // A paused desk, or one getting ready, waits to start without the card frame.
    if (auto info = d->getCustomizeInfo(); info && (info->is_paused == 1 || info->is_ready == 1)) {
        v->showWaitStartGame();
        v->setPanelCardKuangVisible(false);
    }

    if (mine) {
        // An invitation to sit for a spectator at a table with a free seat.
        auto me = d->getUserByUin(table::myUin());
        const bool spectator = !me || me->status.value_or(0) < GC::USER_STATE_READY;
        if (spectator && d->getUserNumber() < d->getSeatLimit().value_or(0)) showSitDownTip();
        // The login's return to my old room is done.
        if (rt.cache && rt.cache->user.old_roomid.value_or(0) > 0) rt.cache->user.old_roomid = 0;
        // A desk settling its protocol pool or a multi-card run waits for the next hand; then my auto
        // play, the players' tags, the prompt and the host's notice.
        const auto settle = d->getSettleStatus();
        if (settle == GC::SETTLE_STATUS::SETTLE_PROTOCOL_POOL || settle == GC::SETTLE_STATUS::SETTLE_MULTI_CARD) {
            v->showWaitStartGame();
            v->setPanelCardKuangVisible(false);
        }
        updateAutoPlay(true);
        v->updatePlayersTag();
        showGamePrompt();
        notifyHostEntered();
        // Then the profit figures, the broadcasts and the view's own entry steps; a silenced table says so.
        bus().dispatch<ET::REQUEST_PROFIT>();
        bus().dispatch<ET::START_SHOW_BROADCAST_EVT>();
        handleAfterEnterDesk();
        if (d->getIsGlobalSilent())
            bus().dispatch<ET::UPDATE_GAME_PROMPT_MID>(PromptMidArgs{table::text("game_status_global_silent")});
    } else {
        v->doUICheck({GC::CHECKUI_USERS}, "processInputGameEvt");
    }

    // The chat buttons show only for a seated player.
    v->OnTheSidelines();
}

void GameController::notifyHostEntered() {
    auto d = desk();
    Runtime& rt = table::rt();
    Platform* host = rt.host.platform.get();
    if (!d || !host) return;
    const bool cameBack = rt.cache && rt.cache->user.come_back;
    if (!cameBack) {
        auto info = d->getCustomizeInfo();
        nlohmann::json notice = {
            {"invite_code", d->getInviteCode()},
            {"room_name", info && info->name ? *info->name : std::string()},
            {"type", host->getVokMethod()},
            {"deskid", d->getDeskId().value_or(0)},
            {"roomid", d->getRoomId().value_or(0)},
            {"small", d->getSmallBlind().value_or(0)},
            {"big", d->getBigBlind().value_or(0)},
            {"poker_id", d->getRoundId().value_or(0)},
            {"last_time", info ? info->last_time.value_or(0) : 0},
            {"seatLimit", d->getSeatLimit().value_or(0)},
            {"previous_bet", d->getPreviousBet()},
            {"poker_type", d->getKeyType()},
            {"game_type", d->getGameType().value_or(GC::GAME_TYPE_NONE)},
        };
        host->notifyVokSuccess(notice);
    }
    // A later login builds the enter form with this code and comes back to this room.
    host->set_invite_code(d->getInviteCode());
    host->setVokMethod(GC::METHOD_ENTER_DESK);
    if (rt.cache) rt.cache->user.come_back = false;
}

void GameController::updateGameLeftTimeByInput() {
    auto v = view();
    auto d = desk();
    if (!v || !d) return;
    auto info = d->getCustomizeInfo();
    v->setRemainTime(info ? info->remain_time : std::nullopt);
    v->updateGameLeftTime(v->remainTime().value_or(0));
}

void GameController::showSitDownTip() { table::toast(table::text("tip_new_desc_6")); }

void GameController::handleAfterEnterDesk() {
    if (auto v = view()) v->handleAfterEnterDesk();
}

// ---- sitting and standing ---------------------------------------------------------------------------------

void GameController::processSitdownEvt(const NetReply& reply) {
    auto v = view();
    auto d = desk();
    if (!v || !d || !reply.model) return;
    const pb::Message& msg = *reply.model;
    d->updateCacheBySitDown(msg);
    if (!checkFingerprint(msg, CMD::SIT_DOWN_EVT)) return;
    const auto opUin = pb::getInt(msg, "op_uin");
    v->sitDown(opUin);
    table::playEffect("USER_ENTER");
    // The sit-down's reply came before this push, while I was not yet among the seated: the chat
    // and talk buttons follow the seat now.
    if (table::isMe(opUin)) {
        v->OnTheSidelines();
        return;
    }
    table::playEffect("TASK_FINISH");
    v->doUICheck({GC::CHECKUI_USERS}, "processSitdownEvt");
}

void GameController::processStandUpEvt(const NetReply& reply) {
    auto v = view();
    auto d = desk();
    if (!v || !d || !reply.model) return;
    const pb::Message& msg = *reply.model;
    const auto opUin = pb::getInt(msg, "op_uin");
    auto leaver = getUserByCache(opUin);
    if (!leaver || !leaver->widget) {
        logd("a stand-up push about a player without a seat is dropped", TAG);
        return;
    }
    // The turn moves before the model changes.
    const auto next = pb::getInt(msg, "next_uin");
    if (next != d->getNextUin()) {
        if (auto nextSeat = getUserByCache(next); nextSeat && nextSeat->widget) {
            if (d->getIsGamingRealy()) {
                v->addTimerDelay(0, nextSeat->widget, focusOn(nextSeat->widget));
            } else {
                v->setForcusLightAngle(nextSeat->widget);
            }
        }
    }
    // The seat is read before the model forgets it.
    auto all = d->getUserWithUinInAll(opUin);
    const auto seat = all ? all->seatid : std::nullopt;
    d->updateCacheByStandUp(msg);
    if (!checkFingerprint(msg, CMD::STAND_UP_RESPONSE_EVT)) return;
    // The seat empties.
    v->userStandUp(seat);
    // My own stand-up: its reason may call for a buy-in or a notice.
    if (!table::isMe(opUin)) return;
    v->OnTheSidelines();
    closeStraddleDialog();
    v->isShowLeftCardBtn(false);
    const auto reason = pb::getInt(msg, "reason");
    handleAfterStandUp(reason ? std::optional<int>(static_cast<int>(*reason)) : std::nullopt,
                       pb::getInt(msg, "lack_money").value_or(0) != 0);
}

void GameController::handleAfterStandUp(std::optional<int> reason, bool lackMoney) {
    auto d = desk();
    if (!d) return;
    if (lackMoney || reason == GC::STANDUP_EVT_REASON::LACK_MONEY) {
        table::toast(table::text("auto_supply_chips_tip"));
        DialogOpenParams params;
        params.name = table::buyInDialogFor(static_cast<double>(table::sitStake(*d)));
        params.zorder = GC::GAME_LAYER_DIALOG_ZORDER_TOP;
        bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
    } else if (reason == GC::STANDUP_EVT_REASON::HANDS_LIMIT) {
        openModalTips(table::text("game_hands_limit"));
    }
}

// ---- leaving ------------------------------------------------------------------------------------------------

void GameController::processExitGameEvt(const NetReply& reply) {
    auto v = view();
    auto d = desk();
    if (!v || !d || !reply.model) return;
    const pb::Message& msg = *reply.model;
    const pb::Message* opUser = pb::getMessage(msg, "op_user");
    const auto leaver = opUser ? pb::getInt(*opUser, "uin") : std::nullopt;
    // My own exit was told to the host by the exit reply.
    if (d->getIsSelfExit() && table::isMe(leaver)) return;
    // The push carries the new seated count.
    if (auto seated = pb::getInt(msg, "seated_num")) d->setSeatedNum(static_cast<int>(*seated));
    if (table::isMe(leaver)) {
        myselfExitGame(msg);
    } else {
        otherExitGame(msg);
    }
}

void GameController::myselfExitGame(const google::protobuf::Message& push) {
    auto d = desk();
    bus().dispatch<ET::GLOBAL_WAIT_EVENT>(WaitArgs{WaitMethod::Hide});
    if (auto prompt = d ? d->getPrompt() : std::nullopt; prompt && !Util::isAllSpaceStr(*prompt)) table::toast(*prompt);
    if (auto prompt = pb::getString(push, "prompt")) {
        bus().dispatch<ET::GLOBAL_REMOVE_TOAST>();
        table::toast(*prompt);
    }
    doMySelfExitReason(push);
}

void GameController::doMySelfExitReason(const google::protobuf::Message& push) { doMyselfExitNormalReason(push); }

void GameController::doMyselfExitNormalReason(const google::protobuf::Message& push) {
    auto d = desk();
    Platform* host = table::rt().host.platform.get();
    if (!d || !host) return;
    host->notifyVokExit({{"reason", pb::getInt(push, "reason").value_or(GC::USER_EXIT_REASON_NORMAL)},
                         {"poker_id", d->getRoundId().value_or(0)},
                         {"game_type", d->getGameType().value_or(GC::GAME_TYPE_NONE)}});
}

void GameController::otherExitGame(const google::protobuf::Message& push) {
    auto v = view();
    auto d = desk();
    if (!v || !d) return;
    enterWaitingTips();
    const auto oldNext = d->getNextUin();
    d->updateUserByExit(push);
    const auto next = pb::getInt(push, "next_uin");
    if (d->getNextUin() != oldNext) {
        if (auto nextSeat = getUserByCache(next); nextSeat && nextSeat->widget) {
            if (d->getIsGamingRealy()) {
                v->addTimerDelay(0, nextSeat->widget, focusOn(nextSeat->widget));
            } else {
                v->setForcusLightAngle(nextSeat->widget);
            }
        }
    }
    const pb::Message* opUser = pb::getMessage(push, "op_user");
    const auto leaver = opUser ? pb::getInt(*opUser, "uin") : std::nullopt;
    if (!checkFingerprint(push, CMD::EXIT_RESPONSE_EVT, leaver)) return;
    v->userExit(leaver);
}

void GameController::getExitActionRet(const NetReply&) {
    auto d = desk();
    Platform* host = table::rt().host.platform.get();
    if (!host) return;
    host->notifyVokExit({{"reason", GC::USER_EXIT_REASON_NORMAL},
                         {"game_type", d ? d->getGameType().value_or(GC::GAME_TYPE_NONE) : GC::GAME_TYPE_NONE}});
}

void GameController::produceEventOverExitInfo(std::optional<int> gameType) {
    auto d = desk();
    Platform* host = table::rt().host.platform.get();
    if (!host) return;
    host->notifyVokExit({{"reason", GC::USER_EXIT_REASON_CUSTOM_OVER},
                         {"poker_id", d ? d->getRoundId().value_or(0) : 0},
                         {"game_type", gameType.value_or(GC::GAME_TYPE_NONE)}});
}

}  // namespace rarov
