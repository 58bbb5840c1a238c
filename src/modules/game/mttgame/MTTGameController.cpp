// The tournament controller's event table, its hooks on the table's roads, the blind clock and the
// exits; the tournament's own notices are in MTTGameControllerNotices.cpp.
#include "modules/game/mttgame/MTTGameController.h"

#include <algorithm>

#include "cache/Cache.h"
#include "cache/desk/MTTDesk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/mttgame/MTTGameView.h"
#include "modules/game/mttgame/dialog/MTTDialogController.h"
#include "modules/game/normalgame/components/user/User.h"
#include "net/NetReply.h"
#include "net/Pb.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

// Null when there is no desk or when it is of another kind, so each caller tests it before use.
std::shared_ptr<cache::MTTDesk> MTTGameController::mttDesk() {
    return std::dynamic_pointer_cast<cache::MTTDesk>(desk());
}

std::shared_ptr<MTTGameView> MTTGameController::mttView() const {
    return std::dynamic_pointer_cast<MTTGameView>(view());
}

// Points into the cache and does not own the flags: use it at once and do not store it.
cache::MttFlag* MTTGameController::flags() {
    Runtime& rt = table::rt();
    return rt.cache ? &rt.cache->MttFlag : nullptr;
}

// Cut to `kMaxNameChars` because it is set into the sentences of the cancel dialogs. Empty when
// the desk, its customize info or the name is absent.
std::string MTTGameController::eventName() {
    auto d = desk();
    auto info = d ? d->getCustomizeInfo() : nullptr;
    return info && info->name ? Util::cutText(*info->name, kMaxNameChars) : std::string();
}

std::shared_ptr<DialogController> MTTGameController::createDialogController() {
    return IController::make<MTTDialogController>();
}

// A failed build is logged and answered with null, so the caller must be ready for a table without
// a view.
std::shared_ptr<GameView> MTTGameController::createView() {
    auto made = AbstractGameView::create<MTTGameView>();
    if (!made) {
        loge("the tournament table cannot be shown: " + made.error().reason, TAG);
        return nullptr;
    }
    return *made;
}

// ---- the event table ------------------------------------------------------------------------------------

void MTTGameController::initMatchModuleEvent() {
    using C = MTTGameController;
    // Wraps a handler that takes the reply, so each row below only pairs an event with a method.
    // The method pointer is captured by value, since the wrapper outlives this function. The last
    // row has its own lambda because its handler takes no reply.
    auto push = [this](auto method) { return with<C>([method](C& c, const NetReply& r) { (c.*method)(r); }); };
    addModuleEvent<ET::NET_MTT_AUTO_PLAY_NOTIFY>(push(&C::matchAutoPlayNotify));
    addModuleEvent<ET::NET_MTT_CANCEL_AUTO_PLAY_NOTIFY>(push(&C::matchExitAutoPlayNotify));
    addModuleEvent<ET::NET_MTT_WILL_RAISE_BLIND_NOTIFY>(push(&C::processRaiseBlindEvt));
    addModuleEvent<ET::NET_MTT_MERGE_TO_MERGE_USER_NOTIFY>(push(&C::processMergeToMergeUser));
    addModuleEvent<ET::NET_MTT_EVENT_RANK_CHANGED_NOTIFY>(push(&C::eventRankChangedNotify));
    addModuleEvent<ET::NET_MTT_EVENT_STATUS_NOTIFY>(push(&C::processEventStatusNtf));
    addModuleEvent<ET::NET_MTT_FINAL_RESULT_NOTIFY>(push(&C::processEventMyResultEvt));
    addModuleEvent<ET::NET_MTT_EVENT_STATUS_CHANGED_NOTIFY>(push(&C::processEventStatusChangedEvt));
    addModuleEvent<ET::NET_MTT_USER_OP_NOTIFY>(push(&C::processUserOpEvt));
    addModuleEvent<ET::NET_MTT_MIDDDLE_REST_NOTIFY>(push(&C::eventMttMidRestNotify));
    addModuleEvent<ET::NET_MTT_LOSE_REBUY_ADDON_NOTIFY>(push(&C::processMttLoseRebuyAddonNotify));
    addModuleEvent<ET::NET_MTT_STOP_BLIND_TIME_NOTIFY>(push(&C::eventMttStopBindTimeNotify));
    addModuleEvent<ET::NET_MTT_GAME_DESK_NUM_NOTIFY>(push(&C::processMttGameDeskNumNotify));
    addModuleEvent<ET::NET_MTT_REBUY_ADDON_REMAIN_NTF>(push(&C::processMttRebuyAddonNotify));
    addModuleEvent<ET::NET_MTT_IN_THE_MONEY_NOTIFY>(push(&C::processInTheMoneyEvt));
    addModuleEvent<ET::NET_MTT_PERIODSTAT_CHANGED_NOTIFY>(push(&C::handleRspProfit));
    addModuleEvent<ET::OPEN_MTT_GAME_INFO_LAYER>(with<C>([](C& c) { c.openMTTGameInfoLayer(); }));
}

