// Sitting down without chips against the dealing test server: the seat tap finds too few chips,
// "supply" opens with the server's supply information, OK buys the chips for that seat and the
// server seats the player, whom the table then shows at the bottom with the chips bought.
#include <gtest/gtest.h>

#include "TestServer.h"
#include "common/CMD.h"
#include "dialogs/DialogRig.h"
#include "modules/game/normalgame/dialog/SupplyInDesk.h"

namespace rarov::test {
namespace {

using json = nlohmann::json;

class BuyInAtTheTableTest : public DialogRig {
protected:
    // Three seats, two of them the dealer's bots; blinds 10/20, so the carry range is 800 to 8000
    // and the buy-in list 800, 2000, 8000.
    void serveDealer() {
        testserver::DealerOptions d;
        d.seats = 3;
        d.botStyle = testserver::BotStyle::Passive;
        d.playerUin = kRigUin;
        d.playerGold = 50000;
        // The statistics request is not the dealer's: answered, so no time-out toast shows.
        serve(scenario({{"8064", {{"message", json::object()}}}}), d);
    }
};

TEST_F(BuyInAtTheTableTest, AStandingPlayerBuysChipsForTheSeatAndIsSeated) {
    serveDealer();
    loadAndStart();
    ASSERT_TRUE(tableBuilt()) << dump();
    runFor(0.5);
    ASSERT_TRUE(dialogs());
    auto seat = freeSeat();
    ASSERT_TRUE(seat) << dump();
    const auto place = seat->index;
    const auto seatId = view()->getRightIndex(place);
    ASSERT_TRUE(seatId);

    tap(seat);
    ASSERT_TRUE(
        runUntil([&] { return dialog<SupplyInDesk>("supply") && !dialog<SupplyInDesk>("supply")->isWaiting(); }, 3))
        << dumpDialogs();
    EXPECT_EQ(requests(CMD::CMD_GAME_USER_SIT_DOWN), 0u) << "no chips: no sit-down yet";
    EXPECT_EQ(textOf("supply", "lbl_carry_min"), "800");
    EXPECT_EQ(textOf("supply", "lbl_carry_limit"), "8000");
    EXPECT_EQ(textOf("supply", "lbl_carry_num"), "800") << "it starts at the carry minimum";
    runFor(0.2);

    // (2000 - 800) / 7200 of the track is a sixth: a tap there selects the middle entry.
    tapAt(trackPoint(1.0 / 6));
    EXPECT_EQ(textOf("supply", "lbl_carry_num"), "2000");
    EXPECT_EQ(widget("supply", "btn_ok")->getOpacity(), 255);
    tap(widget("supply", "btn_ok"));
    EXPECT_FALSE(dialog("supply")) << "OK closes it";

    ASSERT_TRUE(runUntil([&] { return desk()->getSitDownByUin(kRigUin) && !view()->isRollingSeat(); }, 5)) << dump();
    const auto exchanges = bodies(CMD::EXCAHNGE_CHIPS);
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(exchanges[0]["exchange_chips"], "2000");
    EXPECT_EQ(exchanges[0]["seat_id"], seatId->value) << "the place tapped, as the server's seat";
    EXPECT_EQ(view()->getMeIndex(), seatId);
    EXPECT_EQ(chipsAt(view()->myInitselfWidget()), "2000") << dump();
    EXPECT_FALSE(seat->isVisible()) << "the seat is taken";
}

}  // namespace
}  // namespace rarov::test
