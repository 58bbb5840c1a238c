/*
 * Runs the timed steps of a hand as delayed actions on named child nodes of the view, so stopping
 * or dropping a node cancels whatever still waits there. The deal methods compute each card's
 * start from fixed steps plus any time uncalled chips need to fly back, and return a duration to
 * the caller. A collection sends each bet through `userChipToDesk`, which refunds the uncalled
 * part, flies the stack and feeds the chip heap on arrival. Delayed callbacks hold the view and
 * seats weakly and read the desk afresh. `newHand` has to run before the steps of the next hand
 * are queued, or it would cancel them too.
 */
#include "modules/game/normalgame/HandTimeline.h"

#include <algorithm>

#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/BoardAndPots.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/components/DeskCards.h"
#include "modules/game/normalgame/components/user/User.h"
#include "music/MusicPlayer.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// Creates the node on first use only. The slot shares ownership with the parent, so the raw
// pointer returned stays good until `dropNode` empties the slot.
eng::Node* ensureNode(std::shared_ptr<eng::Node>& slot, eng::Node& parent, const char* name) {
    if (!slot) {
        slot = eng::Node::create();
        slot->setName(name);
        parent.addChild(slot);
    }
    return slot.get();
}

// Does nothing for an empty slot. Resetting the slot after the removal makes the next `ensureNode`
// build a fresh node instead of returning a detached one.
void dropNode(std::shared_ptr<eng::Node>& slot) {
    if (slot) slot->removeFromParent(true);
    slot.reset();
}

// Extra seconds that the board deal and the collection both add while uncalled chips are on their
// way back; 0 without a desk or without such chips.
double flyBackTime() {
    auto desk = table::desk();
    return desk && desk->isUsershaveInvalidPool() ? Util::getFlyChipsToSelfTime() : 0;
}

}  // namespace

HandTimeline::HandTimeline(GameView& view) : _view(view) {}
HandTimeline::~HandTimeline() = default;

// ---- the hand's nodes and steps -------------------------------------------------------------------------

void HandTimeline::newHand() {
    // The start and billing nodes are only stopped and get reused; the other three are removed and
    // built again on demand.
    delEndDelayNode();
    clearAllActionNode();
    // Its pending steps, its collected stacks in flight and its pending turn hand-off go with
    // their nodes.
    dropNode(_hand);
    clearTimerNode();
    ++_handNumber;
}

// Negative delays count as 0. Even then the step goes through the hand node instead of being
// called directly here, unlike in `delayRunCb`.
void HandTimeline::handDelayRun(double seconds, std::function<void()> fn) {
    if (!fn) return;
    Util::targetDelayRun(getHandNode(), static_cast<float>(std::max(0.0, seconds)), std::move(fn));
}

eng::Node* HandTimeline::getHandNode() {
    // Built here and not through `ensureNode`, which has no way to pass a z order.
    if (!_hand) {
        _hand = eng::Node::create();
        _hand->setName("nodeHand");
        // Collected stacks fly above the pots and below the seats.
        _view.addChild(_hand, kCollectZ);
    }
    return _hand.get();
}

eng::Node* HandTimeline::getGameStartNode() { return ensureNode(_gameStart, _view, "nodeGameStart"); }

eng::Node* HandTimeline::getGameBilingNode() { return ensureNode(_billing, _view, "nodeGameBiling"); }

void HandTimeline::stopGameStartActionNode() {
    if (_gameStart) _gameStart->stopAllActions();
}

// Stops the actions but keeps both nodes, so pointers handed out earlier stay usable.
void HandTimeline::clearAllActionNode() {
    stopGameStartActionNode();
    if (_billing) _billing->stopAllActions();
}

eng::Node* HandTimeline::getEndDelayNode() { return ensureNode(_endDelay, _view, "_delayNode"); }

void HandTimeline::endNodeDelay(float seconds, std::function<void()> fn, std::optional<int> tag) {
    Util::targetDelayRun(getEndDelayNode(), seconds, std::move(fn), tag);
}

void HandTimeline::delEndDelayNode() { dropNode(_endDelay); }

// With no wait the callback runs before this returns, so a caller must have its own state ready
// first. An empty callback is ignored.
void HandTimeline::delayRunCb(double seconds, std::function<void()> fn) {
    if (!fn || seconds <= 0) {
        if (fn) fn();
        return;
    }
    Util::targetDelayRun(getGameBilingNode(), static_cast<float>(seconds), std::move(fn));
}

