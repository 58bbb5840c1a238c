/*
 * Plays a bots-only hand in one call by starting the table on the given deck, looping over turns
 * and streets with the table checking each bot's amount before it goes in, then taking the result
 * before the table is cleared.
 */
#include "BotHand.h"

namespace rarov::testserver {

std::optional<PokerTable::Result> playBotHand(PokerTable& table, std::vector<int> deck,
                                              const std::function<BotStyle(std::int64_t)>& styleOf,
                                              std::mt19937_64& rng) {
    if (!table.startHand(std::move(deck))) return std::nullopt;
    // Every action ends a turn, every street a round: a hand ends within a bounded count of both.
    for (int steps = 0; table.handRunning() && steps < 10000; ++steps) {
        if (table.liveCount() < 2) break;
        if (table.roundComplete()) {
            if (table.street() == PokerTable::Street::River) break;
            if (table.bettingOver()) table.returnUncalled();
            table.nextStreet();
            continue;
        }
        const int seat = *table.toAct();
        const BotView v = botViewOf(table, seat);
        auto chips = botDecide(styleOf(table.seat(seat).uin), v, rng);
        // An amount the table refuses is replaced by a plain call; if that is refused too, the
        // seat folds, so each turn ends in an action.
        if (chips && table.check(seat, *chips)) chips = v.toCall;
        if (!chips || table.check(seat, *chips)) {
            table.fold(seat);
        } else {
            table.act(seat, *chips);
        }
    }
    table.returnUncalled();
    auto result = table.finish();
    table.clearHand();
    return result;
}

}  // namespace rarov::testserver
