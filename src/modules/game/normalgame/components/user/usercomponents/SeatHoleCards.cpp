/*
 * Moves a seat's hole cards through a hand: deal, showdown, fold and reset. Adjusting the elements
 * first records where the layout's slots lie, and dealing then fills the numbered cards that the
 * later steps look up. Showing a hand reorders the given values to match the cards, turns them one
 * by one and then sets darkness and the hand name. A turned flag for each card, together with
 * `is_reverse` and `isFaceDown`, decides whether a later call flips a card again, places it at
 * once or leaves it down. The seat is held weakly and locked in each operation that needs it.
 */
#include "modules/game/normalgame/components/user/usercomponents/SeatHoleCards.h"

#include <algorithm>
#include <string_view>

#include "cache/desk/Desk.h"
#include "eng/Actions.h"
#include "eng/Label.h"
#include "eng/ui/Text.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatHost.h"

namespace rarov {

namespace {

namespace GC = GameConstants;

// A node that is neither kind of label is left as it is, and so is a null one, because both casts
// then give null.
void setNodeText(eng::Node* node, const std::string& text) {
    if (auto* t = dynamic_cast<eng::ui::Text*>(node)) {
        t->setString(text);
    } else if (auto* l = dynamic_cast<eng::Label*>(node)) {
        l->setString(text);
    }
}

// The hand name of a formation: entry formation + 1 of `string008` (-1 is "Fold").
std::optional<std::string> handName(std::optional<int> mc) {
    // The shift by one makes -1 the lowest formation with a name: -1 reads entry 0 and 0 reads
    // entry 1, while -2 would give a negative index and is stopped before the cast to `size_t`.
    if (!mc || *mc + 1 < 0) return std::nullopt;
    auto name = widgets::textItem("string008", static_cast<size_t>(*mc + 1));
    if (!name || name->empty()) return std::nullopt;
    return name;
}

}  // namespace

std::optional<int> ShowCardArgs::card(int k) const {
    auto it = cards.find(k);
    // A hidden card (the server's -1) has nothing to turn up.
    return it == cards.end() || !Card::isCardCode(it->second) ? std::nullopt : std::optional<int>(it->second);
}

// An absent value erases the entry, so swapping two cards also moves a gap: with only card 2
// given, the swap leaves only card 1.
void ShowCardArgs::setCard(int k, std::optional<int> value) {
    if (value) {
        cards[k] = *value;
    } else {
        cards.erase(k);
    }
}

SeatHoleCards::SeatHoleCards(std::weak_ptr<SeatHost> seat) : _seat(std::move(seat)) {
    auto host = _seat.lock();
    const int n = host ? host->getCardNum() : 2;
    // The vectors get their size before the early return, since `cardNum` is the size of `_cards`
    // and the other lists are indexed by the same range. A seat that is already gone counts as two
    // cards.
    _cards.assign(static_cast<size_t>(n), nullptr);
    _turned.assign(static_cast<size_t>(n), false);
    _slotPos.assign(static_cast<size_t>(n), eng::Vec2());
    _slotRotation.assign(static_cast<size_t>(n), 0);
    if (!host || !host->getSeatNode()) return;
    const bool four = n > 2;
    imgReversePokers = eng::Sprite::create(widgets::resPath(four ? "img_four_small_poker" : "img_double_small_poker"));
    // An empty sprite takes the place of a picture that could not be created, so the calls that
    // follow have a node to work on.
    if (!imgReversePokers) imgReversePokers = eng::Sprite::create();
    imgReversePokers->setVisible(false);
    host->getSeatNode()->addChild(imgReversePokers, REVERSE_POKERS_Z);
    for (int i = 1; i <= n; ++i)
        if (auto slot = host->getCardSlot(i)) slot->setVisible(false);
}

int SeatHoleCards::cardNum() const { return static_cast<int>(_cards.size()); }

// Cards are numbered from 1 and stored from 0. A number out of range and an empty place both give
// null, so callers need a single test.
std::shared_ptr<Card> SeatHoleCards::getCard(int i) const {
    if (i < 1 || i > cardNum()) return nullptr;
    return _cards[static_cast<size_t>(i - 1)];
}

eng::Vec2 SeatHoleCards::getSlotPosition(int i) const {
    return i >= 1 && i <= cardNum() ? _slotPos[static_cast<size_t>(i - 1)] : eng::Vec2();
}

float SeatHoleCards::getSlotRotation(int i) const {
    return i >= 1 && i <= cardNum() ? _slotRotation[static_cast<size_t>(i - 1)] : 0.0f;
}

bool SeatHoleCards::isTurned(int i) const { return i >= 1 && i <= cardNum() && _turned[static_cast<size_t>(i - 1)]; }

void SeatHoleCards::setTurned(int i, bool turned) {
    if (i >= 1 && i <= cardNum()) _turned[static_cast<size_t>(i - 1)] = turned;
}

// Without a seat node the point stays in screen coordinates, as there is no seat space to convert
// it to.
eng::Vec2 SeatHoleCards::getDealOrigin() const {
    auto host = _seat.lock();
    const eng::Size win = widgets::winSize();
    const eng::Vec2 top(win.width / 2, win.height);
    if (!host || !host->getSeatNode()) return top;
    return host->getSeatNode()->convertToNodeSpace(top);
}

// Has to run before a deal: until then every remembered slot lies at (0, 0) with no rotation, and
// cards would be placed there. A slot that the layout lacks keeps what was remembered earlier.
void SeatHoleCards::adjustElements(float slotScale) {
    auto host = _seat.lock();
    if (!host) return;
    for (int i = 1; i <= cardNum(); ++i) {
        auto slot = host->getCardSlot(i);
        if (!slot) continue;
        slot->setScale(slotScale);
        _slotPos[static_cast<size_t>(i - 1)] = slot->getPosition();
        _slotRotation[static_cast<size_t>(i - 1)] = slot->getRotation();
    }
    // Comes after the loop because the picture's place is worked out from the slot positions just
    // stored.
    if (imgReversePokers) imgReversePokers->setPosition(getTmgReversePokersPos());
}

eng::Vec2 SeatHoleCards::getTmgReversePokersPos() const {
    const eng::Vec2 first = getSlotPosition(1);
    const eng::Vec2 last = getSlotPosition(cardNum());
    // Halfway between the outer slots at the height of the first: slots at x 40 and 70 put the
    // picture at x 55.
    return {(first.x + last.x) / 2, first.y};
}

// Empties the places but keeps their count, so `cardNum` does not change. Nodes go both by handle
// and by tag, which also takes away a child that carries a card's tag but is no longer held in
// `_cards`.
void SeatHoleCards::clearCard() {
    auto host = _seat.lock();
    for (int i = 1; i <= cardNum(); ++i) {
        auto& card = _cards[static_cast<size_t>(i - 1)];
        if (card) card->removeFromParent();
        if (host && host->getSeatNode()) host->getSeatNode()->removeChildByTag(HAND_CARD_TAG + i);
        card.reset();
    }
}

// With no seat, no card or a number out of range, the card comes back unplaced and is not stored.
// Otherwise it replaces whatever held the place.
std::shared_ptr<Card> SeatHoleCards::cloneCardStatus(const std::shared_ptr<Card>& card, int i) {
    auto host = _seat.lock();
    if (!card || !host || !host->getSeatNode() || i < 1 || i > cardNum()) return card;
    eng::Node* seat = host->getSeatNode();
    seat->removeChildByTag(HAND_CARD_TAG + i);
    if (auto& old = _cards[static_cast<size_t>(i - 1)]; old && old != card) old->removeFromParent();
    card->setRotation(getSlotRotation(i));
    card->setPosition(getSlotPosition(i));
    // A node has to leave its old parent before it is added to another. The handle passed in keeps
    // the card alive while it has none.
    card->removeFromParent();
    seat->addChild(card, CARD_Z + i, HAND_CARD_TAG + i);
    _cards[static_cast<size_t>(i - 1)] = card;
    return card;
}

// Only the value and the placement are taken over; visibility, darkness, the listener and the tag
// are not.
std::shared_ptr<Card> SeatHoleCards::cloneCard(const Card& card) {
    auto copy = Card::create(card.getValue());
    copy->setLocalZOrder(card.getLocalZOrder());
    copy->setRotation(card.getRotation());
    copy->setScale(card.getScaleX(), card.getScaleY());
    copy->setPosition(card.getPosition());
    return copy;
}

void SeatHoleCards::cardsReduction() {
    // Checked in a pass of its own, so a hand with a missing card is left untouched rather than
    // half reset.
    for (int i = 1; i <= cardNum(); ++i)
        if (!getCard(i)) return;
    for (int i = 1; i <= cardNum(); ++i) {
        getCard(i)->setScale(SCALE_CARD_OTHER);
        getCard(i)->setRotation(getSlotRotation(i));
    }
}

// Each card is first put into its slot, which is where it stays without animation; the animated
// deal then moves it to the origin. Clearing the turned flags lets the new cards be flipped once
// more.
void SeatHoleCards::giveCard(const GiveCardArgs& args) {
    clearCard();
    is_reverse = false;
    std::fill(_turned.begin(), _turned.end(), false);
    for (int i = 1; i <= cardNum(); ++i) {
        auto card = Card::create();
        card->setScale(SCALE_CARD_OTHER);
        cloneCardStatus(card, i);
        if (args.dark) card->dark();
    }
    if (args.noanimation) {
        giveCardWhenNoAnimation(args.isAllIn);
        return;
    }
    for (int i = 1; i <= cardNum(); ++i) {
        // Starts are `st` apart after the first delay: with `st` at 0.1, card 1 appears after 0.03
        // s and card 2 after 0.13 s.
        _giveCardAnimation(i, getCard(i), SCALE_CARD_OTHER, getSlotRotation(i),
                           args.st * static_cast<float>(i - 1) + kFirstDelay, 0, getSlotPosition(i));
    }
}

void SeatHoleCards::_giveCardAnimation(int i, const std::shared_ptr<Card>& card, float scale, float rotation,
                                       float delay, float extraDelay, eng::Vec2 at) {
    if (!card) return;
    card->setPosition(getDealOrigin());
    // While it moves, the card lies above the small picture (10 against 5); `settle` drops it
    // below again (3).
    card->setLocalZOrder(MOVEING_ZORDER);
    card->setScale(kDealScale);
    card->setRotation(0);
    card->setVisible(false);
    // The card owns the action and the action owns these callbacks, so a shared handle here would
    // keep the card alive through itself.
    std::weak_ptr<Card> weak = card;
    auto appear = [weak] {
        widgets::playEffect("FAPAI3");
        if (auto c = weak.lock()) c->setVisible(true);
    };
    auto settle = [weak] {
        if (auto c = weak.lock()) c->setLocalZOrder(CARD_Z);
    };
    std::vector<eng::FiniteActionPtr> steps{
        eng::DelayTime::create(delay),
        eng::CallFunc::create(appear),
        eng::EaseSineIn(eng::Spawn::create(eng::ScaleTo::create(giveCardAnimationTime, scale),
                                           eng::MoveTo::create(giveCardAnimationTime, getSlotPosition(1)))),
        eng::DelayTime::create(kDealWait + extraDelay),
        eng::CallFunc::create(settle),
        eng::DelayTime::create(kDealSettle),
        eng::EaseSineIn(
            eng::Spawn::create(eng::RotateTo::create(kDealSpread, rotation), eng::MoveTo::create(kDealSpread, at))),
    };
    if (i == cardNum()) {
        // Once the last card is in, another player's hand is drawn as the small picture.
        steps.push_back(eng::CallFunc::create(_weak.bind([](SeatHoleCards& self) {
            for (const auto& c : self._cards)
                if (c) c->setVisible(false);
            if (self.imgReversePokers) self.imgReversePokers->setVisible(true);
        })));
    }
    card->runAction(eng::Sequence::create(std::move(steps)));
}

void SeatHoleCards::giveCardWhenNoAnimation(bool isAllIn) {
    auto host = _seat.lock();
    // The local player's cards stay as `giveCard` placed them. Other seats show either the small
    // picture or, when all in, the cards themselves.
    if (!host || host->showsLocalPlayer()) return;
    if (isAllIn) {
        giveCardWhenAllIn();
        return;
    }
    for (const auto& c : _cards)
        if (c) c->setVisible(false);
    if (imgReversePokers) imgReversePokers->setVisible(true);
}

void SeatHoleCards::giveCardWhenAllIn() {
    if (imgReversePokers) imgReversePokers->setVisible(false);
    // Set before the loop so that `showCardByIndex` goes through `reverseCard`, which honours
    // `instant`; the other branches would animate the flip.
    is_reverse = true;
    auto host = _seat.lock();
    auto desk = host ? host->getDesk() : nullptr;
    auto record = desk && host ? desk->getUserByUin(host->getUin()) : nullptr;
    if (!record) return;
    for (size_t k = 0; k < record->cards.size() && static_cast<int>(k) < cardNum(); ++k) {
        // A card still marked as turned would skip the flip, so the mark is cleared first. The
        // record counts from 0 and the cards from 1, hence the + 1.
        setTurned(static_cast<int>(k) + 1, false);
        const int v = record->cards[k];
        // A hidden value becomes an absent one: that card is straightened and enlarged but stays
        // unturned.
        showCardByIndex(Card::isCardCode(v) ? std::optional<int>(v) : std::nullopt, static_cast<int>(k) + 1, true);
    }
}

// The cards are hidden at the end of the flight but stay in `_cards`, so a folded hand can still
// be shown later.
void SeatHoleCards::dropCard() {
    auto host = _seat.lock();
    if (!host) return;
    host->setStatus(GC::STATUS_GIVEUP);
    host->setStopStatus();
    const eng::Vec2 origin = getDealOrigin();
    for (const auto& card : _cards) {
        if (!card) continue;
        // Another player's cards are hidden behind the small picture until now and would otherwise
        // fly off unseen.
        card->setVisible(true);
        std::weak_ptr<Card> weak = card;
        card->runAction(eng::Sequence::create(eng::Spawn::create(eng::MoveTo::create(dropCardAnimationTime, origin),
                                                                 eng::ScaleTo::create(dropCardAnimationTime, 0)),
                                              eng::CallFunc::create([weak] {
                                                  auto c = weak.lock();
                                                  if (!c) return;
                                                  c->dark();
                                                  // The flight shrinks the card to 0, so its scale is
                                                  // put back; otherwise making it visible later would
                                                  // show nothing. Its position stays at the deal
                                                  // origin until something places it anew.
                                                  c->setScale(SCALE_CARD_OTHER);
                                                  c->setVisible(false);
                                              })));
    }
    if (imgReversePokers) imgReversePokers->setVisible(false);
    host->removeTimer();
}

// Places card i for the showdown and flips it at most once: the turned flag is set only when a
// value was given, so a card first shown without one can still be flipped by a later call.
void SeatHoleCards::showCardByIndex(std::optional<int> value, int i, bool instant) {
    // Two-card seats turn cards 1 and 2; the four-card seat has its own.
    if (i != 1 && i != 2) return;
    auto card = getCard(i);
    auto host = _seat.lock();
    if (!card || !host || !host->getSeatNode()) return;
    const eng::Size seat = host->getSeatNode()->getContentSize();
    const float anchor = card->getAnchorPoint().x / 0.5f;
    // The factor is 1 for a centred anchor. On a seat 100 wide, card 1 then lies at x 29 and card
    // 2 at x 60.
    const float x = i == 1 ? seat.width * 0.4f * anchor - 11 : seat.width * 0.8f * anchor - 20;
    const float y = seat.height / 2 + (host->showsLocalPlayer() ? 10.0f : 0.0f);
    card->setVisible(true);
    card->setPosition(x, y);
    const bool turned = isTurned(i);
    // Stops a deal or fold flight that is still running, since its remaining moves, or the step
    // that hides the cards, would undo the placement made here.
    if (!turned) card->stopAllActions();
    auto straighten = eng::Spawn::create(eng::RotateTo::create(kStraightenTime, 0),
                                         eng::ScaleTo::create(kStraightenTime, SCALE_SHOW_CARD));
    if (value && !turned) {
        if (is_reverse) {
            reverseCard(*card, value, instant);
        } else if (host->showsLocalPlayer()) {
            card->reverseSelfForShowCard(nullptr, value, straighten);
        } else {
            card->reverseSelf(nullptr, value, straighten);
        }
        setTurned(i, true);
    } else if (!turned) {
        card->runAction(straighten);
    } else {
        // A card that is already face up takes its final scale and rotation directly, with no
        // second animation.
        card->setScale(SCALE_SHOW_CARD);
        card->setRotation(0);
    }
    card->setNormal(SCALE_SHOW_CARD, value);
}

// Scale and rotation are set at once because no straightening action is passed along with the
// flip.
void SeatHoleCards::reverseCard(Card& card, std::optional<int> value, bool instant) {
    if (!value) return;
    card.setScale(SCALE_SHOW_CARD);
    card.setRotation(0);
    if (instant) {
        card.reverseSelfNoAction(value);
    } else {
        card.reverseSelf(nullptr, value);
    }
}

// Nothing happens unless cards 1 and 2 both exist. `isFaceDown` still holds the previous call's
// choice while the cards are turned and is replaced only afterwards, so a new value governs the
// next call.
void SeatHoleCards::showCard(ShowCardArgs args) {
    auto card1 = getCard(1);
    auto card2 = getCard(2);
    auto host = _seat.lock();
    if (!card1 || !card2 || !host) return;
    // Each value stays on the card that already holds it.
    if (args.card(2) && card1->getValue() == *args.card(2)) {
        const auto a = args.card(1), b = args.card(2);
        args.setCard(1, b);
        args.setCard(2, a);
    }
    card1->setVisible(true);
    card2->setVisible(true);
    if (imgReversePokers) imgReversePokers->setVisible(false);
    if (!isFaceDown) {
        showCardByIndex(args.card(1), 1, false);
        showCardByIndex(args.card(2), 2, false);
        is_reverse = true;
    }
    // A forced showing overrides an earlier face-down one. Each card with a known value loses its
    // turned mark and is flipped again without animation.
    if (args.is_must && isFaceDown) {
        if (imgReversePokers) imgReversePokers->setVisible(false);
        is_reverse = true;
        for (int k = 1; k <= cardNum(); ++k) {
            if (!getCard(k) || !args.card(k)) continue;
            setTurned(k, false);
            showCardByIndex(args.card(k), k, true);
        }
    }
    // A call that does not give the choice clears it.
    isFaceDown = args.isFaceDown.value_or(false);
    if (isFaceDown) host->hideAllShowCardEye();
    if (!args.nodark) darkCard();
    // With no known card there is no hand to name. A formation in the arguments goes before the
    // one in the desk record.
    if (!args.noCardType && (args.card(1) || args.card(2))) {
        if (args.mc) {
            showCardType(args.mc);
        } else if (auto desk = host->getDesk()) {
            if (auto record = desk->getUserByUin(host->getUin())) showCardType(record->max_cards_formation);
        }
    }
}

// Values may come for one card or both, so they are first matched to the cards already lying
// there. After `showCard` has darkened the hand, the chosen cards are lit again.
void SeatHoleCards::showMyCard(ShowCardArgs args) {
    if (isFaceDown) return;
    auto host = _seat.lock();
    if (!host) return;
    host->setNormalStatus();
    auto faceDownIn = [this](int i) {
        auto card = Card::create();
        card->setScale(SCALE_CARD_OTHER);
        cloneCardStatus(card, i);
    };
    for (int i = 1; i <= 2; ++i)
        if (!getCard(i)) faceDownIn(i);
    // Two cards with the same value cannot tell which place a shown value belongs to, so both are
    // replaced by fresh ones.
    if (getCard(1)->getValue() == getCard(2)->getValue()) {
        faceDownIn(1);
        faceDownIn(2);
    }
    auto swap = [&args] {
        const auto a = args.card(1), b = args.card(2);
        args.setCard(1, b);
        args.setCard(2, a);
    };
    // Either test alone can miss a single value: if only card 1 is given and card 2 already holds
    // it, the first test does nothing and the second moves the value to place 2. With two
    // different card values the second test does not undo the first.
    if (args.card(2) && getCard(1)->getValue() == *args.card(2)) swap();
    if (args.card(1) && getCard(2)->getValue() == *args.card(1)) swap();
    const ShowCardArgs shown = args;
    showCard(args);
    for (int k = 1; k <= 2; ++k) {
        const auto value = shown.card(k);
        if (!value) continue;
        const auto lit = lightCard(value);
        host->setOtherShowEyes(getCard(k).get(), true, k);
        // A card that has been shown no longer reacts to touch. The listener is switched off on
        // the card that was lit, found by its value.
        if (lit)
            if (auto card = getCard(*lit)) card->setListenerEnabled(false);
    }
    host->setStatus(GC::STATUS_SHOWCARDS);
    // Comes after `setStatus`, because the lock freezes the action tag and would hold back the new
    // one.
    host->setLockStatus(true);
}

void SeatHoleCards::darkCard() {
    for (const auto& c : _cards)
        if (c) c->dark();
}

std::optional<int> SeatHoleCards::lightCard(std::optional<int> value) {
    if (!value) return std::nullopt;
    for (int i = 1; i <= cardNum(); ++i) {
        auto card = getCard(i);
        if (card && card->getValue() == *value) {
            card->light();
            return i;
        }
    }
    return std::nullopt;
}

void SeatHoleCards::lightBestCards(const std::vector<int>& values) {
    darkCard();
    for (int v : values) lightCard(v);
}

// Cards that have not been turned keep their present look.
void SeatHoleCards::resetHandCardsLight() {
    for (int i = 1; i <= cardNum(); ++i)
        if (auto card = getCard(i); card && isTurned(i)) card->light(true);
}

void SeatHoleCards::setCardListnerEnabled(bool enabled, std::optional<int> i) {
    // An absent number becomes 0, which is no card, and so reaches the loop over the whole hand. A
    // valid number whose place is empty changes nothing.
    const int k = i.value_or(0);
    if (k >= 1 && k <= cardNum()) {
        if (auto card = getCard(k)) card->setListenerEnabled(enabled);
        return;
    }
    for (const auto& c : _cards)
        if (c) c->setListenerEnabled(enabled);
}

void SeatHoleCards::setLabelText(const char* name, const std::string& text, bool visible) {
    auto host = _seat.lock();
    if (!host || !host->getSeatNode()) return;
    auto label = host->getSeatNode()->findDescendantByName(name);
    if (!label) return;
    setNodeText(label.get(), text);
    label->setVisible(visible);
    // Restores full opacity, so a label that was left partly transparent is drawn fully.
    if (visible) label->setOpacity(255);
}

void SeatHoleCards::setCardTypeText(const std::string& text, bool visible) {
    setLabelText("lbl_card_type", text, visible);
    auto host = _seat.lock();
    if (!host || !host->getSeatNode()) return;
    // Fitting follows the text because it measures the label's width. A label that is not a `Text`
    // gets the name without being resized.
    if (auto* label = dynamic_cast<eng::ui::Text*>(host->getSeatNode()->findDescendantByName("lbl_card_type").get()))
        fitCardTypeToBox(*label);
}

void SeatHoleCards::fitCardTypeToBox(eng::ui::Text& label) {
    auto host = _seat.lock();
    auto box = host && host->getSeatNode() ? host->getSeatNode()->findDescendantByName("img_gold_bg") : nullptr;
    // The layout's size is read once, before the first shrinking. Starting from it again lets a
    // short name after a long one return to full size.
    if (!_cardTypeFontSize) _cardTypeFontSize = label.getFontSize();
    label.setFontSize(*_cardTypeFontSize);
    if (!box) return;
    // A box 120 wide at scale 1 leaves 108 for the name. The size then falls by one per step until
    // the name fits or the minimum is reached, so a very long name may still be wider than the
    // box.
    const float room = box->getContentSize().width * box->getScaleX() - 2 * kCardTypeMargin;
    while (label.getContentSize().width * label.getScaleX() > room && label.getFontSize() > kCardTypeMinFontSize)
        label.setFontSize(label.getFontSize() - 1);
}

// An unknown formation leaves both labels as they were. On other seats the money label gives way
// to the name, and `hideCardType` brings it back.
void SeatHoleCards::showCardType(std::optional<int> mc) {
    auto name = handName(mc);
    auto host = _seat.lock();
    if (!name || !host || !host->getSeatNode()) return;
    setCardTypeText(*name, true);
    if (!host->showsLocalPlayer())
        if (auto money = host->getSeatNode()->findDescendantByName("lbl_money")) money->setVisible(false);
}

void SeatHoleCards::hideCardType() {
    setCardTypeText("", false);
    auto host = _seat.lock();
    if (!host || !host->getSeatNode()) return;
    if (auto money = host->getSeatNode()->findDescendantByName("lbl_money")) money->setVisible(true);
}

// A hidden card counts as missing, so a folded hand, or one drawn as the small picture, gives
// false.
bool SeatHoleCards::checkUserHasHandCards() const {
    for (int i = 1; i <= cardNum(); ++i) {
        auto card = getCard(i);
        if (!card || !card->isVisible()) return false;
    }
    return true;
}

void SeatHoleCards::updateMaxCardTypeByMc(std::optional<int> mc) {
    auto host = _seat.lock();
    if (!host || !host->showsLocalPlayer() || !host->getSeatNode()) return;
    if (!host->getSeatNode()->findDescendantByName("lbl_my_card_type") || !checkUserHasHandCards()) return;
    if (auto name = handName(mc)) setLabelText("lbl_my_card_type", *name, true);
}

// Updates whichever name is on show: the showdown label if it is visible, otherwise the local
// player's own label. An unknown formation keeps the text already there.
void SeatHoleCards::updateFinalCardType(std::optional<int> mc) {
    if (!mc) return;
    auto host = _seat.lock();
    if (!host || !host->getSeatNode()) return;
    auto label = host->getSeatNode()->findDescendantByName("lbl_card_type");
    if (label && label->isVisible()) {
        if (auto name = handName(mc)) setCardTypeText(*name, true);
        return;
    }
    updateMaxCardTypeByMc(mc);
}

void SeatHoleCards::removeMaxCardInfo() {
    auto host = _seat.lock();
    if (!host || !host->getSeatNode()) return;
    if (auto label = host->getSeatNode()->findDescendantByName("lbl_my_card_type")) label->setVisible(false);
}

void SeatHoleCards::showSelfCardTypeByKey(int n) {
    auto host = _seat.lock();
    if (!host || !host->showsLocalPlayer()) return;
    auto desk = host->getDesk();
    if (!desk) return;
    if (auto mc = desk->getSelfCardTypeByKey(n)) updateMaxCardTypeByMc(mc);
}

std::optional<GiveCardArgs> SeatHoleCards::repairArgs() const {
    auto host = _seat.lock();
    auto desk = host ? host->getDesk() : nullptr;
    // A desk is found only through a living seat, so `host` is not null when the record is looked
    // up.
    auto record = desk ? desk->getUserByUin(host->getUin()) : nullptr;
    if (!record) return std::nullopt;
    GiveCardArgs args;
    args.noanimation = true;
    args.dark = record->status == GC::USER_STATE_GIVEUP;
    args.isAllIn = desk->getReverseShowCardsOrder() == 1;
    return args;
}

// On false the present cards are untouched. On true they have been discarded and dealt anew, so
// handles taken earlier no longer refer to the seat's cards.
bool SeatHoleCards::repairCards() {
    const auto args = repairArgs();
    if (!args) return false;
    giveCard(*args);
    return true;
}

// Gaps are closed up: if card 1 is missing, the first entry is card 2. `getHandCards` keeps the
// card numbers as keys instead.
std::vector<std::shared_ptr<Card>> SeatHoleCards::getCards() const {
    std::vector<std::shared_ptr<Card>> out;
    for (const auto& c : _cards)
        if (c) out.push_back(c);
    return out;
}

std::map<int, std::shared_ptr<Card>> SeatHoleCards::getHandCards() const {
    std::map<int, std::shared_ptr<Card>> out;
    for (int i = 1; i <= cardNum(); ++i)
        if (auto c = getCard(i)) out[i] = c;
    return out;
}

std::map<int, int> SeatHoleCards::getHandCardsValue() const {
    std::map<int, int> out;
    for (int i = 1; i <= cardNum(); ++i)
        if (auto c = getCard(i)) out[i] = c->getValue();
    return out;
}

// The showdown name and the money label are not reset here; `hideCardType` handles those.
void SeatHoleCards::ready() {
    clearCard();
    if (imgReversePokers) imgReversePokers->setVisible(false);
    isFaceDown = false;
    is_reverse = false;
    std::fill(_turned.begin(), _turned.end(), false);
    removeMaxCardInfo();
}

}  // namespace rarov
