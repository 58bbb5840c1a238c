/*
 * Runs the player's own seat: where the cards, money and name stand, how the cards are dealt,
 * folded and shown, and how touches on them fold the hand or mark a card. adjustElements() sets
 * the slots, the meeting point and the card height, which the deal and the money label then rely
 * on. isPushUpMyself decides whether cards are placed from the chip heap's raised places or from
 * the slots. giveCard() makes new cards and hooks the touch handlers to them, which share one
 * touch record from press to release. A reveal lifts the cards and raises a flag that ready()
 * clears for the next hand.
 */
#include "modules/game/normalgame/components/user/MySelfUser.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/EventTypes.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/components/user/usercomponents/UserChipHeap.h"
#include "modules/game/normalgame/components/user/usercomponents/UserNickNameAndCountry.h"
#include "modules/game/normalgame/components/user/usercomponents/UserPlayTag.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// A card's size as its picture has it (the card pictures are 120 x 168).
eng::Size cardPictureSize() {
    // Measured once on a throwaway card and then kept; the fixed size steps in when either side
    // comes out as zero.
    static const eng::Size size = [] {
        const eng::Size s = Card::create()->getContentSize();
        return s.width > 0 && s.height > 0 ? s : eng::Size(120, 168);
    }();
    return size;
}

// In the parent's space and without the node's scale: at x 100, width 40 and anchor 0.5 the edge
// is at 80.
float leftEdgeOf(const eng::Node& n) { return n.getPositionX() - n.getContentSize().width * n.getAnchorPoint().x; }

}  // namespace

// ---- geometry ----------------------------------------------------------------------------------------

float MySelfUser::cardWidth() const { return cardPictureSize().width * SCALE_CARD_MY; }

void MySelfUser::adjustElements() {
    const float w = cardWidth();
    const float cx = getContentSize().width / 2;
    const float y = -CARD_OFF_Y;
    // Two cards side by side, touching, centred below the seat; the deal meets between them.
    for (int k = 1; k <= cardNum; ++k) {
        auto slot = getCardSlot(k);
        if (!slot) continue;
        // The offsets are symmetric around the centre: for two cards they are -w/2 and +w/2, so
        // the cards touch at cx.
        slot->setPosition(cx + w * (static_cast<float>(k) - (static_cast<float>(cardNum) + 1) / 2), y);
        slot->setRotation(0);
    }
    cards->adjustElements(SCALE_CARD_MY);
    middlePai = eng::Vec2(cx, y);
    // Must be set before placeMoneyAndName(), whose moneyBgY() adds half of it to find the cards'
    // top edge.
    card_height = cardPictureSize().height * SCALE_CARD_MY;
    // The best-hand label's top edge is level with the cards' top edge.
    if (lblMyCardType) {
        const float h = lblMyCardType->getContentSize().height;
        // With y -50, a card height of 100, a label height of 20 and anchor 0.5, the cards' top is
        // at 0 and the label goes to -10, which puts its own top at 0.
        lblMyCardType->setPositionY(y + card_height / 2 - h * (1 - lblMyCardType->getAnchorPoint().y));
    }
    placeMoneyAndName();
}

// Gives the money label's y so that its bottom edge clears the lifted cards, even while they lie
// low. With slot y -50, lift 20, card height 100 and gap 4 the bottom is at 24; a label 30 high
// with anchor 0.5 then stands at 39. The label must exist, which both callers check first.
float MySelfUser::moneyBgY() const {
    const float h = imgGoldBg->getContentSize().height;
    const float bottom = cards->getSlotPosition(1).y + CARD_PUSH_UP_Y + card_height / 2 + kMoneyGap;
    return bottom + h * imgGoldBg->getAnchorPoint().y;
}

void MySelfUser::placeMoneyAndName() {
    if (!imgGoldBg) return;
    // Below the name the template leaves no room for my cards turned up: the money label would
    // lie under them, or, raised above them, over my name. So on my seat the money label always
    // stands above the cards and the name above the money label, at any moment of a hand.
    const float y = moneyBgY();
    imgGoldBg->setPositionY(y);
    // This becomes the resting place resetMoneyBgPos() returns to, so after a layout neither
    // raising nor resetting brings the label back down over the cards.
    _moneyBgY = y;
    if (!imgNameBg) return;
    // The name is stacked by edges: the money label's top, the gap, then the part of the name's
    // height below its anchor.
    const float moneyTop = y + imgGoldBg->getContentSize().height * (1 - imgGoldBg->getAnchorPoint().y);
    imgNameBg->setPositionY(moneyTop + kNameGap + imgNameBg->getContentSize().height * imgNameBg->getAnchorPoint().y);
}

