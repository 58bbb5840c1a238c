// Many whole hands at nine seats against the dealing test server, on the manual clock: mixed bots
// that bet, raise and go all in (side pots), fold to one player, leave and come, and my own seat
// that sits, calls, folds, goes all in and buys back in. After every hand the table's footprint is
// recorded (nodes, running actions, scheduler entries, bus handlers, the desk model's records, the
// hand-record pages held); nothing may grow from the first hands to the last, no push may disagree
// with the model (the module would query the desk) and the self-check may find nothing it cannot
// repair.
//
// RAROV_SOAK_HANDS sets the number of hands (CI runs a short soak; the README gives the full one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "common/CMD.h"
#include "game/TableRig.h"
#include "support/SoakPlay.h"

namespace rarov::test {
namespace {

class SoakTest : public TableRig {
protected:
    SoakPlay play{*this};
};

TEST_F(SoakTest, HandsLeaveNothingBehind) {
    const int hands = SoakPlay::soakHands();
    auto served = play.serveAndLoad(hands);
    ASSERT_TRUE(served) << served.error().reason;
    // The self-check's unrepairable mismatches are logged before the table is refreshed.
    play.watchSelfCheck();
    auto seated = play.startAtTable();
    ASSERT_TRUE(seated) << seated.error().reason;

    // The queries of the entry itself; every later one would be a push the model disagreed with.
    const std::size_t entryQueries = play.logged(CMD::QUERY_DESK_ON_SHOW) + play.logged(CMD::CMD_QUERY_DESK_REQ);
    auto* dealer = server->dealer();
    ASSERT_NE(dealer, nullptr);
    std::vector<Footprint> prints;
    int sidePots = 0, foldedToOne = 0;
    std::set<std::int64_t> players;
    play.play(
        hands,
        [&] {
            // The result as the model took it: side pots (all-ins of different sizes), a hand
            // won before the river (everyone folded to one), and who was at the table.
            sidePots += desk()->getResult().size() >= 2;
            foldedToOne += desk()->getShareCards().size() < 5;
            for (const auto& u : desk()->getUserList())
                if (u->uin) players.insert(*u->uin);
        },
        [&](const Footprint& quiet) { prints.push_back(quiet); });
    ASSERT_EQ(static_cast<int>(prints.size()), hands) << "the dealer finished " << dealer->handsFinished() << dump();

    EXPECT_GT(play.logged(CMD::FOLLOW), 0u) << "I played";
    EXPECT_GT(sidePots, 0) << "no hand with side pots";
    EXPECT_GT(foldedToOne, 0) << "no hand folded to one player";
    EXPECT_GT(players.size(), 9u) << "nobody left or came";
    EXPECT_EQ(play.logged(CMD::QUERY_DESK_ON_SHOW) + play.logged(CMD::CMD_QUERY_DESK_REQ), entryQueries)
        << "a push disagreed with the desk model: " << play.logged(CMD::QUERY_DESK_ON_SHOW) << " desk queries, "
        << play.logged(CMD::CMD_QUERY_DESK_REQ) << " room queries";
    EXPECT_EQ(play.unrepaired(), 0) << play.firstUnrepaired();

    const auto windows = footprintWindows(prints);
    ASSERT_FALSE(windows.empty());
    for (const auto& w : windows)
        EXPECT_LE(w.last, w.first) << w.name << " grew from " << w.first << " to " << w.last << " over " << hands
                                   << " hands";
}

}  // namespace
}  // namespace rarov::test
