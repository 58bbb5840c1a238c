// Touches on my cards while they are lifted on my turn: a drag far enough upward folds (the fold
// request, then the panel hidden), a shorter one or a downward one brings the cards back, one
// that never passes 10 px on both axes moves nothing; a tap toggles a card's show-card eye, and
// each toggle tells the server which cards to show.
#include <gtest/gtest.h>

#include "eng/EventDispatcher.h"
#include "game/HandFixture.h"

namespace rarov::test {
namespace {

class MySeatTouchTest : public HandFixture {
protected:
    void SetUp() override {
        HandFixture::SetUp();
        if (HasFatalFailure()) return;
        // An event has one handler: these note what my cards raised and pass it on to the table.
        rt->zt.event.on<ET::NET_GIVEUP_REQ>([this](const GiveUpReqArgs& a) {
            seen.push_back("fold");
            controller()->processGiveUpReq(a);
        });
        rt->zt.event.on<ET::GAME_HIDE_MY_TURNS_BNT>([this] {
            seen.push_back("hide panel");
            controller()->hideMyTurnsBnt();
        });
        rt->zt.event.on<ET::SHOW_CARDS_REQ>([this](const ShowCardsReqArgs& a) { shown.push_back(a.cards); });
    }
    // A hand whose first turn is mine, dealt and lifted; `myStatus` is my status in the push.
    void myTurn(int myStatus = 1030) {
        players[0].status = myStatus;
        pushMessage(ET::NET_GAME_STAR_EVT, CMD::GAME_STAR_EVT, "EvtGameStart",
                    "status: 1 dealer_seatid: 0 next_uin: " + std::to_string(kRigUin) + " " + handUsersText(players) +
                        "play_info { cards: 40 cards: 45 }");
        advance(6);
        ASSERT_TRUE(mine()->isPushUpMyself) << dump();
    }
    std::shared_ptr<Card> card(int k) const { return mine()->cards->getCard(k); }
    eng::Vec2 onScreen(int k) const { return card(k)->getParent()->convertToWorldSpace(card(k)->getPosition()); }
    eng::Vec2 raised(int k) const { return mine()->myChipHeap->getPushUpCardsPos()[static_cast<std::size_t>(k - 1)]; }
    eng::Vec2 slotOf(int k) const { return mine()->cards->getSlotPosition(k); }

    // Down on card 1, a move by `by`, up there. Returns where card 1 stood before the release.
    eng::Vec2 drag(eng::Vec2 by) {
        auto* events = eng::Director::getInstance()->getEventDispatcher();
        const eng::Vec2 from = onScreen(1);
        events->dispatchTouchBegan(from);
        events->dispatchTouchMoved(from + by);
        const eng::Vec2 held = card(1)->getPosition();
        events->dispatchTouchEnded(from + by);
        return held;
    }
    void tap(int k) {
        auto* events = eng::Director::getInstance()->getEventDispatcher();
        events->dispatchTouchBegan(onScreen(k));
        events->dispatchTouchEnded(onScreen(k));
    }

    std::vector<std::string> seen;
    std::vector<std::map<int, int>> shown;
};

struct DragCase {
    const char* name;
    eng::Vec2 by;
    bool moves;  // the cards follow the finger
    bool folds;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class MySeatDragTest : public MySeatTouchTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(MySeatDragTest, ADragOfMyLiftedCards) {
    const DragCase& c = GetParam();
    myTurn();
    const eng::Vec2 held = drag(c.by);
    if (c.moves) {
        EXPECT_LT(held.distance(raised(1) + c.by), 0.5f) << "card 1 follows the finger";
    } else {
        EXPECT_LT(held.distance(raised(1)), 0.5f) << "card 1 stays on its raised place";
    }
    EXPECT_FALSE(mine()->imgMoveToFoldMaster->isVisible()) << "the fold guide goes with the finger";
    advance(0.5);
    if (c.folds) {
        EXPECT_EQ(seen, (std::vector<std::string>{"fold", "hide panel"}));
    } else {
        EXPECT_EQ(seen, std::vector<std::string>{});
        EXPECT_TRUE(mine()->isPushUpMyself);
        EXPECT_LT(card(1)->getPosition().distance(raised(1)), 0.5f) << "back on the raised place";
        EXPECT_LT(card(2)->getPosition().distance(raised(2)), 0.5f);
    }
    EXPECT_EQ(shown.size(), 0u) << "a drag is no tap";
}

INSTANTIATE_TEST_SUITE_P(Drags, MySeatDragTest,
                         ::testing::Values(DragCase{"FifteenUpFiveAsideNeverMoves", {5, 15}, false, false},
                                           DragCase{"TwoHundredUpTwentyAsideFolds", {20, 200}, true, true},
                                           DragCase{"AHundredAndTwentyUpReturns", {20, 120}, true, false},
                                           DragCase{"TwoHundredDownNeverFolds", {20, -200}, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MySeatTouchTest, AFoldDragLowersMyCardsIntoTheirSlots) {
    myTurn();
    drag({20, 200});
    advance(0.5);
    // The panel hidden by the fold took the lift back before the drag's end looked again.
    EXPECT_FALSE(mine()->isPushUpMyself);
    EXPECT_LT(card(1)->getPosition().distance(slotOf(1)), 0.5f);
    EXPECT_LT(card(2)->getPosition().distance(slotOf(2)), 0.5f);
}

TEST_F(MySeatTouchTest, AllInMyCardsNeitherMoveNorFoldButATapStillMarksACard) {
    myTurn(1040);
    const eng::Vec2 held = drag({20, 200});
    EXPECT_LT(held.distance(raised(1)), 0.5f);
    advance(0.5);
    EXPECT_EQ(seen, std::vector<std::string>{});
    tap(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (std::map<int, int>{{1, 40}}));
}

TEST_F(MySeatTouchTest, TapsToggleTheEyesAndEachToggleSendsTheCardsToShow) {
    myTurn();
    const auto& eyes = mine()->lightCardEyes->eyes();
    tap(2);
    EXPECT_TRUE(eyes[1]->isVisible());
    EXPECT_FALSE(eyes[0]->isVisible());
    tap(1);
    tap(2);
    EXPECT_FALSE(eyes[1]->isVisible());
    tap(1);
    EXPECT_EQ(shown, (std::vector<std::map<int, int>>{{{2, 45}}, {{1, 40}, {2, 45}}, {{1, 40}}, {}}));
    // Marking off: a tap does nothing.
    mine()->lightCardEyes->setShowCardType(-1);
    tap(2);
    EXPECT_EQ(shown.size(), 4u);
    EXPECT_FALSE(eyes[1]->isVisible());
}

}  // namespace
}  // namespace rarov::test