// Creates the fold tip and the fold picture, both hidden. A drag shows the picture, and
// setMoveFoldWidgetVisible() switches the two together.
void MySelfUser::initFoldTipAndMaster() {
    const float cx = getContentSize().width / 2;
    lblFoldTip = eng::Label::createWithTTF(table::text("push_fold_tip"), widgets::resPath("font1"), kFoldTipFontSize);
    lblFoldTip->setName("lblFoldTip");
    lblFoldTip->setPosition(cx, FoldTip_OFF_Y);
    lblFoldTip->setVisible(false);
    node()->addChild(lblFoldTip, kFoldTipZ);
    imgMoveToFoldMaster = table::picture("img_give_up_master");
    imgMoveToFoldMaster->setName("imgMoveToFoldMaster");
    // Anchored at its bottom centre, so kFoldMasterY is where the picture's lower edge lies.
    imgMoveToFoldMaster->setAnchorPoint({0.5f, 0});
    imgMoveToFoldMaster->setPosition(cx, kFoldMasterY);
    imgMoveToFoldMaster->setVisible(false);
    node()->addChild(imgMoveToFoldMaster, kFoldMasterZ);
}

// The list counts from 0 while cards count from 1, so card k takes entry k - 1.
std::vector<eng::Vec2> MySelfUser::getCardsPos() const {
    if (isPushUpMyself) return myChipHeap->getPushUpCardsPos();
    std::vector<eng::Vec2> out;
    for (int k = 1; k <= cardNum; ++k) out.push_back(cards->getSlotPosition(k));
    return out;
}

float MySelfUser::getCardsScale() const {
    if (isPushUpMyself) return myChipHeap->getPushUpCardsScale();
    auto slot = cardSlot[0];
    return slot ? slot->getScaleX() : SCALE_CARD_MY;
}

// Callers rely on this before they use getCard(n) without a null check.
bool MySelfUser::hasAllCards() const {
    for (int k = 1; k <= cardNum; ++k)
        if (!cards->getCard(k)) return false;
    return true;
}

void MySelfUser::checkMyselfCards(std::optional<int> k) {
    if (!hasAllCards()) return;
    const auto places = getCardsPos();
    const float scale = getCardsScale();
    for (int n = 1; n <= cardNum; ++n) {
        // A k outside the places selects no single card, so all of them are reset: with two
        // places, k = 2 touches the second card and k = 3 touches both.
        if (k && *k >= 1 && *k <= static_cast<int>(places.size()) && n != *k) continue;
        auto card = cards->getCard(n);
        card->setVisible(true);
        card->setScale(scale);
        // If there are fewer places than cards, the extra card keeps its position.
        if (n <= static_cast<int>(places.size())) card->setPosition(places[static_cast<std::size_t>(n - 1)]);
        card->setRotation(0);
    }
}

// Unlike checkMyselfCards() it leaves the positions alone, and it changes nothing when a card is
// missing.
bool MySelfUser::checkMyselfHasCard() {
    if (!hasAllCards()) return false;
    const float scale = getCardsScale();
    for (const auto& card : cards->getCards()) {
        card->setVisible(true);
        card->setScale(scale);
        card->setRotation(0);
    }
    return true;
}

void MySelfUser::resumeCards() {
    auto d = desk();
    if (!d) return;
    const cache::Cards& mine = d->getPlayInfo()->cards;
    const float scale = getCardsScale();
    // Bounded by the record and by the seat, so a short record leaves the remaining cards as they
    // are.
    for (int k = 1; k <= static_cast<int>(mine.size()) && k <= cardNum; ++k) {
        auto card = cards->getCard(k);
        if (!card) continue;
        card->setVisible(true);
        card->setLocalZOrder(kCardZ);
        const int value = mine[static_cast<std::size_t>(k - 1)];
        // A card the record holds face down keeps its back; the deal asked for the reload.
        if (Card::isCardCode(value)) card->reverseSelfNoAction(value);
        card->setScale(scale);
    }
}

