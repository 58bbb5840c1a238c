// Whole Omaha hands at nine seats against the dealing test server's Omaha table, played as the
// soak plays hold'em: every table request goes out under an Omaha number, no push disagrees with
// the model, the self-check finds nothing it cannot repair, and nothing grows from the first
// hands to the last.
//
// RAROV_SOAK_HANDS sets the number of hands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "cache/desk/OmahaDesk.h"
#include "common/CMD.h"
#include "game/TableRig.h"
#include "support/SoakPlay.h"

namespace rarov::test {
namespace {

class OmahaSoakTest : public TableRig {
protected:
    SoakPlay play{*this, testserver::TableKind::omaha()};

    // Every command the client sent, from the server's log.
    std::multiset<int> sentCommands() const {
        std::multiset<int> out;
        std::ifstream in(dir.path() / "requests.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object()) out.insert(j.value("cmd", 0));
        }
        return out;
    }
};

TEST_F(OmahaSoakTest, HandsGoOutUnderOmahaNumbersAndLeaveNothingBehind) {
    const int hands = SoakPlay::soakHands();
    auto served = play.serveAndLoad(hands);
    ASSERT_TRUE(served) << served.error().reason;
    play.watchSelfCheck();
    auto seated = play.startAtTable();
    ASSERT_TRUE(seated) << seated.error().reason;
    ASSERT_TRUE(std::dynamic_pointer_cast<cache::OmahaDesk>(desk()));
    const std::size_t entryQueries = play.logged(CMD::CMD_OMAHA_QUERY_PLAYER_DESK);

    std::vector<Footprint> prints;
    int shownFourCards = 0;
    play.play(
        hands,
        [&] {
            for (const auto& u : desk()->getUserList())
                if (u->cards.size() == 4 && std::all_of(u->cards.begin(), u->cards.end(), [](int c) { return c >= 0; }))
                    ++shownFourCards;
        },
        [&](const Footprint& quiet) { prints.push_back(quiet); });
    ASSERT_EQ(static_cast<int>(prints.size()), hands) << dump();

    EXPECT_GT(play.logged(CMD::CMD_OMAHA_GAME_FOLLOW_BET), 0u) << "I played";
    EXPECT_GT(play.logged(CMD::CMD_OMAHA_CLIENT_NTF_START_GAME), 0u) << "hands ended";
    EXPECT_GT(shownFourCards, 0) << "no showdown of four cards";
    EXPECT_EQ(play.logged(CMD::CMD_OMAHA_QUERY_PLAYER_DESK), entryQueries) << "a push disagreed with the model";
    EXPECT_EQ(play.unrepaired(), 0) << play.firstUnrepaired();

    // No number of the ordinary table's map went out where the Omaha map has the key.
    auto ordinary = cache::Desk::create<cache::Desk>(rt->cache->deskContext());
    const auto& omaha = desk()->getReqCmd();
    const auto sent = sentCommands();
    for (const auto& [key, cmd] : ordinary->getReqCmd().entries()) {
        if (omaha.has(key) && omaha.getReqCmd(key) != cmd) {
            EXPECT_EQ(sent.count(cmd), 0u) << key << " went out under the ordinary " << cmd;
        }
    }
    EXPECT_EQ(sent.count(CMD::INPUT), 0u) << "the ordinary enter";

    const auto windows = footprintWindows(prints);
    ASSERT_FALSE(windows.empty());
    for (const auto& w : windows) EXPECT_LE(w.last, w.first) << w.name << " grew from " << w.first << " to " << w.last;
}

}  // namespace
}  // namespace rarov::test
