/*
 * Plays the end of a hand: a result reply starts a pass that collects the chips, reveals the
 * hands, pays the shares and clears the table. When the board runs several times, each run is
 * first dealt, shown and billed, and the kept result then goes through the ordinary pass. The
 * steps are chained by delayed callbacks that come back through the view, so they read the desk as
 * it is when they fire. Two flags, one for the bill and one for the left-card reveal, must both be
 * true before endDelayClear clears anything.
 */
#include "modules/game/normalgame/Settlement.h"

#include <algorithm>

#include "cache/desk/Desk.h"
#include "common/ChipMath.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/BoardAndPots.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/HandTimeline.h"
#include "modules/game/normalgame/components/Card.h"
#include "modules/game/normalgame/components/DeskCards.h"
#include "modules/game/normalgame/components/chip/Chip.h"
#include "modules/game/normalgame/components/user/User.h"

namespace rarov {

namespace GC = GameConstants;

Settlement::Settlement(GameView& view) : _view(view) {}

// Must run before a hand's first pass: with the pass counter empty, processGameOver counts that
// pass as 1 and resets the board's run number.
void Settlement::newHand() {
    _isFaceDowned = false;
    _isNotifyNoNeedBuyInsurance = false;
    _gameOverRef.reset();
}

// A positive time goes to the timeline. Zero or less runs the callback inside this call, so
// whatever it reads must be set before the step is handed over. A step without a callback does
// nothing, whatever its time.
void Settlement::RunCb(const Step& step) {
    if (!step.cb) return;
    if (step.time > 0) {
        _view.timeline().delayRunCb(step.time, step.cb);
    } else {
        step.cb();
    }
}

// ---- a settlement pass ----------------------------------------------------------------------------------

void Settlement::processGameOver(const NetReply& result) {
    // Entered once for an ordinary hand and twice for a board run several times: first with
    // _isMultiCard set, which ends in doMultipleCard, then from the last run's callback with it
    // cleared.
    auto desk = table::desk();
    if (!desk) return;
    _gameOverRef = _gameOverRef ? *_gameOverRef + 1 : 1;
    // Both flags stay set through the whole display; the delayed part of endDelayClear drops them.
    desk->setIsGameSettling(true);
    desk->setIsMyGameSettling(true);
    // The bill is still to come, while the left-card half counts as done until userCheckLeftCards
    // finds a buyer and reopens it.
    _isNormalBillingOver = false;
    _isLeftCardBillingOver = true;
    // Kept for processBatchResult, which feeds it back in here after the last run.
    _gameOverInfo = result;
    // A seat's run stack starts at its chips less what the runs will pay it.
    for (const auto& [seat, widget] : _view.users()) {
        if (!widget) continue;
        widget->setMultiCardSettleChips(0);
        if (_isMultiCard) {
            // A player without a seated record keeps the 0 set just above.
            if (auto rec = desk->getSitDownByUin(widget->getUin()) ? desk->getUserByUin(widget->getUin()) : nullptr) {
                std::int64_t won = 0;
                for (const auto& pot : desk->getResult())
                    if (pot)
                        for (const auto& s : pot->settle)
                            if (s.uin == rec->uin && s.chips.value_or(0) > 0)
                                won = chips::add(won, *s.chips, "a stack");
                // With 1500 chips on the record and positive shares of 300 and 200 in two pots,
                // the stack starts at 1000. The floor of 0 covers a record whose chips are below
                // its winnings.
                widget->setMultiCardSettleChips(
                    std::max<std::int64_t>(0, chips::sub(rec->chips.value_or(0), won, "a stack")));
            }
        }
        if (widget->isOnDesk()) widget->removeTimer();
    }
    _view.clearTimerNode();
    _view.hideMyTurnsBt();
    _view.hideOtherTurnsButton();
    _view.hideAddMoneyView();
    _view.clearAllActionNode();
    // The pass after the runs keeps what the runs' payments left.
    if (!(_isMultiCardGameType && !_isMultiCard)) _view.boardAndPots().setNTotalChipNum(desk->getTotalChips());
    // The run branch leaves before the reveal and the ordinary bill. Those wait for the second
    // pass, when _isMultiCard is false but _isMultiCardGameType still marks the hand as one with
    // runs.
    if (_isMultiCard) {
        // The second pass counts as 2 and so leaves the board's run number alone.
        if (_gameOverRef == 1) {
            if (auto* board = _view.deskCards()) board->setCurBatchNum(std::nullopt);
        }
        doMultipleCard(result);
        return;
    }
    // My cards went from my seat's record but my hand record still has them: I may show them.
    if (_view.myselfWidget()) {
        auto me = desk->getUserByUin(table::myUin());
        auto info = desk->getPlayInfo();
        if (me && desk->getSitDownByUin(me->uin) && me->cards.empty() && info && info->cards.size() >= 2)
            _view.setShowCardType(2);
    }
    HandTimeline& timeline = _view.timeline();
    // The river wait is raised to at least the turn wait, because riskBiling reads the river wait
    // alone. A turn wait of 2 and a river wait of 0.5 give 2. It has to happen before riskBiling
    // is called below.
    timeline.setRiverDelay(std::max(timeline.getTurnDelay(), timeline.getRiverDelay()));
    _view.showLeftCardOnGameEnd();
    _isFaceDowned = false;
    _view.riskBiling();
}

// Picks one of three routes by the desk's risk type, and a missing type counts as 0. All of them
// hand on the same reveal, showAndUpdateUser. Type 3 plays the insurance claims before collecting
// the chips, type 1 collects at once and passes the reveal through the chip heaps, and the rest
// wait and then collect.
void Settlement::riskBiling() {
    auto desk = table::desk();
    if (!desk) return;
    // The callbacks get the view as an argument through weakSelf and capture no pointer to this
    // Settlement, since they run after this call has returned.
    auto reveal = eng::bindWeak(_view.weakSelf(), [](GameView& v) { v.showAndUpdateUser(); });
    auto collectThenReveal = eng::bindWeak(_view.weakSelf(), [reveal](GameView& v) {
        HandTimeline::Collection c;
        c.cb = reveal;
        v.collectChipToDesk(c);
    });
    const HandTimeline& timeline = _view.timeline();
    const int kind = desk->getRiskType().value_or(0);
    if (kind == 3) {
        // The waits as they stand when the pass starts.
        const double collectWait = timeline.getRiverDelay() + timeline.getDelayCollectChipsLastTime();
        // Two waits in a row: kInsuranceStep before the claims open, then collectWait, which
        // showCoinActions stretches by the start of the last flight.
        Step step;
        step.time = kInsuranceStep;
        step.cb = eng::bindWeak(_view.weakSelf(), [collectWait, collectThenReveal](GameView& v) {
            Step collect;
            collect.time = collectWait;
            collect.cb = collectThenReveal;
            v.showCoinActions(collect);
        });
        RunCb(step);
    } else if (kind == 1) {
        // The collection starts now and its returned time is the wait before the heaps take over.
        const double t = _view.collectChipToDesk();
        _view.timeline().delayRunCb(
            t, eng::bindWeak(_view.weakSelf(), [reveal](GameView& v) { v.chipHeaps().protocolChipsHandler(reveal); }));
    } else {
        // With noanimation set, showCoinActions just runs the step: no tip is opened or closed and
        // no claim is read. The river wait is added only when _isNotifyNoNeedBuyInsurance is set.
        Step step;
        step.noanimation = true;
        step.time =
            timeline.getDelayCollectChipsLastTime() + (_isNotifyNoNeedBuyInsurance ? timeline.getRiverDelay() : 0);
        step.cb = collectThenReveal;
        showCoinActions(step);
    }
}

// Returns the start of the last claim's slot in seconds, or 0 without claims or with noanimation.
// Without a record the claims still play, but nothing follows them.
double Settlement::showCoinActions(std::optional<Step> record) {
    Step step = record.value_or(Step{});
    if (step.noanimation) {
        RunCb(step);
        return 0;
    }
    auto& bus = table::bus();
    bus.dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(RiskLayerParams{});
    // Every tip opens now and each closes the one before; the flights follow 2 s apart.
    double last = 0;
    auto desk = table::desk();
    const auto claims = desk ? desk->getClaimList() : std::vector<cache::ClaimRow>{};
    for (std::size_t i = 0; i < claims.size(); ++i) {
        const auto& claim = claims[i];
        // The slot comes from the claim's index: the first starts at 1 s, the second at 3 s, the
        // third at 5 s. A claim that pays nothing still uses up its slot.
        const double start = static_cast<double>(i) * kFlightGap + 1;
        last = start;
        bus.dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(RiskLayerParams{});
        const std::int64_t gold = claim.claim_gold.value_or(0);
        const std::int64_t deduct = claim.deduct_gold.value_or(0);
        // With neither gold nor a deduction there is no tip, and the toast appears only if the
        // claim is mine. A deduction without gold opens a tip but starts no flight.
        if (gold <= 0 && deduct <= 0) {
            if (table::isMe(claim.uin)) table::toast(table::text("newrisk_tips_give_system_back_outs"));
        } else {
            RiskLayerParams tip;
            tip.name = "RiskTips";
            tip.type = 3;
            tip.gold = gold;
            tip.insurancetype = claim.insurance_round;
            tip.deductgold = deduct;
            tip.potchips = claim.pot_chips.value_or(0);
            bus.dispatch<ET::SHOW_RISKCONTROLE_LAYER>(tip);
        }
        if (gold > 0)
            _view.handDelayRun(start, eng::bindWeak(_view.weakSelf(), [uin = claim.uin, gold](GameView& v) {
                                   // The seat is looked up when the flight starts, so a player who
                                   // no longer has a widget by then gets no flight.
                                   if (auto widget = v.getUserWidgetByUin(uin))
                                       v.flyChipsAfterWinInsurance(widget, gold);
                               }));
    }
    // The step comes after the last flight's start.
    step.time += last;
    RunCb(step);
    return last;
}

// Uses a temporary hidden chip as the flight's starting point and removes it in the flight's
// callback.
void Settlement::flyChipsAfterWinInsurance(const std::shared_ptr<User>& widget, std::int64_t gold) {
    if (!widget) return;
    const eng::Size win = _view.getWinSize();
    ChipParams params;
    params.direction = GC::CHIP_DIRECTION_LEFT;
    auto chip = Chip::create(params);
    // The point is given for a 750 by 1334 layout and scaled to the window: at a width of 1500, x
    // becomes 1070.
    chip->setPosition(535 * win.width / 750, 455 * win.height / 1334);
    chip->setVisible(false);
    _view.addChild(chip, 6000);
    FlyChipsToUserArgs args;
    args.user = widget;
    args.number = gold;
    args.delay_time = 0;
    args.z_order = 6000;
    args.heapUtil = chip;
    args.parent = _view.self<eng::Node>();
    std::weak_ptr<User> seat = widget;
    std::weak_ptr<Chip> weakChip = chip;
    // Weak pointers let the callback outlive the seat or the chip without keeping either alive.
    // Each is checked on its own, so the chip is still removed when the seat has gone.
    args.callback_func = [seat, weakChip, gold] {
        if (auto s = seat.lock()) s->showWinWord(gold, 1.0);
        if (auto c = weakChip.lock()) c->removeFromParent(true);
    };
    Util::flyChipsToUser(args);
}

// ---- the reveal and the bill -------------------------------------------------------------------------------

void Settlement::showAndUpdateUser(double time) {
    // The seated players as they are now, by uin.
    std::vector<std::int64_t> uins;
    // Only the uins are kept for the delayed reveal, which reads the records again. Somebody who
    // leaves in the meantime is skipped, and somebody who sits down later is not added. A record
    // without a uin is left out.
    for (const auto& rec : _view.placeableUsers())
        if (rec->uin) uins.push_back(*rec->uin);
    const double wait = _view.timeline().getDelayPayChipsLastTime();
    // Stays false until the reveal finds a hand, so checkShowDownStage can still report one as
    // pending during the wait.
    _isFaceDowned = false;
    auto reveal = eng::bindWeak(_view.weakSelf(), [uins, time](GameView& v) {
        auto desk = table::desk();
        if (!desk) return;
        Settlement& s = v.settlement();
        bool counted = false;
        for (std::int64_t uin : uins) {
            auto rec = desk->getUserByUin(uin);
            auto widget = rec ? v.getUser(rec->seatid) : nullptr;
            if (!widget) continue;
            const bool buried = desk->getPlayerTags(uin) == GC::PLAY_TAG_TYPE::BURIED;
            if (!rec->cards.empty()) {
                counted = true;
                std::optional<int> mc;
                // The run finished last, counted from 1: run 2 reads multi_cards[1]. Without a
                // run, or when the record has no entry for it, the formation falls back to the
                // record's own max_cards_formation.
                const auto run = s._curBatchIndexOld;
                if (run && *run >= 1 && static_cast<std::size_t>(*run) <= rec->multi_cards.size())
                    mc = rec->multi_cards[static_cast<std::size_t>(*run - 1)].max_cards_formation;
                // A buried hand is not shown, yet it has already been counted above and so still
                // marks the reveal as done.
                if (!buried) {
                    ShowCardArgs show;
                    show.isFaceDown = true;
                    show.is_must = true;
                    show.noCardType = false;
                    show.nodark = true;
                    show.mc = mc ? mc : rec->max_cards_formation;
                    // The card map counts from 1, so cards[0] goes under key 1.
                    for (std::size_t k = 0; k < rec->cards.size(); ++k)
                        show.cards[static_cast<int>(k) + 1] = rec->cards[k];
                    widget->showCard(show);
                }
            }
            widget->updatePlayTag();
            if (buried && widget == v.myselfWidget()) v.setShowCardType(2);
        }
        if (counted) s._isFaceDowned = true;
        // `time` is an extra wait between the reveal and the bill; at 0 the bill begins within
        // this same callback.
        Step bill;
        bill.time = time;
        bill.cb = eng::bindWeak(v.weakSelf(), [](GameView& gv) { gv.settlement().beginBill(); });
        s.RunCb(bill);
    });
    // A negative wait is raised to 0. The action sits on the hand node under its own tag, which
    // lets it be found there apart from the node's other actions.
    Util::targetDelayRun(_view.timeline().getHandNode(), static_cast<float>(std::max(0.0, wait)), reveal,
                         BEGIN_BILL_ACTION_TAG);
}

// Starts the ordinary bill. The card lights are set back before _biling, because winAnimation
// lights the winning cards from there and a later reset would undo that. Without a desk the winner
// list is empty, but the closing steps still follow.
void Settlement::beginBill() {
    _view.resetMyselfHandCardsLight();
    _view.lightShareCard();
    auto desk = table::desk();
    Bill bill;
    if (desk) bill.wlist = desk->getWinnerList();
    _biling(bill);
    delayToHideShowCard(kHideEyesDelay);
}

// Serves two kinds of bill. A run's bill animates that run's winners and stops. The ordinary bill
// shows the words, pays the other shares and leads to the clearing; after runs it animates no
// winners, since the runs have already done so.
void Settlement::_biling(const Bill& bill) {
    auto desk = table::desk();
    // After runs, each run's winners are animated once, in that run's bill only.
    if (_isMultiCardGameType) {
        // The run number is recorded before its winners are shown, so a second bill for the same
        // run animates and pays nobody. Run 2 takes its winners from runs[1].
        if (bill.is_multi_card && _curBatchIndexOld && !_batchHasBill.count(*_curBatchIndexOld)) {
            const int r = *_curBatchIndexOld;
            _batchHasBill.insert(r);
            if (r >= 1 && static_cast<std::size_t>(r) <= bill.runs.size())
                showWinAnimation(bill.runs[static_cast<std::size_t>(r - 1)], true);
        }
    } else {
        showWinAnimation(bill.wlist, bill.is_multi_card);
    }
    // A run's bill must not clear the table, so it returns without calling endDelayClear. The pass
    // after the last run sets _isNormalBillingOver back to false for the ordinary bill.
    if (bill.is_multi_card) {
        _isNormalBillingOver = true;
        _isLeftCardBillingOver = true;
        return;
    }
    // The winners' words and the shares of the other players, then the clearing.
    if (desk && desk->getNetProfit())
        for (const auto& net : *desk->getNetProfit()) showWord(net.uin, net.chips.value_or(0));
    // Pays the seated players outside the winner list; the listed winners are paid through
    // winAnimation.
    _putLeftDeskChipsToUser();
    Step panel;
    panel.time = kBillPanelStep;
    panel.cb = eng::bindWeak(_view.weakSelf(), [](GameView& v) {
        v.isShowLeftCardBtn(false);
        Settlement& s = v.settlement();
        s._isNormalBillingOver = true;
        s._isLeftCardBillingOver = true;
        Step end;
        // A left-card purchase handled during this last wait makes its flag false again.
        // endDelayClear then returns at once, and the end of the reveal asks for the clearing
        // instead.
        end.time = kBillEndStep;
        end.cb = eng::bindWeak(v.weakSelf(), [](GameView& gv) { gv.settlement().endDelayClear(kBillClearDelay); });
        s.RunCb(end);
    });
    RunCb(panel);
}

// Goes by the seat in the record: a null record, or one whose seat has no widget, is passed over.
void Settlement::showWinAnimation(const std::vector<cache::DeskUserPtr>& wlist, bool is_multi_card) {
    for (const auto& rec : wlist) {
        if (!rec) continue;
        if (auto widget = _view.getUser(rec->seatid)) winAnimation(widget, *rec, is_multi_card);
    }
}

// Lights the winner's cards now and schedules the payment for kWinnerPayDelay later, so the
// victory is seen before the chips move.
void Settlement::winAnimation(const std::shared_ptr<User>& user, const cache::DeskUserInfo& model, bool is_multi_card) {
    if (!user) return;
    user->showVictory(model);
    if (is_multi_card) {
        // _curBatchIndex has already moved on to the next run here, so the run being billed is
        // _curBatchIndexOld.
        _view.OmahaMultiCardlightCards(model, user, _curBatchIndexOld);
    } else {
        _view.lightCards(model.max_cards);
    }
    // The payment holds the seat weakly and takes a copy of the uin, as the model reference may no
    // longer be valid when it runs.
    std::weak_ptr<User> seat = user;
    _view.handDelayRun(kWinnerPayDelay,
                       eng::bindWeak(_view.weakSelf(), [seat, uin = model.uin, is_multi_card](GameView& v) {
                           if (seat.lock()) v.chipHeaps().putDeskChipsToUser(seat, uin, is_multi_card);
                       }));
}

// The player is looked up twice: now, to avoid scheduling a word for nobody, and again when the
// word is due, as the seat may have changed by then.
void Settlement::showWord(std::optional<std::int64_t> uin, std::int64_t chips) {
    if (!_view.getUserWidgetByUin(uin)) return;
    auto desk = table::desk();
    Step word;
    // Only a result of exactly three pots with risk type 1 delays the word; otherwise the wait is
    // 0 and RunCb shows it at once.
    word.time = desk && desk->getResult().size() == 3 && desk->getRiskType() == 1 ? kThirdPotWordDelay : 0;
    word.cb = eng::bindWeak(_view.weakSelf(), [uin, chips](GameView& v) {
        auto widget = v.getUserWidgetByUin(uin);
        if (!widget) return;
        // A net result of exactly 0 gets the winner's word.
        if (chips >= 0) {
            widget->showWinWord(chips);
        } else {
            widget->showFailWord(chips);
        }
    });
    RunCb(word);
}

// One settle row with the player's uin in any pot is enough, whatever its amount. This differs
// from the stack sum in processGameOver, which counts positive shares alone.
bool Settlement::_userHasChips(const std::shared_ptr<User>& widget) const {
    auto desk = table::desk();
    if (!widget || !desk) return false;
    const auto uin = widget->getUin();
    for (const auto& pot : desk->getResult())
        if (pot)
            for (const auto& s : pot->settle)
                if (s.uin == uin) return true;
    return false;
}

// Returns whether a seated player outside the winners was found, and how many payments were
// scheduled. With three seated players, one of them a winner and one of the others having a settle
// row, the result is {true, 1}.
std::pair<bool, int> Settlement::_putLeftDeskChipsToUser() {
    auto desk = table::desk();
    if (!desk) return {false, 0};
    std::vector<std::optional<std::int64_t>> winners;
    // After runs the list stays empty, so every placeable player is checked for a share of the
    // pots.
    if (!_isMultiCardGameType)
        for (const auto& w : desk->getWinnerList())
            if (w) winners.push_back(w->uin);
    bool found = false;
    int paid = 0;
    for (const auto& rec : _view.placeableUsers()) {
        if (std::find(winners.begin(), winners.end(), rec->uin) != winners.end()) continue;
        found = true;
        auto widget = _view.getUser(rec->seatid);
        if (!widget || !_userHasChips(widget)) continue;
        ++paid;
        std::weak_ptr<User> seat = widget;
        _view.handDelayRun(kWinnerPayDelay, eng::bindWeak(_view.weakSelf(), [seat, uin = rec->uin](GameView& v) {
                               if (seat.lock()) v.chipHeaps().putDeskChipsToUser(seat, uin, false);
                           }));
    }
    return {found, paid};
}

// Darkens the board's cards, left cards excepted, and then lights the given values.
void Settlement::lightCards(const std::vector<int>& cards) {
    DeskCards* board = _view.deskCards();
    // Leaves before anything is darkened, so a winner without max_cards does not change the board.
    if (cards.empty() || !board) return;
    for (const auto& card : board->getCards())
        if (card && !card->isLeftCard) card->dark();
    for (int value : cards)
        for (const auto& card : board->getCards())
            if (card && card->getValue() == value) {
                // One card per value: the search stops at the first match and goes on to the next
                // value.
                card->light();
                break;
            }
}

void Settlement::delayToHideShowCard(double seconds) {
    _view.handDelayRun(seconds, eng::bindWeak(_view.weakSelf(), [](GameView& v) { v.resetShowCardBtn(); }));
}

// True while a seated player's hand still waits for its reveal. Once the reveal has found a hand,
// _isFaceDowned makes the answer false without looking at the seats.
bool Settlement::checkShowDownStage() const {
    if (_isFaceDowned) return false;
    for (const auto& rec : _view.placeableUsers())
        if (_view.getUser(rec->seatid) && !rec->cards.empty()) return true;
    return false;
}

// ---- the end of the display ----------------------------------------------------------------------------------

void Settlement::endDelayClear(double clearDelayTime) {
    // The bill and the left-card reveal end independently. Each sets its own flag and calls this,
    // so whichever ends first returns here and the later one goes on to the clearing.
    if (!_isNormalBillingOver || !_isLeftCardBillingOver) return;
    auto desk = table::desk();
    if (!desk) return;
    // The model leaves the settlement at once.
    desk->setReverseShowCardsOrder(0);
    desk->setIsGameOverSettling(false);
    desk->setSettleStatus(GC::SETTLE_STATUS::SETTLE_NOT);
    if (auto info = desk->getPlayInfo()) info->status = GC::USER_STATE_READY;
    // The clearing, on the end-delay node that the next hand start drops.
    const int hand = _view.handNumber();
    _view.timeline().endNodeDelay(static_cast<float>(std::max(0.0, clearDelayTime)),
                                  eng::bindWeak(_view.weakSelf(), [hand](GameView& v) {
                                      auto d = table::desk();
                                      if (!d) return;
                                      // The table is cleared first, because the loop below puts
                                      // the seats' ready state, base info and remaining stacks
                                      // back on it.
                                      v.clearTable();
                                      for (const auto& rec : v.placeableUsers()) {
                                          auto widget = v.getUser(rec->seatid);
                                          if (!widget) continue;
                                          widget->ready();
                                          widget->updateBaseInfo();
                                          v.updateAutoPlayAndRank(widget, *rec);
                                          // Chips already in the round are shown again as a stack;
                                          // an absent or zero amount shows none.
                                          if (rec->round_chips.value_or(0) > 0)
                                              widget->showStack(*rec->round_chips, rec->size_blind);
                                          widget->hideAllIn();
                                      }
                                      // Called while both settling flags are still set; they fall
                                      // only afterwards.
                                      v.checkStatusByBillingOver();
                                      // The display is over and the model stands as the server's between hands: the
                                      // fingerprint checks, skipped while the display held its values, run again.
                                      d->setIsGameSettling(false);
                                      d->setIsMyGameSettling(false);
                                      d->clearShareCard();
                                      d->clearMultiCards();
                                      v.resetUsersStatus();
                                      d->readyForNextRound();
                                      table::bus().dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(RiskLayerParams{});
                                      // A second clearing of the same hand (a reveal that ended after the bill's own
                                      // clearing was asked for) clears again but reports nothing more.
                                      Settlement& s = v.settlement();
                                      if (s._endReportedHand == hand) return;
                                      s._endReportedHand = hand;
                                      table::bus().dispatch<ET::NOTIFY_SERVER_START>();
                                  }));
}

// ---- a board run several times -----------------------------------------------------------------------------

void Settlement::doMultipleCard(const NetReply& result) {
    // The billed run numbers are dropped first, or run 1 of this hand would be taken as already
    // billed. The runs must be loaded before giveMultiDeskCard, which takes their number from the
    // list.
    auto desk = table::desk();
    _batchHasBill.clear();
    _multiCards = desk ? desk->getMultiCards() : std::vector<cache::MultiCards>{};
    _view.boardAndPots().setNTotalChipNum(desk ? desk->getTotalChips() : 0);
    giveMultiDeskCard(result);
}

// Collects the bets and refreshes the heaps before the first run is dealt. Runs count from 1 here,
// and processBatchResult advances the number.
void Settlement::giveMultiDeskCard(const NetReply& result) {
    if (!result.model) return;
    _view.collectChipToDesk();
    _view.chipHeaps().updateMultiChipHeaps();
    _batchNum = static_cast<int>(_multiCards.size());
    _curBatchIndex = 1;
    _view.handDelayRun(kFirstRunDelay, eng::bindWeak(_view.weakSelf(), [](GameView& v) {
                           v.settlement().batchMultiDeskCardAnimation(1, 2);
                       }));
}

// Clears the previous run's cards and hand types, then starts dealing run cur_batch. The clearing
// comes before the range check, so it also happens for a number without a run.
void Settlement::batchMultiDeskCardAnimation(int cur_batch, int next_batch) {
    DeskCards* board = _view.deskCards();
    if (!board) return;
    board->cleanCurBatchDeskCards();
    for (const auto& rec : _view.placeableUsers())
        if (auto widget = _view.getUser(rec->seatid)) widget->hideCardType();
    if (cur_batch < 1 || static_cast<std::size_t>(cur_batch) > _multiCards.size()) return;
    const auto& run = _multiCards[static_cast<std::size_t>(cur_batch - 1)];
    if (!run.card1) {
        logw("run " + std::to_string(cur_batch) + " has no card to deal", TAG);
        return;
    }
    DeskCards::RunDealArgs card;
    card.next_batch = next_batch;
    // A run with two cards starts at board place 4 and passes the fifth card along as next_value.
    // A run with one card starts directly at place 5.
    if (run.card2) {
        card.index = 4;
        card.value = run.card1;
        card.next_value = run.card2;
    } else {
        card.index = 5;
        card.value = run.card1;
    }
    board->_giveMultiDeskCardAnimation(card);
}

// Rows lie one card height plus one gap apart. With h = 100 and a gap g, three runs stand at -150
// - 2g, -50 - g and 50, and two runs at -50 - g and 50. The fourth row and beyond ignore the
// number of runs.
float Settlement::runRowY(int r, int runs, float h) {
    if (r >= 4) return -h - kRunRowGap;
    if (runs == 2) return r == 1 ? -h / 2 - kRunRowGap : h / 2;
    if (r == 1) return -3 * h / 2 - 2 * kRunRowGap;
    if (r == 2) return -h / 2 - kRunRowGap;
    return h / 2;
}

// Finishes the run just dealt: shows each seat's hand on it, schedules its tip and bill, and then
// either deals the next run or starts the ordinary pass.
void Settlement::processBatchResult(const BatchResultArgs& args) {
    auto desk = table::desk();
    if (!desk) return;
    auto lastCard = args.card.lock();
    // This run's row and the next run's number.
    const int r = _curBatchIndex;
    // If the card has gone the height is 0, which leaves just the gaps between the rows.
    const float h = lastCard ? lastCard->getContentSize().height : 0;
    const float y = runRowY(r, _batchNum, h);
    // After run 1 the old index is 1 and the current one 2. The bill, the card lights and the
    // later reveal read the old index, so it must be set before any of them is scheduled.
    _curBatchIndexOld = r;
    _curBatchIndex = r + 1;
    // Each seat shows its hand on this run.
    for (const auto& rec : _view.placeableUsers()) {
        auto widget = _view.getUser(rec->seatid);
        if (!widget) continue;
        // A record with fewer entries than r shows no hand type for this run, but its maximum-card
        // info is still updated.
        if (static_cast<std::size_t>(r) <= rec->multi_cards.size())
            widget->showCardType(rec->multi_cards[static_cast<std::size_t>(r - 1)].max_cards_formation);
        widget->updateMaxCardInfo(r);
    }
    // The run's result tip and its bill.
    _view.handDelayRun(kRunResultDelay, eng::bindWeak(_view.weakSelf(), [r](GameView& v) {
                           auto d = table::desk();
                           if (!d) return;
                           const auto all = d->getMultiWinnerList();
                           const auto winners = static_cast<std::size_t>(r) <= all.size()
                                                    ? all[static_cast<std::size_t>(r - 1)]
                                                    : std::vector<cache::DeskUserPtr>{};
                           const auto pots = v.boardAndPots().getTotalChipsDetailMulticard();
                           // Without a pot for this run the tip is left out; the bill below is
                           // made all the same.
                           if (static_cast<std::size_t>(r) <= pots.size()) {
                               const auto& pot = pots[static_cast<std::size_t>(r - 1)];
                               RiskLayerParams tip;
                               tip.name = "RiskTips";
                               tip.type = 6;
                               tip.gold = pot ? pot->chips.value_or(0) : 0;
                               // A run won by several players pays each a half.
                               if (winners.size() > 1) tip.gold /= 2;
                               tip.givecard_count = r;
                               tip.winersnum = static_cast<int>(winners.size());
                               // Without a winner the tip shows an empty nick and the default head.
                               tip.onenick = std::string();
                               tip.oneportrait = std::string();
                               tip.onesex = 0;
                               // Among several winners the last one in the list gives the tip its
                               // nick, portrait and sex.
                               if (!winners.empty() && winners.back()) {
                                   tip.onenick = winners.back()->nick.value_or("");
                                   tip.oneportrait = winners.back()->portrait.value_or("");
                                   tip.onesex = winners.back()->sex.value_or(0);
                               }
                               table::bus().dispatch<ET::SHOW_RISKCONTROLE_LAYER>(tip);
                           }
                           v.resetUserHandCardsLight();
                           Bill bill;
                           bill.runs = all;
                           bill.is_multi_card = true;
                           // _biling takes the run from _curBatchIndexOld, not from r, so this has
                           // to fire before the next run's processBatchResult moves that index.
                           v.settlement()._biling(bill);
                       }));
    // The run's cards move to their row and the next run is dealt.
    if (r + 1 <= _batchNum) {
        const int hand = _view.handNumber();
        bool first = true;
        if (DeskCards* board = _view.deskCards()) {
            for (const auto& card : board->getCurBatchDeskCards()) {
                if (!card) continue;
                std::vector<eng::FiniteActionPtr> steps = {
                    eng::DelayTime::create(kRunRowWait1), eng::DelayTime::create(kRunRowWait2),
                    eng::MoveTo::create(kRunRowMove, eng::Vec2(card->getPositionX(), y)),
                    eng::DelayTime::create(kRunRowWait3)};
                // The first card alone carries the call for the next run. If each card carried it,
                // a run of two cards would deal the next one twice.
                if (first)
                    steps.push_back(eng::CallFunc::create(eng::bindWeak(_view.weakSelf(), [r, hand](GameView& v) {
                        // The sequence runs on the card, so the hand number is compared again to
                        // keep an old hand's sequence from dealing into a new one.
                        if (v.handNumber() == hand) v.settlement().batchMultiDeskCardAnimation(r + 1, r + 2);
                    })));
                first = false;
                card->runAction(eng::Sequence::create(steps));
            }
        }
        return;
    }
    // After the last run, the ordinary pass on the kept result.
    _view.handDelayRun(kLastPassDelay, eng::bindWeak(_view.weakSelf(), [](GameView& v) {
                           Settlement& s = v.settlement();
                           // Must be cleared before processGameOver, which would otherwise start
                           // the runs all over again.
                           s._isMultiCard = false;
                           if (s._gameOverInfo) {
                               // A local copy, because processGameOver takes its argument by
                               // reference and assigns it to this very member.
                               const NetReply kept = *s._gameOverInfo;
                               v.processGameOver(kept);
                           }
                       }));
}

// ---- the rest of the board -------------------------------------------------------------------------------

void Settlement::showLeftCardOnGameEnd() {
    auto desk = table::desk();
    if (!desk || desk->getShowRestCards() != 1 || !desk->getSitDownByUin(table::myUin())) {
        _view.isShowLeftCardBtn(false);
        return;
    }
    _view.isShowLeftCardBtn(true);
    const auto& refs = _view.layoutRefs();
    auto button = refs.find("btn_leftcards");
    auto label = std::dynamic_pointer_cast<eng::ui::Text>(refs.find("lbl_leftcard"));
    auto icon = refs.find("img_leftcardcoin");
    if (button) button->setVisible(true);
    // The text is set before the widths are read below, since the label's width depends on it.
    if (label) label->setString(std::to_string(desk->getCheckLeftCardDiamond().value_or(0)));
    if (button && label && icon) {
        // Centres icon and label together, using the icon's scaled width. On a button 200 wide
        // with an icon of 30 and a label of 60, x is 55: the icon goes to 55 and the label to 90.
        // The 5 between them is not part of the centring.
        const float iconWidth = icon->getContentSize().width * icon->getScaleX();
        const float x = (button->getContentSize().width - iconWidth - label->getContentSize().width) / 2;
        icon->setPositionX(x);
        label->setPositionX(x + iconWidth + 5);
    }
}

// Plays the purchase of the undealt cards. For my own purchase the cards are animated on the
// board; for somebody else's there is just a wait before the reveal ends.
void Settlement::userCheckLeftCards() {
    auto desk = table::desk();
    if (!desk) return;
    const auto buyer = desk->getWhoCheckLeftCardUin();
    if (!buyer) return;
    // Holds back the clearing while the reveal plays, until endReveal or afterShowLeftCards sets
    // it again.
    _isLeftCardBillingOver = false;
    if (auto rec = desk->getSitDownByUin(buyer) ? desk->getUserByUin(buyer) : nullptr)
        _view.showLeftCardToast(rec->nick.value_or(""));
    auto endReveal = eng::bindWeak(_view.weakSelf(), [](GameView& v) {
        Settlement& s = v.settlement();
        s._isLeftCardBillingOver = true;
        s.endDelayClear(LEFTCARDDELAY);
    });
    if (!table::isMe(buyer)) {
        // Waits as long as the last full reveal measured below, or kOtherRevealWait if none has
        // been measured.
        _view.timeline().endNodeDelay(static_cast<float>(_leftCardAnimationTime.value_or(kOtherRevealWait)), endReveal);
        return;
    }
    auto info = desk->getLeftCardsInfo();
    if (!info) {
        endReveal();
        return;
    }
    // My purchase: the missing cards greyed, street by street, each street after the last.
    DeskCards* board = _view.deskCards();
    const int have = _view.getDeskCardNum();
    const int total = static_cast<int>(info->share_cards.size());
    // Running start time of the next street, in seconds from now.
    double s = 0;
    bool dealt = false;
    // From an empty board with five cards, places 0 to 2 give no group, place 3 deals the first
    // three cards together, and places 4 and 5 deal one card each.
    for (int place = have; place <= total; ++place) {
        std::vector<int> group;
        if (place == 3) group = {1, 2, 3};
        if (place == 4 || place == 5) group = {place};
        if (group.empty()) continue;
        float value = 0;
        for (std::size_t k = 0; k < group.size(); ++k) {
            const int p = group[k];
            DeskCards::LeftCardArgs card;
            card.index = p;
            card.value = info->share_cards[static_cast<std::size_t>(p - 1)];
            card.first = group.front();
            // Within a group the first delay grows by 0.01 per card and the second shrinks by as
            // much. The three cards get 0.10, 0.11 and 0.12, then 0.05, 0.04 and 0.03, so both
            // delays together make 0.15 for each of them.
            card.delay = static_cast<float>(0.1 + static_cast<double>(k) * 0.01 + s);
            card.delay2 = static_cast<float>(0.05 - static_cast<double>(k) * 0.01);
            card.over = p == 5;
            // Each card overwrites the value, so the group's last card decides how far the clock
            // moves. Without a board it is 0.
            value = board ? board->_checkLeftCardAnimation(card) : 0;
        }
        dealt = true;
        // If the animation returned 1 each time, s would be 1.4 after the first three cards, 2.3
        // after the fourth and 3.3 after the fifth.
        if (place == 3) s += value + 0.4;
        if (place == 4) s += value - 0.1;
        if (place == 5) {
            s += value;
            // Stored only once place 5 is dealt, so a reveal that stops earlier leaves the former
            // value.
            _leftCardAnimationTime = s;
        }
    }
    // Nothing left to deal never ends the reveal by itself: end it now.
    if (!dealt || total < 5) endReveal();
}

// Puts the final hand type on each listed seat, taken from the last entry of its formations, then
// marks the reveal as over and asks for the clearing. If the bill is still running, endDelayClear
// returns and the bill's own call clears later.
void Settlement::afterShowLeftCards() {
    auto desk = table::desk();
    auto info = desk ? desk->getLeftCardsInfo() : nullptr;
    if (!info) return;
    for (const auto& entry : info->user_cards) {
        auto widget = _view.getUser(entry.seatid);
        if (widget && !entry.formations.empty()) widget->updateFinalCardType(entry.formations.back().cards_formation);
    }
    _isLeftCardBillingOver = true;
    endDelayClear(LEFTCARDDELAY);
}

}  // namespace rarov
