// The end of a hand on the table view: from the result push to the cleared table and the one
// report that the display has ended. The road depends on the hand's all-in decision (insurance
// pay-outs first, a pot split by agreement, or neither); a board run several times shows and
// pays each run before the ordinary pass; a paid look at the rest of the board holds the
// clearing back until its cards have turned.
//
// Every wait of this file lives on a node the next hand start takes away (the billing node, the
// hand node, the end-delay node) or on a run card that goes with the board, so no step of an old
// hand reaches a new one; steps that run later look their players up by uin when they run.
#include <algorithm>

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/components/Card.h"
#include "modules/game/normalgame/components/chip/Chip.h"
#include "modules/game/normalgame/components/user/User.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

// ---- chained steps ------------------------------------------------------------------------------------

void GameView::RunCb(const Step& step) {
    // A step without a callback is dropped together with its wait, so a chain ends at such a step.
    if (!step.cb) return;
    if (step.time > 0) {
        delayRunCb(step.time, step.cb);
    } else {
        // With no wait the callback runs inside this call, so its effects are in place before
        // RunCb returns to the caller.
        step.cb();
    }
}

// A computed wait can be passed straight in: zero or less runs the function at once in the
// caller's stack, and an empty function is ignored. A positive wait becomes a timer on the billing
// node, so it goes when that node goes.
void GameView::delayRunCb(double seconds, std::function<void()> fn) {
    if (!fn || seconds <= 0) {
        if (fn) fn();
        return;
    }
    Util::targetDelayRun(getGameBilingNode(), static_cast<float>(seconds), std::move(fn));
}

// ---- a settlement pass ----------------------------------------------------------------------------------

void GameView::processGameOver(const NetReply& result) {
    auto desk = table::desk();
    if (!desk) return;
    // 1, 2.
    _gameOverRef = _gameOverRef ? *_gameOverRef + 1 : 1;
    desk->setIsGameSettling(true);
    desk->setIsMyGameSettling(true);
    // These two flags are the gate that endDelayClear checks. The bill is still to come, so the
    // first is closed. The second starts open because a paid look may never happen;
    // userCheckLeftCards closes it when one does.
    isNormalBillingOver = false;
    isLeftCardBillingOver = true;
    // Kept because the pass after the last run is started from this copy, long after the push that
    // brought the result.
    gameOverInfo = result;
    // 3. A seat's run stack starts at its chips less what the runs will pay it.
    for (const auto& [seat, widget] : _users) {
        if (!widget) continue;
        // Reset for every seat first, so a pass without runs, or a player who is no longer seated,
        // carries no run stack over.
        widget->setMultiCardSettleChips(0);
        if (is_multi_card) {
            if (auto rec = desk->getSitDownByUin(widget->getUin()) ? desk->getUserByUin(widget->getUin()) : nullptr) {
                std::int64_t won = 0;
                for (const auto& pot : desk->getResult())
                    if (pot)
                        for (const auto& s : pot->settle)
                            if (s.uin == rec->uin && s.chips.value_or(0) > 0) won += *s.chips;
                // The record's chips are taken as already holding the winnings. With 1500 chips
                // and two pots paying 300 and 200, the runs start from 1000 and their payments
                // bring the seat back to 1500. The floor of zero covers a record that is smaller
                // than its pay-outs.
                widget->setMultiCardSettleChips(std::max<std::int64_t>(0, rec->chips.value_or(0) - won));
            }
        }
        if (widget->isOnDesk()) widget->removeTimer();
    }
    // 4.
    clearTimerNode();
    hideMyTurnsBt();
    hideOtherTurnsButton();
    hideAddMoneyView();
    clearAllActionNode();
    // 5. The pass after the runs keeps what the runs' payments left.
    if (!(isMultiCardGameType && !is_multi_card)) nTotalChipNum = desk->getTotalChips();
    // 6.
    if (is_multi_card) {
        // Just the first pass of a hand resets the board's batch number; the count in _gameOverRef
        // tells it from the pass that follows the runs.
        if (_gameOverRef == 1 && _deskCards) _deskCards->setCurBatchNum(std::nullopt);
        doMultipleCard(result);
        // A pass with runs stops here. The reveal, the net results and the clearing wait for the
        // second pass, which processBatchResult starts with is_multi_card off.
        return;
    }
    // 7. My cards went from my seat's record but my hand record still has them: I may show them.
    if (myself) {
        auto me = desk->getUserByUin(table::myUin());
        auto info = desk->getPlayInfo();
        if (me && desk->getSitDownByUin(me->uin) && me->cards.empty() && info && info->cards.size() >= 2)
            setShowCardType(2);
    }
    // 8.
    riverDelay = std::max(turnDelay, riverDelay);
    // 9.
    showLeftCardOnGameEnd();
    isFaceDowned = false;
    // This comes last because the waits chosen in riskBiling read riverDelay, which has just been
    // raised to at least turnDelay.
    riskBiling();
}