void HandTimeline::addTimerDelay(float seconds, const std::shared_ptr<User>& widget, std::function<void()> fn) {
    if (!widget) return;
    eng::Node* node = ensureNode(_handOff, _view, "addTimeNode");
    // Only one hand-off can be pending: a later call replaces an earlier one that has not run yet.
    node->stopAllActions();
    std::weak_ptr<User> weakSeat = widget;
    // Every ring is cleared before the new one starts, so at most the chosen seat keeps one. If
    // that seat's widget is gone by then, the rings are still cleared and `fn` still runs.
    auto handOff = eng::bindWeak(_view.weakSelf(), [weakSeat, fn](GameView& v) {
        for (const auto& seat : v.users())
            if (seat.second) seat.second->removeTimer();
        if (auto seat = weakSeat.lock()) seat->addTimer();
        if (fn) fn();
    });
    if (seconds > 0) {
        Util::targetDelayRun(node, seconds, handOff);
    } else {
        handOff();
    }
}

void HandTimeline::clearTimerNode() { dropNode(_handOff); }

void HandTimeline::reduceActionLastTime(double seconds) {
    // Stops at 0: taking 0.8 from a remaining 0.5 leaves 0, not -0.3.
    _delayCollectChipsLastTime = std::max(0.0, _delayCollectChipsLastTime - seconds);
}

// ---- the deal ---------------------------------------------------------------------------------------------

double HandTimeline::giveDeskCard(const std::vector<int>& cards, std::function<void(int index)> callback,
                                  std::optional<double> collectDelay) {
    DeskCards* board = _view.deskCards();
    if (cards.empty() || !board) return 0;
    auto desk = table::desk();
    // The board's count serves as the 1-based index of the next card, and `cards` holds the whole
    // board. With 4 as the count and four cards pushed, only the turn is dealt, and the result is
    // 0.3 + 0.5 = 0.8 seconds plus any fly-back.
    const int next = board->getCardNumber();
    const bool first = next == 1;
    const double flyBack = flyBackTime();
    if (collectDelay)
        handDelayRun(*collectDelay, eng::bindWeak(_view.weakSelf(), [](GameView& v) { v.collectChipToDesk(); }));
    // Insurance decisions on the turn and the river pause the deal before those cards.
    const int turnRisk = desk ? desk->getRiskResultTurnRound().value_or(0) : 0;
    const int riverRisk = desk ? desk->getRiskResultRiverRound().value_or(0) : 0;
    // Cleared for each deal, so the getters never report a pause left by an earlier push.
    _turnDelay = 0;
    _riverDelay = 0;
    double extra = 0;
    int dealt = 0;
    // `i` is the board position and `k` the count within this push. `extra` is assigned, not
    // summed, so the river's value already contains the turn's second. Five cards without
    // insurance start at 0.5, 0.6, 0.7, 1.8 and 2.7, and the method returns 1.5 + 1.8 + 0.5 = 3.8.
    for (int i = next, k = 0; i <= static_cast<int>(cards.size()); ++i, ++k) {
        if (k > 0 && i == 4) {
            if (turnRisk > 0) _turnDelay = kTurnRiskDelay;
            extra = kLaterTurnWait + _turnDelay;
        } else if (k > 0 && i == 5) {
            // Above 1, the push also holds a flop card and the turn has waited its own second,
            // which the river must add. At exactly 1 the turn came first without that wait, so the
            // river starts at 0.1 + 0.8 + 0.5 = 1.4 plus any insurance pause.
            if (k > 1) {
                if (turnRisk > 0 && riverRisk > 0) _riverDelay = kBothRiskRiverDelay;
                extra = kLaterTurnWait + kRiverAfterTurnWait + _riverDelay;
            } else {
                if (riverRisk > 0) _riverDelay = kRiverRiskDelay;
                extra = kRiverAfterTurnWait + _riverDelay;
            }
        } else if (k == 0 && i == 5) {
            // Only the stored delay changes. `extra` stays 0, so the card itself still starts at
            // 0.5.
            _riverDelay = kRiverAloneDelay;
        }
        DeskCards::DealArgs card;
        card.index = i;
        card.delay = static_cast<float>(k * kBoardCardStep + extra + kBoardStart);
        // The board's count as the card is handed to it: at once, or after the fly-back.
        const int held = board->getCardNumber();
        // While the count is 3 or less, flop cards pause 0.6, 0.5 and 0.4. Added to starts of 0.5,
        // 0.6 and 0.7, that makes 1.1 for each, so the three turn together.
        card.delay2 = static_cast<float>(held > 3 ? kBoardLatePause : (3 - k) * kBoardCardStep + kBoardFlopPause);
        card.value = cards[static_cast<std::size_t>(i - 1)];
        card.first = first;
        card.callback = callback;
        if (flyBack > 0) {
            // The card is captured by value and the board is fetched again when the step runs,
            // because the loop's variables and possibly the board are gone by then.
            handDelayRun(flyBack, eng::bindWeak(_view.weakSelf(), [card](GameView& v) {
                             if (auto* b = v.deskCards()) b->_giveDeskCardAnimation(card);
                         }));
        } else {
            board->_giveDeskCardAnimation(card);
        }
        ++dealt;
    }
    return dealt * kBoardReturnStep + extra + kBoardStart + flyBack;
}