// ---- entry and hand start -----------------------------------------------------------------------------------

void MTTGameController::processInputGameEvt(const NetReply& reply) {
    // The base goes first and for every player's entry; what follows is for my own entry only, and
    // needs the desk to be set up by then. A push without `op_uin` counts as somebody else's.
    SNGameController::processInputGameEvt(reply);
    if (!reply.model || !table::isMe(pb::getInt(*reply.model, "op_uin"))) return;
    auto v = mttView();
    if (!v || !desk_init_success) return;
    v->showWaitStartGame(std::string());
    // A table move's news, kept across the rebuild, is told once on the new table.
    if (auto* f = flags(); f && f->getDepartDeskFlag()) {
        PromptTopArgs top;
        top.content = table::text("mtt_game_downward_myself_merge");
        top.times = 1;
        bus().dispatch<ET::UPDATE_GAME_PROMPT_TOP>(top);
        // Cleared once the prompt is sent; left set, each later entry of mine would announce the
        // move again.
        f->setDepartDeskFlag(false);
    }
    v->playEnterAnimation();
}

// The view calls take nothing from the push, so they come after the base has dealt with it; the
// other way round they would draw the table as it stood before the hand.
void MTTGameController::processGameStartEvt(const NetReply& reply) {
    SNGameController::processGameStartEvt(reply);
    auto v = mttView();
    if (!v) return;
    v->updateDeskTxtInfo();
    v->playEnterAnimation();
}

void MTTGameController::processRaiseBlindEvt(const NetReply& reply) {
    SNGameController::processRaiseBlindEvt(reply);
    // Redrawn after the base has handled the push, since the call carries no level of its own.
    if (auto v = mttView()) v->updateDeskBlindLevel();
}

// One clock serves two purposes: before the match starts it counts down to the start, and
// afterwards to the next raise of the blinds.
void MTTGameController::updateGameLeftTimeByInput() {
    auto v = view();
    auto d = mttDesk();
    if (!v || !d) return;
    if (!d->isMatchGameStart()) {
        // An absent or negative time shows 0, and one that is too long is cut to `kMaxSeconds`.
        v->updateGameLeftTime(std::clamp(d->getMatchStartLeftTime().value_or(0), 0, kMaxSeconds));
        return;
    }
    int left = d->getBlindRaiseLeftTime().value_or(0);
    // Unlike the other times, a value out of range is not clamped but dropped: clamping would show
    // a false rest of the level, while 0 selects the whole level below.
    if (left < 0 || left > kMaxSeconds) {
        logw("a blind clock of " + std::to_string(left) + " s is refused; the clock shows the whole level", TAG);
        left = 0;
    }
    // With 45 s left and a level of 300 s the clock gets 45; with 0 or a refused value it gets
    // 300. The level's length is clamped too, as it comes from the same desk data.
    const int seconds = left > 0 ? left : std::clamp(d->getBlindRaiseIntervalTime().value_or(0), 0, kMaxSeconds);
    // A break holds the clock at the seconds the level has left.
    if (d->getStatus() == GC::GAME_STATE_REST) {
        v->setGameCountDownTime(seconds);
    } else {
        v->updateGameLeftTime(seconds);
    }
}

// Asks whether the table takes an ante, the same amount that `sitStake` adds. A desk that is not a
// tournament's answers no.
bool MTTGameController::checkMustSpend() {
    auto d = mttDesk();
    return d && d->getPreviousBet() > 0;
}

// The place is wiped twice: in the desk's stored record, so that a later draw from the desk does
// not bring it back, and in the copy shown now. The stored one is wiped even when there is no seat
// to draw.
void MTTGameController::updateAutoPlayAndRank(const std::shared_ptr<User>& seat, const cache::DeskUserInfo& record) {
    // A tournament seat never shows an elimination place: the event's ranks are elsewhere.
    if (auto d = desk())
        if (auto stored = d->getUserByUin(record.uin)) stored->game_rank = 0;
    cache::DeskUserInfo shown = record;
    shown.game_rank = 0;
    // The seat gets the address of a local copy, so it may read it during this call but must not
    // keep it.
    if (seat) seat->updateAutoPlayAndRank(&shown);
}

// ---- standing up and leaving ----------------------------------------------------------------------------------