// Picks the order of pay-outs, chip collection and reveal. Each of the three roads hands
// showAndUpdateUser on as its final callback, so the bill follows whichever road was taken. The
// callbacks hold the view weakly, so a pending one does not keep it alive.
void GameView::riskBiling() {
    auto desk = table::desk();
    if (!desk) return;
    auto reveal = eng::bindWeak(weakSelf(), [](GameView& v) { v.showAndUpdateUser(); });
    // Collection and reveal are joined here: collectChipToDesk receives the reveal as its callback
    // instead of the caller guessing how long the chips take.
    auto collectThenReveal = eng::bindWeak(weakSelf(), [reveal](GameView& v) {
        Collection c;
        c.cb = reveal;
        v.collectChipToDesk(c);
    });
    // A missing risk type counts as 0 and takes the last branch, the one without insurance or an
    // agreed split.
    const int kind = desk->getRiskType().value_or(0);
    if (kind == 3) {
        // The waits as they stand when the pass starts.
        const double collectWait = riverDelay + delayCollectChipsLastTime;
        Step step;
        step.time = kInsuranceStep;
        step.cb = eng::bindWeak(weakSelf(), [collectWait, collectThenReveal](GameView& v) {
            Step collect;
            collect.time = collectWait;
            collect.cb = collectThenReveal;
            // showCoinActions adds the start of the last insurance flight to this step's wait.
            // With a collectWait of 2 s and three claims starting at 1, 3 and 5 s, the collection
            // begins 7 s after this call.
            v.showCoinActions(collect);
        });
        RunCb(step);
    } else if (kind == 1) {
        // The chips start moving at once and the call returns the time they need. That time is the
        // wait before the heaps are handled by agreement; if it is 0, the handler runs
        // immediately.
        const double t = collectChipToDesk();
        delayRunCb(
            t, eng::bindWeak(weakSelf(), [reveal](GameView& v) { v._deskChipHeaps->protocolChipsHandler(reveal); }));
    } else {
        Step step;
        // This makes showCoinActions pass the step straight to RunCb, so no claim is read, no tip
        // opens and the wait is used as given.
        step.noanimation = true;
        // The river's delay is added just when isNotifyNoNeedBuyInsurance is set; otherwise the
        // collection waits for delayCollectChipsLastTime alone.
        step.time = delayCollectChipsLastTime + (isNotifyNoNeedBuyInsurance ? riverDelay : 0);
        step.cb = collectThenReveal;
        showCoinActions(step);
    }
}

// Shows the insurance claims and then runs the given step after them. Returns the start time of
// the last claim in seconds, or 0 when there are no claims or the step asks for no animation.
// Without a step, the claims are still shown and nothing follows.
double GameView::showCoinActions(std::optional<Step> record) {
    // 1.
    Step step = record.value_or(Step{});
    if (step.noanimation) {
        RunCb(step);
        return 0;
    }
    // 2.
    auto& bus = table::bus();
    bus.dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(RemoveRiskLayerArgs{});
    // 3. Every tip opens now and each closes the one before; the flights follow 2 s apart.
    double last = 0;
    auto desk = table::desk();
    const auto claims = desk ? desk->getClaimList() : std::vector<cache::ClaimRow>{};
    for (std::size_t i = 0; i < claims.size(); ++i) {
        const auto& claim = claims[i];
        // The first claim starts at 1 s, and the 2 s gap puts the second at 3 s and the third at 5
        // s. A claim keeps its slot even if it pays nothing, so the numbering does not close up.
        const double start = static_cast<double>(i) * kFlightGap + 1;
        last = start;
        bus.dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(RemoveRiskLayerArgs{});
        const std::int64_t gold = claim.claim_gold.value_or(0);
        const std::int64_t deduct = claim.deduct_gold.value_or(0);
        // Neither a payment nor a deduction: there are no amounts for a tip, so a toast is shown,
        // and just to the player the claim belongs to.
        if (gold <= 0 && deduct <= 0) {
            if (table::isMe(claim.uin)) table::toast(table::text("newrisk_tips_give_system_back_outs"));
        } else {
            ShowRiskLayerArgs tip;
            tip.name = "RiskTips";
            tip.type = 3;
            tip.gold = gold;
            tip.insurancetype = claim.insurance_round;
            tip.deductgold = deduct;
            tip.potchips = claim.pot_chips.value_or(0);
            bus.dispatch<ET::SHOW_RISKCONTROLE_LAYER>(tip);
        }
        // A claim with a deduction but no payment has its tip opened above and sends no chips.
        if (gold > 0)
            handDelayRun(start, eng::bindWeak(weakSelf(), [uin = claim.uin, gold](GameView& v) {
                             // The seat is looked up at flight time, since the player may have
                             // left or moved during the wait.
                             if (auto widget = v.getUserWidgetByUin(uin)) v.flyChipsAfterWinInsurance(widget, gold);
                         }));
    }
    // 4.
    step.time += last;
    // The added wait reaches the last flight's start, not its landing; the step's own time has to
    // cover the landing.
    RunCb(step);
    return last;
}

