// The Omaha table on the fake link: it is built of the Omaha classes, every request goes out under
// an Omaha number, my raises stop at the pot, and my best hand is lit from the server's lists.
#include "omaha/OmahaFixture.h"

#include "cache/desk/OmahaDesk.h"
#include "modules/game/omahagame/OmahaGameController.h"
#include "modules/game/omahagame/components/user/OmahaMySelfUser.h"
#include "modules/game/omahagame/components/user/OmahaUser.h"

namespace rarov::test {
namespace {

class OmahaTable : public OmahaFixture {};

TEST_F(OmahaTable, IsBuiltOfTheOmahaClassesWithFourCardsASeat) {
    EXPECT_TRUE(std::dynamic_pointer_cast<OmahaGameController>(controller()));
    EXPECT_TRUE(std::dynamic_pointer_cast<cache::OmahaDesk>(desk()));
    ASSERT_TRUE(omahaView());
    EXPECT_TRUE(view()->isOmahaView());
    auto mine = std::dynamic_pointer_cast<OmahaMySelfUser>(view()->myselfWidget());
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->cards->getHandCardsValue(), (std::map<int, int>{{1, 40}, {2, 45}, {3, 12}, {4, 22}}));
    for (const auto& seat : view()->rightUsers()) {
        if (seat == view()->myselfWidget()) continue;
        EXPECT_TRUE(std::dynamic_pointer_cast<OmahaUser>(seat)) << "place " << seat->index.value;
        EXPECT_EQ(seat->cardNum, 4);
    }
}

TEST_F(OmahaTable, RequestsGoOutUnderTheOmahaNumbers) {
    myTurn({150, 100, 0, 2000, 0, 100, 5000});
    tapButton(GC::OPERATE_FOLLOW);
    rt->zt.event.dispatch<ET::NET_CHAT_REQ>(ChatReqArgs{GC::CHAT_CONTENT_TYPE::TEXT, "hi"});
    step();
    const auto sent = net->commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), CMD::CMD_OMAHA_GAME_FOLLOW_BET), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), CMD::CMD_OMAHA_GAME_DESK_CHAT), 1);
    ASSERT_EQ(net->bodies(CMD::CMD_OMAHA_GAME_FOLLOW_BET).size(), 1u);
    EXPECT_EQ(net->bodies(CMD::CMD_OMAHA_GAME_FOLLOW_BET)[0].value("chips", 0), 100);
    for (int cmd : sent) EXPECT_TRUE(cmd >= 8900 && cmd <= 8941) << "an ordinary number went out: " << cmd;
}

TEST_F(OmahaTable, AFoldGoesOutUnderTheOmahaNumber) {
    myTurn({150, 100, 0, 2000, 0, 100, 5000});
    tapButton(GC::OPERATE_FOLD);
    const auto sent = net->commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), CMD::CMD_OMAHA_GAME_USER_GIVE_UP), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), CMD::GIVEUP), 0);
}

// The pot limit, in raise-to totals: my chips in this round, the call, and the pot once called.
struct PotLimitCase {
    const char* name;
    MyTurn turn;
    std::int64_t cap;
    bool topIsAllIn;
};
void PrintTo(const PotLimitCase& c, std::ostream* os) { *os << c.name; }

const PotLimitCase kPotLimits[] = {
    // Pot 1,000, a call of 100, nothing in yet, max bet 5,000: 1,000 + 2 x 100.
    {"PotBetBelowTheStack", {1000, 100, 0, 3000, 0, 100, 5000}, 1200, false},
    {"StackBelowThePotBetIsAllIn", {1000, 100, 0, 800, 0, 100, 5000}, 800, true},
    // Blinds 5/10, the small blind to act with 5 in: 5 + 15 + 2 x 5.
    {"SmallBlindWithFiveIn", {15, 5, 5, 1000, 0, 10, 25}, 30, false},
    // The big blind of 100 facing a raise to 300: 100 in, 200 to call, 450 in the middle.
    {"BigBlindFacingARaise", {450, 200, 100, 5000, 0, 200, 850}, 950, false},
    // The server's max bet below the pot bet caps first, and its top counts as all in.
    {"MaxBetBelowThePotBet", {1000, 100, 50, 3000, 0, 100, 400}, 450, true},
};

class PotLimitRows : public OmahaFixture, public ::testing::WithParamInterface<PotLimitCase> {};

TEST_P(PotLimitRows, CapsTheSliderTheQuickBetsAndTheAllInTop) {
    const PotLimitCase& c = GetParam();
    dealFlop();
    myTurn(c.turn);
    ASSERT_TRUE(view()->isMyselfOperator()) << dump();
    EXPECT_EQ(panel().totalChips, c.cap);
    EXPECT_EQ(panel().topBarChipsAllin, c.topIsAllIn);
    for (int id = GC::QUICK_ADD_CHILD_ONE; id <= GC::QUICK_ADD_CHILD_FOUR; ++id) {
        const BetButton& b = button(id);
        if (b.bolEnabled) {
            EXPECT_LE(b.number, c.cap) << "quick bet " << id;
        }
    }
    // The slider's top, dragged open from the raise button: the cap, drawn as an amount unless it
    // is all my chips.
    const eng::Vec2 at = centreOf(*button(GC::OPERATE_ADD).node());
    touchDown(at);
    touchMove(at + eng::Vec2(0, 600));
    EXPECT_EQ(panel()._getBetNum(), c.cap);
    EXPECT_EQ(panel().allInBadge()->isVisible(), c.topIsAllIn);
    EXPECT_EQ(panel().helpBubble()->isVisible(), !c.topIsAllIn);
    touchUp(at + eng::Vec2(0, 600));
    step();
    // What goes out is the cap less what is in already.
    tapButton(GC::OPERATE_SURE);
    ASSERT_EQ(followChips().size(), 1u) << dump();
    EXPECT_EQ(followChips()[0], c.cap - c.turn.round);
}

