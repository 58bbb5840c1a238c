// The sit-and-go controller's event table, the blind clock, the waiting prompt, auto play and the
// end of the contest.
#include "modules/game/snggame/SNGameController.h"

#include <algorithm>

#include "cache/Cache.h"
#include "cache/desk/SNGDesk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/user/User.h"
#include "modules/game/snggame/SNGameView.h"
#include "modules/game/snggame/dialog/SNGDialogController.h"
#include "net/NetReply.h"
#include "net/Pb.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// A clock longer than a day is a bad push, not a blind level.
constexpr int kMaxClockSeconds = 24 * 3600;
// The longest room name, as given to Util::cutText, that the disband box shows.
constexpr std::size_t kMaxRoomNameChars = 40;

// Empty when the reply has no model or the model has no such field; the auto play notices are then
// dropped.
std::optional<std::int64_t> uinOf(const NetReply& reply) {
    return reply.model ? pb::getInt(*reply.model, "uin") : std::nullopt;
}

}  // namespace

// Null when there is no desk or it is of another type, so callers check it. Being static, it also
// serves the reply callbacks, which capture nothing and so ask for the desk that is current when
// the reply arrives.
std::shared_ptr<cache::SNGDesk> SNGameController::sngDesk() {
    return std::dynamic_pointer_cast<cache::SNGDesk>(desk());
}

// Null when the view is absent or not a sit-and-go view.
std::shared_ptr<SNGameView> SNGameController::sngView() const { return std::dynamic_pointer_cast<SNGameView>(view()); }

std::shared_ptr<DialogController> SNGameController::createDialogController() {
    return IController::make<SNGDialogController>();
}

// A failed build is logged and answered with null, not with an error.
std::shared_ptr<GameView> SNGameController::createView() {
    auto made = AbstractGameView::create<SNGameView>();
    if (!made) {
        loge("the sit-and-go table cannot be shown: " + made.error().reason, TAG);
        return nullptr;
    }
    return *made;
}

// ---- the event table ------------------------------------------------------------------------------------

void SNGameController::onInitModuleEvent() {
    GameController::onInitModuleEvent();
    using C = SNGameController;
    addModuleEvent<ET::MATCH_EVENT_AUTO_PLAY_REQUEST>(with<C>([](C& c) { c.matchAutoPlayReq(); }));
    addModuleEvent<ET::MATCH_EVENT_EXIT_AUTO_PLAY_REQUEST>(with<C>([](C& c) { c.matchExitAutoPlayReq(); }));
    addModuleEvent<ET::OPEN_SNG_GAME_INFO_LAYER>(with<C>([](C& c) { c.openSNGameInfoLayer(); }));
    // Virtual and kept apart from the local events above, so a derived controller can replace the
    // server notices without losing those three.
    initMatchModuleEvent();
}

void SNGameController::initMatchModuleEvent() {
    using C = SNGameController;
    // Wraps a method that takes a reply into an event handler. A call through a pointer to a
    // virtual method still reaches the override, so a derived processRaiseBlindEvt is the one that
    // runs.
    auto push = [this](auto method) { return with<C>([method](C& c, const NetReply& r) { (c.*method)(r); }); };
    addModuleEvent<ET::NET_SNG_AUTOPlAY_NOTIFY>(push(&C::matchAutoPlayNotify));
    addModuleEvent<ET::NET_SNG_EXIT_AUTOPlAY_NOTIFYT>(push(&C::matchExitAutoPlayNotify));
    addModuleEvent<ET::NET_RAISE_BLIND_EVT>(push(&C::processRaiseBlindEvt));
    addModuleEvent<ET::SNG_CONTEST_OVER_NOTIFY>(push(&C::processContestOverEvt));
}

// ---- the blind clock ------------------------------------------------------------------------------------

void SNGameController::restartBlindClock() {
    auto v = view();
    auto d = sngDesk();
    if (!v || !d) return;
    // With a level of 300 s, 95 s left shows 95 and 0 left shows 300. A value of -5 or 90000 is
    // logged, taken as 0 and shows 300 too.
    int left = d->getBlindRaiseLeftTime().value_or(0);
    if (left < 0 || left > kMaxClockSeconds) {
        logw("a blind clock of " + std::to_string(left) + " s is refused; the clock shows the whole level", TAG);
        left = 0;
    }
    // The level's length is bounded as well, from 0 to 86400; when the desk knows neither time,
    // the clock gets 0.
    const int interval = std::clamp(d->getBlindRaiseIntervalTime().value_or(0), 0, kMaxClockSeconds);
    v->updateGameLeftTime(left > 0 ? left : interval);
}

void SNGameController::updateGameLeftTimeByInput() {
    auto v = view();
    auto d = sngDesk();
    if (!v || !d) return;
    // Once the contest runs, the clock belongs to the blinds, so the start countdown is used only
    // before that.
    if (d->isMatchGameStart()) {
        restartBlindClock();
        return;
    }
    // Before the start the clock counts down to it.
    v->updateGameLeftTime(std::clamp(d->getMatchStartLeftTime().value_or(0), 0, kMaxClockSeconds));
}

