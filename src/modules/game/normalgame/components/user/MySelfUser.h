// The local player's own seat: a `User` fixed at place 1 (position class 1). It differs from the
// other seats where the seat core says "on the local player's seat" (the too-many-chips toast,
// the money hidden while away, no auto-play mark). Its face-up cards, the lift on my turn, the
// drag to fold and the show-card eyes come with my seat's own parts.
#pragma once

#include "modules/game/normalgame/components/user/User.h"

namespace rarov {

class MySelfUser : public User {
public:
    static constexpr const char* TAG = "MySelfUser";

    using User::User;
    bool isMySeat() const override { return true; }
};

}  // namespace rarov
