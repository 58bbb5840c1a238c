// Three hands played whole against the test server (tests/scenarios/three-hands.json), as CI runs
// them: a showdown with a side pot, an all-in whose board is run twice, and a hand after which I buy
// the rest of the board. Each hand ends with exactly one end report, which brings the next hand.
#include <gtest/gtest.h>

#include <fstream>

#include "acts/ActsTouch.h"
#include "game/HandLook.h"
#include "game/TableRig.h"
#include "modules/game/normalgame/components/user/MySelfUser.h"

namespace rarov::test {
namespace {

constexpr std::int64_t kAnn = 1001;
constexpr std::int64_t kBo = 1002;

class TableSessionTest : public TableRig {
protected:
    std::shared_ptr<User> seatOf(std::int64_t uin) const { return view()->getUserWidgetByUin(uin); }
    bool handShown(std::int64_t uin) const {
        auto seat = seatOf(uin);
        auto card = seat ? seat->cards->getCard(1) : nullptr;
        return card && card->isVisible() && hand::faceShown(*card);
    }
    std::string dumpNow() const { return dumpScene(*view()); }
    static bool has(const std::string& dump, const std::string& line) { return dump.find(line) != std::string::npos; }
    int cardsOnBoard() const { return static_cast<int>(hand::board(*view()).getCards().size()); }
    void tapNode(const std::string& name) {
        auto node = findNode(*view(), name);
        ASSERT_TRUE(node) << name;
        tapAt(worldPosition(*node));
    }
};

TEST_F(TableSessionTest, AShowdownARunTwiceAndARestOfBoardPurchase) {
    std::ifstream file(std::string(RAROV_SOURCE_DIR) + "/tests/scenarios/three-hands.json");
    ASSERT_TRUE(file);
    serve(nlohmann::json::parse(file));
    // The new player's guide would cover the table.
    guideSeen = true;
    loadAndStart();
    ASSERT_TRUE(tableBuilt());
    // ---- hand 1: the showdown, a main pot for Ann and a side pot for Bo ----
    ASSERT_TRUE(runUntil([&] { return handShown(kAnn) && handShown(kBo); }, 30)) << dump();
    EXPECT_EQ(hand::boardFacesUp(*view()), 5);
    runFor(0.5);
    snapshot("settle_showdown");
    EXPECT_EQ(requests(8023), 0u) << "the display has not ended";
    ASSERT_TRUE(runUntil([&] { return requests(8023) == 1; }, 10)) << dump();
    {
        const std::string d = dumpNow();
        EXPECT_TRUE(has(d, "lbl_desk_pool_chip") && has(d, "hidden")) << d;
        EXPECT_EQ(cardsOnBoard(), 0) << "the table was cleared with the report";
        EXPECT_EQ(desk()->getTotalChips(), 0);
    }
    EXPECT_TRUE(server->requestsFor(8023)[0].empty() || server->requestsFor(8023)[0].is_object());
    // ---- hand 2: run twice ----
    ASSERT_TRUE(runUntil([&] { return cardsOnBoard() == 3 + 2 + 2; }, 40)) << dump();
    runFor(2.5);
    snapshot("settle_two_runs");
    {
        const auto& cards = hand::board(*view()).getCards();
        ASSERT_EQ(cards.size(), 7u);
        const float h = cards[3]->getContentSize().height;
        EXPECT_NEAR(cards[3]->getPositionY(), -h / 2 - 10, 0.5) << "run 1 on its own row";
        EXPECT_NEAR(cards[5]->getPositionY(), cards[0]->getPositionY(), 0.5) << "run 2 on the board's row";
    }
    EXPECT_EQ(requests(8023), 1u);
    ASSERT_TRUE(runUntil([&] { return requests(8023) == 2; }, 20)) << dump();
    // ---- hand 3: the rest of the board, bought by me ----
    ASSERT_TRUE(runUntil([&] { return shows(findNode(*view(), "panel_showleftcards")); }, 40)) << dump();
    {
        const std::string d = dumpNow();
        auto price = findNode(*view(), "lbl_leftcard");
        ASSERT_TRUE(price);
        EXPECT_EQ(shownText(*price), "5") << d;
    }
    tapNode("btn_leftcards");
    ASSERT_TRUE(runUntil([&] { return requests(8043) == 1; }, 5)) << dump();
    EXPECT_FALSE(shows(findNode(*view(), "panel_showleftcards")));
    ASSERT_TRUE(runUntil([&] { return cardsOnBoard() == 5 && hand::board(*view()).getCards()[4]->isVisible(); }, 5))
        << dump();
    runFor(1.2);
    snapshot("settle_rest_of_board");
    EXPECT_EQ(requests(8023), 2u) << "the reveal holds the clearing back";
    ASSERT_TRUE(runUntil([&] { return requests(8023) == 3; }, 10)) << dump();
    runFor(2);
    EXPECT_EQ(requests(8023), 3u) << "one end report per hand";
    EXPECT_EQ(requests(8061), 0u) << "every push agreed with the model";
}

}  // namespace
}  // namespace rarov::test
