/*
 * Works out the figures of an all-in insurance offer from the cards and the pot, keeping no state
 * between calls. `analyse` finds the leader over the boards to come and sorts the next cards into
 * outs and tie outs. The premium functions take counts of such outs and read their odds through
 * `oddsFor`. Amounts are whole chips: premium caps round down, pay-outs and presets round up.
 */
#include "Insurance.h"

#include <algorithm>
#include <cmath>

namespace rarov::testserver::insurance {

const std::vector<OddsRow>& oddsSheet() {
    // Few outs pay much, many outs little; from 18 outs on the leader is hardly ahead.
    static const std::vector<OddsRow> sheet = {
        {1, 30},   {2, 16},   {3, 10}, {4, 8},    {5, 6},    {6, 5},    {7, 4.5},  {8, 4},  {9, 3.5},  {10, 3},
        {11, 2.6}, {12, 2.2}, {13, 2}, {14, 1.7}, {15, 1.5}, {16, 1.3}, {17, 1.1}, {18, 1}, {19, 0.8}, {20, 0.6},
    };
    return sheet;
}

double oddsFor(int outs) {
    // Zero odds mean no offer; the functions that divide by the odds test for it first.
    if (outs <= 0) return 0;
    for (const OddsRow& row : oddsSheet())
        if (row.outs == outs) return row.odds;
    return outs >= 20 ? 0.5 : 0;
}

namespace {

// The contenders' scores on a full or partial board.
std::vector<std::uint32_t> scores(Variant variant, const std::vector<Contender>& players,
                                  const std::vector<int>& board) {
    std::vector<std::uint32_t> out;
    out.reserve(players.size());
    for (const Contender& p : players) out.push_back(bestHand(variant, p.hole, board).score);
    return out;
}

}  // namespace

Spot analyse(Variant variant, const std::vector<Contender>& players, const std::vector<int>& board,
             const std::vector<int>& unseen) {
    Spot spot;
    const std::size_t n = players.size();
    spot.equity.assign(n, 0);
    spot.outsOf.assign(n, 0);
    // With fewer than two contenders the leader stays -1, so it must be checked before it serves
    // as an index.
    if (n < 2) return spot;

    // Equity: every board to come, each pot share split among the best hands.
    std::vector<int> full = board;
    double boards = 0;
    // Scores one complete board and splits a single pot among the best hands: a three-way tie adds
    // a third to each. Dividing by `boards` later makes the equities sum to 1.
    auto share = [&] {
        const auto s = scores(variant, players, full);
        const std::uint32_t best = *std::max_element(s.begin(), s.end());
        const double winners = static_cast<double>(std::count(s.begin(), s.end(), best));
        for (std::size_t i = 0; i < n; ++i)
            if (s[i] == best) spot.equity[i] += 1.0 / winners;
        boards += 1;
    };
    const std::size_t need = board.size() >= 5 ? 0 : 5 - board.size();
    if (need == 0) {
        share();
    } else if (need == 1) {
        for (int c : unseen) {
            full.push_back(c);
            share();
            full.pop_back();
        }
    } else {
        // `b` starts after `a`, so each turn and river pair counts once whatever its order: 45
        // unseen cards make 990 boards.
        for (std::size_t a = 0; a < unseen.size(); ++a)
            for (std::size_t b = a + 1; b < unseen.size(); ++b) {
                full.push_back(unseen[a]);
                full.push_back(unseen[b]);
                share();
                full.resize(board.size());
            }
    }
    if (boards > 0)
        for (double& e : spot.equity) e /= boards;
    // On equal equity the contender listed first leads.
    spot.leader = static_cast<int>(std::max_element(spot.equity.begin(), spot.equity.end()) - spot.equity.begin());

    // The outs of the next card, as the hands stand with it.
    const auto lead = static_cast<std::size_t>(spot.leader);
    // Hands are compared with one more card only, so on a three-card board a card that merely
    // gives a draw is no out.
    std::vector<int> next = board;
    for (int c : unseen) {
        next.push_back(c);
        const auto s = scores(variant, players, next);
        next.pop_back();
        bool behind = false, tied = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (i == lead) continue;
            if (s[i] > s[lead]) {
                behind = true;
                ++spot.outsOf[i];
            } else if (s[i] == s[lead]) {
                tied = true;
            }
        }
        // A card on which one player beats the leader and another ties is an out, not a tie out.
        if (behind) {
            spot.outs.push_back(c);
        } else if (tied) {
            spot.tieOuts.push_back(c);
        }
    }
    return spot;
}

// For example, pot 900 on three cards, 12 of 14 outs selected: the odds of 2.2 allow 409, the
// third of the pot 300, and the two outs left over (odds 16) 300 * 16 / 17, so the answer is 282.
std::int64_t maxPremium(std::int64_t pot, int boardCards, int total, int selected) {
    const double odds = oddsFor(selected);
    if (odds <= 0 || selected <= 0 || selected > total) return 0;
    const double p = static_cast<double>(pot);
    double top = std::floor(p / odds);
    // With every out selected this is 0, and the cap for the unselected outs drops away.
    const double left = oddsFor(total - selected);
    if (boardCards == 3) {
        top = std::min(top, std::floor(p / 3));
        if (left > 0) top = std::min(top, std::floor(p / 3 * left / (left + 1)));
    } else if (boardCards == 4) {
        top = std::min(top, p);
        if (left > 0) top = std::min(top, std::floor(p * left / (left + 1)));
    }
    return std::max<std::int64_t>(0, static_cast<std::int64_t>(top));
}

std::int64_t claimFor(std::int64_t premium, int selected) {
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(premium) * oddsFor(selected)));
}

std::int64_t breakEven(std::int64_t stake, int total) {
    const double odds = oddsFor(total);
    return odds > 0 ? static_cast<std::int64_t>(std::ceil(static_cast<double>(stake) / odds)) : 0;
}

// Solves premium * odds = pot - premium: at 8 outs (odds 4) a pot of 1000 gives 200, which pays
// 800.
std::int64_t equalProfit(std::int64_t pot, int total) {
    const double odds = oddsFor(total);
    return odds > 0 ? static_cast<std::int64_t>(std::ceil(static_cast<double>(pot) / (odds + 1))) : 0;
}

}  // namespace rarov::testserver::insurance
