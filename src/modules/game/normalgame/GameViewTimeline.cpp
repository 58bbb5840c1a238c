// The table view's hand widgets as the entry and the seats need them: the board and the pot, the
// delayed runs of a hand, the turn hand-off and the focus light, the action panels and the time
// bank. The hand's own timeline (dealing, collecting, the board deal) builds on these.
#include "modules/game/normalgame/GameView.h"

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/components/user/MySelfUser.h"
#include "modules/game/normalgame/components/user/usercomponents/UserChipHeap.h"
#include "modules/game/normalgame/components/user/usercomponents/UserLightCards.h"
#include "music/MusicPlayer.h"
#include "net/Net.h"
#include "net/Pb.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

// ---- the board and the pot -------------------------------------------------------------------------

void GameView::initDeskCard() {
    // The board object goes before its layer because it was built on that layer. A second call
    // therefore starts from a fresh, empty layer.
    _deskCards.reset();
    if (deskCardsLayer) deskCardsLayer->removeFromParent(true);
    deskCardsLayer = eng::Node::create();
    deskCardsLayer->setName("deskCardsLayer");
    const eng::Size frame = panelCardKuang ? panelCardKuang->getContentSize() : eng::Size();
    deskCardsLayer->setContentSize(frame);
    addChild(deskCardsLayer, USER_LIST_Z);
    // The frame's place settles after the layout's first frame.
    std::weak_ptr<eng::Node> frameNode = panelCardKuang;
    // Both nodes are held weakly, as either may be gone when the run fires. The parent check
    // matters too, since the frame's place is only meaningful in its parent's space.
    std::weak_ptr<eng::Node> layer = deskCardsLayer;
    Util::targetDelayRun(deskCardsLayer.get(), 0, [frameNode, layer] {
        auto f = frameNode.lock();
        auto l = layer.lock();
        if (f && l && f->getParent()) l->setPosition(f->getParent()->convertToWorldSpace(f->getPosition()));
    });
    // The same position is also set right away, so the board has a usable place until the delayed
    // run corrects it.
    if (panelCardKuang && panelCardKuang->getParent())
        deskCardsLayer->setPosition(panelCardKuang->getParent()->convertToWorldSpace(panelCardKuang->getPosition()));
    _deskCards = makeBoard(*deskCardsLayer);
    // The card number is the 1-based index of the next card to deal, not the number of cards lying
    // there. 1 means an empty board, and after a flop it stands at 4.
    _deskCards->setCardNumber(1);
    _deskCards->updateData();
}

// Empties the heaps and the board but keeps both objects, so they can be filled again without
// initDeskCard. The pot label is only hidden, and its text stays until the next setTotalChips.
void GameView::clearTable() {
    _deskChipHeaps->clear();
    if (_deskCards) _deskCards->removeAllCards();
    removeTotalChips();
}

// Without a board the answer is 1, the same as for an empty one, so callers can go on computing
// "next card" from it.
int GameView::getDeskCardNum() const { return _deskCards ? _deskCards->getCardNumber() : 1; }

int GameView::getDeskCardsFanPaiIndex() const { return _deskCards ? _deskCards->getfanpaiIndex() : 0; }

// An omitted amount means the desk's own total, or 0 when there is no desk. This is also what
// makes the label visible again after removeTotalChips.
void GameView::setTotalChips(std::optional<std::int64_t> amount) {
    auto desk = table::desk();
    const std::int64_t value = amount.value_or(desk ? desk->getTotalChips() : 0);
    lblDeskPoolChip->setVisible(true);
    lblDeskPoolChip->setString(table::textFormat("string003", {Util::getFormatNumber(value)}));
    // The second pot label is built on first use from lblDeskPoolChip and kept from then on. It
    // receives the raw value, while the main label gets formatted text.
    if (!totalTipsL) totalTipsL = makePotLabel(*lblDeskPoolChip);
    totalTipsL->setValue(value);
}

void GameView::removeTotalChips() { lblDeskPoolChip->setVisible(false); }

void GameView::resetChipHeap() { _deskChipHeaps->clear(); }

// Rewrites the main label's text only: visibility and totalTipsL stay as they were. A negative
// amount is shown as 0.
void GameView::setPoolChipByChipHeap(std::int64_t amount) {
    lblDeskPoolChip->setString(
        table::textFormat("string003", {Util::getFormatNumber(std::max<std::int64_t>(0, amount))}));
}