// ---- the deal ----------------------------------------------------------------------------------------------

void MySelfUser::giveCard(const GiveCardArgs& args) {
    // The last hand's cards go, and with them its shown state.
    cards->clearCard();
    // Without this reset the new cards would count as already turned, and showCardByIndex() would
    // skip their reveal.
    cards->is_reverse = false;
    for (int k = 1; k <= cardNum; ++k) cards->setTurned(k, false);
    auto d = desk();
    // The values as they stand when the deal begins.
    std::vector<std::optional<int>> values;
    // A missing desk or a short record gives an empty value, which later means a card that keeps
    // its back and may ask for a reload.
    for (int k = 1; k <= cardNum; ++k) {
        const cache::Cards* mine = d ? &d->getPlayInfo()->cards : nullptr;
        values.push_back(mine && k <= static_cast<int>(mine->size())
                             ? std::optional<int>((*mine)[static_cast<std::size_t>(k - 1)])
                             : std::nullopt);
    }
    // The new cards in their slots: face up at once only without the deal, dark for a folded hand.
    const float slotScale = cardSlot[0] ? cardSlot[0]->getScaleX() : SCALE_CARD_MY;
    const auto places = getCardsPos();
    for (int k = 1; k <= cardNum; ++k) {
        auto card = Card::create(args.noanimation ? values[static_cast<std::size_t>(k - 1)] : std::nullopt);
        card->setScale(slotScale);
        // The listener setup and the deal below fetch this card back through cards->getCard(k).
        cards->cloneCardStatus(card, k);
        if (k <= static_cast<int>(places.size())) card->setPosition(places[static_cast<std::size_t>(k - 1)]);
        if (args.dark) card->dark();
    }
    // Unless I am away my cards take touches: a drag folds, a tap marks a card to show.
    if (status != GC::USER_STATE_OCCUPY_LEAVE) {
        setCardListener();
        // Has to follow setCardListener(), which ends by switching the touches off.
        setCardListnerEnabled(true);
        lightCardEyes->setShowCardType(1);
    }
    // Without the deal the cards are already in place.
    if (args.noanimation) return;
    // My hand must be known to be drawn: one reload when a card is missing.
    const bool missing = std::any_of(values.begin(), values.end(), [](const auto& v) { return !v; });
    // The reload waits for kReloadDelay under the deal's tag on the seat node, so ready() can
    // cancel it by that tag.
    if (table::isMe(getUin()) && missing) {
        Util::targetDelayRun(
            node().get(), kReloadDelay, [] { table::bus().dispatch<ET::FORCE_REFRESH_GAME_EVENT>(); },
            giveCardAnimationTag);
    }
    // Both cards fly together to the meeting point, turn face up there and part.
    const eng::Vec2 origin = cards->getDealOrigin();
    for (int k = 1; k <= cardNum; ++k) {
        auto card = cards->getCard(k);
        // The cards were first put in their slots; for the deal they are taken back to the origin
        // and hidden until their sequence starts.
        card->setPosition(origin);
        card->setScale(kDealScale);
        card->setRotation(0);
        card->setVisible(false);
        card->setLocalZOrder(MOVEING_ZORDER);
        std::weak_ptr<Card> weak = card;
        // Copied into the turn-up step, so a record that changes during the flight does not alter
        // this deal.
        const std::optional<int> value = values[static_cast<std::size_t>(k - 1)];
        auto appear = eng::CallFunc::create([weak] {
            widgets::playEffect("FAPAI3");
            if (auto c = weak.lock()) c->setVisible(true);
        });
        auto turnUp = eng::CallFunc::create([weak, value] {
            auto c = weak.lock();
            if (!c) return;
            c->setLocalZOrder(kCardZ);
            if (value) c->reverseSelfNoAction(value);
        });
        // The start delay does not depend on k, which keeps the cards together. They grow to slot
        // scale on the way to middlePai, and the last leg goes to the slot position read now, so a
        // slot moved later is not followed.
        auto deal =
            eng::Sequence::create(eng::DelayTime::create(args.st + kDealExtraDelay), appear,
                                  eng::EaseSineIn(eng::Spawn::create(eng::ScaleTo::create(kDealFly, slotScale),
                                                                     eng::MoveTo::create(kDealFly, middlePai))),
                                  eng::DelayTime::create(kDealMeet), turnUp, eng::DelayTime::create(kDealTurned),
                                  eng::EaseSineIn(eng::MoveTo::create(kDealPart, cards->getSlotPosition(k))));
        deal->setTag(giveCardAnimationTag);
        card->runAction(deal);
    }
}

