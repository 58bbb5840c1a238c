/*
 * Supplies the seat's default access to the live table model and finds a card slot's node by a
 * name that depends on the seat's half of the table.
 */
#include "modules/game/normalgame/components/user/usercomponents/SeatHost.h"

#include <string>

#include "eng/Node.h"
#include "eng/ui/Widget.h"
#include "modules/game/normalgame/components/WidgetSupport.h"

namespace rarov {

std::shared_ptr<cache::Desk> SeatHost::getDesk() const { return widgets::desk(); }

// An odd seat count gives the left half one more: of 9 places, 1 to 5.
bool SeatHost::isLeftHalf(SeatPlace index, int total) { return index.value <= (total + 1) / 2; }

std::shared_ptr<eng::Node> SeatHost::getCardSlot(int i) {
    eng::Node* seat = getSeatNode();
    if (!seat) return nullptr;
    const std::string name =
        isLeftHalf(getIndex(), getTotal()) ? "card_" + std::to_string(i) : "card_" + std::to_string(i + 2) + "_0";
    return seat->findDescendantByName(name);
}

}  // namespace rarov
