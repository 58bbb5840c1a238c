/*
 * Works out who is owed what from the stakes of one hand, with no state kept between calls.
 * buildPots cuts the stakes into layers at each distinct live amount, and splitPot divides the
 * chips of one pot. uncalledPart does not lower the stake it reports on, so a caller that returns
 * those chips must take them off before building pots.
 */
#include "Pots.h"

#include <algorithm>

namespace rarov::testserver {

std::optional<Uncalled> uncalledPart(std::span<const Stake> stakes) {
    const Stake* top = nullptr;
    std::int64_t second = 0;
    for (const Stake& s : stakes) {
        if (!top || s.chips > top->chips) {
            // The old leader becomes the runner-up: for 50, 100, 80 second goes 0, 50, 80, which
            // leaves 20 uncalled.
            if (top) second = std::max(second, top->chips);
            top = &s;
        } else {
            second = std::max(second, s.chips);
        }
    }
    if (!top || top->chips <= second) return std::nullopt;
    return Uncalled{top->seat, top->chips - second};
}

std::vector<Pot> buildPots(std::span<const Stake> stakes) {
    std::vector<std::int64_t> levels;
    for (const Stake& s : stakes)
        if (s.live && s.chips > 0) levels.push_back(s.chips);
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());

    std::vector<Pot> pots;
    std::int64_t below = 0;
    for (std::int64_t level : levels) {
        Pot pot;
        for (const Stake& s : stakes) {
            // With 30 folded and 50 and 100 live, level 50 takes 30 + 50 + 50 and level 100 takes
            // 0 + 0 + 50.
            pot.chips += std::clamp(s.chips, below, level) - below;
            if (s.live && s.chips >= level) pot.eligible.push_back(s.seat);
        }
        below = level;
        if (!pots.empty() && pots.back().eligible == pot.eligible) {
            pots.back().chips += pot.chips;
        } else {
            pots.push_back(std::move(pot));
        }
    }
    std::int64_t above = 0;
    for (const Stake& s : stakes) above += std::max<std::int64_t>(0, s.chips - below);
    if (above > 0) {
        // Without a live stake there are no levels, so all the chips go into one pot with nobody
        // eligible.
        if (pots.empty()) pots.push_back(Pot{});
        pots.back().chips += above;
    }
    return pots;
}

std::vector<std::int64_t> splitPot(std::int64_t chips, std::size_t winners) {
    if (winners == 0) return {};
    const auto n = static_cast<std::int64_t>(winners);
    std::vector<std::int64_t> shares(winners, chips / n);
    // The remainder is smaller than n, so the index stays in range: 100 among 3 gives 34, 33, 33.
    for (std::int64_t i = 0; i < chips % n; ++i) ++shares[static_cast<std::size_t>(i)];
    return shares;
}

}  // namespace rarov::testserver
