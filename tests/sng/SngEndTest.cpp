// How a player leaves a sit-and-go: eliminated in a hand (the result dialog once per desk), at the
// end of the contest (the dialog, or a closing toast and the exit notice two seconds later), when
// the contest is cancelled or dismissed (a modal box whose OK tells the host, even over a box that
// was open), and by his own exit request.
#include <gtest/gtest.h>

#include "sng/SngFixture.h"

namespace rarov::test {
namespace {

class SngEndTest : public SngFixture {
protected:
    // Six at a started contest, a hand dealt.
    void playHand() {
        six = players;
        six.push_back({1004, 4, "Di"});
        six.push_back({1005, 5, "Ed"});
        enterPush(kRigUin, six, "", 100, true);
        advance(0.5);
        startPush(six, 100);
        advance(6);
    }
    // The hand's display runs to its end, and the clearing after it.
    void finishDisplay() { advance(12); }
    std::vector<SngPlayer> six;
};

TEST_F(SngEndTest, MyEliminationShowsMyPlaceOnceForTheDeskEvenAfterReEntering) {
    playHand();
    pushMessage(ET::NET_SNG_AUTOPlAY_NOTIFY, CMD::CMD_SNG_AUTOPlAY_NOTIFY, "EvtSngAutoPlay",
                "uin: " + std::to_string(kRigUin));
    ASSERT_TRUE(panelShown());
    std::vector<SngPlayer> after = six;
    after[0].status = GC::USER_STATE_LOSE;
    after[0].rank = 6;
    after[0].chips = 0;
    resultPush(after, 1001);
    EXPECT_TRUE(settles.empty()) << "not before the hand's display ends";
    finishDisplay();
    EXPECT_EQ(settles, std::vector<int>{6});
    EXPECT_TRUE(view()->shouldHideOperButton()) << "no action panel for a player who is out";
    EXPECT_FALSE(sngDesk()->getSelfAutoPlayState()) << "nobody plays for a player who is out";
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(exitNotices().empty()) << "the player may stay and watch";

    // Another hand's end at the same desk asks nothing more.
    startPush(after, 100);
    advance(6);
    resultPush(after, 1002);
    finishDisplay();
    EXPECT_EQ(settles, std::vector<int>{6});

    // Back at the same desk later: the mark outlives the table.
    settles.clear();
    buildTable();
    enterPush(kRigUin, after, "", 100, true);
    advance(1);
    EXPECT_TRUE(settles.empty()) << ::testing::PrintToString(settles);
}

TEST_F(SngEndTest, AnEliminationWithoutAPlaceOpensNothing) {
    playHand();
    std::vector<SngPlayer> after = six;
    after[0].status = GC::USER_STATE_LOSE;
    after[0].rank = 0;
    resultPush(after, 1001);
    finishDisplay();
    EXPECT_TRUE(settles.empty());
    EXPECT_TRUE(exitNotices().empty());
}

TEST_F(SngEndTest, TheWinnerSeesHisPlaceWhenTheContestEnds) {
    playHand();
    std::vector<SngPlayer> after = six;
    for (std::size_t k = 1; k < after.size(); ++k) {
        after[k].status = GC::USER_STATE_LOSE;
        after[k].rank = static_cast<int>(k) + 1;
    }
    after[0].rank = 1;
    resultPush(after, kRigUin);
    finishDisplay();
    EXPECT_TRUE(sngDesk()->isMatchGameOver());
    EXPECT_EQ(settles, std::vector<int>{1});
    advance(3);
    EXPECT_TRUE(exitNotices().empty()) << "the result dialog's button leaves";
}

// After the contest ends, whoever has seen his result, and any watcher, is sent out 2 s after the
// closing toast: with the hand id and reason 3 when he has a place, reason 0 when not.
struct ClosingCase {
    const char* name;
    bool spectator;
    int reason;
};
void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }

class SngClosingTest : public SngEndTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(SngClosingTest, ClosingToastThenTheExitNotice) {
    const ClosingCase& c = GetParam();
    std::vector<SngPlayer> over = {
        {kRigUin, 0, "me", 0, GC::USER_STATE_LOSE, 4}, {1001, 1, "Ann", 9000, GC::USER_STATE_READY, 1},
        {1002, 2, "Bo", 0, GC::USER_STATE_LOSE, 2},    {1003, 3, "Cy", 0, GC::USER_STATE_LOSE, 3},
        {1004, 4, "Di", 0, GC::USER_STATE_LOSE, 5},    {1005, 5, "Ed", 0, GC::USER_STATE_LOSE, 6}};
    if (c.spectator) {
        // Someone else went out fourth, and I only watch.
        over[0] = {1006, 0, "Fay", 0, GC::USER_STATE_LOSE, 4};
    } else {
        // My place was shown when I went out.
        rt->cache->GlobalInfo.setMatchResultAlreadyShow(MatchResultMarks::sngKey(4521), true);
    }
    enterPush(kRigUin, over, "", 100, true);
    advance(0.2);
    EXPECT_EQ(std::count(toasts.begin(), toasts.end(), text("sng_gameover_normal")), 1);
    EXPECT_TRUE(settles.empty());
    advance(1.7);
    EXPECT_TRUE(exitNotices().empty()) << "not before 2 s";
    advance(0.3);
    const auto exits = exitNotices();
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0]["reason"], c.reason);
    EXPECT_EQ(exits[0]["game_type"], GC::GAME_TYPE_UNION_SNG_HALL);
    if (c.reason == GC::USER_EXIT_REASON_CUSTOM_OVER) {
        EXPECT_EQ(exits[0]["poker_id"], kRoundId);
    } else {
        EXPECT_FALSE(exits[0].contains("poker_id"));
    }
}

