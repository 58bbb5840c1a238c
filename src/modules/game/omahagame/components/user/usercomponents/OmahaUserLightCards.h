// The show-card eyes of my Omaha seat: the ordinary eyes, four of them because the seat holds
// four cards.
#pragma once

#include "modules/game/normalgame/components/user/usercomponents/UserLightCards.h"

namespace rarov {

class OmahaUserLightCards : public UserLightCards {
public:
    static constexpr const char* TAG = "OmahaUserLightCards";
    using UserLightCards::UserLightCards;
};

}  // namespace rarov
