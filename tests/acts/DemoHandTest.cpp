// The demo's table, served with the dealer's own demo options as scripts/demo serves it, and its
// first hand played by taps as a person would play it: the free seat tapped (the chips already at
// the table sit down without a buy-in), every turn of mine answered with check or call on the
// panel, until the result shows. What I see must be the dealer's hand: the board, my cards, the
// winners' words and every stack; what the server received must be what the taps asked for.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestServer.h"
#include "acts/DealtTable.h"
#include "common/CMD.h"
#include "common/GameConstants.h"
#include "common/Seat.h"
#include "common/Util.h"
#include "game/HandLook.h"
#include "support/SceneDump.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;
using nlohmann::json;

class DemoHandTest : public DealtTableRig {
protected:
    // The rising word a seat shows at the end of a hand ("+120" won, "-40" lost), if any.
    std::string endWordAt(std::int64_t uin) const {
        auto seat = view()->getUserWidgetByUin(uin);
        auto word = seat ? findNode(*seat->node(), "endWord") : nullptr;
        return word && shows(word) ? shownText(*word) : "";
    }
    // The last result push as the dealer sent it.
    json resultPush() const {
        json last;
        for (const auto& p : server->pushes())
            if (p["push"] == CMD::RESULT_EVT) last = p["message"];
        return last;
    }
};

