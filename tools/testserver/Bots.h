// The dealing test server's players: simple seeded bots that look at their cards, the board and
// the bet they face, and choose a legal amount. "passive" checks or calls whatever it holds,
// "aggressive" raises good hands and sometimes bluffs, "random" picks among the legal kinds of
// action, "allin" pushes often (side pots); "mixed" gives every bot one of the others. Under a pot
// limit a push is the largest raise the limit allows.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "HandEvaluator.h"

namespace rarov::testserver {

enum class BotStyle { Passive, Aggressive, Random, AllIn, Mixed };

std::optional<BotStyle> botStyleFromName(std::string_view name);
const char* botStyleName(BotStyle style);

// What a bot sees when it has to act; amounts are whole chips, round totals where named so.
struct BotView {
    std::vector<int> hole;
    std::vector<int> board;
    std::int64_t toCall = 0;      // chips still needed to call (at most the stack)
    std::int64_t stack = 0;       // chips behind
    std::int64_t roundBet = 0;    // already in this betting round
    std::int64_t currentBet = 0;  // the round total to match
    std::int64_t minRaiseTo = 0;  // the least round total a raise reaches
    std::int64_t maxRaiseTo = 0;  // the most the round total may reach: all in, or the pot limit
    std::int64_t pot = 0;         // everything in the middle
    bool mayRaise = true;
    Variant variant = Variant::Holdem;
};

class PokerTable;
// What the seat to act sees of the table.
BotView botViewOf(const PokerTable& table, int seat);

// Uniform in [0, 1), the same on every machine for the same generator state.
double uniform01(std::mt19937_64& rng);
// A whole number in [0, n), without the bias of a plain modulo.
std::uint64_t below(std::mt19937_64& rng, std::uint64_t n);

// How good the hand looks, 0 to 1.
double handStrength(Variant variant, const std::vector<int>& hole, const std::vector<int>& board);

// The chips to put in now (0 checks), or none to fold. Mixed is not a playing style: give each
// bot its own with `pickStyle`.
std::optional<std::int64_t> botDecide(BotStyle style, const BotView& view, std::mt19937_64& rng);
BotStyle pickStyle(BotStyle style, std::mt19937_64& rng);

}  // namespace rarov::testserver