void GameView::flyChipsAfterWinInsurance(const std::shared_ptr<User>& widget, std::int64_t gold) {
    if (!widget) return;
    ChipParams params;
    params.direction = GC::CHIP_DIRECTION_LEFT;
    auto chip = Chip::create(params);
    // The point is given for a 750 by 1334 layout and scaled to the window: at a width of 1125 the
    // x of 535 becomes 802.5.
    chip->setPosition(535 * winSize.width / 750, 455 * winSize.height / 1334);
    // The chip serves as the heap handed to the flight and is not meant to be seen itself; the
    // callback removes it when the flight reports its end.
    chip->setVisible(false);
    addChild(chip, 6000);
    FlyChipsToUserArgs args;
    args.user = widget;
    args.number = gold;
    args.delay_time = 0;
    args.z_order = 6000;
    args.heapUtil = chip;
    args.parent = self<eng::Node>();
    // Weak references let the callback cope with a seat or chip that has gone by then, and keep
    // the callback from holding either alive.
    std::weak_ptr<User> seat = widget;
    std::weak_ptr<Chip> weakChip = chip;
    args.callback_func = [seat, weakChip, gold] {
        if (auto s = seat.lock()) s->showWinWord(gold, 1.0);
        if (auto c = weakChip.lock()) c->removeFromParent(true);
    };
    Util::flyChipsToUser(args);
}

// ---- the reveal and the bill -------------------------------------------------------------------------------

void GameView::showAndUpdateUser(double time) {
    // 1. The seated players as they are now, by uin.
    std::vector<std::int64_t> uins;
    // Uins are kept instead of records, because the reveal runs after a wait and must read the
    // records as they are then.
    for (const auto& rec : placeableUsers())
        if (rec->uin) uins.push_back(*rec->uin);
    // Read now, so a later change of delayPayChipsLastTime does not move a reveal that is already
    // scheduled.
    const double wait = delayPayChipsLastTime;
    isFaceDowned = false;
    // 2.
    auto reveal = eng::bindWeak(weakSelf(), [uins, time](GameView& v) {
        auto desk = table::desk();
        if (!desk) return;
        bool counted = false;
        for (std::int64_t uin : uins) {
            auto rec = desk->getUserByUin(uin);
            auto widget = rec ? v.getUser(rec->seatid) : nullptr;
            if (!widget) continue;
            // A buried hand is not turned up for the table. It still counts as a hand with cards
            // below, and its play tag is still updated.
            const bool buried = desk->getPlayerTags(uin) == GC::PLAY_TAG_TYPE::BURIED;
            if (!rec->cards.empty()) {
                counted = true;
                std::optional<int> mc;
                // Runs are numbered from 1 and the list from 0, so run 2 reads multi_cards[1].
                // Without a finished run, or with a shorter list, the record's own formation is
                // used.
                if (v.cur_batch_index_old && *v.cur_batch_index_old >= 1 &&
                    static_cast<std::size_t>(*v.cur_batch_index_old) <= rec->multi_cards.size())
                    mc = rec->multi_cards[static_cast<std::size_t>(*v.cur_batch_index_old - 1)].max_cards_formation;
                if (!buried) {
                    ShowCardArgs show;
                    show.isFaceDown = true;
                    show.is_must = true;
                    show.noCardType = false;
                    show.nodark = true;
                    show.mc = mc ? mc : rec->max_cards_formation;
                    // showCard takes its cards by place counted from 1, so the first card goes
                    // under key 1.
                    for (std::size_t k = 0; k < rec->cards.size(); ++k)
                        show.cards[static_cast<int>(k) + 1] = rec->cards[k];
                    widget->showCard(show);
                }
            }
            widget->updatePlayTag();
            if (buried && widget == v.myself) v.setShowCardType(2);
        }
        if (counted) v.isFaceDowned = true;
        Step bill;
        bill.time = time;
        bill.cb = eng::bindWeak(v.weakSelf(), [](GameView& gv) { gv.beginBill(); });
        // A time of 0 starts the bill inside the reveal itself; a positive one puts it on the
        // billing node.
        v.RunCb(bill);
    });
    Util::targetDelayRun(getHandNode(), static_cast<float>(std::max(0.0, wait)), reveal, BEGIN_BILL_ACTION_TAG);
}

