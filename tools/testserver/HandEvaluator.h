// Hand values for the dealing test server: the best five of up to seven cards (hold'em), or of two
// hole cards and three board cards (Omaha), as the client's hand type code (0 high card ... 8
// straight flush, 9 royal flush; the client names type t by its text list entry t + 1), a score
// that orders any two hands, and the cards that make it.
//
// Cards are the wire's codes: 4 x (rank - 1) + suit, rank 2 to 14 (14 the ace), suit 0 hearts,
// 1 spades, 2 clubs, 3 diamonds; so the codes of a deck run from 4 to 55.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rarov::testserver {

namespace card {
inline constexpr int kFirst = 4;
inline constexpr int kLast = 55;
constexpr int rankOf(int code) { return code / 4 + 1; }
constexpr int suitOf(int code) { return code % 4; }
constexpr int make(int rank, int suit) { return 4 * (rank - 1) + suit; }
constexpr bool valid(int code) { return code >= kFirst && code <= kLast; }
// "As", "Td", "2c": rank 2-9, T, J, Q, K, A and suit h, s, c, d.
std::optional<int> parse(std::string_view text);
std::string name(int code);
}  // namespace card

enum class HandCategory : int {
    HighCard = 0,
    Pair = 1,
    TwoPairs = 2,
    Trips = 3,
    Straight = 4,
    Flush = 5,
    FullHouse = 6,
    Quads = 7,
    StraightFlush = 8,
    RoyalFlush = 9,
};

struct HandValue {
    HandCategory category = HandCategory::HighCard;
    // Higher wins; equal scores split the pot.
    std::uint32_t score = 0;
    // The cards used, at most five, in the order that ranks them (a wheel ends with its ace).
    std::vector<int> best;
};

// The best hand of 1 to 7 distinct valid cards. With fewer than five cards only pairs, trips and
// quads count, and the kickers are the cards there are.
HandValue evaluate(std::span<const int> cards);

// The best hand of exactly two of the hole cards (two to four) and three of the board, or all of
// the board while it has fewer than three: before the flop, the best pair of hole cards alone.
HandValue evaluateOmaha(std::span<const int> hole, std::span<const int> board);

enum class Variant { Holdem, Omaha };

constexpr int holeCardCount(Variant variant) { return variant == Variant::Omaha ? 4 : 2; }
// The hand a player's hole cards make with the board under the variant's rule.
HandValue bestHand(Variant variant, std::span<const int> hole, std::span<const int> board);

}  // namespace rarov::testserver
