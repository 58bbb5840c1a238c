// What the chip flights and the pot heaps read of, and ask of, a seat widget. The seat widget
// (`User`) implements it, forwarding the bet-stack members to its `SeatBetStack`. Flights hold the
// seat weakly: a seat that is gone when a chip lands gets nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "eng/Math.h"

namespace eng {
class Node;
}

namespace rarov {

class Chip;

// `updateBaseInfo`'s record: the bet type names the action tag; `round_chips` is added to the
// chips shown.
struct SeatBaseInfo {
    std::optional<int> bet_type{};
    std::optional<std::int64_t> round_chips{};
};

class ChipSeat {
public:
    virtual ~ChipSeat() = default;

    // The seat's node (its size and place).
    virtual eng::Node* getSeatNode() = 0;
    // The child layer that carries chips flying into or out of the seat.
    virtual eng::Node* getNodeChipFly() = 0;
    // The bet stack, `_chip`.
    virtual Chip* getBetChip() = 0;
    // The bet stack's top centre, in the seat's space.
    virtual eng::Vec2 getNChipPosition() = 0;
    // The seat's centre, in its parent's space.
    virtual eng::Vec2 getCenPos() = 0;
    // A new chip widget like the bet stack, not placed anywhere.
    virtual std::shared_ptr<Chip> getSameChip() = 0;
    // The seat's burst of winning chips for an amount.
    virtual void showVictoryPartical(std::int64_t amount) = 0;
    // The action tag and money label from the desk record (an empty record: the name again).
    virtual void updateBaseInfo(const SeatBaseInfo& info) = 0;
    // Adds a board's win to the chips shown while several boards are settled.
    virtual void updateMultiCardSettleChips(std::int64_t amount) = 0;
};

}  // namespace rarov
