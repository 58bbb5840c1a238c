// A whole hand played by taps against the dealing test server: sit down at the free seat (the
// buy-in dialog stands in as the chips it would buy), call before the flop, raise with the slider
// on the flop, bet a quick amount on the turn, check or call the river, then leave. Every request
// the module sent is checked against what the taps asked for.
#include <gtest/gtest.h>

#include "TestServer.h"
#include "acts/DealtTable.h"
#include "common/CMD.h"
#include "common/GameConstants.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;
using nlohmann::json;

class HandByTapsTest : public DealtTableRig {
protected:
    void serveDealer() {
        testserver::DealerOptions d;
        d.seats = 6;
        d.smallBlind = 10;
        d.bigBlind = 20;
        d.seed = 11;
        d.botStyle = testserver::BotStyle::Passive;
        d.playerUin = kRigUin;
        d.think = 0.4;
        d.dealPause = 1.5;
        d.collectPause = 0.5;
        d.boardPause = 1.0;
        d.hands = 1;
        serve(scenario(json::object()), d);
    }
};

TEST_F(HandByTapsTest, SitActThroughAHandAndLeave) {
    serveDealer();
    // The new player's guide would cover the table.
    guideSeen = true;
    loadAndStart();
    ASSERT_TRUE(tableBuilt());

    // A seat without chips buys 2000 at once.
    buyInAtOnce(2000);

    // The free seat's button.
    auto free = freeSeat();
    ASSERT_TRUE(free) << dump();
    tap(*free);
    ASSERT_TRUE(runUntil([&] { return desk()->getUserByUin(kRigUin) != nullptr; }, 10)) << dump();

    std::vector<json> expected = {
        {{"cmd", CMD::INPUT}},
        {{"cmd", CMD::CHECK_CHIP_TO_SET_DOWN}},
        {{"cmd", CMD::EXCAHNGE_CHIPS}},
    };

    // Four turns at most: one street each (passive bots only check and call).
    int turns = 0;
    bool sawSlider = false;
    while (turns < 4) {
        if (!runUntil([&] { return myTurn(); }, 40)) break;
        runFor(0.3);
        ASSERT_TRUE(myTurn()) << dump();
        GameMyBtn& p = panel();
        const std::int64_t r = p.roundChipNum;
        ++turns;
        if (turns == 1) snapshot("acts_hand_my_turn");
        if (turns == 1) {
            // Before the flop: call the big blind (or check from the big blind).
            const bool call = p.minBetNum > 0;
            tap(buttonNode(call ? GC::OPERATE_FOLLOW : GC::OPERATE_LOOK));
            expected.push_back({{"cmd", CMD::FOLLOW}, {"chips", call ? p.minBetNum : 0}});
        } else if (turns == 2 && p.button(GC::OPERATE_ADD)->bolEnabled) {
            // The flop: raise with the slider, a drag of 240 px up from the raise button, then
            // confirm.
            const eng::Vec2 from = centreOf(buttonNode(GC::OPERATE_ADD));
            touchDown(from);
            for (int y = 20; y <= 240; y += 20) touchMove(from + eng::Vec2(0, static_cast<float>(y)));
            touchUp(from + eng::Vec2(0, 240));
            step();
            ASSERT_TRUE(p.sliderOpen()) << dump();
            ASSERT_TRUE(buttonNode(GC::OPERATE_SURE).isVisible());
            EXPECT_DOUBLE_EQ(p.percent(), 50);
            snapshot("acts_hand_slider");
            sawSlider = true;
            const std::int64_t amount = p._getBetNum();
            tap(buttonNode(GC::OPERATE_SURE));
            expected.push_back({{"cmd", CMD::FOLLOW}, {"chips", amount - r}});
        } else if (turns == 3 && p.button(GC::QUICK_ADD_CHILD_TWO)->bolEnabled) {
            // The turn: the second quick bet.
            const std::int64_t amount = p.button(GC::QUICK_ADD_CHILD_TWO)->number;
            tap(buttonNode(GC::QUICK_ADD_CHILD_TWO));
            expected.push_back({{"cmd", CMD::FOLLOW}, {"chips", amount - r}});
        } else {
            const bool call = p.minBetNum > 0;
            tap(buttonNode(call ? GC::OPERATE_FOLLOW : GC::OPERATE_LOOK));
            expected.push_back({{"cmd", CMD::FOLLOW}, {"chips", call ? p.minBetNum : 0}});
        }
        step();
        EXPECT_FALSE(view()->isMyselfOperator()) << "the panel hides on the tap";
    }
    EXPECT_GE(turns, 3) << dump();
    EXPECT_TRUE(sawSlider);

    // The hand ends with its result.
    ASSERT_TRUE(runUntil([&] { return pushed(CMD::RESULT_EVT); }, 40)) << json(tableRequests()).dump() << dump();
    runFor(1);

    // Leave, as the table menu's exit does.
    desk()->setIsSelfExit(true);
    rt->zt.event.dispatch<ET::GAME_MENU_ACTION>(MenuActionArgs{"exit", true});
    ASSERT_TRUE(runUntil([&] { return hostNotices("notifyVokExit") > 0; }, 10));
    expected.push_back({{"cmd", CMD::EXIT}});
    runFor(0.5);
    EXPECT_EQ(hostNotices("notifyVokExit"), 1u) << "the host hears of my exit once";

    // What went out, in order, against what the taps asked for.
    const auto got = tapRequests();
    EXPECT_EQ(json(got).dump(), json(expected).dump());

    // The bodies as the server decoded them.
    const auto buys = server->requestsFor(CMD::EXCAHNGE_CHIPS);
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(wireInt(buys[0]["request"]["exchange_chips"]), 2000);
    EXPECT_EQ(wireInt(buys[0]["request"]["action"]), 1);
    EXPECT_EQ(wireInt(buys[0]["request"]["immediately"]), 1);
    EXPECT_EQ(wireInt(buys[0]["request"]["seat_id"]), 0) << "the free seat is the dealer's seat 0";
    for (const auto& f : server->requestsFor(CMD::FOLLOW)) EXPECT_EQ(wireInt(f["request"]["timeout"]), 0);
}

}  // namespace
}  // namespace rarov::test
