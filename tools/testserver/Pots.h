// The pots of a hand from what each player put in: the uncalled top of the largest stake, the
// main pot and side pots with the players who may win each, and the split of a pot with its odd
// chips.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rarov::testserver {

// What one seat put into the hand; folded seats (and players who left) are not live.
struct Stake {
    int seat = -1;
    std::int64_t chips = 0;
    bool live = false;
};

struct Pot {
    std::int64_t chips = 0;
    std::vector<int> eligible;  // live seats, in the order of the stakes given
};

struct Uncalled {
    int seat = -1;
    std::int64_t chips = 0;
};

// The part of the largest stake that nobody matched, when one seat put in more than any other.
std::optional<Uncalled> uncalledPart(std::span<const Stake> stakes);

// The main pot first, then each side pot; neighbouring pots with the same players are one pot.
// Chips of folded seats above the largest live stake go to the last pot.
std::vector<Pot> buildPots(std::span<const Stake> stakes);

// Each winner's share of `chips`; the odd chips go one by one to the winners in the order given
// (the dealer gives them from the first seat after the button).
std::vector<std::int64_t> splitPot(std::int64_t chips, std::size_t winners);

}  // namespace rarov::testserver