// Sends one seat's bet to the heaps. The result is true only if a stack really took off; a false
// result can still have cleared the seat's status and started the return of an uncalled bet.
bool GameView::_userChipToDesk(const std::shared_ptr<User>& widget, float moveTime, std::function<void()> heapCallback,
                               bool ownSound, bool keepTag) {
    // 1, 2.
    if (!widget) return false;
    if (!keepTag) widget->removeStatus("other");
    auto desk = table::desk();
    // Nonzero only while the desk holds an uncalled part for someone. All stacks then wait for
    // that flight, not just the one of the player who gets chips back.
    const double flyBack = desk && desk->isUsershaveInvalidPool() ? Util::getFlyChipsToSelfTime() : 0;
    // 3. An uncalled bet goes back to the player first.
    const std::int64_t uncalled = desk ? desk->getInvalidchipsByUin(widget->getUin()) : 0;
    if (uncalled > 0 && widget->getBetNumber() > 0) {
        std::weak_ptr<User> weakSeat = widget;
        widget->flyChipsToSelf(uncalled, eng::bindWeak(weakSelf(), [weakSeat](GameView& v) {
                                   // The desk is fetched anew because this runs after the flight.
                                   // The seat's money is refreshed before the invalid pool is
                                   // reset, and the pot total is redrawn last so that it reads the
                                   // desk after the reset.
                                   auto d = table::desk();
                                   if (!d) return;
                                   if (auto seat = weakSeat.lock())
                                       seat->updateMoneyLable(d->getRemainchipsByUin(seat->getUin()));
                                   d->resetInvalidPool();
                                   v.setTotalChips();
                               }));
    }
    // 4.
    auto collected = widget->collectBet();
    // No bet, a zero amount or a missing stack node all mean there is nothing to move. The caller
    // must not count this seat as moved.
    if (!collected || collected->second == 0 || !collected->first) return false;
    auto [stack, amount] = *collected;
    // 5.
    Runtime& rt = table::rt();
    // With ownSound false, only the first stack of a collection is heard. collectChipToDesk clears
    // playAllChipSound, the first stack plays and sets it, and with three stacks the second and
    // third stay silent.
    if (rt.musicPlayer && (ownSound || !playAllChipSound)) rt.musicPlayer->playMyEffect("CHIP_TO_POOL");
    playAllChipSound = true;
    // 6. The stack flies on the hand node, which the next hand start takes away with it.
    eng::Node* hand = getHandNode();
    // The position that collectBet left on the stack is read as a world position and must be
    // converted before the stack joins the hand node.
    stack->setPosition(hand->convertToNodeSpace(stack->getPosition()));
    hand->addChild(stack);
    std::weak_ptr<User> weakSeat = widget;
    auto leave = eng::CallFunc::create([weakSeat] {
        // The stack is on its way: the seat's own stack is emptied, so the next bet starts at 0.
        if (auto seat = weakSeat.lock()) seat->betStack->reset();
    });
    // The amount is captured by value because the seat's own stack is already empty by then. The
    // heap is updated even if the seat has gone, so chips that left a seat still reach the pot.
    auto arrive = eng::CallFunc::create(eng::bindWeak(weakSelf(), [weakSeat, amount, heapCallback](GameView& v) {
        if (auto seat = weakSeat.lock()) {
            if (auto d = table::desk()) d->setIsCollect(true);
            seat->checkAllIn();
        }
        v._deskChipHeaps->updateChipHeap(amount, heapCallback);
        v.delayPayChipsLastTime = 0;
    }));
    // The steps run strictly in order: wait for any fly-back plus kCollectWait, empty the seat's
    // stack, fly, book the amount, remove the node. If the hand node is removed midway, the
    // remaining steps, heapCallback included, do not run.
    stack->runAction(eng::Sequence::create(
        eng::DelayTime::create(static_cast<float>(flyBack + kCollectWait)), leave,
        eng::MoveTo::create(moveTime, hand->convertToNodeSpace(convertToWorldSpace(_deskChipHeaps->getLastHeapPos()))),
        arrive, eng::RemoveSelf::create()));
    return true;
}

// ---- delayed runs --------------------------------------------------------------------------------------

void GameView::delayRun(float seconds, std::function<void()> fn) {
    // These runs hang on the view itself, so a new hand does not cancel them. Work that belongs to
    // one hand should go through handDelayRun.
    if (!fn) return;
    Util::targetDelayRun(this, seconds, std::move(fn));
}

// Ties the run to the hand node, which gameClearAll removes, so a step still pending at that time
// is dropped. A negative delay counts as 0, and an empty function returns before the node is
// created.
void GameView::handDelayRun(double seconds, std::function<void()> fn) {
    if (!fn) return;
    Util::targetDelayRun(getHandNode(), static_cast<float>(std::max(0.0, seconds)), std::move(fn));
}

namespace {
// Creates the node on first use and hands out the same one afterwards. Whoever removes such a node
// must also reset its slot, otherwise later calls get the detached node and actions put on it will
// not run.
eng::Node* ensureNode(std::shared_ptr<eng::Node>& slot, eng::Node& parent, const char* name) {
    if (!slot) {
        slot = eng::Node::create();
        slot->setName(name);
        parent.addChild(slot);
    }
    return slot.get();
}
}  // namespace

eng::Node* GameView::getGameStartNode() { return ensureNode(nodeGameStart, *this, "nodeGameStart"); }

// Not built with ensureNode because it needs its own z-order. After gameClearAll the first call
// creates a new node for the new hand.
eng::Node* GameView::getHandNode() {
    if (!nodeHand) {
        nodeHand = eng::Node::create();
        nodeHand->setName("nodeHand");
        // Collected stacks fly above the pots and below the seats.
        addChild(nodeHand, kCollectZ);
    }
    return nodeHand.get();
}
eng::Node* GameView::getGameBilingNode() { return ensureNode(nodeGameBiling, *this, "nodeGameBiling"); }

void GameView::stopGameStartActionNode() {
    // Stops the pending actions but keeps the node in place, so it can take new ones at once.
    if (nodeGameStart) nodeGameStart->stopAllActions();
}

