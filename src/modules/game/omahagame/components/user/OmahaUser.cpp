/*
 * Places, turns over and lights the hole cards of another player's seat. A reveal goes through
 * showCard, which lets alignShown put each value on a slot and then hands the slots one by one to
 * showCardByIndex for the move and the flip. The voluntary show, showMyCard, first makes the cards
 * that are missing, runs the same showCard and then adds the light and the eyes. They share the
 * turned flags, is_reverse and isFaceDown of the hole cards, and the look of a flip depends on the
 * order in which these are written.
 */
#include "modules/game/omahagame/components/user/OmahaUser.h"

#include "cache/desk/Desk.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/Card.h"

namespace rarov {

namespace GC = GameConstants;

eng::ErrorOr<void> OmahaUser::initDifRightHandCards() {
    // Slot k goes to cardSlot[k - 1], where showMyCard reads its scale; a name the layout lacks
    // ends the method with an error.
    table::LayoutRefs refs(node(), "gameUserJson");
    for (int k = 1; k <= cardNum; ++k) {
        ENG_TRY(cardSlot[static_cast<std::size_t>(k - 1)], refs.need("card_" + std::to_string(k) + "_0"));
    }
    return {};
}

std::shared_ptr<eng::Node> OmahaUser::getCardSlot(int i) {
    if (!node()) return nullptr;
    const std::string suffix = isLeftHalf() ? "" : "_0";
    return node()->findDescendantByName("card_" + std::to_string(i) + suffix);
}

void OmahaUser::giveCard(const GiveCardArgs& args) {
    User::giveCard(args);
    // The hole cards' own reveal turns up two cards at two-card places; the four go through here.
    if (args.noanimation && args.isAllIn) giveCardWhenAllIn();
}

void OmahaUser::showCardByIndex(std::optional<int> value, int k, bool instant) {
    if (k < 1 || k > 4) return;
    auto card = cards->getCard(k);
    if (!card) return;
    const eng::Size size = getContentSize();
    card->setVisible(true);
    card->setPosition(size.width / 2 + kShowOffsets[k - 1], size.height / 2);
    const bool turned = cards->isTurned(k);
    // A card not yet turned drops its running actions, so no earlier motion carries it off the
    // place just set.
    if (!turned) card->stopAllActions();
    auto straighten = [] {
        return eng::Spawn::create(eng::RotateTo::create(SeatHoleCards::kStraightenTime, 0),
                                  eng::ScaleTo::create(SeatHoleCards::kStraightenTime, SCALE_SHOW_CARD));
    };
    if (value && !turned) {
        // With is_reverse set the card takes its final scale and angle at once and only flips;
        // otherwise the straightening runs along with the flip.
        if (cards->is_reverse) {
            card->setScale(SCALE_SHOW_CARD);
            card->setRotation(0);
            if (instant) {
                card->reverseSelfNoAction(value);
            } else {
                card->reverseSelf(nullptr, value);
            }
        } else {
            card->reverseSelf(nullptr, value, straighten());
        }
        // A later show of this slot then takes the last branch, which only sets scale and angle
        // and does not flip again.
        cards->setTurned(k, true);
    } else if (!turned) {
        card->runAction(straighten());
    } else {
        card->setScale(SCALE_SHOW_CARD);
        card->setRotation(0);
    }
    card->setNormal(SCALE_SHOW_CARD, value);
}

ShowCardArgs OmahaUser::alignShown(const ShowCardArgs& show) const {
    std::vector<int> toShow;
    for (int k = 1; k <= 4; ++k)
        if (auto v = show.card(k)) toShow.push_back(*v);
    // With A, B, C, D in slots 1 to 4 and C and A shown, the result holds A at 1 and C at 3; slots
    // 2 and 4 get no entry, so their cards are moved but not turned.
    const auto placed = Util::sortShowCardsData({1, 2, 3, 4}, toShow, cards->getHandCardsValue());
    ShowCardArgs out = show;
    out.cards.clear();
    for (int k = 1; k <= 4; ++k)
        if (auto it = placed.find("card" + std::to_string(k)); it != placed.end()) out.cards[k] = it->second;
    return out;
}

void OmahaUser::showCard(const ShowCardArgs& show) {
    // All or nothing: one missing card ends the show before any state changes.
    for (int k = 1; k <= cardNum; ++k)
        if (!cards->getCard(k)) return;
    const ShowCardArgs data = alignShown(show);
    for (int k = 1; k <= cardNum; ++k) cards->getCard(k)->setVisible(true);
    if (auto* pokers = cards->getReversePokers()) pokers->setVisible(false);
    if (!cards->isFaceDown) {
        for (int k = 1; k <= cardNum; ++k) showCardByIndex(data.card(k), k, false);
        // Raised only after the loop, because showCardByIndex reads it: on a first show the cards
        // still straighten while they flip.
        cards->is_reverse = true;
    }
    if (data.is_must && cards->isFaceDown) {
        if (auto* pokers = cards->getReversePokers()) pokers->setVisible(false);
        cards->is_reverse = true;
        for (int k = 1; k <= cardNum; ++k) {
            if (!cards->getCard(k) || !data.card(k)) continue;
            // A hand lying face down turns up only on a must show. The cleared flag lets
            // showCardByIndex flip the card once more, and is_reverse, set above, leads it to the
            // flip without animation.
            cards->setTurned(k, false);
            showCardByIndex(data.card(k), k, true);
        }
    }
    // Written only now, since both branches above go by the state from before this show; an unset
    // value counts as face up.
    cards->isFaceDown = data.isFaceDown.value_or(false);
    if (cards->isFaceDown) hideAllShowCardEye();
    if (!data.nodark) cards->darkCard();
    if (data.noCardType || data.cards.empty()) return;
    // The formation sent with the show wins; the desk's record of this player is asked only when
    // there is none.
    if (data.mc) {
        showCardType(data.mc);
    } else if (auto d = desk()) {
        if (auto rec = d->getUserByUin(getUin())) showCardType(rec->max_cards_formation);
    }
}

void OmahaUser::showMyCard(const ShowCardArgs& show) {
    if (cards->isFaceDown) return;
    setNormalStatus();
    // showCard gives up when a card is missing, so the gaps are filled first, at the slot's own
    // scale.
    for (int k = 1; k <= cardNum; ++k) {
        if (cards->getCard(k)) continue;
        auto card = Card::create();
        const auto& slot = cardSlot[static_cast<std::size_t>(k - 1)];
        card->setScale(slot ? slot->getScaleX() : SCALE_CARD_OTHER);
        cards->cloneCardStatus(card, k);
        card->setPosition(cards->getSlotPosition(k) + eng::Vec2(0, kShowRise));
    }
    const ShowCardArgs data = alignShown(show);
    showCard(data);
    for (int k = 1; k <= cardNum; ++k) {
        const auto value = data.card(k);
        if (!value) continue;
        const auto lit = cards->lightCard(value);
        setOtherShowEyes(cards->getCard(k).get(), true, k);
        // The card that was lit stops listening to touches.
        if (lit)
            if (auto card = cards->getCard(*lit)) card->setListenerEnabled(false);
    }
    setStatus(GC::STATUS_SHOWCARDS);
    setLockStatus(true);
}

}  // namespace rarov
