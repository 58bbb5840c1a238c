// The arithmetic of all-in insurance for the dealing test server: the room's odds by outs count,
// who leads an all-in by equity over every board still to come, the outs (cards that put the
// leader behind) and tie outs of the next card, and the premium range and pay-out of a purchase.
// The range follows the client's own rules, so an amount the purchase panel offers is one the
// server takes; the server computes every figure itself from the cards and the pots.
#pragma once

#include <cstdint>
#include <vector>

#include "HandEvaluator.h"

namespace rarov::testserver::insurance {

// One row of the room's odds table: the pay-out per chip of premium for a count of outs.
struct OddsRow {
    int outs = 0;
    double odds = 0;
};

// The room's table, 1 to `kMostOuts` outs; more outs than that are not insured.
const std::vector<OddsRow>& oddsSheet();
inline constexpr int kMostOuts = 20;
// The odds of `outs` outs as the client reads the sheet: its row, else 0.5 from 20 outs on, else 0.
double oddsFor(int outs);

// A player still in the hand.
struct Contender {
    int seat = -1;
    std::vector<int> hole;
};

// An all-in spot before the river.
struct Spot {
    int leader = -1;             // index into the contenders
    std::vector<double> equity;  // per contender, its share of the pots over every board to come
    std::vector<int> outs;       // next cards on which somebody beats the leader
    std::vector<int> tieOuts;    // next cards on which the best of the others ties the leader
    std::vector<int> outsOf;     // per contender, the next cards on which it beats the leader
};

// The spot of the contenders on a board of three or four cards, over the cards nobody sees.
Spot analyse(Variant variant, const std::vector<Contender>& players, const std::vector<int>& board,
             const std::vector<int>& unseen);

// The highest premium for `selected` of `total` outs (tie outs among them) on a pot, with the
// board at `boardCards` cards: the odds cap, the turn's third of the pot, and the cap the
// unselected outs leave.
std::int64_t maxPremium(std::int64_t pot, int boardCards, int total, int selected);
// What a purchase pays when one of its outs comes.
std::int64_t claimFor(std::int64_t premium, int selected);
// The offer's presets with every out selected: the premium whose pay-out covers the stake, and
// the one whose pay-out equals the pot less the premium.
std::int64_t breakEven(std::int64_t stake, int total);
std::int64_t equalProfit(std::int64_t pot, int total);

}  // namespace rarov::testserver::insurance
