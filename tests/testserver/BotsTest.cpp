// The dealer's bots against each other on a real table: every choice they make is one the table
// takes, at hold'em and under Omaha's pot limit, where their biggest bets stop at the limit.
#include "Bots.h"

#include <gtest/gtest.h>

#include "PokerTable.h"

namespace rarov::testserver {
namespace {

// Each place from the last down to the second is swapped with one drawn by below(), so the deck
// keeps every card exactly once and its order depends only on the generator's state.
std::vector<int> shuffled(std::mt19937_64& rng) {
    std::vector<int> deck;
    for (int c = card::kFirst; c <= card::kLast; ++c) deck.push_back(c);
    for (std::size_t i = deck.size() - 1; i > 0; --i) std::swap(deck[i], deck[below(rng, i + 1)]);
    return deck;
}

struct Tally {
    int refused = 0;
    int atTheLimit = 0;  // bets that stopped at the pot limit with chips left behind
    int showdowns = 0;
};

// The generator's seed is fixed, so a failing hand comes back on the next run with the same
// number.
Tally playHands(Variant variant, int hands) {
    PokerTable::Config config;
    config.variant = variant;
    PokerTable table(config);
    std::mt19937_64 rng(11);
    const BotStyle styles[] = {BotStyle::Passive, BotStyle::Aggressive, BotStyle::Aggressive,
                               BotStyle::Random,  BotStyle::Random,     BotStyle::AllIn};
    // The styles are indexed by seat, so the table may have at most six seats.
    for (int s = 0; s < table.seatCount(); ++s) table.sit(s, 100 + s, "bot", 2000);
    Tally tally;
    for (int hand = 0; hand < hands; ++hand) {
        // A stack of 350 gets 1650 and is back at 2000; this keeps the bets deep enough for many
        // hands. It comes before the sum below is taken, so added chips do not count as made ones.
        for (int s = 0; s < table.seatCount(); ++s)
            if (table.seat(s).stack < 400) table.addChips(s, 2000 - table.seat(s).stack);
        auto stacks = [&] {
            std::int64_t sum = 0;
            for (int s = 0; s < table.seatCount(); ++s) sum += table.seat(s).stack;
            return sum;
        };
        const std::int64_t before = stacks();
        if (!table.startHand(shuffled(rng))) {
            ADD_FAILURE() << "no hand " << hand;
            break;
        }
        EXPECT_EQ(table.seat(0).cards.size(), static_cast<std::size_t>(holeCardCount(variant)));
        while (table.liveCount() > 1) {
            // Checked before anyone is asked to act: toAct() is dereferenced without a test, which
            // needs a round that still waits for a seat.
            if (table.roundComplete()) {
                if (table.street() == PokerTable::Street::River) break;
                table.nextStreet();
                continue;
            }
            const int s = *table.toAct();
            const BotView v = botViewOf(table, s);
            const auto chips = botDecide(styles[s], v, rng);
            if (!chips) {
                table.fold(s);
                continue;
            }
            if (const auto refusal = table.check(s, *chips)) {
                ++tally.refused;
                ADD_FAILURE() << "seat " << s << " (" << botStyleName(styles[s]) << ") put in " << *chips
                              << ", refused " << static_cast<int>(*refusal);
                // A refused bet leaves the turn where it was; folding moves the hand on, so one
                // failure does not repeat forever.
                table.fold(s);
                continue;
            }
            // With 20 already in this round, a limit of 120 and 500 behind, putting in 100 counts.
            // Putting in the whole stack is an all-in, not a stop at the limit, even when both
            // amounts are equal.
            if (v.roundBet + *chips == v.maxRaiseTo && *chips < v.stack) ++tally.atTheLimit;
            table.act(s, *chips);
        }
        // Chips nobody called go back before the hand is settled, and the sum is compared only
        // after the table is cleared, when all chips should be in the stacks again.
        table.returnUncalled();
        if (table.finish().showdown) ++tally.showdowns;
        table.clearHand();
        EXPECT_EQ(stacks(), before) << "hand " << hand << " lost or made chips";
    }
    return tally;
}

// The hold'em run must never stop at a limit, and the Omaha run must do so at least once; without
// that second check the pot limit could go untested while no bet was refused.
TEST(BotsTest, EveryChoiceIsOneTheTableTakes) {
    const Tally holdem = playHands(Variant::Holdem, 300);
    EXPECT_EQ(holdem.refused, 0);
    EXPECT_EQ(holdem.atTheLimit, 0) << "no limit below all in at hold'em";
    const Tally omaha = playHands(Variant::Omaha, 300);
    EXPECT_EQ(omaha.refused, 0);
    EXPECT_GT(omaha.atTheLimit, 0) << "the pushes of the aggressive bots stop at the pot";
    EXPECT_GT(omaha.showdowns, 0);
}

}  // namespace
}  // namespace rarov::testserver