// ---- fold, new hand, best hand -----------------------------------------------------------------------------

void MySelfUser::dropCard() {
    setStatus(GC::STATUS_GIVEUP);
    setStopStatus();
    myselfReady();
    const eng::Vec2 origin = cards->getDealOrigin();
    for (const auto& card : cards->getCards()) {
        auto copy = SeatHoleCards::cloneCard(*card);
        node()->addChild(copy, MOVEING_ZORDER);
        std::weak_ptr<Card> weakCard = card;
        std::weak_ptr<Card> weakCopy = copy;
        const eng::Vec2 at = card->getPosition();
        copy->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::MoveTo::create(kDropFly, origin), eng::ScaleTo::create(kDropFly, 0)),
            eng::CallFunc::create([weakCard, weakCopy, at] {
                if (auto c = weakCopy.lock()) c->setPosition(at);
                // The real card goes dark only when its copy has arrived. Weak handles let either
                // card vanish during the flight, for instance when a new deal clears the hand.
                if (auto real = weakCard.lock()) {
                    real->dark();
                    real->setScale(SCALE_CARD_MY);
                }
            }),
            eng::RemoveSelf::create()));
    }
    removeTimer();
}

// Resets what the last hand left behind. With pushUpMyselfFaceDown cleared, the next hand's first
// reveal marks the cards as lifted again.
void MySelfUser::ready() {
    myChipHeap->resetAllPosition();
    pushUpMyselfFaceDown = false;
    resetMoneyBgPos();
    // A reload asked for by the last deal is the last hand's.
    node()->stopAllActionsByTag(giveCardAnimationTag);
    User::ready();
    myselfReady();
}

void MySelfUser::updateMaxCardInfo(std::optional<int> run) {
    auto d = desk();
    auto me = d ? d->getUserByUin(getUin()) : nullptr;
    if (!me) return;
    // A missing status counts as 0. Only a player in the hand, all in or folded gets a best-hand
    // label.
    const int s = me->status.value_or(0);
    if (s != GC::USER_STATE_INGAME && s != GC::USER_STATE_ALLIN && s != GC::USER_STATE_GIVEUP) return;
    // The play info's hand is the default, so a run that is absent or out of range falls back to
    // it.
    std::optional<int> formation = d->getPlayInfo()->max_cards_formation;
    // One board of a multi-run: that run's best hand (runs count from 1).
    if (run && *run >= 1 && *run <= static_cast<int>(me->multi_cards.size()))
        formation = me->multi_cards[static_cast<std::size_t>(*run - 1)].max_cards_formation;
    // The names are looked up one place higher, so -1 reads entry 0. Anything lower must stop
    // here, because a negative index would wrap to a huge size_t.
    if (!formation || *formation + 1 < 0) return;
    auto name = widgets::textItem("string008", static_cast<std::size_t>(*formation + 1));
    if (!name || name->empty()) return;
    lblMyCardType->setString(*name);
    lblMyCardType->setVisible(true);
}

// ---- showing my cards ------------------------------------------------------------------------------------

