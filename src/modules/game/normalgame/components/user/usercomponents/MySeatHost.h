// What the parts of the local player's own seat (`MySelfUser`) need beyond any seat's
// `SeatHost`: my cards, whose deal, lift and lowering the chip heap drives, and the head and fold
// tip that the lift hides and shows. Only my seat implements it; a part that every seat has finds
// out whether its seat is mine by casting its handle.
#pragma once

#include <memory>
#include <optional>

#include "modules/game/normalgame/components/user/usercomponents/SeatHost.h"

namespace rarov {

class Card;

class MySeatHost : public virtual SeatHost {
public:
    // The deal's action tag on each of my cards; the lift and the self-check stop the deal by it.
    static constexpr int giveCardAnimationTag = 3333;
    // How far my cards rise above their slots when shown (the lift stops 2 short of it).
    static constexpr float CARD_PUSH_UP_Y = 20;

    // Card k of my hand (from 1); none before the deal.
    virtual std::shared_ptr<Card> getCard(int k) const = 0;
    // Every card of my hand has its node.
    virtual bool hasAllCards() const = 0;
    // My cards are lifted (my turn).
    virtual bool getIsPushUpMyself() const = 0;
    virtual void setIsPushUpMyself(bool lifted) = 0;
    // The faces of my hand record at once, at the current scale.
    virtual void resumeCards() = 0;
    // Card k (or every card without k) visible at the current scale, place and no rotation.
    virtual void checkMyselfCards(std::optional<int> k = std::nullopt) = 0;
    virtual void setFoldTipVisible(bool visible) = 0;
    // The head picture, its frame and the name panel.
    virtual void setHeadVisible(bool visible) = 0;
};

}  // namespace rarov
