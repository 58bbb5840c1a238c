// The straddle of a hand as the controller follows it. A start push with a straddle wait holds the
// deal back: once the blinds are in, the dialog "straddle" shows my offer (or that another seat
// decides), my answer goes to the server (SET_STRADDLE_REQ), a straddle push flies the
// straddler's chips, and the deal begins on the second start push, or when the wait is over
// without it. The dialog closes whenever the offer is over for the table.
#include "modules/game/normalgame/GameController.h"

#include "cache/desk/Desk.h"
#include "cache/desk/DeskCmdMap.h"
#include "common/CMD.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/components/user/User.h"
#include "net/NetReply.h"
#include "net/Pb.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

void onStartNode(GameView& view, double seconds, std::function<void()> fn) {
    Util::targetDelayRun(view.getGameStartNode(), static_cast<float>(std::max(0.0, seconds)), std::move(fn));
}

}  // namespace

void GameController::straddleStep(double wait) {
    auto v = liveGameView();
    auto d = desk();
    if (!v || !d) return;
    const int delay = d->getStraddleDelayTime().value_or(kDefaultStraddleWait);
    const int hand = v->handNumber();
    onStartNode(*v, wait, with<GameController>([](GameController& c) {
        if (auto g = c.liveGameView()) g->setTotalChips();
    }));
    onStartNode(*v, wait + kDealAfterBlinds, with<GameController>([hand, delay](GameController& c) {
        auto g = c.liveGameView();
        auto dd = desk();
        if (!g || !dd || c._straddle.hand != hand) return;
        // Decided while the blinds were flying: nothing left to ask.
        if (c._straddle.realyArrived) {
            c._gameStartActions();
            return;
        }
        const auto& mine = dd->getStraddleMy();
        auto me = dd->getUserByUin(table::myUin());
        const bool inHand =
            me && me->status.value_or(0) >= GC::USER_STATE_INGAME && me->status != GC::USER_STATE_OCCUPY_LEAVE;
        if (mine && !(mine->available.value_or(0) != 0 && !inHand)) {
            DialogOpenParams params;
            params.name = "straddle";
            params.data = StraddleDialogData{mine->available, mine->reason, mine->setting, mine->amount, delay};
            c.bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
        }
        c._straddle.waiting = true;
        // The server's second start push deals; without it the table deals once the wait is over.
        onStartNode(*g, delay, c.with<GameController>([](GameController& cc) {
            cc.closeStraddleDialog();
            cc._gameStartActions();
        }));
    }));
}

void GameController::processGameStartRealyEvt(const NetReply&) {
    auto v = liveGameView();
    auto d = desk();
    if (!v || !d || _straddle.hand != v->handNumber() || d->getStraddleDelayTime().value_or(0) <= 0) {
        logd("a second start push outside a straddle hand is ignored", TAG);
        return;
    }
    closeStraddleDialog();
    if (_straddle.waiting) {
        _gameStartActions();
    } else {
        // The blinds are still flying: the deal follows them at once.
        _straddle.realyArrived = true;
    }
}

void GameController::processStraddleEvt(const NetReply& reply) {
    auto v = view();
    auto d = desk();
    if (!v || !d || !reply.model) return;
    const pb::Message& msg = *reply.model;
    // The straddler is an acting player with its chips put in, and the push is checked as a bet's.
    d->updateCacheByBet(msg);
    if (!checkFingerprint(msg, CMD::FOLLOW_RESPONSE_EVT)) return;
    closeStraddleDialog();
    const pb::Message* op = pb::getMessage(msg, "op_user");
    const auto straddler = getUserByCache(op ? pb::getInt(*op, "uin") : std::nullopt);
    v->setTotalChips();
    if (!straddler || !straddler->widget) return;
    // A forced bet like the blinds: its chips fly whoever straddled, mine included.
    straddler->widget->mustSpendBet(pb::getInt(*op, "bet_chips").value_or(0), std::nullopt);
    straddler->widget->setStatus(GC::STATUS_STRADDLE);
}

void GameController::processSetStraddleEvt(const NetReply& reply) {
    auto d = desk();
    if (!d || !reply.model) return;
    d->updateMyStraddle(pb::getMessage(*reply.model, "straddle"));
    const auto& mine = d->getStraddleMy();
    if (!mine || mine->available.value_or(0) == 0) closeStraddleDialog();
}

void GameController::setStraddleReq(const SetStraddleReqArgs& args) {
    sendRequest(cache::DeskCmdKey::setStraddleCmd, {{"straddle", args.straddle == 1 ? 1 : 0}},
                [](GameController& c, const NetReply& reply) {
                    if (reply.ret != 0) c.toastReplyError(reply);
                });
}

void GameController::closeStraddleDialog() { bus().dispatch<ET::REMOVE_VIEW_DIALOG>(RemoveDialogArgs{"straddle"}); }

}  // namespace rarov