void MySelfUser::showCard(const ShowCardArgs& show) {
    if (!hasAllCards()) return;
    // The values asked for, each kept on my card that holds it.
    std::set<int> asked;
    for (const auto& [k, v] : show.cards) asked.insert(v);
    ShowCardArgs mine = show;
    mine.cards.clear();
    for (int k = 1; k <= cardNum; ++k) {
        const int value = cards->getCard(k)->getValue();
        if (asked.count(value)) mine.cards[k] = value;
    }
    if (!cards->isFaceDown) {
        for (const auto& [k, v] : mine.cards) {
            showCardByIndex(v, k);
            lightCardEyes->hideShowCardEyeByIndex(k);
        }
    }
    // The check above used the state the last call left, so for turning cards over the new state
    // counts from the next call; the eyes follow it at once.
    cards->isFaceDown = show.isFaceDown.value_or(false);
    if (cards->isFaceDown) lightCardEyes->hideAllShowCardEye();
    if (!show.nodark) cards->darkCard();
    if (!show.noCardType && !mine.cards.empty()) {
        auto d = desk();
        // A hand given with the call wins over the one in the play info.
        const std::optional<int> formation =
            show.mc ? show.mc : (d ? d->getPlayInfo()->max_cards_formation : std::nullopt);
        showCardType(formation);
        cards->removeMaxCardInfo();
        // Kept only while the desk shows the left cards; otherwise an earlier value is cleared.
        leftCardMC = d && d->getIsShowLeftCard() ? formation : std::nullopt;
    }
}

void MySelfUser::showCardType(std::optional<int> formation) {
    if (!formation || *formation + 1 < 0) return;
    auto name = widgets::textItem("string008", static_cast<std::size_t>(*formation + 1));
    if (!name || name->empty()) return;
    lblCardType->setString(*name);
    lblCardType->setOpacity(255);
    lblCardType->setVisible(true);
    if (lblFoldTip) lblFoldTip->setVisible(false);
    // The shared seat layout puts the hand name over the money, which my seat keeps showing: mine
    // takes the best-hand label's place beside my cards (that label is hidden while it shows), its
    // left edge at that label's left edge.
    if (!_cardTypeLayoutX) _cardTypeLayoutX = lblMyCardType ? leftEdgeOf(*lblMyCardType) : lblCardType->getPositionX();
    // Read after setString(), since the width depends on the name now shown.
    const auto size = lblCardType->getContentSize();
    const auto anchor = lblCardType->getAnchorPoint();
    lblCardType->setPositionX(*_cardTypeLayoutX + size.width * anchor.x);
    if (lblMyCardType) {
        // The two labels are aligned by their top edges, so they may differ in height and anchor:
        // with a top at 50, a height of 20 and anchor 0.5 this one goes to 40.
        const float top = lblMyCardType->getPositionY() +
                          lblMyCardType->getContentSize().height * (1 - lblMyCardType->getAnchorPoint().y);
        lblCardType->setPositionY(top - size.height * (1 - anchor.y));
    }
}

// Lifts card k above its slot and, on its first reveal with a value, turns it over. A card already
// turned is just straightened at full size, so repeated calls do not replay the animation.
void MySelfUser::showCardByIndex(std::optional<int> value, int k, bool) {
    if (k < 1 || k > cardNum) return;
    auto card = cards->getCard(k);
    if (!card) return;
    card->setVisible(true);
    card->setPosition(cards->getSlotPosition(k) + eng::Vec2(0, CARD_PUSH_UP_Y));
    auto settle =
        eng::Spawn::create(eng::RotateTo::create(kShowSettle, 0), eng::ScaleTo::create(kShowSettle, SCALE_CARD_MY));
    if (!cards->isTurned(k)) {
        // A deal still running would go on moving the card and pull it off its lifted place.
        card->stopAllActions();
        if (value) {
            // The first reveal of the hand marks my cards lifted where they stand.
            if (!pushUpMyselfFaceDown) {
                myChipHeap->pushUpMyselfFaceDown();
                pushUpMyselfFaceDown = true;
                // Lifted cards would cover my chips at the layout's place; they go above the
                // cards as on my turn, until the next hand.
                raiseMoneyBg();
            }
            card->reverseSelfForShowCard(nullptr, value, settle);
            cards->setTurned(k, true);
        } else {
            // Without a value the card is not marked as turned, so a later call that brings one
            // can still reveal it.
            card->runAction(settle);
        }
    } else {
        card->setScale(SCALE_CARD_MY);
        card->setRotation(0);
    }
    card->setNormal(SCALE_CARD_MY, value);
}

