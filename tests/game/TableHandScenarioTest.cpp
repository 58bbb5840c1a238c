// The hand's scripted scenario (tests/scenarios/table-hand.json), played whole against the test
// server as CI runs it and as the desktop build shows it: six players, the blinds, the deal, the
// folds and bets before the flop, the flop, the turn, the river and the result. At chosen moments
// the node tree must show the seats, cards, bet stacks and pot text a player would see; the server
// must have received no desk query (every push agreed with the model) and my show-card request.
#include <gtest/gtest.h>

#include <fstream>

#include "acts/ActsTouch.h"
#include "game/HandLook.h"
#include "game/TableRig.h"
#include "modules/game/normalgame/components/user/MySelfUser.h"

namespace rarov::test {
namespace {

constexpr std::int64_t kAnn = 1001, kBo = 1002, kCy = 1003, kDi = 1004, kEd = 1005;

class TableHandScenarioTest : public TableRig {
protected:
    std::shared_ptr<User> seatOf(std::int64_t uin) const { return view()->getUserWidgetByUin(uin); }
    std::shared_ptr<MySelfUser> mine() const { return std::dynamic_pointer_cast<MySelfUser>(view()->myselfWidget()); }
    // The seat shows its hole cards: cards (mine, or another's while dealt) or the backs' picture.
    bool holdsCards(std::int64_t uin) const {
        auto seat = seatOf(uin);
        if (!seat || !seat->isVisible()) return false;
        auto card = seat->cards->getCard(1);
        auto backs = seat->cards->getReversePokers();
        return (card && card->isVisible()) || (backs && backs->isVisible());
    }
    std::int64_t stackOf(std::int64_t uin) const {
        auto seat = seatOf(uin);
        return seat ? seat->getBetNumber() : -1;
    }
    bool ringOn(std::int64_t uin) const {
        auto seat = seatOf(uin);
        return seat && seat->existTimer();
    }
    std::string pot() const { return hand::potText(*view()); }
    int boardUp() const { return hand::boardFacesUp(*view()); }
    bool myFacesUp() const {
        auto m = mine();
        auto c1 = m ? m->cards->getCard(1) : nullptr;
        auto c2 = m ? m->cards->getCard(2) : nullptr;
        return c1 && c2 && c1->isVisible() && hand::faceShown(*c1) && hand::faceShown(*c2);
    }
    // A tap on my card `k` where the screen shows it.
    void tapMyCard(int k) {
        auto card = mine()->cards->getCard(k);
        tapAt(card->getParent()->convertToWorldSpace(card->getPosition()));
        step();
    }
};

TEST_F(TableHandScenarioTest, AHandPlaysFromTheStartPushToTheResult) {
    std::ifstream file(std::string(RAROV_SOURCE_DIR) + "/tests/scenarios/table-hand.json");
    ASSERT_TRUE(file);
    serve(nlohmann::json::parse(file));
    // The new player's guide would cover the table and take the touches on my cards.
    guideSeen = true;
    loadAndStart();
    ASSERT_TRUE(tableBuilt()) << dump();
    // Six players seated: me at the bottom, the five others on places 2 to 6, nobody in a hand yet.
    ASSERT_TRUE(runUntil([&] { return shownPlaces() == std::vector<int>{2, 3, 4, 5, 6}; }, 5)) << dump();
    EXPECT_TRUE(mine()->isVisible());
    EXPECT_EQ(nameAt(seatOf(kAnn)), "Ann");
    EXPECT_EQ(chipsAt(seatOf(kBo)), "1800");
    EXPECT_FALSE(holdsCards(kAnn));

    // The start: the blinds land in Ann's and Bo's stacks, every seat gets its cards, mine face up.
    ASSERT_TRUE(runUntil([&] { return stackOf(kAnn) == 50 && stackOf(kBo) == 100; }, 5)) << dump();
    EXPECT_EQ(chipsAt(seatOf(kAnn)), "1450");
    ASSERT_TRUE(runUntil([&] { return myFacesUp() && holdsCards(kEd); }, 5)) << dump();
    for (std::int64_t uin : {kAnn, kBo, kCy, kDi, kEd}) EXPECT_TRUE(holdsCards(uin)) << uin << dump();
    EXPECT_EQ(mine()->cards->getCard(1)->getValue(), 40);
    EXPECT_EQ(mine()->cards->getCard(2)->getValue(), 45);
    EXPECT_EQ(pot(), "POT: 150");
    ASSERT_TRUE(runUntil([&] { return ringOn(kCy); }, 5)) << "Cy acts first" << dump();

    // Before the flop: Cy folds (his cards go), Di calls, Ed folds; then my turn lifts my cards.
    ASSERT_TRUE(runUntil([&] { return !holdsCards(kCy); }, 5)) << dump();
    ASSERT_TRUE(runUntil([&] { return stackOf(kDi) == 100; }, 5)) << dump();
    EXPECT_EQ(chipsAt(seatOf(kDi)), "1100");
    ASSERT_TRUE(runUntil([&] { return mine()->isPushUpMyself; }, 5)) << "my turn" << dump();
    ASSERT_TRUE(runUntil([&] { return !holdsCards(kEd); }, 2)) << dump();
    // I mark my second card to show: the eye shows and the server hears of that card only.
    runFor(0.3);
    tapMyCard(2);
    ASSERT_TRUE(runUntil([&] { return requests(8062) == 1; }, 2)) << dump();
    EXPECT_EQ(server->requestsFor(8062)[0]["request"], (nlohmann::json{{"card2", 45}}));
    EXPECT_TRUE(mine()->lightCardEyes->eyes()[1]->isVisible());
    // The server calls for me; my chips fly into my stack and my cards go down.
    ASSERT_TRUE(runUntil([&] { return stackOf(kRigUin) == 100; }, 5)) << dump();
    EXPECT_EQ(chipsAt(mine()), "1900");
    ASSERT_TRUE(runUntil([&] { return !mine()->isPushUpMyself; }, 5)) << dump();

    // The flop gathers the round's bets into the pot and deals three cards.
    ASSERT_TRUE(runUntil([&] { return boardUp() == 3; }, 8)) << dump();
    EXPECT_EQ(pot(), "POT: 400");
    EXPECT_EQ(hand::potHeaps(*view()), 400);
    for (std::int64_t uin : {kRigUin, kAnn, kBo, kDi}) EXPECT_EQ(stackOf(uin), 0) << uin;
    for (std::int64_t uin : {kRigUin, kAnn, kBo, kDi}) EXPECT_TRUE(holdsCards(uin)) << uin;
    for (std::int64_t uin : {kCy, kEd}) EXPECT_FALSE(holdsCards(uin)) << uin;
    EXPECT_TRUE(runUntil([&] { return mine()->lblMyCardType->getString() == "High Card"; }, 1))
        << "my best hand on the flop";
    runFor(0.5);
    snapshot("hand_flop");

    // On the flop Bo bets 200, Di folds, I call, Ann folds: Bo and I are left.
    ASSERT_TRUE(runUntil([&] { return stackOf(kBo) == 200; }, 8)) << dump();
    ASSERT_TRUE(runUntil([&] { return !holdsCards(kDi) && !holdsCards(kAnn); }, 8)) << dump();
    EXPECT_EQ(chipsAt(mine()), "1700");

    // The turn and the river: five cards, the pot of 800 collected.
    ASSERT_TRUE(runUntil([&] { return boardUp() == 4; }, 8)) << dump();
    EXPECT_EQ(pot(), "POT: 800");
    ASSERT_TRUE(runUntil([&] { return boardUp() == 5; }, 8)) << dump();
    EXPECT_EQ(pot(), "POT: 800");
    EXPECT_EQ(hand::potHeaps(*view()), 800);
    EXPECT_TRUE(holdsCards(kBo));
    EXPECT_TRUE(myFacesUp());
    EXPECT_TRUE(runUntil([&] { return mine()->lblMyCardType->getString() == "Pair"; }, 1))
        << "my best hand on the river";
    EXPECT_TRUE(mine()->lblMyCardType->isVisible());
    snapshot("hand_river");

    // The result: the model settles; the server heard no desk query, one entry and my one show request.
    ASSERT_TRUE(runUntil([&] { return desk()->getIsGameOverSettling(); }, 10)) << dump();
    runFor(1);
    EXPECT_EQ(requests(8056), 1u);
    EXPECT_EQ(requests(8061), 0u) << "every push agreed with the model";
    EXPECT_EQ(requests(8068), 0u) << "nobody dragged my cards";
    EXPECT_EQ(requests(8062), 1u);
    EXPECT_EQ(errorNotices(), std::vector<int>{});
}

}  // namespace
}  // namespace rarov::test
