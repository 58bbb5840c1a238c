// My own seat at the Omaha table: four cards in a row below my head, each covering the right
// half of the one before, so the four stay readable by their corners. Lifted on my turn they rise
// and fan out a little; the show-card eyes sit on the corner that the next card leaves free. The
// rest is the ordinary local seat, which already handles any card count.
#pragma once

#include <optional>

#include "eng/Math.h"
#include "modules/game/normalgame/components/user/MySelfUser.h"

namespace rarov {

class OmahaMySelfUser : public MySelfUser {
public:
    static constexpr const char* TAG = "OmahaMySelfUser";
    // The best-hand label stands this much right of its place in the layout, beside the fourth card.
    static constexpr float kCardTypeShift = 26;
    static constexpr UserLightCards::Offset kEyeOffset{0.25f, 0.15f};

    using MySelfUser::MySelfUser;

protected:
    void adjustElements() override;
    void initMyChipHeap() override;
    void initLittleLightEyes() override;

private:
    // The best-hand label's place in the layout, read before the ordinary seat moves it.
    std::optional<eng::Vec2> _cardTypeLayoutPos;
};

}  // namespace rarov