void GameView::beginBill() {
    // Lights are reset before the bill, because the winners' animation darkens the board and
    // lights the winning cards. In the other order this reset would undo that highlight.
    resetMyselfHandCardsLight();
    lightShareCard();
    auto desk = table::desk();
    Bill bill;
    if (desk) bill.wlist = desk->getWinnerList();
    _biling(bill);
    delayToHideShowCard(kHideEyesDelay);
}

// Serves two callers: processBatchResult bills one run, and beginBill bills the whole hand. A
// run's bill stops after the winners' animation; the hand's bill also shows net results, pays the
// remaining seats and starts the chain to the clearing.
void GameView::_biling(const Bill& bill) {
    auto desk = table::desk();
    // 1. After runs, each run's winners are animated once, in that run's bill only.
    if (isMultiCardGameType) {
        // The hand's own bill after the runs fails this test, so winners already animated run by
        // run are not animated again.
        if (bill.is_multi_card && cur_batch_index_old && !batchHasBill.count(*cur_batch_index_old)) {
            const int r = *cur_batch_index_old;
            // Marked before the list is checked, so a run without a winner list also counts as
            // billed.
            batchHasBill.insert(r);
            if (r >= 1 && static_cast<std::size_t>(r) <= bill.runs.size())
                showWinAnimation(bill.runs[static_cast<std::size_t>(r - 1)], true);
        }
    } else {
        showWinAnimation(bill.wlist, bill.is_multi_card);
    }
    if (bill.is_multi_card) {
        // 3.
        isNormalBillingOver = true;
        isLeftCardBillingOver = true;
        // Leaving here keeps a run's bill from showing the hand's net results or asking for the
        // clearing while other runs may still be due.
        return;
    }
    // 2.
    if (desk && desk->getNetProfit())
        for (const auto& net : *desk->getNetProfit()) showWord(net.uin, net.chips.value_or(0));
    // Follows the winners' animation and pays the seats that it did not: winAnimation already
    // schedules a payment for the listed winners.
    _putLeftDeskChipsToUser();
    Step panel;
    panel.time = kBillPanelStep;
    panel.cb = eng::bindWeak(weakSelf(), [](GameView& v) {
        v.isShowLeftCardBtn(false);
        // Both flags must be up before the next step, because endDelayClear returns without doing
        // anything while either is down. The order is therefore panel wait, flags, end wait,
        // clearing wait.
        v.isNormalBillingOver = true;
        v.isLeftCardBillingOver = true;
        Step end;
        end.time = kBillEndStep;
        end.cb = eng::bindWeak(v.weakSelf(), [](GameView& gv) { gv.endDelayClear(kBillClearDelay); });
        v.RunCb(end);
    });
    RunCb(panel);
}

void GameView::showWinAnimation(const std::vector<cache::DeskUserPtr>& wlist, bool is_multi_card) {
    for (const auto& rec : wlist) {
        if (!rec) continue;
        if (auto widget = getUser(rec->seatid)) winAnimation(widget, *rec, is_multi_card);
    }
}

void GameView::winAnimation(const std::shared_ptr<User>& user, const cache::DeskUserInfo& model, bool is_multi_card) {
    if (!user) return;
    user->showVictory(model);
    if (is_multi_card) {
        // Which run's cards to light comes from cur_batch_index_old, so processBatchResult must
        // have set it before this bill runs.
        OmahaMultiCardlightCards(model, user, cur_batch_index_old);
    } else {
        lightCards(model.max_cards);
    }
    std::weak_ptr<User> seat = user;
    // The heaps are paid out after a pause so the win is seen first. If the seat's widget has gone
    // by then, no chips are sent.
    handDelayRun(kWinnerPayDelay, eng::bindWeak(weakSelf(), [seat, uin = model.uin, is_multi_card](GameView& v) {
                     if (seat.lock()) v._deskChipHeaps->putDeskChipsToUser(seat, uin, is_multi_card);
                 }));
}

void GameView::showWord(std::optional<std::int64_t> uin, std::int64_t chips) {
    if (!getUserWidgetByUin(uin)) return;
    auto desk = table::desk();
    Step word;
    // The extra wait applies to exactly three pots together with an agreed split; in other cases
    // the word appears at once.
    word.time = desk && desk->getResult().size() == 3 && desk->getRiskType() == 1 ? kThirdPotWordDelay : 0;
    word.cb = eng::bindWeak(weakSelf(), [uin, chips](GameView& v) {
        auto widget = v.getUserWidgetByUin(uin);
        if (!widget) return;
        // A net result of zero is shown as a win word, not as a loss.
        if (chips >= 0) {
            widget->showWinWord(chips);
        } else {
            widget->showFailWord(chips);
        }
    });
    RunCb(word);
}