// Covers the game start and billing nodes only. The end delay, the hand node and the turn timer
// have their own clearing, and gameClearAll calls all of them.
void GameView::clearAllActionNode() {
    stopGameStartActionNode();
    if (nodeGameBiling) nodeGameBiling->stopAllActions();
}

eng::Node* GameView::getEndDelayNode() { return ensureNode(_delayNode, *this, "_delayNode"); }

// Runs queued here live on one shared node, so delEndDelayNode cancels them together. The optional
// tag is passed on to the delayed run.
void GameView::endNodeDelay(float seconds, std::function<void()> fn, std::optional<int> tag) {
    Util::targetDelayRun(getEndDelayNode(), seconds, std::move(fn), tag);
}

void GameView::delEndDelayNode() {
    if (_delayNode) _delayNode->removeFromParent(true);
    _delayNode.reset();
}

// Hands the turn timer to one seat, now or after a delay. Only one hand-off can be pending, as a
// new call replaces the earlier one; a null widget returns first and leaves a pending hand-off
// alone.
void GameView::addTimerDelay(float seconds, const std::shared_ptr<User>& widget, std::function<void()> fn) {
    if (!widget) return;
    eng::Node* node = ensureNode(addTimeNode, *this, "addTimeNode");
    node->stopAllActions();
    std::weak_ptr<User> weakSeat = widget;
    // Timers are taken off the seats at the hand-off itself, so during the delay the previous
    // player's timer stays. If the target seat has gone by then, the old timers are still removed
    // and fn still runs.
    auto handOff = eng::bindWeak(weakSelf(), [weakSeat, fn](GameView& v) {
        for (const auto& seat : v._users)
            if (seat.second) seat.second->removeTimer();
        if (auto seat = weakSeat.lock()) seat->addTimer();
        if (fn) fn();
    });
    // With zero or negative seconds the hand-off runs inside this call, so fn has finished before
    // addTimerDelay returns.
    if (seconds > 0) {
        Util::targetDelayRun(node, seconds, handOff);
    } else {
        handOff();
    }
}

// Drops a pending hand-off without touching timers already shown on seats.
void GameView::clearTimerNode() {
    if (addTimeNode) addTimeNode->removeFromParent(true);
    addTimeNode.reset();
}

// ---- the focus light -------------------------------------------------------------------------------------

FocusLight& GameView::getForcusLight() {
    // The light is built on first use, centred in the window and reused. Call this only when the
    // light is needed; hideForcusLight tests the member directly so that hiding never creates it.
    if (!_forcusLight) {
        _forcusLight = makeFocusLight();
        if (auto n = _forcusLight->node()) {
            n->setPosition(winSize.width / 2, winSize.height / 2);
            addChild(n, FORCUSLIGHT_Z);
        }
        _forcusLight->setRollTime(kFocusRollTime);
    }
    return *_forcusLight;
}

void GameView::hideForcusLight() {
    if (_forcusLight) _forcusLight->hide();
}

void GameView::setForcusLightAngle(const std::shared_ptr<User>& widget) {
    // A seat without a parent is not on the table, so there is nothing to point at.
    if (!widget || !widget->node()->getParent()) return;
    auto desk = table::desk();
    // My turn needs both things: the widget is my seat and the desk names me as next to act.
    // Pointing at my seat at another moment is treated like any other seat.
    const bool myTurn = widget == myself && desk && table::isMe(desk->getNextUin());
    // On my own turn a true result from doUICheck ends the call before the light is created or
    // moved. Other players' turns skip this test.
    if (myTurn && doUICheck({GC::CHECKUI_USERS, GC::CHECKUI_SHARE_CARDS, GC::CHECKUI_HANDCARDS, GC::CHECKUI_CHIPS},
                            "setForcusLightAngle"))
        return;
    const eng::Vec2 target = widget->getCenPos();
    // On my turn the light hides once the turn reports back; for other seats it stays on the
    // player. myTurn is captured, so the outcome follows the state at the start of the movement,
    // not at its end.
    getForcusLight().turnFocusToUser(target, true, false, eng::bindWeak(weakSelf(), [myTurn](GameView& v) {
                                         if (myTurn) v.hideForcusLight();
                                     }));
}

// ---- the action panels -------------------------------------------------------------------------------------

void GameView::initMyTurnsBt() {
    // One panel serves the whole life of the view, and later calls return here.
    if (m_panBtnBet) return;
    auto gui = table::loadLayout("jsonGameOperate");
    std::shared_ptr<eng::ui::Widget> node;
    if (gui) {
        table::LayoutRefs refs(*gui, "jsonGameOperate");
        node = refs.find("my_bnt_layer");
        if (!node) loge(refs.file() + ": no widget 'my_bnt_layer'", TAG);
        _operateGui = *gui;
        _operateGui->setName("game_operate");
        addChild(_operateGui, ZORDER_MY_BNT_LAYER);
    } else {
        loge(gui.error().reason, TAG);
    }
    // The panel is made even when the layout or the widget was not found, then with a null node.
    // That keeps m_panBtnBet set for updateMyTurnsButton, and it also means a failed load is
    // logged once and not tried again.
    m_panBtnBet = makeActionPanel(node);
}

