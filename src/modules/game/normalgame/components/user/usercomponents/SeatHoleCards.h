// The hole cards of a seat: the card slots of the seat layout (hidden place markers), the deal
// with and without animation, the small picture that stands for another player's face-down hand,
// the fold flight, the showdown display, turning one card, cards shown by the player's own choice,
// darkening and lighting, the cards' touch listeners, the hand-name labels, the repair from the
// table model and the card queries of the UI self-check.
//
// The seat widget owns one and forwards its card operations here. The cards are `Card` nodes,
// children of the seat; card i carries the tag HAND_CARD_TAG + i. Every animation is an action on
// a card node, and what reaches back here holds a weak handle.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "common/GameConstants.h"
#include "eng/Math.h"
#include "eng/Sprite.h"
#include "eng/WeakFactory.h"
#include "eng/ui/Text.h"
#include "modules/game/normalgame/components/Card.h"

namespace rarov {

class SeatHost;

// `giveCard`'s record: `st` is the seconds between this seat's card flights.
struct GiveCardArgs {
    float st = 0;
    bool noanimation = false;
    bool dark = false;
    bool isAllIn = false;
};

// `showCard` and `showMyCard`'s record; `cards` holds card1, card2, ... by number.
struct ShowCardArgs {
    std::map<int, int> cards{};
    bool is_must = false;
    std::optional<bool> isFaceDown{};
    bool nodark = false;
    bool noCardType = false;
    std::optional<int> mc{};

    std::optional<int> card(int k) const;
    void setCard(int k, std::optional<int> value);
};

class SeatHoleCards {
public:
    static constexpr const char* TAG = "SeatHoleCards";
    static constexpr float SCALE_CARD_OTHER = 0.325f;
    static constexpr float SCALE_SHOW_CARD = GameConstants::CARD_SCALE::SHOW;
    static constexpr int HAND_CARD_TAG = 373;
    static constexpr int MOVEING_ZORDER = 10;
    static constexpr int CARD_Z = 3;
    static constexpr int REVERSE_POKERS_Z = 5;
    // The hand name keeps this much of the money box free at each end, and is not set below the
    // smaller size.
    static constexpr float kCardTypeMargin = 6;
    static constexpr float kCardTypeMinFontSize = 12;
    static constexpr float giveCardAnimationTime = 0.2f;
    static constexpr float dropCardAnimationTime = 0.6f;
    // A dealt card starts this small, waits this long on slot 1, settles, then spreads.
    static constexpr float kDealScale = 0.1f;
    static constexpr float kFirstDelay = 0.03f;
    static constexpr float kDealWait = 0.4f;
    static constexpr float kDealSettle = 0.1f;
    static constexpr float kDealSpread = 0.3f;
    static constexpr float kStraightenTime = 0.3f;

    explicit SeatHoleCards(std::weak_ptr<SeatHost> seat);
    SeatHoleCards(const SeatHoleCards&) = delete;
    SeatHoleCards& operator=(const SeatHoleCards&) = delete;

    // Slots at scale 0.325 (my seat's at its hand scale), their places remembered; the small
    // picture placed between them.
    void adjustElements(float slotScale = SCALE_CARD_OTHER);
    eng::Vec2 getTmgReversePokersPos() const;

    void giveCard(const GiveCardArgs& args);
    void _giveCardAnimation(int i, const std::shared_ptr<Card>& card, float scale, float rotation, float delay,
                            float extraDelay, eng::Vec2 at);
    void giveCardWhenNoAnimation(bool isAllIn);
    void giveCardWhenAllIn();
    void clearCard();
    void removeShowCard() { clearCard(); }
    // Puts the card into slot i (the slot's rotation, the tag, the z-order) and returns it.
    std::shared_ptr<Card> cloneCardStatus(const std::shared_ptr<Card>& card, int i);
    // A new card with the same value, z-order, rotation, scale and place, not added anywhere.
    static std::shared_ptr<Card> cloneCard(const Card& card);
    // When every card exists, each takes its slot's scale and rotation.
    void cardsReduction();

    void dropCard();
    void showCard(ShowCardArgs args);
    void showCardByIndex(std::optional<int> value, int i, bool instant);
    void reverseCard(Card& card, std::optional<int> value, bool instant);
    void showMyCard(ShowCardArgs args);

    void darkCard();
    // Lights the first card holding the value and returns its number; nothing when none does.
    std::optional<int> lightCard(std::optional<int> value);
    void resetHandCardsLight();
    // A winner's best hand: every card darkened, then those holding these values lit.
    void lightBestCards(const std::vector<int>& values);
    // Card i's listener, or every card's when i is not a card number.
    void setCardListnerEnabled(bool enabled, std::optional<int> i = std::nullopt);

    void showCardType(std::optional<int> mc);
    void hideCardType();
    void updateMaxCardInfo(std::optional<int> /*batch*/) {}
    void updateMaxCardTypeByMc(std::optional<int> mc);
    bool checkUserHasHandCards() const;
    void updateFinalCardType(std::optional<int> mc);
    void removeMaxCardInfo();
    void showSelfCardTypeByKey(int n);

    // Deals again without animation from the desk record; false when the player is not seated.
    bool repairCards();
    // The deal `repairCards` makes; none when the player is not seated.
    std::optional<GiveCardArgs> repairArgs() const;
    std::vector<std::shared_ptr<Card>> getCards() const;
    std::map<int, std::shared_ptr<Card>> getHandCards() const;
    std::map<int, int> getHandCardsValue() const;

    // The hole cards' share of the seat's reset for a new hand: no cards, no small picture, the
    // best-hand label hidden, not face down.
    void ready();

    std::shared_ptr<Card> getCard(int i) const;
    eng::Sprite* getReversePokers() const { return imgReversePokers.get(); }
    eng::Vec2 getSlotPosition(int i) const;
    float getSlotRotation(int i) const;
    // The top centre of the screen in the seat's space: where dealt cards start and folded ones go.
    eng::Vec2 getDealOrigin() const;
    bool isTurned(int i) const;
    void setTurned(int i, bool turned);

    bool is_reverse = false;
    bool isFaceDown = false;

private:
    int cardNum() const;
    void setLabelText(const char* name, const std::string& text, bool visible);
    // The hand-name label's text. The hand name is drawn on the money box: a long one is set
    // smaller until it fits the box.
    void setCardTypeText(const std::string& text, bool visible);
    void fitCardTypeToBox(eng::ui::Text& label);

    std::weak_ptr<SeatHost> _seat;
    std::vector<std::shared_ptr<Card>> _cards;
    std::vector<bool> _turned;
    std::vector<eng::Vec2> _slotPos;
    std::vector<float> _slotRotation;
    std::shared_ptr<eng::Sprite> imgReversePokers;
    // The hand name's font size of the layout, which every new name starts from.
    std::optional<float> _cardTypeFontSize;
    eng::WeakFactory<SeatHoleCards> _weak{this};
};

}  // namespace rarov
