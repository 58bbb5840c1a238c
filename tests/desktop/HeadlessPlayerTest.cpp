// The desktop build's test player (--autoplay) against the in-process dealing server, fed the
// frames as the binary feeds it: at a table of bots that go all in every hand, with a short stack,
// it loses its chips, stands, buys in again through the buy-in dialog and is dealt in again, so a
// long headless run keeps playing; asked to say a line, it says it through the chat panel.
#include <gtest/gtest.h>

#include <optional>

#include "HeadlessPlayer.h"
#include "TestServer.h"
#include "acts/DealtTable.h"
#include "common/CMD.h"
#include "eng/Label.h"
#include "modules/game/normalgame/components/ChatInDesk.h"
#include "support/SceneDump.h"

namespace rarov::test {
namespace {

using nlohmann::json;

class HeadlessPlayerTest : public DealtTableRig {};

TEST_F(HeadlessPlayerTest, LosesItsChipsBuysInAgainAndIsDealtIn) {
    testserver::DealerOptions options = testserver::DealerOptions::demoTable();
    options.botStyle = testserver::BotStyle::AllIn;
    options.bots = 2;
    // Five big blinds: the first all-in I call takes them all.
    options.playerDeskChips = 100;
    options.think = 0.3;
    options.dealPause = 1.5;
    options.boardPause = 0.5;
    options.collectPause = 0.3;
    options.handGap = 1;
    // The statistics request is not the dealer's: answered, so no time-out toast lies over the table.
    serve(scenario({{"8064", {{"message", json::object()}}}}), options);
    loadAndStart();
    ASSERT_TRUE(tableBuilt()) << dump();
    auto* dealer = server->dealer();
    ASSERT_NE(dealer, nullptr);

    desktop::HeadlessPlayer player(
        {.play = true, .shotsDir = "", .openPanel = "", .say = "", .riskShots = "", .dialogShots = ""},
        [](const std::string&) { return false; });
    bool seated = false, stoodUp = false;
    std::optional<int> handOfTheBuyIn;
    int dealtAfter = 0;
    const double until = now() + 240;
    while (now() < until && dealtAfter == 0) {
        step();
        ASSERT_TRUE(player.frame(kFrame));
        const bool atSeat = dealer->table().seatOf(kRigUin).has_value();
        if (seated && !atSeat) stoodUp = true;
        seated = atSeat;
        if (stoodUp && !handOfTheBuyIn && !server->requestsFor(CMD::EXCAHNGE_CHIPS).empty() && atSeat)
            handOfTheBuyIn = dealer->handsStarted();
        if (handOfTheBuyIn && dealer->handsStarted() > *handOfTheBuyIn && dealer->table().handRunning() &&
            !dealer->table().seat(*dealer->table().seatOf(kRigUin)).cards.empty())
            dealtAfter = dealer->handsStarted();
    }
    ASSERT_TRUE(stoodUp) << "I never lost my chips in " << dealer->handsFinished() << " hands" << dump();
    const auto buys = server->requestsFor(CMD::EXCAHNGE_CHIPS);
    ASSERT_EQ(buys.size(), 1u) << json(tableRequests()).dump() << dump();
    // The dialog's amount: the room's carry minimum, forty big blinds, for the seat I tapped.
    EXPECT_EQ(wireInt(buys[0]["request"]["exchange_chips"]), 40 * options.bigBlind);
    EXPECT_TRUE(buys[0]["request"].contains("seat_id"));
    ASSERT_TRUE(handOfTheBuyIn) << "the buy-in did not seat me" << dump();
    EXPECT_GT(dealtAfter, 0) << "not dealt in after the buy-in" << dump();
    EXPECT_FALSE(player.failed());
}

// With a panel to open (--open-panel statistics) it opens the statistics by the table's button
// once seated and a hand has ended, and again after each of its turns, which hide every panel.
TEST_F(HeadlessPlayerTest, OpensTheStatisticsOnceAHandHasEndedAndAgainAfterItsTurns) {
    testserver::DealerOptions options = testserver::DealerOptions::demoTable();
    options.botStyle = testserver::BotStyle::Passive;
    options.bots = 2;
    options.think = 0.3;
    options.dealPause = 1.5;
    options.boardPause = 0.5;
    options.collectPause = 0.3;
    options.handGap = 1;
    serve(scenario(json::object()), options);
    loadAndStart();
    ASSERT_TRUE(tableBuilt()) << dump();
    auto* dealer = server->dealer();
    ASSERT_NE(dealer, nullptr);

    desktop::HeadlessPlayer player(
        {.play = true, .shotsDir = "", .openPanel = "statistics", .say = "", .riskShots = "", .dialogShots = ""},
        [](const std::string&) { return false; });
    std::optional<int> handsAtOpening;
    bool hiddenByMyTurn = false, openedAgain = false;
    const double until = now() + 180;
    while (now() < until && !openedAgain) {
        step();
        ASSERT_TRUE(player.frame(kFrame));
        const auto& panel = view()->profitInDesk();
        const bool shown = panel && panel->node()->isVisible();
        if (shown && !handsAtOpening) handsAtOpening = dealer->handsFinished();
        if (handsAtOpening && view()->isMyselfOperator() && !shown) hiddenByMyTurn = true;
        if (hiddenByMyTurn && shown) openedAgain = true;
    }
    ASSERT_TRUE(handsAtOpening) << "the panel never opened" << dump();
    EXPECT_GE(*handsAtOpening, 1) << "opened before a hand had ended";
    EXPECT_TRUE(dealer->table().seatOf(kRigUin).has_value());
    EXPECT_TRUE(openedAgain) << "not opened again after my turn" << dump();
    EXPECT_GE(requests(CMD::PERIOD_STAT), 2u) << "each opening fetches the statistics";
}

// --say: it sits down, types the line into the chat panel and sends it; the line shows in the
// panel once the dealer has pushed it back to the table.
TEST_F(HeadlessPlayerTest, SaysALineThroughTheChatPanelOnceSeated) {
    testserver::DealerOptions options = testserver::DealerOptions::demoTable();
    options.bots = 2;
    serve(scenario({{"8064", {{"message", json::object()}}}}), options);
    loadAndStart();
    ASSERT_TRUE(tableBuilt()) << dump();
    desktop::HeadlessPlayer player(
        {.play = false, .shotsDir = "", .openPanel = "", .say = "good luck all", .riskShots = "", .dialogShots = ""},
        [](const std::string&) { return false; });
    auto said = [&] {
        auto* panel = dynamic_cast<ChatInDesk*>(view()->chatInDesk().get());
        if (!panel || panel->rows().empty()) return false;
        auto bubble = eng::ui::findWidget(panel->rows().back(), "img_text_content_bg");
        auto label = bubble ? std::dynamic_pointer_cast<eng::Label>(bubble->getChildByName("lbl_txt")) : nullptr;
        return label && label->getString() == "good luck all";
    };
    const double until = now() + 30;
    while (now() < until && !said()) {
        step();
        ASSERT_TRUE(player.frame(kFrame));
    }
    ASSERT_TRUE(said()) << dump();
    const auto lines = server->requestsFor(CMD::CHAT);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["request"]["content"], "good luck all");
    EXPECT_TRUE(server->dealer()->table().seatOf(kRigUin).has_value()) << "said once seated";
}

}  // namespace
}  // namespace rarov::test