// Follows the same pattern as initMyTurnsBt, with its own layout and panel: built once, and still
// made with a null node if loading fails.
void GameView::initOtherTurnsButton() {
    if (panOtherButton) return;
    auto gui = table::loadLayout("jsonOtherOperate");
    std::shared_ptr<eng::ui::Widget> node;
    if (gui) {
        table::LayoutRefs refs(*gui, "jsonOtherOperate");
        node = refs.find("other_button");
        if (!node) loge(refs.file() + ": no widget 'other_button'", TAG);
        _otherGui = *gui;
        _otherGui->setName("other_operate");
        addChild(_otherGui, ZORDER_MY_BNT_LAYER);
    } else {
        loge(gui.error().reason, TAG);
    }
    panOtherButton = makePreselectPanel(node);
}

void GameView::updateMyTurnsButton(const TurnButtonArgs& args) {
    // The money background moves before the hide test, so it takes its turn position even when the
    // buttons stay hidden. hideMyTurnsBt puts it back.
    if (myself) myself->updateMoneyBgPos();
    if (shouldHideOperButton()) return;
    initMyTurnsBt();
    m_panBtnBet->updateMyTurnsButton(args);
}

void GameView::updateOtherButton(const TurnButtonArgs& args) {
    // Tested before the panel is created, so while the buttons are to be hidden the layout is not
    // even loaded.
    if (shouldHideOperButton()) return;
    initOtherTurnsButton();
    panOtherButton->updateOtherButton(args);
}

void GameView::hideMyTurnsBt(bool) {
    if (myself) myself->resetMoneyBgPos();
    if (m_panBtnBet) m_panBtnBet->hideMyTurnsBt();
}

void GameView::hideOtherTurnsButton() {
    if (panOtherButton) panOtherButton->hideOtherTurnsButton();
}

void GameView::hideAddMoneyView() {
    if (m_panBtnBet) m_panBtnBet->hideAddMoneyView();
}

// Changes only a panel that already exists. Before the first updateMyTurnsButton there is none,
// and the call does nothing.
void GameView::setMyTurnsBtVisible(bool visible) {
    if (m_panBtnBet) m_panBtnBet->setVisible(visible);
}

// Returns my seat to its look outside my turn: no action panel, no fold tip, the info panel and
// head picture shown. Card dragging is switched off, but the card listener keeps its state.
void GameView::resetNotMyTurnsVisible() {
    if (m_panBtnBet) m_panBtnBet->setVisible(false);
    if (game_info_panel) game_info_panel->setVisible(true);
    if (myself) {
        myself->setCardMovedEnabled(false);
        // The fold tip exists only on MySelfUser, while myself is used through the general seat
        // type, hence the cast. If the seat is of another type, this step is skipped.
        if (auto* mine = dynamic_cast<MySelfUser*>(myself.get()); mine && mine->lblFoldTip)
            mine->lblFoldTip->setVisible(false);
        if (myself->_headImg) myself->_headImg->setVisible(true);
        if (myself->imgHeadBg) myself->imgHeadBg->setVisible(true);
    }
}

// Enables both the card listener and card dragging. resetNotMyTurnsVisible later takes back only
// the dragging.
void GameView::pushUpMyself() {
    if (!myself) return;
    myself->myChipHeap->pushUpMyself();
    myself->setCardListnerEnabled(true);
    myself->setCardMovedEnabled(true);
}

// ---- the time bank -------------------------------------------------------------------------------------------

void GameView::initCallTime() {
    if (!_CallTime) {
        auto desk = table::desk();
        // The price list is passed once, when the button is made, and is empty if there is no desk
        // yet. Later calls keep the same button and only refresh its visibility.
        _CallTime = makeTimeBankButton(refs().find("pan_calltime"),
                                       desk ? desk->getCallTimeDiamondList() : std::vector<std::int64_t>{});
    }
    setCallTimeVisible();
}

// Decides from the current desk state whether the time bank is offered, and applies the answer to
// both the button and its panel. The cost is refreshed even when the result is hidden.
void GameView::setCallTimeVisible() {
    if (!_CallTime) return;
    auto desk = table::desk();
    auto mine = desk ? desk->getUserByUin(table::myUin()) : nullptr;
    // The order of the tests matters: mine can only be set when there is a desk, so desk may be
    // used after it. A missing status or call time setting counts as 0, which fails the call time
    // test.
    bool visible = mine && mine->status.value_or(0) >= GC::USER_STATE_READY && desk->getIsCallTime().value_or(0) >= 1 &&
                   isMyselfOperator;
    if (visible) {
        auto info = desk->getPlayInfo();
        // The limit applies only while call_time_using is 1. Each entry of the price list allows
        // one use: with three entries, counts 0, 1 and 2 keep the button and 3 hides it. A missing
        // count is taken as 0.
        if (info && info->call_time_using == 1)
            visible = info->call_time_count.value_or(0) < static_cast<int>(desk->getCallTimeDiamondList().size());
    }
    _CallTime->setVisible(visible);
    if (auto panel = refs().find("pan_calltime")) panel->setVisible(visible);
    _CallTime->updateCallTimeCost();
}

void GameView::updateCallTimeStatus(bool) {
    if (_CallTime) setCallTimeVisible();
}