INSTANTIATE_TEST_SUITE_P(Players, SngClosingTest,
                         ::testing::Values(ClosingCase{"Spectator", true, GC::USER_EXIT_REASON_NORMAL},
                                           ClosingCase{"EliminatedEarlier", false, GC::USER_EXIT_REASON_CUSTOM_OVER}),
                         [](const auto& info) { return std::string(info.param.name); });

// The contest ends early: a modal box with OK alone; OK tells the host. A box already open (the
// leave confirm) goes first, or the notice could never be given.
struct CancelCase {
    const char* name;
    int reason;
    const char* textKey;
    int exitReason;
};
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class SngCancelTest : public SngEndTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(SngCancelTest, TheModalBoxReplacesAnOpenOneAndItsOkTellsTheHost) {
    const CancelCase& c = GetParam();
    enterPush(kRigUin, players);
    advance(0.5);
    SimpleTipsData leave;
    leave.content = text("sng_game_exit_content_notstart");
    DialogOpenParams open;
    open.name = "simpleTipsDialog";
    open.data = leave;
    rt->zt.event.dispatch<ET::OPEN_VIEW_DIALOG>(open);
    advance(0.3);
    ASSERT_TRUE(tipsBox());

    pushMessage(ET::SNG_CONTEST_OVER_NOTIFY, CMD::CMD_SNG_CONTEST_OVER_NOTIFY, "EvtSngContestOver",
                "reason: " + std::to_string(c.reason));
    advance(0.5);
    auto box = tipsBox();
    ASSERT_TRUE(box);
    const std::string expected =
        c.reason == 3 ? rt->gameTxt->format(c.textKey, {"Evening Six"}).value_or("?") : text(c.textKey);
    EXPECT_EQ(box->content()->getString(), expected);
    EXPECT_FALSE(shows(box->cancelButton())) << "OK alone";
    EXPECT_TRUE(exitNotices().empty());
    tap(*box->okButton());
    advance(0.5);
    const auto exits = exitNotices();
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0], (nlohmann::json{{"reason", c.exitReason}, {"game_type", GC::GAME_TYPE_UNION_SNG_HALL}}));
    EXPECT_FALSE(tipsBox());
}

INSTANTIATE_TEST_SUITE_P(Reasons, SngCancelTest,
                         ::testing::Values(CancelCase{"TooFewPlayers", 2, "sng_palyers_not_enough_cancal",
                                                      GC::USER_EXIT_REASON_SNG_CANCELED},
                                           CancelCase{"Dismissed", 3, "mtt_dismiss_cancal",
                                                      GC::USER_EXIT_REASON_DISBAND}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SngEndTest, AContestThatEndedNormallyOrForAnUnknownReasonShowsNothingAtOnce) {
    enterPush(kRigUin, players);
    advance(0.5);
    for (int reason : {1, 7}) {
        pushMessage(ET::SNG_CONTEST_OVER_NOTIFY, CMD::CMD_SNG_CONTEST_OVER_NOTIFY, "EvtSngContestOver",
                    "reason: " + std::to_string(reason));
        advance(0.5);
        EXPECT_FALSE(tipsBox()) << reason;
        EXPECT_TRUE(exitNotices().empty()) << reason;
    }
}

// My own exit request: the host hears reason 3 with the hand id when the server says the contest
// is over, else reason 0.
TEST_F(SngEndTest, MyExitRequestTellsTheHostWhetherTheContestIsOver) {
    enterPush(kRigUin, players);
    advance(0.5);
    for (bool over : {false, true}) {
        rt->zt.event.dispatch<ET::GAME_MENU_ACTION>(MenuActionArgs{"exit", true});
        ASSERT_EQ(net->count(CMD::EXIT), over ? 2u : 1u);
        net->answer(CMD::EXIT, 0, over ? "is_contest_over: 1" : "");
        advance(0.5);
        const auto exits = exitNotices();
        ASSERT_EQ(exits.size(), over ? 2u : 1u);
        const nlohmann::json expected = over ? nlohmann::json{{"reason", 3}, {"poker_id", kRoundId}, {"game_type", 51}}
                                             : nlohmann::json{{"reason", 0}, {"game_type", 51}};
        EXPECT_EQ(exits.back(), expected);
    }
}

}  // namespace
}  // namespace rarov::test