void MTTGameController::handleAfterStandUp(std::optional<int> reason, bool) {
    // Only two reasons open the purchase window: waiting for a rebuy and waiting for an add-on.
    // Any other reason, or none at all, returns before a dialog is touched, so a window opened by
    // hand stays open then.
    auto d = mttDesk();
    if (!d) return;
    MttPurchaseData data;
    // Tells the window that it was opened by the stand-up and not by the player.
    data.isAuto = true;
    if (reason == GC::STANDUP_EVT_REASON::MTT_WAIT_REBUY) {
        data.purchaseType = GC::MTT_REPURCHASE_TYPE;
        // The seconds the player has to decide; absent or negative becomes 0. The add-on branch
        // differs only in its type and in the field it reads.
        data.time = std::clamp(d->getRebuyRevive().value_or(0), 0, kMaxSeconds);
    } else if (reason == GC::STANDUP_EVT_REASON::MTT_WAIT_ADDON) {
        data.purchaseType = GC::MTT_INCRSPURCHASE_TYPE;
        data.time = std::clamp(d->getAddonRevive().value_or(0), 0, kMaxSeconds);
    } else {
        return;
    }
    // An open window (a manual one) would keep the automatic one from opening.
    bus().dispatch<ET::REMOVE_VIEW_DIALOG>(RemoveDialogArgs{"mtt_purchase"});
    DialogOpenParams params;
    params.name = "mtt_purchase";
    params.data = data;
    bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
}

// A push without a reason is treated as a normal exit and goes on to `doMyselfExitNormalReason`,
// as do the reasons not listed here.
void MTTGameController::doMySelfExitReason(const google::protobuf::Message& push) {
    switch (pb::getInt(push, "reason").value_or(GC::USER_EXIT_REASON_NORMAL)) {
    case GC::USER_EXIT_REASON_DEPART_DESK: showDepartDeskDialog(); break;
    case GC::USER_EXIT_REASON_MTT_EVENT_CANCELED:
        showMTTEventCancelDialog(GC::USER_EXIT_REASON_MTT_EVENT_CANCELED, "mtt_palyers_not_enough_cancal");
        break;
    case GC::USER_EXIT_REASON_MTT_EVENT_CANCELED_BY_MANAGER:
        showMTTEventCancelDialog(GC::USER_EXIT_REASON_MTT_EVENT_CANCELED_BY_MANAGER, "mtt_dismiss_cancal");
        break;
    default: doMyselfExitNormalReason(push); break;
    }
}

void MTTGameController::showDepartDeskDialog() {
    auto d = mttDesk();
    if (!d) return;
    // These three are copied now because the tap on OK comes later, when the desk may be gone or
    // replaced. The callback therefore holds neither the desk nor this controller.
    const int gameType = d->getGameType().value_or(GC::GAME_TYPE_NONE);
    const std::string invite = d->getInviteCode();
    const std::int64_t eventId = d->getEventId().value_or(0);
    // The host hears of this exit only from this box's OK: a box already open (a leave confirm)
    // would keep it from opening, so that one goes first.
    bus().dispatch<ET::REMOVE_VIEW_DIALOG>(RemoveDialogArgs{"simpleTipsDialog"});
    SimpleTipsData tips;
    tips.is_model = true;
    tips.is_only = true;
    tips.content = table::text("mtt_simple_tips_content");
    tips.sureCb = [gameType, invite, eventId] {
        // Looked up at the moment of the tap: without a runtime or a platform by then, the tap
        // notifies nobody.
        Runtime* rt = Runtime::peek();
        if (Platform* host = rt ? rt->host.platform.get() : nullptr)
            host->notifyVokExit({{"reason", GC::USER_EXIT_REASON_DEPART_DESK},
                                 {"game_type", gameType},
                                 {"invite_code", invite},
                                 {"event_id", eventId}});
    };
    openSimpleTips(std::move(tips));
}

// The event's name fills the one gap in the text, while the reason code goes along unchanged, so
// the two kinds of cancelling stay distinct.
void MTTGameController::showMTTEventCancelDialog(int reason, const char* textKey) {
    showEventCancelDialog(reason, table::textFormat(textKey, {eventName()}));
}

// The game type comes from the caller, so the notice can go out even when the desk is gone;
// `poker_id` is then 0. Without a platform there is nobody to tell and nothing happens.
void MTTGameController::produceEventOverExitInfo(std::optional<int> gameType) {
    auto d = desk();
    Platform* host = table::rt().host.platform.get();
    if (!host) return;
    host->notifyVokExit({{"reason", GC::USER_EXIT_REASON_MTT_EVENT_END},
                         {"poker_id", d ? d->getRoundId().value_or(0) : 0},
                         {"game_type", gameType.value_or(GC::GAME_TYPE_NONE)}});
}

// ---- statistics ---------------------------------------------------------------------------------------------

void MTTGameController::handleRspProfit(const NetReply& reply) {
    // A failed reply is only toasted; the figures already cached and shown stay as they are.
    if (reply.ret != 0) {
        toastReplyError(reply);
        return;
    }
    Runtime& rt = table::rt();
    // The cache is filled before the view is told, because `updateProfitData` is handed no
    // figures. The cache is updated even when there is no live view.
    if (rt.cache) rt.cache->profit.updateWitMTTData(reply.model.get());
    if (auto v = liveGameView()) v->updateProfitData();
}

}  // namespace rarov