// Applies a used time extension. For my own use, the hand record, the button and my action panel
// are updated; the seat of the given player gets the new remaining time in either case. Negative
// time counts as 0.
void GameView::updateCallTimeWithUsed(std::optional<std::int64_t> uin, double secondsLeft, int count) {
    secondsLeft = std::max(0.0, secondsLeft);
    auto desk = table::desk();
    if (table::isMe(uin) && desk) {
        // The count is stored in the hand record first, because setCallTimeVisible later reads it
        // there to decide whether another use is left.
        if (auto info = desk->getPlayInfo()) info->call_time_count = count;
        if (_CallTime) {
            // Only hides when the uses are spent, for example count 3 with three prices. It never
            // shows the button, since the other conditions for that are checked in
            // setCallTimeVisible.
            if (count >= static_cast<int>(desk->getCallTimeDiamondList().size())) _CallTime->setVisible(false);
            _CallTime->updateCallTimeCost();
            _CallTime->setBtnCanTouch(true);
        }
        if (m_panBtnBet) m_panBtnBet->resetRemainTime(secondsLeft);
    }
    timeOrGiveUp = false;
    if (auto widget = getUserWidgetByUin(uin)) widget->resetRemainTime(secondsLeft);
}

int GameView::getOperatorRemainTime() const { return m_panBtnBet ? m_panBtnBet->getRemainTime() : 0; }

void GameView::setActionLastTime(const std::string& name, double lastTime) {
    // Only "collect_chips" is kept; other names are ignored without a message.
    if (name == "collect_chips") delayCollectChipsLastTime = lastTime;
}

void GameView::updateActionLastTime(const ActionLastTimeArgs& args) {
    // Counts the stored time down and stops at 0. With 1.5 stored, taking off 1 leaves 0.5, and
    // taking off 2 leaves 0.
    if (args.name == "collect_chips")
        delayCollectChipsLastTime = std::max(0.0, delayCollectChipsLastTime - args.minusTime);
}

// ---- my cards -----------------------------------------------------------------------------------------------

void GameView::resetShowCardBtn() {
    if (myself) myself->lightCardEyes->hideAllShowCardEye();
}

void GameView::setShowCardType(int type) {
    if (!myself) return;
    // The listener is enabled along with the type, so the cards react to touch as soon as the
    // choice is set.
    myself->setCardListnerEnabled(true);
    myself->lightCardEyes->setShowCardType(type);
}

void GameView::resetSomeVariable() {
    timeOrGiveUp = false;
    isTip = false;
    isChipDetail = false;
}

// ---- the hand: dealing, collecting, clearing ---------------------------------------------------------------------

void GameView::gameClearAll() {
    auto desk = table::desk();
    isFaceDowned = false;
    isNotifyNoNeedBuyInsurance = false;
    if (desk) {
        desk->setReverseShowCardsOrder(0);
        desk->setIsGameOverSettling(false);
        desk->clearShareCard();
        desk->clearMultiCards();
    }
    // This run hangs on the view, whose other delayed runs must survive, so it is stopped by its
    // tag alone.
    Util::targetStopDelayRun(this, BEGIN_BILL_ACTION_TAG);
    delEndDelayNode();
    clearAllActionNode();
    // Nothing of the last hand reaches this one: its pending steps, its collected stacks in
    // flight and its pending turn hand-off go with their nodes.
    if (nodeHand) nodeHand->removeFromParent(true);
    // The slot must be emptied as well, or getHandNode would keep returning the removed node and
    // the new hand's steps would not run.
    nodeHand.reset();
    clearTimerNode();
    ++_handNumber;
    hideForcusLight();
    // Comes after the hand node is gone: a stack still in flight would otherwise arrive later and
    // add its amount to the cleared heaps.
    clearTable();
    for (const auto& rec : placeableUsers()) {
        auto widget = getUser(rec->seatid);
        if (!widget) continue;
        widget->ready();
        widget->updateBaseInfo();
        // The seat is reset by ready() before its stack is drawn. Chips already bet in this round
        // are shown again from the record; a missing or zero amount draws nothing.
        if (rec->round_chips.value_or(0) > 0) widget->showStack(*rec->round_chips, rec->size_blind);
    }
    _gameOverRef.reset();
}

