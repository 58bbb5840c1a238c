// Another player's seat at the Omaha table: four hole cards. The right half of the ring takes its
// four slots from "card_1_0" to "card_4_0" (the left half from "card_1" to "card_4"), a face-down
// hand is the small four-card picture, and shown cards lie at four fixed places across the seat.
// A shown card keeps the slot of the card that already holds its value, so a voluntary show of
// two of four face-up cards lights those two where they lie.
#pragma once

#include "modules/game/normalgame/components/user/User.h"

namespace rarov {

class OmahaUser : public User {
public:
    static constexpr const char* TAG = "OmahaUser";
    // Another player's shown cards, and their places across the seat's middle.
    static constexpr float SCALE_SHOW_CARD = 0.6f;
    static constexpr float kShowOffsets[4] = {-30, -10, 10, 30};
    // A card made for a voluntary show rises this far above its slot.
    static constexpr float kShowRise = 10;

    using User::User;

    // The hole cards' deal; at the reveal of every hand the four turn up at this seat's places.
    void giveCard(const GiveCardArgs& args) override;
    void showCardByIndex(std::optional<int> value, int k, bool instant) override;
    void showCard(const ShowCardArgs& show) override;
    void showMyCard(const ShowCardArgs& show) override;
    // The shown values placed on the seat's slots: a value the seat's card k holds stays in slot
    // k, the others fill the free slots in order. `card1` to `card4` are rewritten to it.
    ShowCardArgs alignShown(const ShowCardArgs& show) const;
    // Slot i: "card_i" in the left half of the ring, "card_i_0" in the right.
    std::shared_ptr<eng::Node> getCardSlot(int i) override;

protected:
    eng::ErrorOr<void> initDifRightHandCards() override;
};

}  // namespace rarov