// A settlement line is enough, whatever its amount: a player listed with 0 chips also counts.
bool GameView::_userHasChips(const std::shared_ptr<User>& widget) const {
    auto desk = table::desk();
    if (!widget || !desk) return false;
    const auto uin = widget->getUin();
    for (const auto& pot : desk->getResult())
        if (pot)
            for (const auto& s : pot->settle)
                if (s.uin == uin) return true;
    return false;
}

// Schedules payments for placed players outside the winner list. Returns whether there was such a
// player and how many payments were scheduled: with winner A, B holding a settlement line and C
// holding none, the result is {true, 1}.
std::pair<bool, int> GameView::_putLeftDeskChipsToUser() {
    auto desk = table::desk();
    if (!desk) return {false, 0};
    // After runs this list stays empty on purpose of the check below: the ordinary pass animates
    // no winners then, so listed winners must be paid here too or their chips would stay on the
    // table.
    std::vector<std::optional<std::int64_t>> winners;
    if (!isMultiCardGameType)
        for (const auto& w : desk->getWinnerList())
            if (w) winners.push_back(w->uin);
    bool found = false;
    int paid = 0;
    for (const auto& rec : placeableUsers()) {
        if (std::find(winners.begin(), winners.end(), rec->uin) != winners.end()) continue;
        found = true;
        auto widget = getUser(rec->seatid);
        if (!widget || !_userHasChips(widget)) continue;
        ++paid;
        std::weak_ptr<User> seat = widget;
        // The same delay as in winAnimation, so these chips leave together with the winners'
        // chips.
        handDelayRun(kWinnerPayDelay, eng::bindWeak(weakSelf(), [seat, uin = rec->uin](GameView& v) {
                         if (seat.lock()) v._deskChipHeaps->putDeskChipsToUser(seat, uin, false);
                     }));
    }
    return {found, paid};
}

// With no cards to light, the board is left as it is instead of being darkened completely.
void GameView::lightCards(const std::vector<int>& cards) {
    if (cards.empty() || !_deskCards) return;
    // Cards marked isLeftCard are skipped here, so their look does not change with the winners.
    for (const auto& card : _deskCards->getCards())
        if (card && !card->isLeftCard) card->dark();
    for (int value : cards)
        for (const auto& card : _deskCards->getCards())
            if (card && card->getValue() == value) {
                card->light();
                // One board card is lit for each wanted value, even if the board holds the same
                // value twice.
                break;
            }
}

void GameView::delayToHideShowCard(double seconds) {
    handDelayRun(seconds, eng::bindWeak(weakSelf(), [](GameView& v) { v.resetShowCardBtn(); }));
}

// ---- the end of the display ----------------------------------------------------------------------------------

void GameView::endDelayClear(double clearDelayTime) {
    // 1.
    if (!isNormalBillingOver || !isLeftCardBillingOver) return;
    auto desk = table::desk();
    if (!desk) return;
    // 2. The model leaves the settlement at once.
    desk->setReverseShowCardsOrder(0);
    desk->setIsGameOverSettling(false);
    desk->setSettleStatus(GC::SETTLE_STATUS::SETTLE_NOT);
    if (auto info = desk->getPlayInfo()) info->status = GC::USER_STATE_READY;
    // 3. The clearing, on the end-delay node that the next hand start drops.
    const int hand = handNumber();
    // The hand number is captured now and compared when the clearing runs, so the end report stays
    // tied to the hand that asked for it.
    endNodeDelay(static_cast<float>(std::max(0.0, clearDelayTime)), eng::bindWeak(weakSelf(), [hand](GameView& v) {
                     auto d = table::desk();
                     if (!d) return;
                     v.clearTable();
                     for (const auto& rec : v.placeableUsers()) {
                         auto widget = v.getUser(rec->seatid);
                         if (!widget) continue;
                         widget->ready();
                         widget->updateBaseInfo();
                         v.updateAutoPlayAndRank(widget, *rec);
                         // Chips recorded for the round are drawn again after clearTable; a
                         // missing or zero amount draws no stack.
                         if (rec->round_chips.value_or(0) > 0) widget->showStack(*rec->round_chips, rec->size_blind);
                         widget->hideAllIn();
                     }
                     v.checkStatusByBillingOver();
                     d->setIsMyGameSettling(false);
                     d->clearShareCard();
                     d->clearMultiCards();
                     v.resetUsersStatus();
                     d->readyForNextRound();
                     table::bus().dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(RemoveRiskLayerArgs{});
                     // A second clearing of the same hand (a reveal that ended after the bill's
                     // own clearing was asked for) clears again but reports nothing more.
                     if (v._endReportedHand == hand) return;
                     // Marked before the dispatch, so a clearing triggered by a listener would
                     // already find the hand reported.
                     v._endReportedHand = hand;
                     table::bus().dispatch<ET::NOTIFY_SERVER_START>();
                 }));
}