// Deals the cards that the board does not have yet and returns the time the deal takes in seconds.
// The list holds the whole board from its first card: with three cards lying and five passed, only
// the fourth and fifth are dealt.
double GameView::giveDeskCard(const std::vector<int>& cards, std::function<void(int index)> callback,
                              std::optional<double> collectDelay) {
    // 1, 2.
    if (cards.empty() || !_deskCards) return 0;
    auto desk = table::desk();
    // Read before the loop, so "first" describes the board at the start of the call and is the
    // same for all cards of this deal.
    const int next = _deskCards->getCardNumber();
    const bool first = next == 1;
    const double flyBack = desk && desk->isUsershaveInvalidPool() ? Util::getFlyChipsToSelfTime() : 0;
    // 3.
    if (collectDelay)
        handDelayRun(*collectDelay, eng::bindWeak(weakSelf(), [](GameView& v) { v.collectChipToDesk(); }));
    // 4.
    const int turnRisk = desk ? desk->getRiskResultTurnRound().value_or(0) : 0;
    const int riverRisk = desk ? desk->getRiskResultRiverRound().value_or(0) : 0;
    // Both delays describe this deal only and are cleared before it, so a value from an earlier
    // round cannot stay behind.
    turnDelay = 0;
    riverDelay = 0;
    // 5.
    double extra = 0;
    int dealt = 0;
    // i is the card's place on the board, counted from 1, and k its place in this deal, counted
    // from 0. From an empty board the turn has k = 3; after a flop it has k = 0 and needs no extra
    // wait. If the board already has all the cards passed, the loop does not run.
    for (int i = next, k = 0; i <= static_cast<int>(cards.size()); ++i, ++k) {
        // The turn waits extra only when it follows other cards in the same deal, as when all five
        // come at once. Dealt alone after a flop, it starts without a pause.
        if (k > 0 && i == 4) {
            if (turnRisk > 0) turnDelay = kTurnRiskDelay;
            extra = kLaterTurnWait + turnDelay;
        } else if (k > 0 && i == 5) {
            // k > 1 means the river follows at least two cards of this deal, as from an empty
            // board, where k is 4. k = 1 means that only the turn came before it. In both cases
            // extra is set anew, replacing the turn's value, not added to it.
            if (k > 1) {
                if (turnRisk > 0 && riverRisk > 0) riverDelay = kBothRiskRiverDelay;
                extra = kLaterTurnWait + kRiverAfterTurnWait + riverDelay;
            } else {
                if (riverRisk > 0) riverDelay = kRiverRiskDelay;
                extra = kRiverAfterTurnWait + riverDelay;
            }
        } else if (k == 0 && i == 5) {
            // A river dealt alone records riverDelay but leaves extra at 0, so neither its start
            // nor the returned time changes.
            riverDelay = kRiverAloneDelay;
        }
        TableBoard::DealArgs card;
        card.index = i;
        card.delay = static_cast<float>(k * kBoardCardStep + extra + kBoardStart);
        // The board's count as the card is handed to it: at once, or after the fly-back.
        const int held = _deskCards->getCardNumber();
        // For the three flop cards the two delays add up to the same moment. With k = 0, 1, 2,
        // delay contains 0, 1, 2 card steps and delay2 contains 3, 2, 1, so each pair gives three
        // steps plus the fixed parts. Later cards use a fixed pause.
        card.delay2 = static_cast<float>(held > 3 ? kBoardLatePause : (3 - k) * kBoardCardStep + kBoardFlopPause);
        card.value = cards[static_cast<std::size_t>(i - 1)];
        card.first = first;
        card.callback = callback;
        // While an uncalled bet flies back, the deal is put off as a whole. The runs sit on the
        // hand node, so a new hand drops them, and the board is checked again because it may be
        // gone by then.
        if (flyBack > 0) {
            handDelayRun(flyBack, eng::bindWeak(weakSelf(), [card](GameView& v) {
                             if (v._deskCards) v._deskCards->_giveDeskCardAnimation(card);
                         }));
        } else {
            _deskCards->_giveDeskCardAnimation(card);
        }
        ++dealt;
    }
    // 6.
    return dealt * kBoardReturnStep + extra + kBoardStart + flyBack;
}

// Schedules the hole cards for each seat in play and returns when the last seat is done, or 0 if
// nobody gets cards. The function itself returns at once; the cards go out through the hand node.
double GameView::giveUser2Card(bool noAnimation) {
    // 1, 2.
    updateAndVisibleSAndBWidget(false);
    auto desk = table::desk();
    if (!desk) return 0;
    const auto list = desk->getUserList();
    // Counts the whole list, including players who get no cards, so n steps are at least one full
    // round.
    const double n = static_cast<double>(list.size());
    // 3. Seat by seat in the list's order, so the first cards go round before the second.
    double total = 0;
    int k = 0;
    for (const auto& rec : list) {
        auto widget = rec ? getUser(rec->seatid) : nullptr;
        if (!widget) continue;
        if (!widget->isOnDesk()) {
            // A developer's note, not a player's: the seat of a player in the hand is not shown.
            loge("判断玩家信息不对，玩家不在桌上 (uin " + std::to_string(rec->uin.value_or(-1)) + ")", TAG);
            continue;
        }
        const int status = rec->status.value_or(0);
        if (status != GC::USER_STATE_INGAME && status != GC::USER_STATE_ALLIN) continue;
        // Overwritten for each seat, so the last one decides. With six players listed and four
        // dealt, the last seat starts at step 3 and the total is 3 + 6 = 9 steps plus the tail.
        total = k * kDealSeatStep + kDealTail + n * kDealSeatStep;
        const GiveCardArgs args{static_cast<float>(n * kDealSeatStep), noAnimation};
        // The uin is captured, not the record or the seat, because the player may have moved or
        // changed status before the turn comes.
        handDelayRun(k * kDealSeatStep, eng::bindWeak(weakSelf(), [uin = rec->uin, args](GameView& v) {
                         // The player is looked up when the cards go out; one who left gets none.
                         auto d = table::desk();
                         auto now = d ? d->getUserByUin(uin) : nullptr;
                         auto seat = now ? v.getUser(now->seatid) : nullptr;
                         const int s = now ? now->status.value_or(0) : 0;
                         if (seat && seat->isOnDesk() && (s == GC::USER_STATE_INGAME || s == GC::USER_STATE_ALLIN))
                             seat->giveCard(args);
                     }));
        // Counts only the seats that get cards, so skipped players leave no gap in the rhythm.
        ++k;
    }
    // 4, 5.
    updateDealer();
    return total;
}

