/*
 * Shows or hides the money background and amount together, skipping a widget already released.
 */
#include "modules/game/normalgame/neighbours/SeatParts.h"

#include "eng/Node.h"

namespace rarov {

void InertSeatLift::setMySelfChipHeapVisible(bool visible) {
    if (auto bg = _moneyBg.lock()) bg->setVisible(visible);
    if (auto money = _money.lock()) money->setVisible(visible);
}

}  // namespace rarov
