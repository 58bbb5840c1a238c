// The lift of my four Omaha cards on my turn: each rises 20 units and the four fan out, the outer
// cards more, so the lifted row reads as a hand held up.
#pragma once

#include "modules/game/normalgame/components/user/usercomponents/UserChipHeap.h"

namespace rarov {

class OmahaUserChipHeap : public UserChipHeap {
public:
    static constexpr const char* TAG = "OmahaUserChipHeap";
    // Across, for slots 1 to 4.
    static constexpr float kFan[4] = {-4.5f, -1.5f, 1.5f, 4.5f};

    using UserChipHeap::UserChipHeap;

protected:
    void initCardPushPos() override;
};

}  // namespace rarov