// Without a seat of my own the answer is true, so a missing seat does not look like missing cards.
bool GameView::checkMySelfHasCard() const { return !myself || myself->checkMyselfHasCard(); }

double GameView::collectChipToDesk() { return collectChipToDesk(Collection{}); }

// Collects the bets of the round and returns the time until the stacks are in, or 0 if none moved.
// record.callback is handed over with each stack that moves, so it must cope with more than one
// call.
double GameView::collectChipToDesk(const Collection& record) {
    // 1.
    playAllChipSound = false;
    auto desk = table::desk();
    const double flyBack = desk && desk->isUsershaveInvalidPool() ? Util::getFlyChipsToSelfTime() : 0;
    // 2. Every player the model knows, each seat once (a leaver's seat may show another player).
    int moved = 0;
    // Two records can lead to the same seat widget, so a widget already handled is skipped. The
    // raw pointers serve only for comparison during this call and are not kept.
    std::vector<const User*> done;
    if (desk) {
        for (const auto& rec : desk->getAllUserList()) {
            auto widget = rec ? getUser(rec->seatid) : nullptr;
            if (!widget || std::find(done.begin(), done.end(), widget.get()) != done.end()) continue;
            done.push_back(widget.get());
            // ownSound is false here, so the collection sounds once and not once per seat. The
            // seat's name is reset afterwards whether or not chips moved.
            if (_userChipToDesk(widget, kCollectMove, record.callback, false, record.retain_status)) ++moved;
            widget->resetNameString();
        }
    }
    // 3.
    double time = 0;
    if (moved == 0) {
        // With nothing in flight no arrival would ever trigger the callback, so it is called here,
        // once and before the function returns.
        if (record.callback) record.callback();
        isNeedPotocolAction = true;
    } else {
        isNeedPotocolAction = false;
        time = kCollectMove + flyBack;
    }
    // 4, 5.
    delayPayChipsLastTime = time;
    // Unlike callback, cb runs once per collection, record.time after the collecting time, even if
    // no chips moved. It waits on the hand node, so a new hand cancels it.
    if (record.cb) {
        table::bus().dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(RemoveRiskLayerArgs{});
        handDelayRun(time + record.time, record.cb);
    }
    return time;
}

void GameView::showAtChangAllCards(const std::vector<ShownHand>& users) {
    for (const auto& entry : users) {
        auto widget = getUser(entry.seatid);
        if (!widget) continue;
        widget->removeStatus("other");
        ShowCardArgs show;
        show.isFaceDown = true;
        show.noCardType = true;
        show.nodark = true;
        // The seat keys its cards from 1, while the list counts from 0: the first card goes to key
        // 1 and the second to key 2.
        for (std::size_t k = 0; k < entry.cards.size(); ++k) show.cards[static_cast<int>(k) + 1] = entry.cards[k];
        widget->showCard(show);
    }
}

// True as soon as one seated player has known cards. Once isFaceDowned is set the answer stays
// false until gameClearAll clears the flag for the next hand.
bool GameView::checkShowDownStage() const {
    if (isFaceDowned) return false;
    for (const auto& rec : placeableUsers())
        if (getUser(rec->seatid) && !rec->cards.empty()) return true;
    return false;
}

void GameView::resetUsersStatus() {
    if (auto desk = table::desk()) desk->setUsersStatus(GC::USER_STATE_READY);
}

void GameView::updateDeskCardFormation(int index) {
    auto desk = table::desk();
    if (!myself || !desk) return;
    auto me = desk->getUserByUin(table::myUin());
    const int status = me ? me->status.value_or(0) : 0;
    // A player who has given up is let through too, so the card type keeps updating after a fold.
    // Others, such as those waiting for the next hand, are left out.
    if (status != GC::USER_STATE_INGAME && status != GC::USER_STATE_ALLIN && status != GC::USER_STATE_GIVEUP) return;
    const int next = getDeskCardNum();
    // next - 1 is the number of cards on the board. With five cards next is 6, so indexes 3 and 4
    // take this branch and 5 is the newest card. Indexes below 3 do nothing once the board holds
    // more cards than that.
    if (index >= 3 && index < next - 1) {
        myself->cards->showSelfCardTypeByKey(index);
    } else if (index >= next - 1) {
        // The newest card; with hands shown early the hand record's best hand stands in.
        if (desk->getReverseShowCardsOrder() == 1 && !desk->getSelfCardTypeByKey(index)) {
            if (auto mc = desk->getPlayInfo()->max_cards_formation) myself->cards->updateMaxCardTypeByMc(mc);
        } else {
            myself->cards->showSelfCardTypeByKey(index);
        }
    }
}

void GameView::deskResetNtf() { logd("deskResetNtf", TAG); }

void GameView::updateAthorityStatus(std::optional<std::int64_t> uin) {
    auto desk = table::desk();
    if (!desk) return;
    for (const auto& rec : placeableUsers())
        if (rec->uin == uin) updateUser(*rec);
}