double HandTimeline::giveUser2Card(bool noAnimation) {
    _view.updateAndVisibleSAndBWidget(false);
    auto desk = table::desk();
    if (!desk) return 0;
    const auto list = desk->getUserList();
    const double n = static_cast<double>(list.size());
    // Seat by seat in the list's order, so the first cards go round before the second.
    double total = 0;
    int k = 0;
    for (const auto& rec : list) {
        auto widget = rec ? _view.getUser(rec->seatid) : nullptr;
        if (!widget) continue;
        if (!widget->isOnDesk()) {
            // A developer's note, not a player's: the seat of a player in the hand is not shown.
            loge("判断玩家信息不对，玩家不在桌上 (uin " + std::to_string(rec->uin.value_or(-1)) + ")", TAG);
            continue;
        }
        const int status = rec->status.value_or(0);
        // Players in any other state get no cards and take no step in the deal.
        if (status != GC::USER_STATE_INGAME && status != GC::USER_STATE_ALLIN) continue;
        // Overwritten for each seat, so the last one dealt decides. `n` counts the whole list,
        // skipped players included: with six listed and all dealt, the last has k = 5 and the
        // total is 0.5 + 0.8 + 0.6 = 1.9. It stays 0 if nobody is dealt in.
        total = k * kDealSeatStep + kDealTail + n * kDealSeatStep;
        const GiveCardArgs args{static_cast<float>(n * kDealSeatStep), noAnimation};
        handDelayRun(k * kDealSeatStep, eng::bindWeak(_view.weakSelf(), [uin = rec->uin, args](GameView& v) {
                         // The player is looked up when the cards go out; one who left gets none.
                         auto d = table::desk();
                         auto now = d ? d->getUserByUin(uin) : nullptr;
                         auto seat = now ? v.getUser(now->seatid) : nullptr;
                         const int s = now ? now->status.value_or(0) : 0;
                         if (seat && seat->isOnDesk() && (s == GC::USER_STATE_INGAME || s == GC::USER_STATE_ALLIN))
                             seat->giveCard(args);
                     }));
        // Raised only for seats that are dealt, so skipped players leave no gap in the rhythm.
        ++k;
    }
    _view.updateDealer();
    return total;
}

// ---- the bets into the pot -----------------------------------------------------------------------------------

double HandTimeline::collectChipToDesk() { return collectChipToDesk(Collection{}); }

double HandTimeline::collectChipToDesk(const Collection& record) {
    // Cleared first, so that the first stack of this collection plays the sound and the following
    // ones stay silent.
    _playAllChipSound = false;
    auto desk = table::desk();
    // Read before the seats are visited, because a refund started below ends by resetting the pool
    // this time depends on.
    const double flyBack = flyBackTime();
    // Every player the model knows, each seat once (a leaver's seat may show another player).
    int moved = 0;
    std::vector<const User*> done;
    if (desk) {
        for (const auto& rec : desk->getAllUserList()) {
            auto widget = rec ? _view.getUser(rec->seatid) : nullptr;
            if (!widget || std::find(done.begin(), done.end(), widget.get()) != done.end()) continue;
            done.push_back(widget.get());
            // Each moving stack carries the callback to the chip heap, so it is handed over once
            // per bet and not once per collection.
            if (userChipToDesk(widget, kCollectMove, record.callback, false, record.retain_status)) ++moved;
            widget->resetNameString();
        }
    }
    double time = 0;
    // No stack will land to pass the callback on, so it is called here.
    if (moved == 0) {
        if (record.callback) record.callback();
        _isNeedPotocolAction = true;
    } else {
        _isNeedPotocolAction = false;
        time = kCollectMove + flyBack;
    }
    // Back to 0 as soon as a stack lands, see `arrive` in `userChipToDesk`.
    _delayPayChipsLastTime = time;
    if (record.cb) {
        table::bus().dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(RiskLayerParams{});
        // Queued on the hand node even when nothing moved and the wait is 0, so a new hand cancels
        // it.
        handDelayRun(time + record.time, record.cb);
    }
    return time;
}