// ---- a board run several times -----------------------------------------------------------------------------

void GameView::doMultipleCard(const NetReply& result) {
    auto desk = table::desk();
    // Run numbers start at 1 again in each hand; entries left from an earlier hand would suppress
    // this hand's winner animations.
    batchHasBill.clear();
    multi_cards = desk ? desk->getMultiCards() : std::vector<cache::MultiCards>{};
    nTotalChipNum = desk ? desk->getTotalChips() : 0;
    giveMultiDeskCard(result);
}

// Opens the runs: chips are collected, the heaps are prepared for several runs, and the first deal
// is scheduled. A result without a model starts none of this.
void GameView::giveMultiDeskCard(const NetReply& result) {
    if (!result.model) return;
    collectChipToDesk(Collection{});
    _deskChipHeaps->updateMultiChipHeaps();
    batch_num = static_cast<int>(multi_cards.size());
    cur_batch_index = 1;
    handDelayRun(kFirstRunDelay, eng::bindWeak(weakSelf(), [](GameView& v) { v.batchMultiDeskCardAnimation(1, 2); }));
}

// Run numbers count from 1. The previous run's cards and hand types are removed first, then the
// run's cards go to the board together with the number of the run after it.
void GameView::batchMultiDeskCardAnimation(int cur_batch, int next_batch) {
    if (!_deskCards) return;
    _deskCards->cleanCurBatchDeskCards();
    for (const auto& rec : placeableUsers())
        if (auto widget = getUser(rec->seatid)) widget->hideCardType();
    if (cur_batch < 1 || static_cast<std::size_t>(cur_batch) > multi_cards.size()) return;
    const auto& run = multi_cards[static_cast<std::size_t>(cur_batch - 1)];
    if (!run.card1) {
        logw("run " + std::to_string(cur_batch) + " has no card to deal", TAG);
        // The chain stops here: no card is dealt, so this call starts neither a result nor a
        // further run.
        return;
    }
    TableBoard::RunDealArgs card;
    card.next_batch = next_batch;
    // Two cards mean the run starts at place 4 and carries the card for place 5 along; a single
    // card goes straight to place 5.
    if (run.card2) {
        card.index = 4;
        card.value = run.card1;
        card.next_value = run.card2;
    } else {
        card.index = 5;
        card.value = run.card1;
    }
    _giveMultiDeskCardAnimation(card);
}

void GameView::_giveMultiDeskCardAnimation(const TableBoard::RunDealArgs& card) {
    if (_deskCards) _deskCards->_giveMultiDeskCardAnimation(card);
}

// Gives the height of a finished run's row. With card height 100 and gap g, two runs use -50-g and
// 50, and three use -150-2g, -50-g and 50. Neighbouring rows are thus one card plus one gap apart.
// From run 4 on, the height is fixed at -100-g.
float GameView::runRowY(int r, int runs, float h) {
    if (r >= 4) return -h - kRunRowGap;
    if (runs == 2) return r == 1 ? -h / 2 - kRunRowGap : h / 2;
    if (r == 1) return -3 * h / 2 - 2 * kRunRowGap;
    if (r == 2) return -h / 2 - kRunRowGap;
    return h / 2;
}

