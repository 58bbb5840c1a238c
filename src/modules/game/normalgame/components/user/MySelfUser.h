// The local player's own seat: a `User` fixed at place 1 (position class 1). My two cards lie
// face up side by side below the seat at the hand scale; they are dealt face down to a meeting
// point between the slots, turn face up there and part. On my turn they lift (`myChipHeap`), and
// a drag of the lifted cards upward folds; a tap on a card marks it to be shown (`lightCardEyes`).
// It also differs from the other seats where the seat core says "on the local player's seat"
// (the too-many-chips toast, the money hidden while away, no auto-play mark).
//
// Every card operation does nothing while a card node is missing.
#pragma once

#include <optional>
#include <vector>

#include "eng/Label.h"
#include "eng/Sprite.h"
#include "modules/game/normalgame/components/user/User.h"
#include "modules/game/normalgame/components/user/usercomponents/MySeatHost.h"
#include "modules/game/normalgame/components/user/usercomponents/UserLightCards.h"

namespace rarov {

// `giveCardAnimationTag` and `CARD_PUSH_UP_Y` come with `MySeatHost`.
class MySelfUser : public User, public MySeatHost {
public:
    static constexpr const char* TAG = "MySelfUser";
    // My cards' centres lie this far below the seat's bottom edge.
    static constexpr float CARD_OFF_Y = 145;
    static constexpr float FoldTip_OFF_Y = -195;
    static constexpr float kFoldMasterY = -260;
    static constexpr int kFoldTipZ = 7;
    static constexpr int kFoldMasterZ = 6;
    static constexpr float kFoldTipFontSize = 20;
    static constexpr int kCardZ = 3;
    // The deal: from the top centre at this scale, this much after the seat's start, a flight to
    // the meeting point, a wait there, the faces, a pause, and the parting to the slots.
    static constexpr float kDealScale = 0.1f;
    static constexpr float kDealExtraDelay = 0.05f;
    static constexpr float kDealFly = 0.2f;
    static constexpr float kDealMeet = 0.4f;
    static constexpr float kDealTurned = 0.1f;
    static constexpr float kDealPart = 0.3f;
    // A card missing from my hand record asks for a reload this much after the deal.
    static constexpr float kReloadDelay = 0.03f;
    // A shown card settles in this long; a folded copy flies for half the seat's fold time.
    static constexpr float kShowSettle = 0.3f;
    static constexpr float kDropFly = dropCardAnimationTime / 2;
    // A drag moves the cards once both axes pass this; released this far up and upward, it folds.
    static constexpr float kDragStart = 10;
    static constexpr float kFoldDistance = 150;
    // Where my bet stack stands while the action panel is down (1), and its y while it is up
    // without a given point (2).
    static constexpr float kStackPanelY = 80;
    // Above my cards, the money background keeps this gap, and my name this one above it.
    static constexpr float kMoneyGap = 5;
    static constexpr float kNameGap = 2;

    using User::User;
    bool isMySeat() const override { return true; }

    // ---- my cards ----
    // One place per card: raised while lifted, else the slots.
    std::vector<eng::Vec2> getCardsPos() const;
    float getCardsScale() const;
    float getCardsRotation() const { return 0; }
    bool hasAllCards() const override;
    // Card k (or every card without k) visible at the current scale, place and no rotation.
    void checkMyselfCards(std::optional<int> k = std::nullopt) override;
    bool checkMyselfHasCard() override;
    // The faces of my hand record at once, at the current scale.
    void resumeCards() override;
    void giveCard(const GiveCardArgs& args) override;
    void dropCard() override;
    void ready() override;
    void updateMaxCardInfo(std::optional<int> run = std::nullopt) override;
    void showCard(const ShowCardArgs& show) override;
    void showCardType(std::optional<int> formation) override;
    void showCardByIndex(std::optional<int> value, int k, bool instant = false) override;
    void showMyCard(const ShowCardArgs& show) override;
    // The best-hand label by board count, and by a formation.
    void showSelfCardTypeByKey(int boardCount) { cards->showSelfCardTypeByKey(boardCount); }
    void updateMaxCardTypeByMc(std::optional<int> mc) { cards->updateMaxCardTypeByMc(mc); }

    // ---- touches ----
    void setCardListener() override;
    void setCardMovedEnabled(bool enabled) override { isTouchCardMoved = enabled; }
    void setMoveFoldWidgetVisible(bool visible) override;
    void myselfReady() override { setMoveFoldWidgetVisible(false); }

    // ---- the bet stack and the money label on my turn ----
    void moveChipToPosition(int mode, std::optional<eng::Vec2> world = std::nullopt) override;
    void adjustStatusPos() override;
    void updateMoneyBgPos() override;
    void resetMoneyBgPos() override;

    // ---- MySeatHost ----
    std::shared_ptr<Card> getCard(int k) const override { return cards->getCard(k); }
    bool getIsPushUpMyself() const override { return isPushUpMyself; }
    void setIsPushUpMyself(bool lifted) override { isPushUpMyself = lifted; }
    void setFoldTipVisible(bool visible) override;
    void setHeadVisible(bool visible) override;

    UserLightCards::Offset lightCardEyeOffset{0.85f, 0.9f};
    float card_height = 0;
    // The meeting point of the deal, between the slots.
    eng::Vec2 middlePai;
    std::shared_ptr<eng::Label> lblFoldTip;
    std::shared_ptr<eng::Sprite> imgMoveToFoldMaster;
    bool isPushUpMyself = false;
    bool pushUpMyselfFaceDown = false;
    bool isTouchCardMoved = false;
    struct TouchData {
        eng::Vec2 pos;
        bool isMoved = false;
    };
    std::optional<TouchData> touchDataCard;
    std::optional<int> leftCardMC;

protected:
    void adjustElements() override;
    void initFoldTipAndMaster() override;

private:
    bool onCardBegan(Card& card, eng::Vec2 at);
    void onCardMoved(Card& card, eng::Vec2 at);
    void onCardEnded(Card& card, eng::Vec2 at);
    void onCardCancelled(Card& card);
    // My record is seated, not all in, and the turn is mine.
    bool mayDrag() const;
    float cardWidth() const;
    // Just above the lifted cards.
    void raiseMoneyBg();
    // Where my money background stands: just above my cards turned up in front of me, which
    // stand higher than in their slots and as high as when they are lifted.
    float moneyBgY() const;
    // The money background there and my name just above it, so that nothing covers another.
    void placeMoneyAndName();
    // The money background's y as the layout has it, and the left edge of my showdown hand name.
    std::optional<float> _moneyBgY;
    std::optional<float> _cardTypeLayoutX;
};

}  // namespace rarov