void SNGameController::processGameStartEvt(const NetReply& reply) {
    GameController::processGameStartEvt(reply);
    // Comes after the ordinary handling, so the clock is read from the desk as that leaves it.
    restartBlindClock();
}

void SNGameController::processRaiseBlindEvt(const NetReply& reply) {
    auto d = sngDesk();
    if (!d || !reply.model) return;
    // The desk comes first: the clock below is read from it, and the new level is kept even when
    // there is no view to show it.
    d->updateBlindLevel(reply.model.get());
    auto v = view();
    if (!v) return;
    v->updateDeskTxtInfo();
    restartBlindClock();
}

// ---- the waiting prompt ---------------------------------------------------------------------------------

void SNGameController::enterWaitingTips() {
    auto d = sngDesk();
    if (!d) return;
    // With 6 seats and 4 players the prompt counts 2; with 6 of 6 it is hidden and the beginning
    // is announced.
    const int missing = d->getSeatLimit().value_or(0) - d->getSeatedNum().value_or(0);
    auto v = sngView();
    if (!v) return;
    if (missing <= 0) {
        v->hideWaitStartGame();
        if (!d->gameIsStarting()) {
            // The toast on screen is cleared first, so the announcement does not queue behind or
            // overlap an older one.
            bus().dispatch<ET::GLOBAL_REMOVE_TOAST>();
            table::toast(table::text("sng_game_begin_tips"));
        }
        return;
    }
    // Seats that empty after the end would otherwise bring the waiting prompt back.
    if (d->isMatchGameOver()) return;
    v->updateWaitStartGameTxt(table::textFormat("sng_game_wait_tips", {missing}));
}

// ---- auto play ------------------------------------------------------------------------------------------

void SNGameController::matchAutoPlayReq() {
    if (!view()) return;
    // The desk's flag changes only on a reply with code 0; a refusal shows its error text and
    // leaves the state as it was. The seat's look is not touched here but in matchAutoPlayNotify.
    sendRequest(cache::DeskCmdKey::startAutoPlayReqCmd, nlohmann::json::object(),
                [](GameController&, const NetReply& reply) {
                    if (reply.ret != 0) {
                        table::toast(table::errorText(reply.ret));
                        return;
                    }
                    if (auto d = sngDesk()) d->setSelfAutoPlayState(true);
                });
}

void SNGameController::matchExitAutoPlayReq() {
    if (!view()) return;
    // The mirror of matchAutoPlayReq: my flag is cleared only once the server agrees.
    sendRequest(cache::DeskCmdKey::cancelAutoPlayReqCmd, nlohmann::json::object(),
                [](GameController&, const NetReply& reply) {
                    if (reply.ret != 0) {
                        table::toast(table::errorText(reply.ret));
                        return;
                    }
                    if (auto d = sngDesk()) d->setSelfAutoPlayState(false);
                });
}

void SNGameController::matchAutoPlayNotify(const NetReply& reply) {
    auto d = sngDesk();
    const auto uin = uinOf(reply);
    if (!d || !uin) return;
    // My own state is held twice, as the self flag that updateAutoPlay and showGiveUpTips read and
    // in the per-player state below, so a notice about me must set both.
    if (table::isMe(uin)) d->setSelfAutoPlayState(true);
    d->setUserAutoPlayState(uin, true);
    // The view is told last, when the desk already holds the new state.
    if (auto v = sngView()) v->matchAutoPlayNotify(uin);
}

void SNGameController::matchExitAutoPlayNotify(const NetReply& reply) {
    auto d = sngDesk();
    const auto uin = uinOf(reply);
    if (!d || !uin) return;
    if (table::isMe(uin)) {
        // The model can be read without a check here, since uinOf found a value in it.
        const auto past = pb::getInt(*reply.model, "player_op_past_time");
        // A negative time becomes 0, so -3 gives 0 and 12 stays 12; a missing field clears the
        // stored time. It is stored before the view hears of the exit.
        d->setPlayerOpPastTime(past ? std::optional<int>(static_cast<int>(std::max<std::int64_t>(*past, 0)))
                                    : std::nullopt);
        d->setSelfAutoPlayState(false);
    }
    d->setUserAutoPlayState(uin, false);
    if (auto v = sngView()) v->matchExitAutoPlayNotify(uin);
}

void SNGameController::updateAutoPlay(bool flag) {
    auto v = sngView();
    auto d = sngDesk();
    if (!v || !d) return;
    // The desk decides whether auto play is shown; the flag only goes along when it is switched
    // off.
    if (d->getSelfAutoPlayState()) {
        v->setAutoPlayState(true);
    } else {
        v->setAutoPlayState(false, flag);
    }
}