void GameView::processBatchResult(const BatchResultArgs& args) {
    auto desk = table::desk();
    if (!desk) return;
    auto lastCard = args.card.lock();
    // 1, 2.
    const int r = cur_batch_index;
    // If the last card has already gone, the height is 0 and the rows are separated by the gap
    // alone.
    const float h = lastCard ? lastCard->getContentSize().height : 0;
    const float y = runRowY(r, batch_num, h);
    // The finished run stays in cur_batch_index_old while cur_batch_index moves on. The delayed
    // bill below reads the old index when it runs, so kRunResultDelay must end before the next run
    // arrives here.
    cur_batch_index_old = r;
    cur_batch_index = r + 1;
    // 3.
    for (const auto& rec : placeableUsers()) {
        auto widget = getUser(rec->seatid);
        if (!widget) continue;
        if (static_cast<std::size_t>(r) <= rec->multi_cards.size())
            widget->showCardType(rec->multi_cards[static_cast<std::size_t>(r - 1)].max_cards_formation);
        widget->updateMaxCardInfo(r);
    }
    // 4. The run's result tip and its bill.
    handDelayRun(kRunResultDelay, eng::bindWeak(weakSelf(), [r](GameView& v) {
                     auto d = table::desk();
                     if (!d) return;
                     const auto all = d->getMultiWinnerList();
                     const auto winners = static_cast<std::size_t>(r) <= all.size()
                                              ? all[static_cast<std::size_t>(r - 1)]
                                              : std::vector<cache::DeskUserPtr>{};
                     // The tip needs this run's pot detail; without it the tip is skipped, but the
                     // bill below still goes ahead.
                     if (static_cast<std::size_t>(r) <= v.total_chips_detail_multicard.size()) {
                         const auto& pot = v.total_chips_detail_multicard[static_cast<std::size_t>(r - 1)];
                         ShowRiskLayerArgs tip;
                         tip.name = "RiskTips";
                         tip.type = 6;
                         tip.gold = pot ? pot->chips.value_or(0) : 0;
                         tip.givecard_count = r;
                         tip.winersnum = static_cast<int>(winners.size());
                         // The tip names the last winner in the list; winersnum tells whether the
                         // run was shared.
                         if (!winners.empty() && winners.back()) {
                             tip.onenick = winners.back()->nick;
                             tip.oneportrait = winners.back()->portrait;
                             tip.onesex = winners.back()->sex;
                         }
                         table::bus().dispatch<ET::SHOW_RISKCONTROLE_LAYER>(tip);
                     }
                     v.resetUserHandCardsLight();
                     Bill bill;
                     // The winner lists of all runs are passed, and _biling picks the current one
                     // by cur_batch_index_old.
                     bill.runs = all;
                     bill.is_multi_card = true;
                     v._biling(bill);
                 }));
    // 5. The run's cards move to their row and the next run is dealt.
    if (r + 1 <= batch_num) {
        // The moves run on the cards and not on one of the hand's nodes, so the callback compares
        // hand numbers before it deals.
        const int hand = handNumber();
        bool first = true;
        if (_deskCards) {
            for (const auto& card : _deskCards->getCurBatchDeskCards()) {
                if (!card) continue;
                std::vector<eng::FiniteActionPtr> steps = {
                    eng::DelayTime::create(kRunRowWait1), eng::DelayTime::create(kRunRowWait2),
                    eng::MoveTo::create(kRunRowMove, eng::Vec2(card->getPositionX(), y)),
                    eng::DelayTime::create(kRunRowWait3)};
                // Just the first card carries the callback. If two cards move, a callback on both
                // would deal the next run twice.
                if (first)
                    steps.push_back(eng::CallFunc::create(eng::bindWeak(weakSelf(), [r, hand](GameView& v) {
                        if (v.handNumber() == hand) v.batchMultiDeskCardAnimation(r + 1, r + 2);
                    })));
                first = false;
                card->runAction(eng::Sequence::create(steps));
            }
        }
        // More runs are due, so the ordinary pass must not be scheduled yet.
        return;
    }
    // 6. After the last run, the ordinary pass on the kept result.
    handDelayRun(kLastPassDelay, eng::bindWeak(weakSelf(), [](GameView& v) {
                     // With this off, processGameOver no longer branches into the runs.
                     // isMultiCardGameType is left alone here, which lets the pass keep the chip
                     // total and skip the repeated winner animation.
                     v.is_multi_card = false;
                     if (v.gameOverInfo) {
                         // Copied first, because processGameOver assigns its argument to
                         // gameOverInfo and would otherwise be handed a reference into that same
                         // member.
                         const NetReply kept = *v.gameOverInfo;
                         v.processGameOver(kept);
                     }
                 }));
}

// ---- the rest of the board -------------------------------------------------------------------------------

void GameView::showLeftCardOnGameEnd() {
    auto desk = table::desk();
    // The button needs all three: a desk, the rest-of-board flag equal to 1, and me in a seat.
    if (!desk || desk->getShowRestCards() != 1 || !desk->getSitDownByUin(table::myUin())) {
        isShowLeftCardBtn(false);
        return;
    }
    isShowLeftCardBtn(true);
    auto button = refs().find("btn_leftcards");
    auto label = std::dynamic_pointer_cast<eng::ui::Text>(refs().find("lbl_leftcard"));
    auto icon = refs().find("img_leftcardcoin");
    if (button) button->setVisible(true);
    if (label) label->setString(std::to_string(desk->getCheckLeftCardDiamond().value_or(0)));
    if (button && label && icon) {
        const float iconWidth = icon->getContentSize().width * icon->getScaleX();
        // Icon and label are centred by their summed widths, using the icon's drawn width. With a
        // button of 200, an icon of 40 and a label of 50, the icon goes to 55 and the label to
        // 100, which includes the 5 between them.
        const float x = (button->getContentSize().width - iconWidth - label->getContentSize().width) / 2;
        icon->setPositionX(x);
        label->setPositionX(x + iconWidth + 5);
    }
}