TEST_F(DemoHandTest, TheFirstHandByInjectedTaps) {
    const testserver::DealerOptions options = testserver::DealerOptions::demoTable();
    ASSERT_EQ(options.playerUin, kRigUin) << "the demo's player is the desktop host's account";
    serve(scenario(json::object()), options);
    load();
    // The new player's guide would cover the table.
    guideSeen = true;
    int buyIns = 0;
    rt->zt.event.on<ET::OPEN_VIEW_DIALOG>([&](const DialogOpenParams& p) { buyIns += p.name == "supply"; });
    start();
    ASSERT_TRUE(tableBuilt());
    auto* dealer = server->dealer();
    ASSERT_NE(dealer, nullptr);

    // Five bots and one free seat, which I tap.
    std::vector<std::shared_ptr<UserSeatBtn>> free;
    for (const auto& b : view()->seatButtons())
        if (b->isVisible()) free.push_back(b);
    ASSERT_EQ(free.size(), 1u) << dump();
    const auto tappedSeat = seats::seatOf(free[0]->index, std::nullopt, options.seats);
    ASSERT_TRUE(tappedSeat);
    tap(*free[0]);
    ASSERT_TRUE(runUntil([&] { return desk()->getUserByUin(kRigUin) != nullptr; }, 10)) << dump();
    EXPECT_EQ(buyIns, 0) << "my chips at the table sit down without a buy-in";
    const auto sat = dealer->table().seatOf(kRigUin);
    ASSERT_TRUE(sat);
    EXPECT_EQ(*sat, tappedSeat->value) << "I sit at the seat I tapped";
    const auto sits = server->requestsFor(CMD::CMD_GAME_USER_SIT_DOWN);
    ASSERT_EQ(sits.size(), 1u);
    EXPECT_EQ(wireInt(sits[0]["request"]["seat_id"]), tappedSeat->value);
    EXPECT_EQ(wireInt(sits[0]["request"]["carry_chips"]), 0);
    EXPECT_EQ(dealer->table().seat(*sat).stack, options.playerDeskChips);

    // The seat tap asks whether my chips suffice, then sits.
    std::vector<json> expected = {
        {{"cmd", CMD::INPUT}}, {{"cmd", CMD::CHECK_CHIP_TO_SET_DOWN}}, {{"cmd", CMD::CMD_GAME_USER_SIT_DOWN}}};
    // The dealer's hand as it is dealt (its board and hole cards are cleared with the result).
    std::vector<int> board, myCards;
    auto watch = [&] {
        const auto& t = dealer->table();
        if (t.board().size() > board.size()) board = t.board();
        if (t.handRunning() && myCards.empty()) myCards = t.seat(*sat).cards;
    };
    int turns = 0;
    const double until = now() + 150;
    while (dealer->handsFinished() == 0 && now() < until) {
        step();
        watch();
        if (!myTurn()) continue;
        runFor(0.3);
        watch();
        ASSERT_TRUE(myTurn()) << dump();
        EXPECT_EQ(dealer->handsStarted(), 1) << "I play the first hand";
        GameMyBtn& p = panel();
        const std::int64_t stack = dealer->table().seat(*sat).stack;
        if (turns++ == 0) snapshot("demo_my_turn");
        if (p.minBetNum > 0 && tapIfShown(GC::OPERATE_FOLLOW)) {
            expected.push_back({{"cmd", CMD::FOLLOW}, {"chips", std::min(p.minBetNum, stack)}});
        } else if (p.minBetNum == 0 && tapIfShown(GC::OPERATE_LOOK)) {
            expected.push_back({{"cmd", CMD::FOLLOW}, {"chips", 0}});
        } else {
            // A call of the whole stack is the all-in button's.
            ASSERT_TRUE(tapIfShown(GC::OPERATE_ALLIN)) << dump();
            expected.push_back({{"cmd", CMD::FOLLOW}, {"chips", stack}});
        }
        step();
        EXPECT_FALSE(view()->isMyselfOperator()) << "the panel hides on the tap";
    }
    ASSERT_EQ(dealer->handsFinished(), 1) << json(tableRequests()).dump() << dump();
    EXPECT_GE(turns, 1);
    ASSERT_EQ(myCards.size(), 2u);

    // The result as the dealer sent it: every winner's word shows what the hand gave them.
    const json result = resultPush();
    ASSERT_TRUE(result.contains("net_profits")) << result.dump();
    std::vector<std::pair<std::int64_t, std::int64_t>> winners;
    for (const auto& n : result["net_profits"])
        if (wireInt(n["chips"]) > 0) winners.push_back({wireInt(n["uin"]), wireInt(n["chips"])});
    ASSERT_FALSE(winners.empty()) << result.dump();
    ASSERT_TRUE(runUntil(
        [&] {
            return std::all_of(winners.begin(), winners.end(), [&](const auto& w) {
                return endWordAt(w.first) == "+" + Util::getFormatNumber(w.second);
            });
        },
        6))
        << result.dump() << dump();
    snapshot("demo_result");

    // The board and my cards on screen are the dealer's.
    std::vector<int> shownBoard;
    for (const auto& c : hand::board(*view()).getCards())
        if (c->isVisible() && c->getValue() >= 0 && hand::faceShown(*c)) shownBoard.push_back(c->getValue());
    EXPECT_EQ(shownBoard, board) << dump();
    auto mine = view()->myselfWidget();
    ASSERT_TRUE(mine);
    std::vector<int> shownMine;
    for (int k : {1, 2})
        if (auto c = mine->cards->getCard(k); c && c->isVisible() && hand::faceShown(*c))
            shownMine.push_back(c->getValue());
    EXPECT_EQ(shownMine, myCards) << dump();

    // My hand's name and my chips stay readable beside my shown cards: none of them covers another.
    ASSERT_TRUE(mine->lblCardType->isVisible() && !mine->lblCardType->getString().empty()) << dump();
    const eng::Rect name = worldBox(*mine->lblCardType);
    const eng::Rect chips = worldBox(*mine->imgGoldBg);
    EXPECT_FALSE(name.intersectsRect(chips)) << mine->lblCardType->getString() << dump();
    for (int k : {1, 2}) {
        const eng::Rect card = worldBox(*mine->cards->getCard(k));
        EXPECT_FALSE(name.intersectsRect(card)) << "the hand name on card " << k;
        EXPECT_FALSE(chips.intersectsRect(card)) << "my chips under card " << k;
    }

    // Once the pots have gone to the winners, every stack on screen is the dealer's, mine first.
    const auto& table = dealer->table();
    auto stacksShown = [&] {
        for (int s = 0; s < table.seatCount(); ++s) {
            if (!table.seat(s).occupied()) continue;
            if (chipsAt(view()->getUserWidgetByUin(table.seat(s).uin)) != Util::getFormatNumber(table.seat(s).stack))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(runUntil(stacksShown, 6)) << dump();
    EXPECT_EQ(chipsAt(mine), Util::getFormatNumber(table.seat(*sat).stack));

    // What went out, in order, is what my taps asked for; nothing bought.
    EXPECT_EQ(json(tapRequests()).dump(), json(expected).dump());
    EXPECT_EQ(requests(CMD::EXCAHNGE_CHIPS), 0u);
    for (const auto& f : server->requestsFor(CMD::FOLLOW)) EXPECT_EQ(wireInt(f["request"]["timeout"]), 0);
}

}  // namespace
}  // namespace rarov::test
