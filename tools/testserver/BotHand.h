// One whole hand of a table where only bots sit, played at once: the same table rules, the same
// hand values and the same bots' choices as a dealt hand, without turns, pauses or pushes. A
// tournament's tables away from the clients play their hands this way.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "Bots.h"
#include "PokerTable.h"

namespace rarov::testserver {

// Plays a hand from `deck` to its result, each bot by its style; none when the table cannot
// start one (fewer than two stacks). The table is cleared for the next hand after.
std::optional<PokerTable::Result> playBotHand(PokerTable& table, std::vector<int> deck,
                                              const std::function<BotStyle(std::int64_t uin)>& styleOf,
                                              std::mt19937_64& rng);

}  // namespace rarov::testserver
