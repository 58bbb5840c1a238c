/*
 * Converts card codes to and from two-character text, and ranks sets of cards. evaluate tallies
 * the cards by rank and by suit in one pass, tests the categories from the strongest down, and
 * packs the first that fits, with its deciding ranks, into a single integer, so two hands compare
 * as plain numbers. evaluateOmaha runs evaluate over each permitted pick and keeps the highest
 * score, while bestHand picks between that and one call over the cards pooled together. No state
 * survives a call, and a card set that breaks the rules throws std::invalid_argument instead of
 * getting a score.
 */
#include "HandEvaluator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>

namespace rarov::testserver {

namespace card {

namespace {
// The position in the string carries the meaning: rank is index + 2 and suit is the index itself,
// so reordering either string changes the codes parse and name produce.
constexpr std::string_view kRanks = "23456789TJQKA";
constexpr std::string_view kSuits = "hscd";
}  // namespace

// Case matters, and a ten is written T: "10d" fails on its length and "TD" on its suit. "Td" finds
// index 8 and suit 3, so rank 10 and code 4 x 9 + 3 = 39.
std::optional<int> parse(std::string_view text) {
    if (text.size() != 2) return std::nullopt;
    const auto r = kRanks.find(text[0]);
    const auto s = kSuits.find(text[1]);
    if (r == std::string_view::npos || s == std::string_view::npos) return std::nullopt;
    return make(static_cast<int>(r) + 2, static_cast<int>(s));
}

std::string name(int code) {
    if (!valid(code)) return "??";
    return {kRanks[static_cast<std::size_t>(rankOf(code) - 2)], kSuits[static_cast<std::size_t>(suitOf(code))]};
}

}  // namespace card

namespace {

// The high card of the best five in a row within a mask of ranks (bit r for rank r), the ace
// also counting as 1; 0 when there is none.
int straightHigh(std::uint16_t ranks) {
    // The ace is copied to bit 1 so that the last window, bits 1 to 5, matches A-2-3-4-5 and
    // returns 5. The mask is a by-value copy, so the caller's is untouched.
    if (ranks & (1u << 14)) ranks |= 1u << 1;
    // Going down from the ace makes a run of six or seven ranks give its highest five.
    for (int hi = 14; hi >= 5; --hi) {
        const std::uint16_t need = static_cast<std::uint16_t>(0x1Fu << (hi - 4));
        if ((ranks & need) == need) return hi;
    }
    return 0;
}

// Ranks present in a mask, highest first, skipping those given.
std::vector<int> ranksDown(std::uint16_t mask, std::initializer_list<int> skip = {}) {
    std::vector<int> out;
    for (int r = 14; r >= 2; --r) {
        if (!(mask & (1u << r))) continue;
        if (std::find(skip.begin(), skip.end(), r) != skip.end()) continue;
        out.push_back(r);
    }
    return out;
}

}  // namespace

HandValue evaluate(std::span<const int> cards) {
    if (cards.empty() || cards.size() > 7) throw std::invalid_argument("a hand is 1 to 7 cards");
    std::array<int, 15> counts{};
    std::array<std::uint16_t, 4> suitRanks{};
    std::uint16_t rankMask = 0;
    for (int c : cards) {
        // Validity comes first because the rank and suit taken from the code index the arrays
        // below.
        if (!card::valid(c)) throw std::invalid_argument("not a card code: " + std::to_string(c));
        const int r = card::rankOf(c), s = card::suitOf(c);
        if (suitRanks[static_cast<std::size_t>(s)] & (1u << r)) throw std::invalid_argument("a card twice");
        ++counts[static_cast<std::size_t>(r)];
        suitRanks[static_cast<std::size_t>(s)] |= static_cast<std::uint16_t>(1u << r);
        rankMask |= static_cast<std::uint16_t>(1u << r);
    }
    // Ranks by how many of each there are, highest first.
    auto withCount = [&](int n) {
        // "At least n", so quads also appear among the trips and pairs, and trips among the pairs;
        // the tests below count on this.
        std::vector<int> out;
        for (int r = 14; r >= 2; --r)
            if (counts[static_cast<std::size_t>(r)] >= n) out.push_back(r);
        return out;
    };
    // With at most seven cards only one suit can reach five, so the loop cannot have to choose
    // between two.
    int flushSuit = -1;
    for (int s = 0; s < 4; ++s)
        if (std::popcount(suitRanks[static_cast<std::size_t>(s)]) >= 5) flushSuit = s;

    HandCategory category = HandCategory::HighCard;
    std::vector<int> ranks;  // the five (or fewer) ranks that decide, in order; 1 is a low ace
    bool suited = false;

    auto run = [](int hi) {
        std::vector<int> r;
        for (int k = 0; k < 5; ++k) r.push_back(hi - k);
        return r;
    };
    auto take = [](std::vector<int> head, const std::vector<int>& rest, std::size_t total) {
        for (int r : rest) {
            if (head.size() >= total) break;
            head.push_back(r);
        }
        return head;
    };
    const std::size_t five = std::min<std::size_t>(5, cards.size());
    const auto quads = withCount(4), trips = withCount(3), pairs = withCount(2);

    // Looks at the flush suit's own ranks, not rankMask: 9h 8h 7h 6h 2h with 5c holds a straight
    // and a flush, but no straight flush.
    if (int hi = flushSuit >= 0 ? straightHigh(suitRanks[static_cast<std::size_t>(flushSuit)]) : 0) {
        category = hi == 14 ? HandCategory::RoyalFlush : HandCategory::StraightFlush;
        ranks = run(hi);
        suited = true;
    } else if (!quads.empty()) {
        category = HandCategory::Quads;
        const int q = quads[0];
        ranks = take({q, q, q, q}, ranksDown(rankMask, {q}), five);
    } else if (!trips.empty() && pairs.size() >= 2) {
        category = HandCategory::FullHouse;
        const int t = trips[0];
        // The trips are in pairs too, hence the need for two entries. K K K 7 7 7 2 gives pairs
        // {13, 7}: the kings are the three and the sevens fill in as the pair.
        const int p = pairs[0] == t ? pairs[1] : pairs[0];
        ranks = {t, t, t, p, p};
    } else if (flushSuit >= 0) {
        category = HandCategory::Flush;
        ranks = ranksDown(suitRanks[static_cast<std::size_t>(flushSuit)]);
        ranks.resize(5);
        suited = true;
    } else if (int hi = straightHigh(rankMask)) {
        category = HandCategory::Straight;
        // A wheel becomes 5 4 3 2 1, which scores below a six-high straight.
        ranks = run(hi);
    } else if (!trips.empty()) {
        category = HandCategory::Trips;
        const int t = trips[0];
        ranks = take({t, t, t}, ranksDown(rankMask, {t}), five);
    } else if (pairs.size() >= 2) {
        category = HandCategory::TwoPairs;
        const int a = pairs[0], b = pairs[1];
        // A third pair can supply the kicker: A A K K Q Q J skips aces and kings and takes a
        // queen.
        ranks = take({a, a, b, b}, ranksDown(rankMask, {a, b}), five);
    } else if (!pairs.empty()) {
        category = HandCategory::Pair;
        const int p = pairs[0];
        ranks = take({p, p}, ranksDown(rankMask, {p}), five);
    } else {
        ranks = ranksDown(rankMask);
        ranks.resize(five);
    }

    HandValue v;
    v.category = category;
    // The category sits above five 4-bit ranks, the first highest, so it outweighs them all. A
    // pair of kings with A 9 4 is 0x1DDE94. Missing ranks in a short hand stay 0.
    v.score = static_cast<std::uint32_t>(category) << 20;
    for (std::size_t i = 0; i < ranks.size(); ++i) v.score |= static_cast<std::uint32_t>(ranks[i]) << (16 - 4 * i);
    // The cards behind the ranks: an unused card of each rank, of the flush's suit when suited.
    std::vector<bool> used(cards.size(), false);
    for (int r : ranks) {
        // Rank 1 exists only for scoring; the card behind it is an ace, coded as 14.
        const int want = r == 1 ? 14 : r;
        for (std::size_t i = 0; i < cards.size(); ++i) {
            if (used[i] || card::rankOf(cards[i]) != want) continue;
            if (suited && card::suitOf(cards[i]) != flushSuit) continue;
            used[i] = true;
            v.best.push_back(cards[i]);
            break;
        }
    }
    return v;
}

HandValue evaluateOmaha(std::span<const int> hole, std::span<const int> board) {
    if (hole.size() < 2 || hole.size() > 4) throw std::invalid_argument("Omaha holds 2 to 4 hole cards");
    if (board.size() > 5) throw std::invalid_argument("a board is at most 5 cards");
    std::vector<int> all(hole.begin(), hole.end());
    all.insert(all.end(), board.begin(), board.end());
    // Checked over hole and board together, since evaluate sees just one pick at a time and would
    // miss a duplicate whose two copies never fall in the same pick.
    std::sort(all.begin(), all.end());
    if (std::adjacent_find(all.begin(), all.end()) != all.end()) throw std::invalid_argument("a card twice");

    const std::size_t fromBoard = std::min<std::size_t>(3, board.size());
    // Every choice of `fromBoard` board cards, as bit masks.
    std::vector<unsigned> boardPicks;
    // A full board gives 10 of 32 masks; an empty one gives the single mask 0, so the hole pairs
    // are still evaluated.
    for (unsigned m = 0; m < (1u << board.size()); ++m)
        if (static_cast<std::size_t>(std::popcount(m)) == fromBoard) boardPicks.push_back(m);
    std::optional<HandValue> best;
    std::vector<int> five;
    for (std::size_t a = 0; a < hole.size(); ++a) {
        for (std::size_t b = a + 1; b < hole.size(); ++b) {
            for (unsigned m : boardPicks) {
                five = {hole[a], hole[b]};
                for (std::size_t i = 0; i < board.size(); ++i)
                    if (m & (1u << i)) five.push_back(board[i]);
                HandValue v = evaluate(five);
                // On equal scores the pick found first stays.
                if (!best || v.score > best->score) best = std::move(v);
            }
        }
    }
    // Two hole cards and one board pick are the least there can be, so best is set here.
    return *best;
}

HandValue bestHand(Variant variant, std::span<const int> hole, std::span<const int> board) {
    // Hold'em has no rule on how many hole cards count, so the board alone may be the best hand.
    if (variant == Variant::Omaha) return evaluateOmaha(hole, board);
    std::vector<int> all(hole.begin(), hole.end());
    all.insert(all.end(), board.begin(), board.end());
    return evaluate(all);
}

}  // namespace rarov::testserver
