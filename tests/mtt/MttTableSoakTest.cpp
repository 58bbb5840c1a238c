// Whole hands of a tournament against the dealing test server's tournament, on the manual clock:
// I play my turns as the ordinary soak's player does, through blind rises, a bust's rebuy window
// and the table moves the server makes as tables break (each move rebuilds the table). Every hand
// goes out under the tournament's numbers, no push disagrees with the model (no desk query beyond
// those of my entries), the self-check finds nothing it cannot repair, and the table's footprint
// does not grow from the first hands to the last.
//
// The dealing server deals a tournament only where it knows the "mtt" table kind; elsewhere the
// test is skipped. RAROV_SOAK_HANDS sets the number of hands.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "cache/desk/MTTDesk.h"
#include "common/CMD.h"
#include "common/GameConstants.h"
#include "game/TableRig.h"
#include "modules/game/mttgame/MTTGameController.h"
#include "modules/game/mttgame/MTTGameView.h"
#include "support/SoakPlay.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;

class MttSoakTest : public TableRig {
protected:
    std::shared_ptr<cache::MTTDesk> mttDesk() const { return std::dynamic_pointer_cast<cache::MTTDesk>(desk()); }
};

TEST_F(MttSoakTest, HandsGoOutUnderTheTournamentsNumbersAcrossTableMovesAndLeaveNothingBehind) {
    const auto kind = testserver::tableKindFromName("mtt");
    if (!kind) GTEST_SKIP() << "this dealing server deals no tournament";
    testserver::DealerOptions deal = SoakPlay::dealerOptions(0, *kind);
    deal.seats = 6;
    deal.churn = 0;
    deal.seed = 41;
    SoakPlay play{*this, *kind};
    // Event 0: the event the server runs, whatever its number.
    play.useTable(deal, {{"gameType", GC::GAME_TYPE_UNION_MTT}, {"mttEventId", 0}});
    const int hands = SoakPlay::soakHands();
    auto served = play.serveAndLoad(hands);
    ASSERT_TRUE(served) << served.error().reason;
    play.watchSelfCheck();
    auto seated = play.startAtTable();
    ASSERT_TRUE(seated) << seated.error().reason;
    ASSERT_TRUE(std::dynamic_pointer_cast<MTTGameView>(view())) << "not the tournament table" << dump();

    // The tables I was at: a table move builds a new controller.
    std::weak_ptr<GameController> table;
    std::size_t tables = 0;
    std::vector<Footprint> prints;
    std::vector<int> levels;
    int results = 0;
    play.play(
        hands,
        [&] {
            ++results;
            if (auto d = mttDesk()) {
                const int level = d->getBlindLevel();
                if (levels.empty() || levels.back() != level) levels.push_back(level);
            }
        },
        [&](const Footprint& quiet) { prints.push_back(quiet); },
        [&] {
            if (auto c = controller(); c && c != table.lock()) {
                table = c;
                ++tables;
            }
            auto d = mttDesk();
            return !(d && d->isMatchGameOver());
        });
    ASSERT_GT(results, 0) << "no hand reached my table" << dump();

    EXPECT_GT(play.logged(CMD::CMD_MTT_FOLLOW_BET_REQ) + play.logged(CMD::CMD_MTT_USER_GIVE_UP_REQ), 0u) << "I played";
    EXPECT_EQ(play.logged(CMD::FOLLOW) + play.logged(CMD::GIVEUP), 0u) << "an ordinary number went out";
    EXPECT_GT(play.logged(CMD::CMD_MTT_CLIENT_START_GAME_REQ), 0u) << "hands ended";
    // One desk query per table entered at most: a push that disagreed with the model asks again.
    EXPECT_LE(play.logged(CMD::CMD_MTT_QUERY_PLAYER_DESK_REQ), tables) << "a push disagreed with the model";
    EXPECT_EQ(play.unrepaired(), 0) << play.firstUnrepaired();
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end())) << ::testing::PrintToString(levels);

    const auto windows = footprintWindows(prints);
    std::string figures;
    for (const auto& w : windows) {
        figures += std::string(" ") + w.name + " " + std::to_string(w.first) + "->" + std::to_string(w.last);
        EXPECT_LE(w.last, w.first) << w.name << " grew from " << w.first << " to " << w.last << " over "
                                   << prints.size() << " hands";
    }
    std::printf("tournament soak: %d hands at %zu tables, levels %s:%s\n", results, tables,
                ::testing::PrintToString(levels).c_str(), figures.c_str());
}

}  // namespace
}  // namespace rarov::test