void MySelfUser::showMyCard(const ShowCardArgs& show) {
    // After a face-down show this does nothing, so the status and the lock stay as they were.
    if (cards->isFaceDown) return;
    setNormalStatus();
    showCard(show);
    for (const auto& [k, value] : show.cards) {
        const auto lit = cards->lightCard(value);
        if (auto card = cards->getCard(k)) lightCardEyes->setOtherShowEyes(card.get(), true, k);
        // A card that was lit no longer takes touches; the others keep theirs.
        if (lit) setCardListnerEnabled(false, *lit);
    }
    setStatus(GC::STATUS_SHOWCARDS);
    lockStatus = true;
}

// ---- touches ---------------------------------------------------------------------------------------------

void MySelfUser::setMoveFoldWidgetVisible(bool visible) {
    if (imgMoveToFoldMaster) imgMoveToFoldMaster->setVisible(visible);
    setFoldTipVisible(visible);
}

void MySelfUser::setFoldTipVisible(bool visible) {
    if (lblFoldTip) lblFoldTip->setVisible(visible);
}

void MySelfUser::setHeadVisible(bool visible) {
    if (_headImg) _headImg->setVisible(visible);
    if (imgHeadBg) imgHeadBg->setVisible(visible);
    if (userNickAndCountry) userNickAndCountry->setVisible(visible);
}

// Hooks the seat's handlers to the current cards, so it must run again after a deal replaces them.
// It leaves the touches off, and the caller switches them on.
void MySelfUser::setCardListener() {
    lightCardEyes->addLittleEyes(cards->getCards(), lightCardEyeOffset);
    // The handlers hold the seat weakly, so a card does not keep it alive. Once the seat is gone
    // they do nothing, and the press is refused.
    std::weak_ptr<User> weak = weak_from_this();
    auto seat = [weak] { return std::static_pointer_cast<MySelfUser>(weak.lock()); };
    for (int k = 1; k <= cardNum; ++k) {
        auto card = cards->getCard(k);
        if (!card) continue;
        card->addTouchListener(
            [seat](Card& c, eng::Vec2 p) {
                if (auto s = seat()) s->onCardEnded(c, p);
            },
            [seat](Card& c, eng::Vec2 p) {
                auto s = seat();
                return s && s->onCardBegan(c, p);
            },
            [seat](Card& c, eng::Vec2 p) {
                if (auto s = seat()) s->onCardMoved(c, p);
            },
            [seat](Card& c) {
                if (auto s = seat()) s->onCardCancelled(c);
            },
            k);
    }
    setCardListnerEnabled(false);
}

bool MySelfUser::mayDrag() const {
    auto d = desk();
    auto me = d ? d->getUserByUin(getUin()) : nullptr;
    // A seat without a status passes as not all in, and it must be my turn to act.
    return me && me->status != GC::USER_STATE_ALLIN && table::isMe(d->getNextUin());
}

bool MySelfUser::onCardBegan(Card&, eng::Vec2 at) {
    // Any press is taken, since a tap needs no turn; whether it becomes a drag is decided as it
    // moves.
    touchDataCard = TouchData{at, false};
    return true;
}

void MySelfUser::onCardMoved(Card&, eng::Vec2 at) {
    if (!touchDataCard) return;
    if (!isPushUpMyself) {
        // If the cards are lowered during a drag, the drag is forgotten and its release cannot
        // fold.
        touchDataCard->isMoved = false;
        return;
    }
    if (!mayDrag()) return;
    const eng::Vec2 d = at - touchDataCard->pos;
    // Both axes must pass the threshold: with 10, a move of (30, 5) starts nothing and (15, 12)
    // does. Once started, the drag goes on even if the finger comes back.
    if (std::abs(d.x) > kDragStart && std::abs(d.y) > kDragStart) {
        if (isTouchCardMoved && !touchDataCard->isMoved) {
            for (const auto& card : cards->getCards()) card->setRotation(0);
            if (imgMoveToFoldMaster) imgMoveToFoldMaster->setVisible(true);
        }
        // Set even when isTouchCardMoved is off: the cards then stay put, but the release can
        // still fold.
        touchDataCard->isMoved = true;
    }
    if (isTouchCardMoved && touchDataCard->isMoved) {
        // Entries 3 and up of posPushUpArray are the raised places, so card 1 uses entry 3. The
        // offset is measured from the press, not from the last move, so it does not add up.
        for (int k = 1; k <= cardNum; ++k)
            if (auto card = cards->getCard(k))
                card->setPosition(myChipHeap->posPushUpArray[static_cast<std::size_t>(2 + k)] + d);
    }
}

