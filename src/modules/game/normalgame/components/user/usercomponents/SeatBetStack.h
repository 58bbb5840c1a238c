// The bet stack of a seat: the chips the player has put in during the betting round, a `Chip`
// beside the seat at the offset and on the side of its position class (`hashIndex`). Blinds and
// bets fly into it; at the end of the round the table view takes it (`collectBet`) and flies it
// to the pot. The all-in mark is checked again after each of these moves.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "cache/desk/DeskRecords.h"
#include "common/Util.h"
#include "eng/Math.h"
#include "eng/Node.h"
#include "eng/WeakFactory.h"
#include "modules/game/normalgame/components/chip/Chip.h"

namespace rarov {

class SeatHost;

// A blind, ante or forced bet at the start of a hand.
struct MustSpendArgs {
    std::optional<std::int64_t> chips;
    std::optional<int> size_blind{};
};

class SeatBetStack {
public:
    static constexpr const char* TAG = "SeatBetStack";
    static constexpr int kStackZ = 5;

    // The stack's offset (from the seat's lower-left corner) and amount side, by position class.
    struct Place {
        eng::Vec2 offset;
        int direction;
    };
    using PointTable = std::array<Place, 9>;
    static const PointTable& getChipPointTable();

    explicit SeatBetStack(std::weak_ptr<SeatHost> seat);
    SeatBetStack(const SeatBetStack&) = delete;
    SeatBetStack& operator=(const SeatBetStack&) = delete;

    // Builds the stack on the seat, empty and hidden.
    void initChip();
    // A new chip like the stack, for a flight back into the seat.
    std::shared_ptr<Chip> getSameChip() const;
    // Flies a blind or ante in; the flight's seconds, or 0 when there is nothing to fly.
    float mustSpendBet(const MustSpendArgs& args);
    // A bet push's acting player (`bet_type`, `chips` left, `bet_chips` just bet); the flight's
    // seconds, or 0.
    float bet(const cache::DeskUserInfo& op);
    // A bet flies in; on arrival the all-in mark is checked and the view's wait before collecting
    // the bets is shortened. Returns the flight's seconds.
    float flyChipAnimation(std::int64_t chips);
    // The stack as a chip picture in world coordinates, and its amount; nothing for an empty stack.
    std::optional<std::pair<std::shared_ptr<ChipSprite>, std::int64_t>> collectBet() const;
    std::int64_t getBetNumber() const { return _chip ? _chip->number : 0; }
    eng::Vec2 getChipHeapPos() const { return getNChipPosition(); }
    eng::Vec2 getNChipPosition() const;
    void checkAllIn();
    void hideAllIn();
    // Empty here; the local player's seat moves its stack below the raise button.
    virtual void moveChipToPosition(int /*kind*/, eng::Vec2 /*world*/) {}
    virtual ~SeatBetStack() = default;

    Chip* getChip() const { return _chip.get(); }
    // Empties and hides the stack (a new hand, a refresh, the seat rotation).
    void reset();

    const PointTable& pointTable;

private:
    const Place& place() const;
    UserFlyChipForBetArgs flight(std::int64_t chips, float delay, float move, float wait) const;

    std::weak_ptr<SeatHost> _seat;
    std::shared_ptr<Chip> _chip;
    eng::WeakFactory<SeatBetStack> _weak{this};
};

}  // namespace rarov
