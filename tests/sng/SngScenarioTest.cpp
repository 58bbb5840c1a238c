// The sit-and-go scenario (tests/scenarios/sng-table.json) played against the test server: the
// running contest's clock counts to the raise, the server's auto-play notice brings up my panel,
// and a tap on it reaches the server as the stop request.
#include <gtest/gtest.h>

#include <fstream>

#include "acts/ActsTouch.h"
#include "game/TableRig.h"
#include "modules/game/snggame/SNGameView.h"
#include "modules/game/snggame/components/AutoPlay.h"

namespace rarov::test {
namespace {

class SngScenarioTest : public TableRig {};

TEST_F(SngScenarioTest, TheServersAutoPlayComesAndATapAsksToStopIt) {
    std::ifstream file(std::string(RAROV_SOURCE_DIR) + "/tests/scenarios/sng-table.json");
    ASSERT_TRUE(file);
    serve(nlohmann::json::parse(file));
    guideSeen = true;
    loadAndStart({{"gameType", 51}});
    ASSERT_TRUE(tableBuilt(30));
    auto table = std::dynamic_pointer_cast<SNGameView>(view());
    ASSERT_TRUE(table) << dump();
    runFor(1);
    const std::string clock = view()->layoutRefs().text("lbl_desk_time")->getString();
    EXPECT_TRUE(clock.rfind("00:03:5", 0) == 0 || clock == "00:04:00") << clock;
    EXPECT_EQ(view()->layoutRefs().text("lbl_desk_bigblind")->getString(), "25/50");
    snapshot("sng_running");

    auto* panel = table->autoPlayPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(runUntil([&] { return panel->isVisibleInTree(); }, 20)) << dump();
    snapshot("sng_autoplay");
    tap(*panel);
    ASSERT_TRUE(runUntil([&] { return requests(8301) == 1; }, 5));
}

}  // namespace
}  // namespace rarov::test
