// The tournament table as a player sees it: the blind clock at entry and at each raise, the desk
// information lines, the status prompt (breaks with their countdown, waits), the contest status
// and the news it leaves pending, my event rank, and the pushes the table drops.
#include <gtest/gtest.h>

#include "mtt/MttFixture.h"
#include "net/ETAdapter.h"
#include "net/PBAdapter.h"

namespace rarov::test {
namespace {

class MttTableTest : public MttFixture {};

// ---- the blind clock --------------------------------------------------------------------------------------

struct ClockCase {
    const char* name;
    int deskStatus;                  // of the enter push
    int raiseTime;                   // of the enter push
    std::optional<int> raiseNotice;  // a raise notice's seconds after the entry
    const char* clock;               // shown after 3 s
};
// gtest finds this through the argument's namespace and prints a failing case by its name; without
// it the parameter would be printed as the raw bytes of the struct.
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

// gtest builds a new fixture for each case, so every ClockCase starts from a fresh table and no
// clock or level carries over from the case before.
class MttClockTest : public MttFixture, public ::testing::WithParamInterface<ClockCase> {};

// The entry gets 0.2 s to settle and the clock then runs for 3 s, so a running clock has lost
// three whole seconds when it is read: 120 becomes 117, shown as 00:01:57. The 0.2 s is too short
// to show as a fourth second.
TEST_P(MttClockTest, ShowsTheSecondsToTheNextRaise) {
    const ClockCase& c = GetParam();
    MttState s;
    s.deskStatus = c.deskStatus;
    s.raiseTime = c.raiseTime;
    enterPush(kRigUin, s);
    advance(0.2);
    ASSERT_TRUE(controller()->desk_init_success) << dump();
    // A notice replaces the time the entry set: with 40 s at entry and 61 in the notice, the clock
    // reads 61 - 3 = 58 and nothing of the 40 is left. Without a notice the level label stays at
    // the entry's level 3, which is how the check below tells the two apart.
    if (c.raiseNotice) {
        pushMessage(ET::NET_MTT_WILL_RAISE_BLIND_NOTIFY, CMD::CMD_EVT_MTT_WILL_RAISE_BLIND, "EvtMttWillRaiseBlind",
                    "level { level: 4 small_blind: 100 big_blind: 200 must_spend: 25 } time_for_raise_blind: " +
                        std::to_string(*c.raiseNotice));
    }
    advance(3);
    EXPECT_EQ(labelText("lbl_desk_time"), c.clock);
    EXPECT_EQ(labelText("lbl_desk_level"), c.raiseNotice ? "Blind level 4" : "Blind level 3");
    EXPECT_TRUE(labelShown("lbl_desk_level")) << dump();
}

// A time of zero or less starts the level from its full length, 300 s here, so three seconds later
// the clock shows 297 s, 00:04:57. That holds for an entry with 0 as for notices of 0 and -9.
// During a break the entry's 120 s stand still and read 00:02:00 after the same wait.
INSTANTIATE_TEST_SUITE_P(
    Pushes, MttClockTest,
    ::testing::Values(ClockCase{"EnterWithTimeLeft", 0, 120, std::nullopt, "00:01:57"},
                      ClockCase{"EnterAtTheRaise", 0, 0, std::nullopt, "00:04:57"},
                      ClockCase{"EnterDuringABreakTheClockStands", GC::GAME_STATE_REST, 120, std::nullopt, "00:02:00"},
                      ClockCase{"ARaiseOfZeroRestartsAtTheWholeLevel", 0, 40, 0, "00:04:57"},
                      ClockCase{"ARaiseWithTimeLeft", 0, 40, 61, "00:00:58"},
                      ClockCase{"ARaiseOfANegativeClockShowsTheWholeLevel", 0, 40, -9, "00:04:57"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MttTableTest, TheClockStopsOnTheServersWordAndAnteLevelsCollectAntes) {
    enterPush(kRigUin);
    advance(0.2);
    pushEmpty(ET::NET_MTT_STOP_BLIND_TIME_NOTIFY, CMD::CMD_MTT_STOP_BLIND_TIME_NTF);
    // Read from the label rather than written as a constant: the rule is that four more seconds
    // change nothing, at whatever second the stop arrived.
    const std::string stopped = labelText("lbl_desk_time");
    advance(4);
    EXPECT_EQ(labelText("lbl_desk_time"), stopped);
    EXPECT_FALSE(mttController()->checkMustSpend()) << "level 3 has no ante";
    // One notice does two jobs here: the new level's must_spend of 25 turns checkMustSpend to
    // true, and its 300 s set the stopped clock going, so two seconds later 298 s are shown.
    pushMessage(ET::NET_MTT_WILL_RAISE_BLIND_NOTIFY, CMD::CMD_EVT_MTT_WILL_RAISE_BLIND, "EvtMttWillRaiseBlind",
                "level { level: 4 small_blind: 100 big_blind: 200 must_spend: 25 } time_for_raise_blind: 300");
    EXPECT_TRUE(mttController()->checkMustSpend());
    advance(2);
    EXPECT_EQ(labelText("lbl_desk_time"), "00:04:58") << "the raise runs the clock again";
}

// ---- the desk information lines ----------------------------------------------------------------------------

TEST_F(MttTableTest, TheFirstLineNamesTheEventAndTheTableOrTheFinalTable) {
    // The line joins the event name to the current table number: 12 from the entry, then 3 from
    // the push, then no number once the contest is final. The stage line below it is hidden at
    // entry, shown during hand for hand and hidden again at the final.
    MttState s;
    s.deskNum = 12;
    enterPush(kRigUin, s);
    advance(0.2);
    EXPECT_EQ(labelText("lbl_desk_creator"), "Sunday Major  Table 12");
    EXPECT_FALSE(labelShown("lbl_desk_stage"));
    pushMessage(ET::NET_MTT_GAME_DESK_NUM_NOTIFY, CMD::CMD_MTT_GAME_DESK_NUM_NOTIFY, "EvtMttGameDeskNum",
                "desk_num: 3");
    EXPECT_EQ(labelText("lbl_desk_creator"), "Sunday Major  Table 3");
    pushMessage(ET::NET_MTT_GAME_DESK_NUM_NOTIFY, CMD::CMD_MTT_GAME_DESK_NUM_NOTIFY, "EvtMttGameDeskNum", "");
    EXPECT_EQ(labelText("lbl_desk_creator"), "Sunday Major  Table 3") << "an absent number keeps the old one";

    statusPush(MTT_STATUS::EVENT_STATUS_SYNC_PLAY);
    advance(0.1);
    EXPECT_TRUE(labelShown("lbl_desk_stage")) << dump();
    EXPECT_EQ(labelText("lbl_desk_stage"), text("mtt_syn_dealing"));
    snapshot("mtt-hand-for-hand-lines");

    // This one push has to change both lines: the table number gives way to the final table, and
    // the hand-for-hand line left by the status before it must go.
    statusPush(MTT_STATUS::EVENT_STATUS_FINAL);
    advance(0.1);
    EXPECT_EQ(labelText("lbl_desk_creator"), "Sunday Major  Final Table");
    EXPECT_FALSE(labelShown("lbl_desk_stage")) << "hand for hand is over";
    snapshot("mtt-final-table-lines");
}

TEST_F(MttTableTest, ALongEventNameIsShortenedBeforeTheTableNumber) {
    players[0].nick = "me";
    // The enter push is spelled out here so that cm_data can carry a long event name; the players
    // and the contest part still come from the fixture's text builders.
    pushMessage(ET::NET_INPUT_GAME_EVT, CMD::INPUT_GAME_EVT, "EvtDeskUserEnter",
                "roomid: 7 deskid: 4521 status: 0 next_uin: -1 seat_limit: 9 op_uin: " + std::to_string(kRigUin) + " " +
                    mttUsersText(players) + "cm_data { name: 'The Grand Autumn Championship Main Event' } " +
                    contestText({}));
    advance(0.2);
    const std::string line = labelText("lbl_desk_creator");
    // The suffix is nine characters with its two leading spaces, so finding it at size - 9 means
    // it closes the line uncut: only the event name gives way to the limited width.
    EXPECT_EQ(line.rfind("  Table 4"), line.size() - 9) << line;
    // The name has 40 characters and the suffix 9, so the full line would have 49; fewer than that
    // shows the name was cut.
    EXPECT_LT(line.size(), std::string("The Grand Autumn Championship Main Event  Table 4").size()) << line;
    // The whole line stays inside the information panel.
    auto label = view()->layoutRefs().text("lbl_desk_creator");
    EXPECT_LE(label->getContentSize().width, view()->gameInfoPanel()->getContentSize().width) << line;
    snapshot("mtt-long-name");
}

// ---- the status prompt -------------------------------------------------------------------------------------

struct PromptCase {
    const char* name;
    int contest;
    int deskStatus;
    // Further fields for the enter push in the message's text form, such as rank_wait: 1.
    std::string more;
    const char* key;  // the prompt's text; empty: none
};
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class MttPromptTest : public MttFixture, public ::testing::WithParamInterface<PromptCase> {};

// The entry names no player to act, and that is what lets a status prompt appear; an entry during
// somebody's turn leaves it empty, as a test further down shows.
TEST_P(MttPromptTest, MyEntryWithNobodyToActShowsTheStatus) {
    const PromptCase& c = GetParam();
    MttState s;
    s.contest = c.contest;
    s.deskStatus = c.deskStatus;
    s.more = c.more;
    enterPush(kRigUin, s);
    advance(0.1);
    EXPECT_EQ(prompt(), *c.key ? text(c.key) : "") << dump();
}

// The contest status and the desk status decide the text together. GAME_STATE_GLOBAL_WAIT appears
// twice: with rank_wait: 1 in a contest that is playing it gives the rank wait text, and under
// EVENT_STATUS_SYNC_PLAY it gives the hand-for-hand text. Waiting to begin and entering share one
// text.
INSTANTIATE_TEST_SUITE_P(
    States, MttPromptTest,
    ::testing::Values(PromptCase{"WaitingToBegin", MTT_STATUS::EVENT_STATUS_WAIT_BEGIN, 0, "", "mtt_status_wait_begin"},
                      PromptCase{"Entering", MTT_STATUS::EVENT_STATUS_ENTER, 0, "", "mtt_status_wait_begin"},
                      PromptCase{"OverShowsNothing", MTT_STATUS::EVENT_STATUS_END, 0, "", ""},
                      PromptCase{"RankWait", MTT_STATUS::EVENT_STATUS_PLAYING, GC::GAME_STATE_GLOBAL_WAIT,
                                 "rank_wait: 1", "mtt_rank_wait"},
                      PromptCase{"HandForHand", MTT_STATUS::EVENT_STATUS_SYNC_PLAY, GC::GAME_STATE_GLOBAL_WAIT, "",
                                 "mtt_syn_dealing"},
                      PromptCase{"Merging", MTT_STATUS::EVENT_STATUS_PLAYING, GC::GAME_STATE_MERGE_WAIT, "",
                                 "mtt_status_merge_wait"},
                      PromptCase{"WaitingForTheFinal", MTT_STATUS::EVENT_STATUS_MONEY, GC::GAME_STATE_FINAL_WAIT, "",
                                 "mtt_status_other_final_wait"},
                      PromptCase{"PlayingShowsNothing", MTT_STATUS::EVENT_STATUS_PLAYING, 0, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MttTableTest, ABreakCountsDownInMinutesAndSecondsAndHidesAtZero) {
    enterPush(kRigUin);
    advance(0.2);
    pushMessage(ET::NET_MTT_MIDDDLE_REST_NOTIFY, CMD::CMD_MTT_MIDDLE_REST_NTF, "EvtMttMiddleRest",
                "status: " + std::to_string(GC::GAME_STATE_REST) + " rest_remain_time: 125 on_rest: 1");
    EXPECT_EQ(prompt(), "Break 02:05");
    snapshot("mtt-break");
    // The extra 0.05 s puts the reading just past a tick instead of on it. 125 s show as 02:05,
    // one tick later 124 s show as 02:04, and the next 124 s bring the total to 125.05 s, just
    // past the end of the break.
    advance(1.05);
    EXPECT_EQ(prompt(), "Break 02:04");
    advance(124);
    EXPECT_EQ(prompt(), "") << "hidden when the break is over";

    pushMessage(ET::NET_MTT_MIDDDLE_REST_NOTIFY, CMD::CMD_MTT_MIDDLE_REST_NTF, "EvtMttMiddleRest",
                "status: " + std::to_string(GC::GAME_STATE_REST) + " rest_remain_time: 30 on_rest: 1");
    // An assertion that stops the test: unless the second break is really on show, the empty
    // prompt after the next push would prove nothing.
    ASSERT_EQ(prompt(), "Break 00:30");
    pushMessage(ET::NET_MTT_MIDDDLE_REST_NOTIFY, CMD::CMD_MTT_MIDDLE_REST_NTF, "EvtMttMiddleRest",
                "status: " + std::to_string(GC::GAME_STATE_REST) + " rest_remain_time: 0 on_rest: 1");
    EXPECT_EQ(prompt(), "") << "a break with nothing left hides the prompt at once";
}

TEST_F(MttTableTest, TheRankWaitNoticeShowsItsPromptAndWhileSomeoneActsEntryLeavesThePrompt) {
    // The last argument makes player 1001 the one to act, so the table is entered in the middle of
    // a turn.
    enterPush(kRigUin, {}, nullptr, 1001);
    advance(0.1);
    EXPECT_EQ(prompt(), "") << "a player is to act: no status prompt";
    // Unlike the entry, this notice puts up its prompt although 1001 is still to act. The same
    // push carries lose_rebuy_addon, so the prompt and the desk's flag must both follow from it.
    pushMessage(ET::NET_MTT_LOSE_REBUY_ADDON_NOTIFY, CMD::CMD_MTT_LOSE_REBUY_ADDON_NOTIFY, "EvtMttLoseRebuyAddon",
                "lose_rebuy_addon: 1 rank_wait: 1");
    EXPECT_EQ(prompt(), text("mtt_rank_wait"));
    EXPECT_TRUE(mttDesk()->getIsLoseRebuyAddon());
}

// ---- contest status and its pending news -----------------------------------------------------------------

TEST_F(MttTableTest, TheStatusOfMyEventSetsTheFinalAndHandForHandNewsAnotherEventsChangesNothing) {
    // With 1001 to act a hand is running, so news of the contest can only be noted in the flags
    // and must not start an animation yet.
    enterPush(kRigUin, {}, nullptr, 1001);
    advance(0.2);
    // 78 is the number of another event. Its pushes come first, while both flags are still clear;
    // after my own event's pushes a wrongly accepted one would leave no trace. The contest status
    // must also stay as the entry set it.
    statusPush(MTT_STATUS::EVENT_STATUS_FINAL, 78);
    statusPush(MTT_STATUS::EVENT_STATUS_SYNC_PLAY, 78);
    EXPECT_FALSE(flags().getFinalFlag());
    EXPECT_FALSE(flags().getSycFlag());
    EXPECT_EQ(mttDesk()->getContestStatus(), MTT_STATUS::EVENT_STATUS_PLAYING);

    statusPush(MTT_STATUS::EVENT_STATUS_SYNC_PLAY);
    EXPECT_TRUE(flags().getSycFlag());
    EXPECT_TRUE(mttDesk()->isMatchSyncStart());
    statusPush(MTT_STATUS::EVENT_STATUS_FINAL);
    EXPECT_TRUE(flags().getFinalFlag()) << "set while the hand runs; shown at the next start";
    EXPECT_TRUE(animations().empty());
}

// ---- my event rank ---------------------------------------------------------------------------------------

struct RankCase {
    const char* name;
    std::string ranks;  // the rank notice's list
    const char* label;  // empty: hidden
};
void PrintTo(const RankCase& c, std::ostream* os) { *os << c.name; }

class MttRankLabelTest : public MttFixture, public ::testing::WithParamInterface<RankCase> {};

TEST_P(MttRankLabelTest, TheRecordButtonShowsMyEventRank) {
    const RankCase& c = GetParam();
    MttState s;
    // The entry's rank of 9 gives the label a known text before the notice, so that keeping,
    // changing and hiding it can be told apart.
    s.more = "rank: 9";
    enterPush(kRigUin, s);
    advance(0.2);
    EXPECT_TRUE(labelShown("bnt_rt_record"));
    EXPECT_FALSE(labelShown("bnt_go_game_recrod")) << "a tournament table has no hand-record button";
    EXPECT_EQ(labelText("lbl_cur_rank"), "My rank: #9");
    pushMessage(ET::NET_MTT_EVENT_RANK_CHANGED_NOTIFY, CMD::CMD_MTT_EVENT_RANK_CHANGED_NTF, "EvtMttEventRankChanged",
                c.ranks);
    // The record button does not depend on the rank: it stays on show even in the case that hides
    // the label beside it.
    EXPECT_TRUE(labelShown("bnt_rt_record"));
    if (*c.label) {
        EXPECT_TRUE(labelShown("lbl_cur_rank"));
        EXPECT_EQ(labelText("lbl_cur_rank"), c.label);
    } else {
        EXPECT_FALSE(labelShown("lbl_cur_rank")) << labelText("lbl_cur_rank");
    }
}

// The entry for 20110042 is mine. A list that names others but not me hides the label, while a
// list with no entries at all leaves the old rank of 9 standing. Rank 0 keeps the label on show
// with dashes in place of a number.
INSTANTIATE_TEST_SUITE_P(
    Ranks, MttRankLabelTest,
    ::testing::Values(RankCase{"Ranked", "ranks { uin: 20110042 rank: 3 total: 40 } ranks { uin: 1001 rank: 1 }",
                               "My rank: #3"},
                      RankCase{"RankZeroIsNotYetKnown", "ranks { uin: 20110042 rank: 0 }", "My rank: #--"},
                      RankCase{"NotInTheListHidesTheLabel", "ranks { uin: 1001 rank: 1 }", ""},
                      RankCase{"AnEmptyListKeepsMyRank", "", "My rank: #9"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MttTableTest, ARankNoticeWithAnErrorToastsAndKeepsTheRanks) {
    MttState s;
    s.more = "rank: 9";
    enterPush(kRigUin, s);
    advance(0.2);
    // The notice arrives with a failing result and no body. It must not be taken for an empty rank
    // list or hide the label: the player gets one toast and the rank from the entry stays.
    pushEmpty(ET::NET_MTT_EVENT_RANK_CHANGED_NOTIFY, CMD::CMD_MTT_EVENT_RANK_CHANGED_NTF, kRefused);
    EXPECT_EQ(toasts.size(), 1u) << ::testing::PrintToString(toasts);
    EXPECT_EQ(labelText("lbl_cur_rank"), "My rank: #9");
}

// ---- pushes the table drops ------------------------------------------------------------------------------

TEST_F(MttTableTest, PushesWithoutAHandlerChangeNothing) {
    enterPush(kRigUin);
    advance(0.3);
    // The dump covers the whole scene, so any label or node a push touched would show as a
    // difference. The wait between the two dumps is only 0.1 s; a second or more would let the
    // running blind clock change the text by itself.
    const std::string before = dumpScene(*view());
    const auto toastsBefore = toasts;
    const auto status = mttDesk()->getContestStatus();
    // Each push goes out under its real command and message name but with no fields set. A new
    // handler for one of these events would have to take its row out of this list.
    for (auto [event, cmd, name] : std::vector<std::tuple<int, int, const char*>>{
             {ET::NET_MTT_CONTEST_OVER_NOTIFY, CMD::CMD_EVT_MTT_CONTEST_RESULT, "EvtMttContestResult"},
             {ET::NET_MTT_MERGE_TO_VIEW_USER_NOTIFY, CMD::CMD_MTT_EVENT_MERGE_TO_VIEW_USER, "EvtMttMergeToViewUser"},
             {ET::NET_MTT_ENTER_GROUND_NOTIFY, CMD::CMD_MTT_ENTER_GROUND_NTF, "EvtMttEnterGround"},
             {ET::NET_MTT_EVENT_CANCELED_NOTIFY, CMD::CMD_MTT_EVENT_CANCELED_NTF, "EvtMttEventCanceled"},
             {ET::NET_MTT_EVENT_EXPIRED_NOTIFY, CMD::CMD_MTT_EVENT_EXPIRED_NTF, "EvtMttEventExpired"},
             {ET::NET_MTT_EVENT_STATUS_CHANGED_NOTIFY, CMD::CMD_MTT_EVENT_STATUS_CHANGED_NTF,
              "EvtMttEventStatusChanged"}}) {
        pushMessage(event, cmd, name, "");
    }
    advance(0.1);
    EXPECT_EQ(dumpScene(*view()), before);
    EXPECT_EQ(toasts, toastsBefore);
    EXPECT_EQ(mttDesk()->getContestStatus(), status);
    // Pushes about a cancelled, expired or finished event do not send the player away from the
    // table either.
    EXPECT_TRUE(exitNotices().empty());
}

// Values no server should send are refused or held to sense, with the table left playing.
TEST_F(MttTableTest, BadValuesInPushesAreHeldToSenseAndTheTableStaysLive) {
    MttState s;
    s.more = "rank: 9";
    enterPush(kRigUin, s);
    advance(0.2);
    pushMessage(ET::NET_MTT_MIDDDLE_REST_NOTIFY, CMD::CMD_MTT_MIDDLE_REST_NTF, "EvtMttMiddleRest",
                "status: " + std::to_string(GC::GAME_STATE_REST) + " rest_remain_time: -40 on_rest: 1");
    EXPECT_EQ(prompt(), "") << "a break with negative time left is over";
    pushMessage(ET::NET_MTT_REBUY_ADDON_REMAIN_NTF, CMD::CMD_MTT_REBUY_ADDON_REMAIN_NTF, "EvtMttRebuyAddonRemain",
                "remain_rebuy_times: -3 remain_addon_times: 2000000000");
    // Counts are held to the range from 0 to kMaxPurchases: -3 becomes 0 and 2000000000 becomes
    // the upper limit.
    EXPECT_EQ(mttDesk()->getRemainRebuyTimes(), 0);
    EXPECT_EQ(mttDesk()->getRemainAddonTimes(), MTTGameController::kMaxPurchases);
    pushMessage(ET::NET_MTT_LOSE_REBUY_ADDON_NOTIFY, CMD::CMD_MTT_LOSE_REBUY_ADDON_NOTIFY, "EvtMttLoseRebuyAddon",
                "lose_rebuy_addon: 7 rank_wait: 3");
    // A value of 1 sets these flags, as the rank wait tests show; 7 and 3 are not read as true
    // just because they are not zero.
    EXPECT_FALSE(mttDesk()->getIsLoseRebuyAddon());
    EXPECT_FALSE(mttDesk()->isRankWait());
    // A rank list longer than any event is refused whole.
    std::string many;
    // The loop runs up to and including kMaxRanks, so it alone makes one entry too many before
    // mine is added.
    for (std::size_t i = 0; i <= MTTGameController::kMaxRanks; ++i)
        many += "ranks { uin: " + std::to_string(5000000 + i) + " rank: 1 } ";
    // My own entry, with rank 1, closes the list. Reading the whole list would show #1, and
    // cutting it at the limit would leave me out and hide the label; only refusing it keeps #9.
    pushMessage(ET::NET_MTT_EVENT_RANK_CHANGED_NOTIFY, CMD::CMD_MTT_EVENT_RANK_CHANGED_NTF, "EvtMttEventRankChanged",
                many + "ranks { uin: " + std::to_string(kRigUin) + " rank: 1 }");
    EXPECT_EQ(labelText("lbl_cur_rank"), "My rank: #9");
    // A nick of any length is cut before it is shown.
    pushMessage(ET::NET_MTT_USER_OP_NOTIFY, CMD::CMD_MTT_USER_OP_NTF, "EvtMttUserOp",
                "op: 7 uin: 1002 nick: '" + std::string(500, 'x') + "'");
    // The notice has to appear, once, and be short: 500 characters of nick must come out as a line
    // of fewer than 100 bytes.
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_LT(tops[0].size(), 100u) << tops[0];
    // The table plays on.
    startPush({}, kRigUin);
    // After all the refused values a new hand starts with me to act, and within six seconds the
    // turn must reach me as on an undisturbed table.
    advance(6);
    EXPECT_TRUE(view()->isMyselfOperator()) << dump();
}

// Every push the table handles has a message and an event on the wire, so the link delivers it and
// the wire fuzzer, which walks the message table, reaches it.
TEST(MttWire, EveryTournamentPushIsReadAndDelivered) {
    // Each command is looked up in three places: the adapter must know a message for the answer
    // direction, the row table must list it, and the event table must map it. A push missing from
    // the last would be decoded yet reach no listener. The list is written by hand, so a newly
    // handled push is covered only once its command is added here.
    PBAdapter adapter;
    for (int cmd :
         {CMD::CMD_EVT_MTT_AUTO_PLAY, CMD::CMD_EVT_MTT_CANCEL_AUTO_PLAY, CMD::CMD_EVT_MTT_WILL_RAISE_BLIND,
          CMD::CMD_MTT_EVENT_MERGE_TO_MERGE_USER, CMD::CMD_MTT_EVENT_RANK_CHANGED_NTF, CMD::CMD_MTT_EVENT_STATUS_NTF,
          CMD::CMD_EVT_MTT_FINAL_RESULT_NTF, CMD::CMD_MTT_EVENT_STATUS_CHANGED_NTF, CMD::CMD_MTT_USER_OP_NTF,
          CMD::CMD_MTT_MIDDLE_REST_NTF, CMD::CMD_MTT_LOSE_REBUY_ADDON_NOTIFY, CMD::CMD_MTT_STOP_BLIND_TIME_NTF,
          CMD::CMD_MTT_GAME_DESK_NUM_NOTIFY, CMD::CMD_MTT_REBUY_ADDON_REMAIN_NTF, CMD::CMD_MTT_IN_THE_MONEY_EVT,
          CMD::CMD_MTT_PERIODSTAT_CHANGED_NTF}) {
        EXPECT_TRUE(adapter.findPBNameByCmd(PBAdapter::Method::Rsp, cmd)) << cmd << " has no message";
        bool fuzzed = false;
        for (const auto& row : PBAdapter::rarovRows()) fuzzed = fuzzed || row.cmd == cmd;
        EXPECT_TRUE(fuzzed) << cmd << " is not in the table the fuzzer walks";
        bool delivered = false;
        for (const auto& row : ETAdapter::rows()) delivered = delivered || row.cmd == cmd;
        EXPECT_TRUE(delivered) << cmd << " reaches no event";
    }
}

}  // namespace
}  // namespace rarov::test
