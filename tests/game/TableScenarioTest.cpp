// The table's scripted scenario (tests/scenarios/table-seats.json), played whole against the test
// server as CI runs it: players come and go, and a push whose fingerprint does not match the model
// is answered by one desk query that rebuilds the table.
#include <gtest/gtest.h>

#include <fstream>

#include "game/TableRig.h"

namespace rarov::test {
namespace {

class TableScenarioTest : public TableRig {};

TEST_F(TableScenarioTest, TheSeatsScenarioEndsOnTheServersTable) {
    std::ifstream file(std::string(RAROV_SOURCE_DIR) + "/tests/scenarios/table-seats.json");
    ASSERT_TRUE(file);
    serve(nlohmann::json::parse(file));
    loadAndStart();
    ASSERT_TRUE(tableBuilt(30));

    // Ann sits at seat 3 (place 4 of six, seat 0 at the bottom).
    ASSERT_TRUE(runUntil([&] { return nameAt(place(4)) == "Ann" && place(4)->isVisible(); }, 5)) << dump();
    EXPECT_EQ(chipsAt(place(4)), "1200");
    // She stands up, sits again at seat 2, and leaves.
    ASSERT_TRUE(runUntil([&] { return !place(4)->isVisible(); }, 5)) << dump();
    ASSERT_TRUE(runUntil([&] { return place(3)->isVisible() && nameAt(place(3)) == "Ann"; }, 5)) << dump();
    ASSERT_TRUE(runUntil([&] { return !place(3)->isVisible(); }, 5)) << dump();
    EXPECT_EQ(requests(8061), 0u) << "every push so far agreed with the model";

    // The forged sit-down is not drawn; the query's table is.
    ASSERT_TRUE(runUntil([&] { return requests(8061) == 1; }, 5)) << dump();
    EXPECT_FALSE(place(5)->isVisible()) << "Bo is not drawn from the push" << dump();
    ASSERT_TRUE(runUntil([&] { return place(5)->isVisible(); }, 5)) << dump();
    runFor(1);
    EXPECT_EQ(nameAt(place(5)), "Bo");
    EXPECT_EQ(shownPlaces(), std::vector<int>{5});
    EXPECT_EQ(nameAt(view()->myInitselfWidget()), "desktop");
    EXPECT_EQ(requests(8061), 1u);
    EXPECT_EQ(hostNoticesNamed("notifyVokSuccess").size(), 1u);
}

}  // namespace
}  // namespace rarov::test