void GameView::showLeftCardToast(const std::string& txt) {
    if (checkLeftCardToast) checkLeftCardToast->showLeftCardToast(txt, std::nullopt);
}

void GameView::removeLeftCardToast() {
    if (checkLeftCardToast) checkLeftCardToast->removeLeftCardToast();
}

float GameView::_checkLeftCardAnimation(const TableBoard::LeftCardArgs& card) {
    return _deskCards ? _deskCards->_checkLeftCardAnimation(card) : 0;
}

void GameView::userCheckLeftCards() {
    auto desk = table::desk();
    if (!desk) return;
    const auto buyer = desk->getWhoCheckLeftCardUin();
    if (!buyer) return;
    // Closes the gate, so a bill that finishes its chain is not enough by itself for the clearing
    // while this flag is down.
    isLeftCardBillingOver = false;
    if (auto rec = desk->getSitDownByUin(buyer) ? desk->getUserByUin(buyer) : nullptr)
        showLeftCardToast(rec->nick.value_or(""));
    // Opens the gate again and asks for the clearing. If the normal bill is still running, that
    // request is dropped and the bill's own last step asks later.
    auto endReveal = eng::bindWeak(weakSelf(), [](GameView& v) {
        v.isLeftCardBillingOver = true;
        v.endDelayClear(LEFTCARDDELAY);
    });
    if (!table::isMe(buyer)) {
        // For another player's purchase no cards are turned here; the view waits for the known
        // reveal time, or for kOtherRevealWait if none has been stored.
        endNodeDelay(static_cast<float>(leftCardAnimationTime.value_or(kOtherRevealWait)), endReveal);
        return;
    }
    auto info = desk->getLeftCardsInfo();
    if (!info) {
        // Without the card data there is nothing to turn, so the gate is opened at once instead of
        // staying closed.
        endReveal();
        return;
    }
    // My purchase: the missing cards greyed, street by street, each street after the last.
    const int have = getDeskCardNum();
    const int total = static_cast<int>(info->share_cards.size());
    double s = 0;
    bool dealt = false;
    for (int place = have; place <= total; ++place) {
        std::vector<int> group;
        if (place == 3) group = {1, 2, 3};
        if (place == 4 || place == 5) group = {place};
        if (group.empty()) continue;
        float value = 0;
        for (std::size_t k = 0; k < group.size(); ++k) {
            const int p = group[k];
            TableBoard::LeftCardArgs card;
            card.index = p;
            // Places count from 1 and the data from 0. The index stays in range because no place
            // in a group exceeds the loop's place, which is at most total.
            card.value = info->share_cards[static_cast<std::size_t>(p - 1)];
            card.first = group.front();
            // Within a group the starts are 0.01 s apart while delay2 shrinks by the same amount:
            // 0.1 and 0.05, 0.11 and 0.04, 0.12 and 0.03. The two add up to 0.15 plus s for every
            // card of the group.
            card.delay = static_cast<float>(0.1 + static_cast<double>(k) * 0.01 + s);
            card.delay2 = static_cast<float>(0.05 - static_cast<double>(k) * 0.01);
            card.over = p == 5;
            value = _checkLeftCardAnimation(card);
        }
        dealt = true;
        // s is where the next street begins. If each call returned 1, the street after the third
        // place would start at 1.4, the one after the fourth at 2.3, and the stored total would be
        // 3.3.
        if (place == 3) s += value + 0.4;
        if (place == 4) s += value - 0.1;
        if (place == 5) {
            s += value;
            leftCardAnimationTime = s;
        }
    }
    // Nothing left to deal never ends the reveal by itself: end it now.
    if (!dealt || total < 5) endReveal();
}

// Finishes a reveal: the seats' final hand types are updated first, then the gate opens and the
// clearing is requested. Without card data it returns before touching the gate.
void GameView::afterShowLeftCards() {
    auto desk = table::desk();
    auto info = desk ? desk->getLeftCardsInfo() : nullptr;
    if (!info) return;
    for (const auto& entry : info->user_cards) {
        auto widget = getUser(entry.seatid);
        // The last entry of the formations is the one shown; a seat with none keeps what it has.
        if (widget && !entry.formations.empty()) widget->updateFinalCardType(entry.formations.back().cards_formation);
    }
    isLeftCardBillingOver = true;
    endDelayClear(LEFTCARDDELAY);
}

}  // namespace rarov