void SNGameController::updateAutoPlayAndRank(const std::shared_ptr<User>& seat, const cache::DeskUserInfo& record) {
    if (seat) seat->updateAutoPlayAndRank(&record);
}

void SNGameController::showGiveUpTips() {
    auto d = sngDesk();
    // While auto play acts for me there is no prompt; without a sit-and-go desk the ordinary one
    // is shown.
    if (d && d->getSelfAutoPlayState()) return;
    GameController::showGiveUpTips();
}

// ---- leaving and the end of the contest ---------------------------------------------------------------

void SNGameController::getExitActionRet(const NetReply& reply) {
    auto d = desk();
    // A missing field counts as 0, so only an explicit 1 leaves by the contest's end; any other
    // reply takes the ordinary exit.
    if (reply.model && pb::getInt(*reply.model, "is_contest_over").value_or(0) == 1) {
        produceEventOverExitInfo(d ? d->getGameType() : std::nullopt);
        return;
    }
    GameController::getExitActionRet(reply);
}

void SNGameController::processContestOverEvt(const NetReply& reply) {
    auto d = desk();
    if (!view() || !d || !reply.model) return;
    // A missing reason reads as 0 and ends in the default branch, which logs it and shows nothing.
    const int reason = static_cast<int>(pb::getInt(*reply.model, "reason").value_or(0));
    switch (reason) {
    case 1: break;  // the last hand's display ends the contest
    case 2:
        showEventCancelDialog(GC::USER_EXIT_REASON_SNG_CANCELED, table::text("sng_palyers_not_enough_cancal"));
        break;
    case 3: {
        auto info = d->getCustomizeInfo();
        // The server's name, cut so that a long one cannot swell the box.
        const std::string name = info && info->name ? Util::cutText(*info->name, kMaxRoomNameChars) : std::string();
        showEventCancelDialog(GC::USER_EXIT_REASON_DISBAND, table::textFormat("mtt_dismiss_cancal", {name}));
        break;
    }
    default: logw("a contest-over notice of reason " + std::to_string(reason) + " is ignored", TAG); break;
    }
}

void SNGameController::showEventCancelDialog(int reason, const std::string& text) {
    auto d = desk();
    // Without a desk, or with a desk that does not know its type, the host is told GAME_TYPE_NONE.
    const int gameType = d ? d->getGameType().value_or(GC::GAME_TYPE_NONE) : GC::GAME_TYPE_NONE;
    // The host hears of this exit only from this box's OK: a box already open (a leave confirm)
    // would keep it from opening, so that one goes first.
    bus().dispatch<ET::REMOVE_VIEW_DIALOG>(RemoveDialogArgs{"simpleTipsDialog"});
    SimpleTipsData tips;
    tips.is_model = true;
    tips.is_only = true;
    tips.content = text;
    // Runs when OK is pressed, perhaps long after. Reason and game type are copied in, so it needs
    // neither the desk nor this controller, and the runtime is looked up afresh; with no runtime
    // or platform nothing is sent.
    tips.sureCb = [reason, gameType] {
        Runtime* rt = Runtime::peek();
        if (Platform* host = rt ? rt->host.platform.get() : nullptr)
            host->notifyVokExit({{"reason", reason}, {"game_type", gameType}});
    };
    openSimpleTips(std::move(tips));
}

// ---- contest information and statistics ---------------------------------------------------------------

void SNGameController::openSNGameInfoLayer() {
    // The panel opens only after a good reply, so a failed request shows its error text and no
    // dialog.
    sendRequest(cache::DeskCmdKey::queryDeskInfoCmd, nlohmann::json::object(),
                [](GameController&, const NetReply& reply) {
                    if (reply.ret != 0) {
                        table::toast(table::errorText(reply.ret));
                        return;
                    }
                    auto d = sngDesk();
                    if (!d || !reply.model) return;
                    // The desk takes the new information before the dialog is asked for, so the
                    // dialog does not open over the old data.
                    d->updateSNGameInfo(reply.model.get());
                    DialogOpenParams params;
                    // Must equal the key registered in SNGDialogController.
                    params.name = "gameinfosng";
                    table::bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
                });
}

void SNGameController::handleRequestProfit() {
    // The callback calls a virtual method, so a derived controller's handleRspProfit gets the
    // reply.
    sendRequest(cache::DeskCmdKey::requestProfitCmd, nlohmann::json::object(),
                [](GameController& c, const NetReply& reply) { c.handleRspProfit(reply); });
}

void SNGameController::handleRspProfit(const NetReply& reply) {
    if (reply.ret != 0) {
        toastReplyError(reply);
        return;
    }
    Runtime& rt = table::rt();
    // The cache is filled before the view refreshes. The view is asked for only now, and with none
    // alive the numbers still stay in the cache.
    if (rt.cache) rt.cache->profit.updateSNGWithData(reply.model.get());
    if (auto v = liveGameView()) v->updateProfitData();
}

}  // namespace rarov