bool HandTimeline::userChipToDesk(const std::shared_ptr<User>& widget, float moveTime,
                                  std::function<void()> heapCallback, bool ownSound, bool keepTag) {
    if (!widget) return false;
    if (!keepTag) widget->removeStatus("other");
    auto desk = table::desk();
    const double flyBack = flyBackTime();
    // An uncalled bet goes back to the player first.
    const std::int64_t uncalled = desk ? desk->getInvalidchipsByUin(widget->getUin()) : 0;
    // Both conditions must hold: a seat without a bet in front of it gets no refund flight.
    if (uncalled > 0 && widget->getBetNumber() > 0) {
        std::weak_ptr<User> weakSeat = widget;
        widget->flyChipsToSelf(uncalled, eng::bindWeak(_view.weakSelf(), [weakSeat](GameView& v) {
                                   auto d = table::desk();
                                   if (!d) return;
                                   // The label needs the seat, but the pool is reset and the total
                                   // refreshed even if the seat's widget is gone.
                                   if (auto seat = weakSeat.lock())
                                       seat->updateMoneyLable(d->getRemainchipsByUin(seat->getUin()));
                                   d->resetInvalidPool();
                                   v.setTotalChips();
                               }));
    }
    auto collected = widget->collectBet();
    // Speaks only of the pot: a seat whose refund was just started can still end here with false.
    if (!collected || collected->second == 0 || !collected->first) return false;
    auto [stack, amount] = *collected;
    Runtime& rt = table::rt();
    // A single seat's collection can force the sound with `ownSound`; otherwise only the first
    // stack is heard.
    if (rt.musicPlayer && (ownSound || !_playAllChipSound)) rt.musicPlayer->playMyEffect("CHIP_TO_POOL");
    _playAllChipSound = true;
    // The stack flies on the hand node, which the next hand start takes away with it.
    eng::Node* hand = getHandNode();
    // The stack's position is taken as a world point and converted before it joins the hand node,
    // otherwise it would jump when reparented.
    stack->setPosition(hand->convertToNodeSpace(stack->getPosition()));
    hand->addChild(stack);
    std::weak_ptr<User> weakSeat = widget;
    auto leave = eng::CallFunc::create([weakSeat] {
        // The stack is on its way: the seat's own stack is emptied, so the next bet starts at 0.
        if (auto seat = weakSeat.lock()) seat->betStack->reset();
    });
    // The amount is captured by value, so the heap grows even if the seat's widget has gone; only
    // the all-in check needs the seat.
    auto arrive = eng::CallFunc::create(eng::bindWeak(_view.weakSelf(), [weakSeat, amount, heapCallback](GameView& v) {
        if (auto seat = weakSeat.lock()) {
            if (auto d = table::desk()) d->setIsCollect(true);
            seat->checkAllIn();
        }
        v.chipHeaps().updateChipHeap(amount, heapCallback);
        v.timeline()._delayPayChipsLastTime = 0;
    }));
    // The target is fixed now, from view space through world space into the hand node's space.
    // Heaps that change during the flight do not redirect it.
    const eng::Vec2 pot = hand->convertToNodeSpace(_view.convertToWorldSpace(_view.chipHeaps().getLastHeapPos()));
    // Without a fly-back and with a 0.3 second move, the seat's stack empties at 0.1 and the chips
    // land at 0.4. The removal comes last, after `arrive` has run.
    stack->runAction(eng::Sequence::create(eng::DelayTime::create(static_cast<float>(flyBack + kCollectWait)), leave,
                                           eng::MoveTo::create(moveTime, pot), arrive, eng::RemoveSelf::create()));
    return true;
}

}  // namespace rarov
