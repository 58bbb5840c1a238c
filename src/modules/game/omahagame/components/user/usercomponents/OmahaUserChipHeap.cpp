/*
 * Works out where each of my cards stands when lifted: its slot's place, raised by the common push
 * height and moved sideways by the fan.
 */
#include "modules/game/omahagame/components/user/usercomponents/OmahaUserChipHeap.h"

#include "modules/game/normalgame/components/user/usercomponents/MySeatHost.h"

namespace rarov {

void OmahaUserChipHeap::initCardPushPos() {
    // Emptied first so a second call does not append; without a host the list stays empty. Entry k
    // - 1 belongs to slot k.
    pushUpCardPos.clear();
    auto parent = host();
    if (!parent) return;
    for (int k = 1; k <= parent->getCardNum(); ++k) {
        const float dx = k <= 4 ? kFan[k - 1] : 0;
        pushUpCardPos.push_back(parent->getCardSlotPosition(k) + eng::Vec2(dx, MySeatHost::CARD_PUSH_UP_Y));
    }
}

}  // namespace rarov
