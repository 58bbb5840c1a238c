// The action panel on my turn: which buttons show, their amounts and whether they take taps, for
// the rows of a turn's record; what a tap sends; the fold confirmation; one tap, one request.
#include "acts/ActsFixture.h"

#include "cache/desk/Desk.h"

namespace rarov::test {
namespace {

struct PanelRow {
    const char* name;
    MyTurn turn;
    bool flop = false;
    int mustStraddle = 0;
    bool omaha = false;
    std::vector<std::string> presets;  // the four used values; empty: none
    // Expected.
    std::vector<int> shown;  // of fold, look, fll, allin, add
    std::array<std::int64_t, 4> quick;
    std::array<bool, 4> quickOn;
    bool raiseOn = true;
    std::int64_t minRaise = 0;
    std::int64_t cap = 0;
};

// Listed by its name, not by the bytes of the record.
void PrintTo(const PanelRow& row, std::ostream* os) { *os << row.name; }

// The big blind is 100 at this table; me at seat 0 with no bet in front of me.
const PanelRow kRows[] = {
    {"PreflopNobodyRaisedBlindMultiples",
     {150, 100, 0, 2000},
     false,
     0,
     false,
     {"min_bet", "allin", "0.5", "1.2"},
     {GC::OPERATE_FOLD, GC::OPERATE_FOLLOW, GC::OPERATE_ADD},
     {200, 300, 400, 350},
     {true, true, true, true},
     true,
     200,
     2000},
    {"PreflopCheckFreeTwoBigBlindsMinimum",
     {200, 0, 100, 2000, 0, 0},
     false,
     0,
     false,
     {},
     {GC::OPERATE_FOLD, GC::OPERATE_LOOK, GC::OPERATE_ADD},
     {200, 300, 400, 300},  // the pot bet as a raise-to total: the 100 in, and the pot of 200
     {true, true, true, true},
     true,
     200,
     2100},
    {"PreflopStraddleWithFourPlayersPotFractions",
     {300, 0, 200, 2000, 0, 0},
     false,
     1,
     false,
     {},
     {GC::OPERATE_FOLD, GC::OPERATE_LOOK, GC::OPERATE_ADD},
     {100, 150, 200, 500},  // the pot bet: the 200 in, and the pot of 300
     {false, false, true, true},
     true,
     200,
     2200},
    {"PreflopRaisedPotFractions",
     {450, 300, 0, 2000, 0, 200},
     false,
     0,
     false,
     {},
     {GC::OPERATE_FOLD, GC::OPERATE_FOLLOW, GC::OPERATE_ADD},
     {550, 675, 800, 1050},
     {true, true, true, true},
     true,
     500,
     2000},
    {"PostflopCheckOneBigBlindMinimum",
     {600, 0, 0, 2000, 0, 0},
     true,
     0,
     false,
     {},
     {GC::OPERATE_FOLD, GC::OPERATE_LOOK, GC::OPERATE_ADD},
     {200, 300, 400, 600},
     {true, true, true, true},
     true,
     100,
     2000},
    {"PostflopPresetsReplaceTheFractions",
     {600, 0, 0, 2000, 0, 0},
     true,
     0,
     false,
     {"min_bet", "allin", "0.33", "1.2"},
     {GC::OPERATE_FOLD, GC::OPERATE_LOOK, GC::OPERATE_ADD},
     {100, 2000, 200, 720},
     {true, true, true, true},
     true,
     100,
     2000},
    {"PostflopFacingABetCapAtTheStack",
     {900, 300, 0, 1000, 0, 300},
     true,
     0,
     false,
     {},
     {GC::OPERATE_FOLD, GC::OPERATE_FOLLOW, GC::OPERATE_ADD},
     {700, 900, 1100, 1500},
     {true, true, false, false},
     true,
     600,
     1000},
    {"QuickBetsEqualToTheMinimumOrTheCapTakeTaps",
     {300, 0, 0, 200, 0, 0},
     true,
     0,
     false,
     {},
     {GC::OPERATE_FOLD, GC::OPERATE_LOOK, GC::OPERATE_ADD},
     {100, 150, 200, 300},
     {true, true, true, false},
     true,
     100,
     200},
    {"StackNotAboveTheCallOnlyFoldAndAllIn",
     {900, 300, 0, 300, 0, 300},
     true,
     0,
     false,
     {},
     {GC::OPERATE_FOLD, GC::OPERATE_ALLIN, GC::OPERATE_ADD},
     {700, 900, 1100, 1500},
     {false, false, false, false},
     false,
     600,
     300},
    {"StackBelowTheRaiseThresholdNoQuickBets",
     {600, 100, 0, 500, 600, 100},
     true,
     0,
     false,
     {},
     {GC::OPERATE_FOLD, GC::OPERATE_FOLLOW, GC::OPERATE_ADD},
     {333, 450, 566, 800},
     {false, false, false, false},
     true,
     200,
     500},
    {"RaisingForbidden",
     {600, 0, 0, 2000, 0, 0, 0, 0},
     true,
     0,
     false,
     {},
     {GC::OPERATE_FOLD, GC::OPERATE_LOOK, GC::OPERATE_ADD},
     {200, 300, 400, 600},
     {false, false, false, false},
     false,
     100,
     2000},
    {"OmahaPotBetCapsAPresetAllIn",
     {400, 0, 0, 5000, 0, 0, 10000},
     true,
     0,
     true,
     {"default", "default", "default", "allin"},
     {GC::OPERATE_FOLD, GC::OPERATE_LOOK, GC::OPERATE_ADD},
     {133, 200, 266, 5000},
     {true, true, true, false},
     true,
     100,
     400},
};

class ActionPanelRows : public ActsFixture, public ::testing::WithParamInterface<PanelRow> {};

TEST_P(ActionPanelRows, ButtonsAmountsAndTaps) {
    const PanelRow& row = GetParam();
    if (row.flop) dealFlop();
    auto d = desk();
    d->must_straddle = row.mustStraddle;
    view()->setOmahaView(row.omaha);
    d->realCustomAddBetList = row.presets;
    d->customAddBetList = row.presets;
    myTurn(row.turn);
    ASSERT_TRUE(view()->isMyselfOperator()) << dump();
    ASSERT_TRUE(panel().isVisible());

    std::vector<int> shown;
    for (int id : {GC::OPERATE_FOLD, GC::OPERATE_LOOK, GC::OPERATE_FOLLOW, GC::OPERATE_ALLIN, GC::OPERATE_ADD})
        if (shows(id)) shown.push_back(id);
    std::vector<int> want = row.shown;
    std::sort(want.begin(), want.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, want) << dump();
    EXPECT_FALSE(shows(GC::OPERATE_SURE));
    for (int i = 0; i < 4; ++i) {
        BetButton& b = button(GC::QUICK_ADD_CHILD_ONE + i);
        EXPECT_EQ(b.number, row.quick[i]) << "quick bet " << i + 1;
        EXPECT_EQ(b.bolEnabled, row.quickOn[i]) << "quick bet " << i + 1;
        EXPECT_EQ(b.node()->isTouchEnabled(), row.quickOn[i]) << "quick bet " << i + 1;
    }
    EXPECT_EQ(button(GC::OPERATE_ADD).bolEnabled, row.raiseOn);
    EXPECT_EQ(panel().minReasBetNum, row.minRaise);
    EXPECT_EQ(panel().totalChips, row.cap);
    if (shows(GC::OPERATE_FOLLOW)) {
        EXPECT_EQ(button(GC::OPERATE_FOLLOW).numText(), std::to_string(row.turn.call));
    }
    if (shows(GC::OPERATE_ALLIN)) {
        EXPECT_EQ(button(GC::OPERATE_ALLIN).number, row.turn.stack);
    }

    // A quick bet that takes taps sends its amount less what is in already; one that does not
    // sends nothing.
    tapButton(GC::QUICK_ADD_CHILD_TWO);
    if (row.quickOn[1]) {
        EXPECT_EQ(followChips(), std::vector<std::int64_t>{std::min(row.quick[1] - row.turn.round, row.turn.stack)});
        EXPECT_FALSE(view()->isMyselfOperator()) << "the panel hides on the tap";
    } else {
        EXPECT_TRUE(followChips().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Turns, ActionPanelRows, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rarov::test

namespace rarov::test {
namespace {

class ActionPanelTest : public ActsFixture {
protected:
    bool toasted(const std::string& key) {
        notices.look();
        return notices.count(text(key)) > 0;
    }
};

TEST_F(ActionPanelTest, NoTimeLeftKeepsThePanelHiddenAndAbsentTimeIsNineSeconds) {
    MyTurn spent;
    spent.used = 10;
    spent.total = 10;
    myTurn(spent);
    EXPECT_FALSE(view()->isMyselfOperator());
    EXPECT_FALSE(panel().isVisible());
    EXPECT_FALSE(button(GC::OPERATE_FOLD).hasTimer());

    // No length from the ring and no `op_time` from the server: 12 - 3 = 9 s, counted from 8.
    MyTurn open;
    open.total = 0;
    myTurn(open);
    ASSERT_TRUE(view()->isMyselfOperator());
    EXPECT_TRUE(button(GC::OPERATE_FOLD).hasTimer());
    EXPECT_EQ(panel().getRemainTime(), 8);
}

TEST_F(ActionPanelTest, FoldWhileCheckIsFreeAsksOnceAStreet) {
    desk()->setConfirmFoldFlag(1);
    MyTurn free;
    free.call = 0;
    myTurn(free);
    tapButton(GC::OPERATE_FOLD);
    EXPECT_EQ(net->count(CMD::CMD_STAT_POP_CONFIRM_FOLD_REQ), 1u);
    EXPECT_EQ(net->count(CMD::GIVEUP), 0u);
    EXPECT_TRUE(view()->isMyselfOperator()) << "the panel stays up";
    EXPECT_TRUE(toasted("tip_give_up_card"));

    tapButton(GC::OPERATE_FOLD);
    EXPECT_EQ(net->count(CMD::GIVEUP), 1u);
    EXPECT_EQ(net->bodies(CMD::GIVEUP)[0].value("timeout", 0), 0);
    EXPECT_FALSE(view()->isMyselfOperator());

    // The next street asks again.
    dealFlop();
    myTurn(free);
    tapButton(GC::OPERATE_FOLD);
    EXPECT_EQ(net->count(CMD::CMD_STAT_POP_CONFIRM_FOLD_REQ), 2u);
    EXPECT_EQ(net->count(CMD::GIVEUP), 1u);

    // Facing a bet the fold is never asked about.
    MyTurn facing;
    myTurn(facing);
    tapButton(GC::OPERATE_FOLD);
    EXPECT_EQ(net->count(CMD::GIVEUP), 2u);
}

TEST_F(ActionPanelTest, OneTapSendsOneRequestAndAnInactivePanelSendsNothing) {
    MyTurn t;
    myTurn(t);
    tapButton(GC::OPERATE_FOLLOW);
    EXPECT_EQ(followChips(), std::vector<std::int64_t>{100});
    // Shown again without a new turn (the panel made visible by hand, flags and all): the second
    // tap of a double tap still sends nothing.
    panel().setVisible(true);
    view()->turnControls().setMyselfOperator(true);
    for (int id : {GC::OPERATE_FOLLOW, GC::OPERATE_FOLD, GC::QUICK_ADD_CHILD_ONE}) tap(*button(id).node());
    EXPECT_EQ(net->commands(), std::vector<int>{CMD::FOLLOW});

    // A new turn, made inactive: call, check, all-in and quick bets send nothing.
    myTurn(t);
    view()->turnControls().setMyselfOperator(false);
    for (int id : {GC::OPERATE_FOLLOW, GC::QUICK_ADD_CHILD_ONE, GC::QUICK_ADD_CHILD_FOUR}) tap(*button(id).node());
    EXPECT_EQ(net->commands(), std::vector<int>{CMD::FOLLOW});
}

TEST_F(ActionPanelTest, AllInSendsTheWholeStack) {
    MyTurn shortStack;
    shortStack.call = 300;
    shortStack.stack = 250;
    shortStack.pot = 900;
    myTurn(shortStack);
    ASSERT_TRUE(shows(GC::OPERATE_ALLIN));
    tapButton(GC::OPERATE_ALLIN);
    EXPECT_EQ(followChips(), std::vector<std::int64_t>{250});
}

}  // namespace
}  // namespace rarov::test