// Handles a seat being held. Messages appear only for action 1, but the player's record, the seat
// and the sit-down buttons are updated for other actions too.
void GameView::notifyOccupySeat(const google::protobuf::Message& notice) {
    auto desk = table::desk();
    if (!desk) return;
    const auto action = pb::getInt(notice, "action");
    const auto uin = pb::getInt(notice, "op_uin");
    const auto reason = pb::getInt(notice, "reason");
    const auto occupyStatus = pb::getInt(notice, "occupy_status");
    logd("occupy notice, status " + std::to_string(pb::getInt(notice, "status").value_or(0)), TAG);
    if (action == 1) {
        std::string text;
        // The reason picks the text by its number, so it is limited to 0 to 2: reason 2 looks up
        // "occupy_seat_suc_tip2".
        if (occupyStatus == GC::OCCUPY_STATUS::OCCUPY_ING && reason && *reason >= 0 && *reason <= 2)
            text = table::text("occupy_seat_suc_tip" + std::to_string(*reason));
        if (occupyStatus == GC::OCCUPY_STATUS::OCCUPY_APPLYING) text = table::text("occupy_seat_fail_tip");
        // When reason 1 concerns me, the supply dialog opens in place of the message. Everyone
        // else at the table sees the toast.
        if (table::isMe(uin) && reason == 1) {
            DialogOpenParams params;
            params.name = "supply";
            params.zorder = GC::GAME_LAYER_DIALOG_ZORDER_TOP;
            table::bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
        } else {
            table::toast(text);
        }
    }
    // Keeps a missing field missing instead of turning it into 0, so the record can tell the two
    // apart.
    auto toInt = [](std::optional<std::int64_t> v) {
        return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
    };
    if (auto rec = desk->getUserByUin(uin)) {
        rec->status = toInt(pb::getInt(notice, "status"));
        rec->occupy_time = toInt(pb::getInt(notice, "occupy_time"));
        rec->occupy_status = toInt(occupyStatus);
        const auto seat = pb::getInt(notice, "seat_id");
        // The seat comes from the notice, not from the record. If it is absent, only the record is
        // updated here, and updateUser below still passes the change on.
        if (auto widget = seat ? getUser(SeatId(static_cast<int>(*seat))) : nullptr) {
            widget->status = rec->status.value_or(0);
            widget->occupy_time = rec->occupy_time;
            widget->occupy_status = rec->occupy_status;
            widget->show();
            widget->hide();
        }
        updateUser(*rec);
    }
    showSeatDownBtn();
}

void GameView::interactPhizAnimation(std::optional<std::int64_t> from, std::optional<std::int64_t> to, int id,
                                     const std::optional<std::string>& nick, const std::optional<std::string>& openid) {
    // Without a receiver at the table there is no target, so neither the chat entry nor the
    // animation is made.
    auto receiver = getUserWidgetByUin(to);
    if (!receiver) return;
    ChatNoticeArgs item;
    item.content_type = GC::CHAT_CONTENT_TYPE::EXPRESSION;
    item.nick = nick;
    item.op_uin = from;
    item.content = std::to_string(id);
    item.fromopenid = openid;
    updateChatOrVoice(item);
    ExpressionThrower::Throw t;
    t.id = id;
    // The throw starts at the sender's seat. A sender without one starts from the face in
    // chatOutDesk, whose world position is converted to the view's space and whose scale is taken
    // over. If that is missing too, the defaults of Throw remain.
    if (auto sender = getUserWidgetByUin(from)) {
        t.start = sender->getCenPos();
    } else if (auto face = chatOutDesk ? chatOutDesk->getChatFaceArgs() : std::nullopt) {
        t.start = convertToNodeSpace(face->worldPosition);
        t.startScale = face->scale;
    }
    t.target = receiver->getCenPos();
    // When my head picture is hidden, the target moves 100 units to the right of my seat's centre.
    if (receiver == myself && !receiver->isHeadIconVisible()) t.target.x += 100;
    t.mirrored = receiver->hashIndex <= 5;
    for (const auto& n : interactPhizManager->playArmatureAnimation(t)) addChild(n, 21);
}

void GameView::updateRecordInDeskPageCounts() {
    // With the record component present, nothing is requested from here.
    if (component_record) return;
    Runtime& rt = table::rt();
    auto desk = table::desk();
    if (!rt.cache || !desk || !rt.gameNet) return;
    auto [type, index] = rt.cache->record.getCurSelTypeAndIndex();
    // Uses the selected page if there is one, otherwise the page count for that type.
    const std::int64_t page = index.value_or(rt.cache->record.getPageCountByType(type));
    auto cmd = desk->getReqCmd(cache::DeskCmdKey::gameLastRecordCmd);
    if (!cmd) return;
    NetRequest req;
    req.cmd = *cmd;
    req.body = {{"hands_index", page}, {"hand_type", type}};
    // Type and page are captured, so the reply is stored under the page that was asked for even if
    // the selection has changed meanwhile. On an error the cache keeps its data and the player
    // sees a message.
    req.callback = eng::bindWeak(weakSelf(), [type, page](GameView&, const NetReply& reply) {
        Runtime& r = table::rt();
        if (reply.ret != 0) {
            table::toast(table::errorText(reply.ret));
            return;
        }
        if (r.cache) r.cache->record.updateWithData(reply.model.get(), false, type, page);
    });
    rt.gameNet->send(std::move(req));
}

}  // namespace rarov