void MySelfUser::onCardEnded(Card& card, eng::Vec2 at) {
    if (imgMoveToFoldMaster) imgMoveToFoldMaster->setVisible(false);
    if (!touchDataCard) return;
    const eng::Vec2 d = at - touchDataCard->pos;
    if (touchDataCard->isMoved) {
        // The release must be above the press and far enough from it: (30, 40) is 50 away and
        // folds at a limit of 45, while (30, -40) never does.
        if (d.y > 0 && std::sqrt(d.x * d.x + d.y * d.y) > kFoldDistance) {
            // The fold is requested only while the cards are still lifted; the turn buttons are
            // hidden either way.
            if (isPushUpMyself) table::bus().dispatch<ET::NET_GIVEUP_REQ>(GiveUpReqArgs{});
            table::bus().dispatch<ET::GAME_HIDE_MY_TURNS_BNT>();
        }
        // Back to the raised places while still lifted (a fold lowered them through the panel).
        if (isPushUpMyself) myChipHeap->pushUpMyself(true);
    } else if (std::abs(d.x) < kDragStart && std::abs(d.y) < kDragStart) {
        lightCardEyes->setShowCard(card.tag_);
    }
    if (touchDataCard) touchDataCard->isMoved = false;
}

// A cancelled touch neither folds nor marks a card; a drag in progress puts the cards back in
// their raised places.
void MySelfUser::onCardCancelled(Card&) {
    if (!touchDataCard) return;
    if (!isPushUpMyself) {
        touchDataCard->isMoved = false;
        return;
    }
    if (!mayDrag()) return;
    if (isTouchCardMoved && touchDataCard->isMoved) {
        myChipHeap->pushUpMyself(true);
        if (imgMoveToFoldMaster) imgMoveToFoldMaster->setVisible(false);
    }
    touchDataCard->isMoved = false;
}

// ---- the bet stack and the money label on my turn --------------------------------------------------------------

void MySelfUser::moveChipToPosition(int mode, std::optional<eng::Vec2> world) {
    Chip* chip = getBetChip();
    if (!chip) return;
    // Mode 1 puts the stack at the first point of the seat table. Mode 2 changes the height alone,
    // to the given world point or kStackPanelY, and keeps x. Other modes leave it where it is.
    if (mode == 1) {
        const auto& first = SeatBetStack::getChipPointTable()[0];
        chip->setPosition(first.offset);
        chip->changeDirection(GC::CHIP_DIRECTION_RIGHT);
    } else if (mode == 2) {
        chip->setPositionY(world ? node()->convertToNodeSpace(*world).y : kStackPanelY);
        chip->changeDirection(GC::CHIP_DIRECTION_LEFT);
    }
}

void MySelfUser::adjustStatusPos() {
    auto d = desk();
    // Unlike updateMoneyBgPos(), this does nothing when it is not my turn, so a raised label is
    // not lowered here.
    if (!d || !table::isMe(d->getNextUin())) return;
    if (userPlayTag) userPlayTag->adjustPlayTagPos();
    raiseMoneyBg();
}

void MySelfUser::updateMoneyBgPos() {
    auto d = desk();
    if (d && table::isMe(d->getNextUin())) {
        raiseMoneyBg();
    } else {
        resetMoneyBgPos();
    }
}

void MySelfUser::raiseMoneyBg() {
    if (!imgGoldBg) return;
    // Saved only when no resting place is known yet; saving on each call would store the raised
    // height as the place to return to.
    if (!_moneyBgY) _moneyBgY = imgGoldBg->getPositionY();
    imgGoldBg->setPositionY(moneyBgY());
}

void MySelfUser::resetMoneyBgPos() {
    // Without a saved place there is nothing to undo, so the label stays where the layout put it.
    if (imgGoldBg && _moneyBgY) imgGoldBg->setPositionY(*_moneyBgY);
}

}  // namespace rarov