INSTANTIATE_TEST_SUITE_P(Turns, PotLimitRows, ::testing::ValuesIn(kPotLimits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OmahaTable, ThePotQuickBetIsThePotLimit) {
    dealFlop();
    desk()->realCustomAddBetList.clear();
    desk()->customAddBetList.clear();
    myTurn({450, 200, 100, 5000, 0, 200, 850});
    BetButton& pot = button(GC::QUICK_ADD_CHILD_FOUR);
    EXPECT_EQ(pot.number, 950) << "100 in, 200 to call, 450 + 200 in the middle once called";
    EXPECT_TRUE(pot.bolEnabled);
    EXPECT_EQ(pot.number, panel().totalChips) << "the pot bet is the cap";
    tapButton(GC::QUICK_ADD_CHILD_FOUR);
    EXPECT_EQ(followChips(), std::vector<std::int64_t>{850});
}

// ---- the best hand lit ------------------------------------------------------------------------

TEST_F(OmahaTable, AfterTheFlopOnlyTheBestHandIsLitAndTheTurnDimsTheRest) {
    boardPush({8, 21, 34}, 1003,
              "play_info { max_share_cards: 8 max_share_cards: 34 max_hand_cards: 40 "
              "max_hand_cards: 12 }");
    advance(3);
    const auto& mine = *view()->myselfWidget();
    EXPECT_EQ(litBoard(), (std::vector<int>{8, 34}));
    EXPECT_EQ(litHand(mine), (std::vector<int>{40, 12}));

    boardPush({8, 21, 34, 51}, 1003,
              "play_info { max_share_cards: 21 max_share_cards: 51 max_share_cards: 34 max_hand_cards: 45 "
              "max_hand_cards: 22 }");
    advance(3);
    EXPECT_EQ(litBoard(), (std::vector<int>{21, 34, 51})) << "the flop's 8 is dimmed again";
    EXPECT_EQ(litHand(mine), (std::vector<int>{45, 22}));
}

TEST_F(OmahaTable, AFoldedPlayersTurnDealChangesNoLighting) {
    boardPush({8, 21, 34}, 1003,
              "play_info { max_share_cards: 8 max_share_cards: 34 max_hand_cards: 40 "
              "max_hand_cards: 12 }");
    advance(3);
    desk()->getUserByUin(kRigUin)->status = GC::USER_STATE_GIVEUP;
    boardPush({8, 21, 34, 51}, 1003, "play_info { max_share_cards: 51 max_hand_cards: 45 }");
    advance(3);
    EXPECT_EQ(litHand(*view()->myselfWidget()), (std::vector<int>{40, 12}));
}

TEST_F(OmahaTable, AnEmptyHoleCardListDimsMyHandAndLeavesTheBoard) {
    boardPush({8, 21, 34}, 1003,
              "play_info { max_share_cards: 8 max_share_cards: 34 max_hand_cards: 40 "
              "max_hand_cards: 12 }");
    advance(3);
    desk()->getPlayInfo()->max_share_cards.clear();
    desk()->getPlayInfo()->max_hand_cards.clear();
    omahaView()->showMaxCardsGroup(view()->myselfWidget());
    EXPECT_EQ(litBoard(), (std::vector<int>{8, 34}));
    EXPECT_TRUE(litHand(*view()->myselfWidget()).empty());
}

TEST_F(OmahaTable, BeforeTheFlopNothingIsLitOrDimmed) {
    const auto before = litHand(*view()->myselfWidget());
    desk()->getPlayInfo()->max_hand_cards = {40};
    omahaView()->showMaxCardsGroup(view()->myselfWidget());
    EXPECT_EQ(litHand(*view()->myselfWidget()), before);
}

TEST_F(OmahaTable, EachSplitPotLightingStartsFromADimmedBoard) {
    dealFlop();
    boardPush({8, 21, 34, 51, 10}, 1003);
    advance(3);
    omahaView()->lightShareCard();
    omahaView()->lightCards({8, 21, 34});
    omahaView()->lightCards({34, 51, 10});
    EXPECT_EQ(litBoard(), (std::vector<int>{34, 51, 10})) << "the second winner's board cards";
}

TEST_F(OmahaTable, ARunsBestHandLightsItsBoardAndTheWinnersHoleCards) {
    dealFlop();
    boardPush({8, 21, 34, 51, 10}, 1003);
    advance(3);
    auto record = *desk()->getUserByUin(kRigUin);
    record.multi_cards = {{{}, {8, 21, 51}, {45, 12}, 5}};
    omahaView()->OmahaMultiCardlightCards(record, view()->myselfWidget(), 1);
    EXPECT_EQ(litBoard(), (std::vector<int>{8, 21, 51}));
    EXPECT_EQ(litHand(*view()->myselfWidget()), (std::vector<int>{45, 12}));
    // No entry for the second run: nothing changes.
    omahaView()->OmahaMultiCardlightCards(record, view()->myselfWidget(), 2);
    EXPECT_EQ(litBoard(), (std::vector<int>{8, 21, 51}));
}

}  // namespace
}  // namespace rarov::test
