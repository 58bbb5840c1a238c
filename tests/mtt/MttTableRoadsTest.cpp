// The tournament table's roads: a table move (the old table left, the new one entered, its news
// told once), the in-the-money and final-table animations and the hand-for-hand prompt, the ways
// off the table and what the host hears of each, the automatic rebuy and add-on windows, and the
// result dialog.
#include <gtest/gtest.h>

#include "acts/ActsTouch.h"
#include "mtt/MttFixture.h"

namespace rarov::test {
namespace {

// Tests here push server messages through the fixture, advance the clock, then read the
// pending-news flags, the recorded top lines and toasts, the opened dialogs and the notices sent
// to the host. The parameterised fixtures below build on this one.
class MttRoadsTest : public MttFixture {
protected:
    // Builds the notice as protobuf text, with `nick` in single quotes, so a nick must not hold a
    // quote itself. No time passes here: a caller that expects something from a later frame has to
    // advance.
    void userOp(int op, std::int64_t uin, const std::string& nick) {
        pushMessage(ET::NET_MTT_USER_OP_NOTIFY, CMD::CMD_MTT_USER_OP_NTF, "EvtMttUserOp",
                    "op: " + std::to_string(op) + " uin: " + std::to_string(uin) + " nick: '" + nick + "'");
    }
    // Finds a top line by the text of its key. A line with a name filled in, such as the one about
    // Bo, is compared with its finished words instead.
    std::size_t told(const char* key) const { return count(tops, text(key)); }
};

// ---- table moves -----------------------------------------------------------------------------------------

TEST_F(MttRoadsTest, AMoveForMeEndsOnTheNewTableWithItsPromptOnce) {
    // The move takes three steps: the notice raises the depart flag, the merge push sends the
    // enter request, and the accepted request rebuilds the table. Only the entry at the new table
    // tells the news and lowers the flag.
    enterPush(kRigUin);
    advance(0.3);
    const auto oldController = controller();
    userOp(GC::MTT_USER_OP::MERGE, kRigUin, "me");
    advance(0.1);
    EXPECT_EQ(told("mtt_game_downward_myself_merge"), 0u) << "nothing is told before the new table";
    EXPECT_TRUE(flags().getDepartDeskFlag());

    pushEmpty(ET::NET_MTT_MERGE_TO_MERGE_USER_NOTIFY, CMD::CMD_MTT_EVENT_MERGE_TO_MERGE_USER);
    ASSERT_EQ(net->count(CMD::CMD_MTT_ENTER_DESK_REQ), 1u);
    // Table 0 is sent because the client does not choose the new table. Its number, 9, arrives
    // later with the entry push.
    EXPECT_EQ(net->bodies(CMD::CMD_MTT_ENTER_DESK_REQ)[0], (nlohmann::json{{"event_id", kEvent}, {"desk_id", 0}}));
    net->answer(CMD::CMD_MTT_ENTER_DESK_REQ, 0, "game_type: 53");
    advance(0.1);
    ASSERT_TRUE(mttController()) << "the new table is a tournament table";
    EXPECT_NE(controller(), oldController) << "the move rebuilds the table";
    // Registered again because the move rebuilt the table, and before the next entry push so that
    // what follows from it is recorded.
    registerRecorders();

    MttState there;
    there.deskNum = 9;
    enterPush(kRigUin, there);
    advance(0.3);
    EXPECT_EQ(told("mtt_game_downward_myself_merge"), 1u) << ::testing::PrintToString(tops);
    EXPECT_FALSE(flags().getDepartDeskFlag());
    EXPECT_EQ(labelText("lbl_desk_creator"), "Sunday Major  Table 9");
    // The entry has already lowered the depart flag, so this hand start must find nothing left to
    // tell and the count stays at 1.
    startPush(there);
    advance(1);
    EXPECT_EQ(told("mtt_game_downward_myself_merge"), 1u) << "not again at the next hand start";
}

TEST_F(MttRoadsTest, AMoveNoticeForAnotherEventsEntryIsDropped) {
    enterPush(kRigUin);
    advance(0.3);
    userOp(GC::MTT_USER_OP::MERGE, kRigUin, "me");
    MttState other;
    other.eventId = 91;
    enterPush(kRigUin, other);
    advance(0.3);
    EXPECT_EQ(told("mtt_game_downward_myself_merge"), 0u) << "the new event clears the news first";
}

TEST_F(MttRoadsTest, AnotherPlayerMovedAwayIsToldAtOnceAndAFailedMoveToasts) {
    enterPush(kRigUin);
    advance(0.3);
    // Player 1002 is not me, so the line is there without advancing the clock and my depart flag
    // stays down. My own move has to wait for the new table instead.
    userOp(GC::MTT_USER_OP::MERGE, 1002, "Bo");
    EXPECT_EQ(count(tops, "Bo moved to another table."), 1u) << ::testing::PrintToString(tops);
    EXPECT_FALSE(flags().getDepartDeskFlag());
    userOp(GC::MTT_USER_OP::LOSE, 1003, "Cy");
    EXPECT_EQ(tops.size(), 1u) << "a bust tells nothing";

    // The same push that starts a move, now with a refusal as its result: it must stop before the
    // enter request and leave only a toast.
    pushEmpty(ET::NET_MTT_MERGE_TO_MERGE_USER_NOTIFY, CMD::CMD_MTT_EVENT_MERGE_TO_MERGE_USER, kRefused);
    EXPECT_EQ(net->count(CMD::CMD_MTT_ENTER_DESK_REQ), 0u);
    EXPECT_EQ(toasts.size(), 1u) << ::testing::PrintToString(toasts);
    EXPECT_TRUE(view()) << "the table stays";
}

TEST_F(MttRoadsTest, MyBustMarksMySeatOut) {
    enterPush(kRigUin);
    advance(0.3);
    userOp(GC::MTT_USER_OP::LOSE, kRigUin, "me");
    // A bust changes the status and does not remove the player: my record must still be found by
    // its uin.
    auto me = desk()->getUserByUin(kRigUin);
    ASSERT_TRUE(me);
    EXPECT_EQ(me->status, GC::USER_STATE_LOSE);
}

// ---- the enter animations ----------------------------------------------------------------------------------

TEST_F(MttRoadsTest, MoneyAndFinalPendingAtAHandStartPlayTheMoneyAnimationOnly) {
    enterPush(kRigUin, {}, nullptr, 1001);
    advance(0.3);
    // The two pushes arrive between hand starts and each raises its own flag. Nothing plays yet,
    // so both are pending together when the next hand starts.
    pushEmpty(ET::NET_MTT_IN_THE_MONEY_NOTIFY, CMD::CMD_MTT_IN_THE_MONEY_EVT);
    statusPush(MTT_STATUS::EVENT_STATUS_FINAL);
    ASSERT_TRUE(flags().getMoneyFlag());
    ASSERT_TRUE(flags().getFinalFlag());
    EXPECT_TRUE(mttDesk()->isInTheMoney());
    EXPECT_TRUE(animations().empty()) << "the news waits for the next hand";

    // The start uses up both flags but plays one animation: money wins, and the final-table news
    // is dropped instead of queued behind it.
    startPush();
    advance(0.1);
    EXPECT_EQ(animations(), std::vector<std::string>{"money"}) << dump();
    EXPECT_FALSE(flags().getMoneyFlag());
    EXPECT_FALSE(flags().getFinalFlag()) << "the final-table news is dropped";
    // Centred over the table, above it.
    auto anim = findNode(*view(), "qianquan");
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->getLocalZOrder(), MTTGameView::FINAL_ZORDER);
    EXPECT_NEAR(anim->getPositionX(), view()->getWinSize().width / 2, 0.5);
    EXPECT_NEAR(anim->getPositionY(), view()->getWinSize().height / 2, 0.5);
    advance(0.9);
    snapshot("mtt-money");
    // By now 0.1 + 0.9 + 2.1 = 3.1 seconds have passed since the hand start, enough for the
    // animation to end and take its node out of the view.
    advance(2.1);
    EXPECT_TRUE(animations().empty()) << "it removes itself once played";

    // A second start tells dropped from postponed: a final-table flag that had survived would play
    // here.
    startPush();
    advance(0.1);
    EXPECT_TRUE(animations().empty()) << "the final table does not play later";
}

TEST_F(MttRoadsTest, TheFinalTableAloneShowsItsBadgeOnMyEntry) {
    enterPush(kRigUin, {}, nullptr, 1001);
    advance(0.3);
    statusPush(MTT_STATUS::EVENT_STATUS_FINAL);
    // No hand start is needed: my own entry with the flag up is enough to play it, and playing
    // lowers the flag.
    enterPush(kRigUin, {}, nullptr, 1001);
    advance(0.1);
    EXPECT_EQ(animations(), std::vector<std::string>{"final"});
    EXPECT_FALSE(flags().getFinalFlag());
    advance(0.9);
    snapshot("mtt-final");
}

TEST_F(MttRoadsTest, WatchingPlaysNoAnimationKeepsTheNewsAndShowsTheHandForHandPrompt) {
    const std::vector<MttPlayer> others = {{1001, 1, "Ann"}, {1002, 2, "Bo"}, {1003, 3, "Cy"}};
    players = others;
    enterPush(kRigUin, {}, &others, 1001);
    advance(0.3);
    statusPush(MTT_STATUS::EVENT_STATUS_FINAL);
    // This status raises a flag of its own beside the final-table one. The two part at the hand
    // start: the prompt is for watchers too and is used up, while the animation waits for me to be
    // seated.
    statusPush(MTT_STATUS::EVENT_STATUS_SYNC_PLAY);
    startPush();
    advance(0.1);
    EXPECT_TRUE(animations().empty());
    EXPECT_TRUE(flags().getFinalFlag()) << "kept until I am at a table";
    EXPECT_EQ(told("mtt_syn_dealing"), 1u) << ::testing::PrintToString(tops);
    EXPECT_FALSE(flags().getSycFlag());
}

TEST_F(MttRoadsTest, DuringABreakEveryNewsWaits) {
    enterPush(kRigUin, {}, nullptr, 1001);
    advance(0.3);
    pushEmpty(ET::NET_MTT_IN_THE_MONEY_NOTIFY, CMD::CMD_MTT_IN_THE_MONEY_EVT);
    statusPush(MTT_STATUS::EVENT_STATUS_SYNC_PLAY);
    MttState rest;
    // An entry during a break must not use up the flags, although the same entry at a running
    // table would play the animation at once.
    rest.deskStatus = GC::GAME_STATE_REST;
    rest.contest = MTT_STATUS::EVENT_STATUS_SYNC_PLAY;
    enterPush(kRigUin, rest);
    advance(0.1);
    EXPECT_TRUE(animations().empty());
    EXPECT_EQ(told("mtt_syn_dealing"), 0u);
    EXPECT_TRUE(flags().getMoneyFlag());
    EXPECT_TRUE(flags().getSycFlag());
    // Money and the hand-for-hand line come from the same start. The prompt is separate from the
    // animations, so it is not dropped the way the final-table news is.
    startPush(rest);
    advance(0.1);
    EXPECT_EQ(animations(), std::vector<std::string>{"money"}) << "the hand after the break shows it";
    EXPECT_EQ(told("mtt_syn_dealing"), 1u);
}

// ---- ways off the table ------------------------------------------------------------------------------------

struct ExitCase {
    const char* name;
    int reason;
    std::string content;  // the box's text (formatted with the event's name); empty: no box
    // The complete notice, compared as one JSON value, so a key that belongs to another reason
    // fails the case.
    nlohmann::json notice;
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

// Inherits the helpers and the table setup, and adds the case as its parameter.
class MttExitPushTest : public MttRoadsTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(MttExitPushTest, TheServerRemovingMeTellsTheHost) {
    const ExitCase& c = GetParam();
    MttState s;
    s.more = "";
    // Written out here instead of using enterPush, because the entry has to carry the invite code
    // 880077, which the MovedAway notice must hand on to the host.
    pushMessage(ET::NET_INPUT_GAME_EVT, CMD::INPUT_GAME_EVT, "EvtDeskUserEnter",
                "roomid: 7 deskid: 4521 status: 0 next_uin: -1 round_id: " + std::to_string(kRoundId) +
                    " seat_limit: 9 invite_code: '880077' op_uin: " + std::to_string(kRigUin) + " " +
                    mttUsersText(players) + "cm_data { name: 'Sunday Major' } " + contestText(s));
    advance(0.3);
    // The menu's leave confirmation is open when the push comes.
    SimpleTipsData leave;
    leave.content = "Leave the table?";
    DialogOpenParams open;
    open.name = "simpleTipsDialog";
    open.data = leave;
    rt->zt.event.dispatch<ET::OPEN_VIEW_DIALOG>(open);
    advance(0.3);
    // The box must really be open here: the exit text then has to take its place, since the same
    // tipsBox() is read again after the push.
    ASSERT_TRUE(tipsBox());

    pushMessage(ET::NET_EXIT_RESPONSE_EVT, CMD::EXIT_RESPONSE_EVT, "EvtUserExit",
                "seated_num: 3 reason: " + std::to_string(c.reason) + " op_user { uin: " + std::to_string(kRigUin) +
                    " seatid: 0 }");
    advance(0.5);
    // With a text, the notice is held back until OK is tapped. Without one, it must have gone out
    // within the half second just advanced, and the checks after this block cover both.
    if (!c.content.empty()) {
        auto box = tipsBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->content()->getString(), c.content);
        EXPECT_FALSE(shows(box->cancelButton())) << "OK alone";
        EXPECT_TRUE(exitNotices().empty()) << "nothing before OK";
        tap(*box->okButton());
        advance(0.5);
        EXPECT_FALSE(tipsBox());
    }
    // Exactly one notice: neither the replaced leave box nor the tap on OK may add a second.
    const auto exits = exitNotices();
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0], c.notice);
}

// The keys differ by reason. Only MovedAway passes on the invite code and the event, and only
// AnotherReasonAtOnce names the hand with poker_id. The two cancellations send just the reason and
// the game type.
INSTANTIATE_TEST_SUITE_P(
    Reasons, MttExitPushTest,
    ::testing::Values(ExitCase{"MovedAway",
                               GC::USER_EXIT_REASON_DEPART_DESK,
                               "Your table has closed. Tap OK to go to your new table.",
                               {{"reason", 9}, {"game_type", 53}, {"invite_code", "880077"}, {"event_id", 77}}},
                      ExitCase{"TooFewPlayers",
                               GC::USER_EXIT_REASON_MTT_EVENT_CANCELED,
                               "Sunday Major was cancelled: not enough players.",
                               {{"reason", 10}, {"game_type", 53}}},
                      ExitCase{"CancelledByTheOrganiser",
                               GC::USER_EXIT_REASON_MTT_EVENT_CANCELED_BY_MANAGER,
                               "Sunday Major was cancelled by its organiser.",
                               {{"reason", 12}, {"game_type", 53}}},
                      ExitCase{"AnotherReasonAtOnce",
                               GC::USER_EXIT_REASON_INVALID_DESK,
                               "",
                               {{"reason", 1}, {"poker_id", 731}, {"game_type", 53}}}),
    [](const auto& info) { return std::string(info.param.name); });

// My own exit request: reason 11 with the hand id when the server says the event is over for me,
// else reason 0 without it.
TEST_F(MttRoadsTest, MyExitRequestTellsTheHostWhetherTheContestIsOver) {
    enterPush(kRigUin);
    advance(0.3);
    // Both answers are tried at the same table, so the counts add up: one request and one notice
    // after the first round, two of each after the second.
    for (bool over : {false, true}) {
        rt->zt.event.dispatch<ET::GAME_MENU_ACTION>(MenuActionArgs{"exit", true});
        ASSERT_EQ(net->count(CMD::CMD_MTT_EXIT_DESK_REQ), over ? 2u : 1u);
        // The empty answer leaves is_contest_over out, and the missing field must count as not
        // over.
        net->answer(CMD::CMD_MTT_EXIT_DESK_REQ, 0, over ? "is_contest_over: 1" : "");
        advance(0.5);
        const auto exits = exitNotices();
        ASSERT_EQ(exits.size(), over ? 2u : 1u);
        const nlohmann::json expected = over ? nlohmann::json{{"reason", 11}, {"poker_id", kRoundId}, {"game_type", 53}}
                                             : nlohmann::json{{"reason", 0}, {"game_type", 53}};
        EXPECT_EQ(exits.back(), expected);
    }
}

// ---- rebuy and add-on windows ------------------------------------------------------------------------------

struct StandUpCase {
    const char* name;
    int reason;
    std::optional<int> type;  // none: no window
    int time;
};
void PrintTo(const StandUpCase& c, std::ostream* os) { *os << c.name; }

// Inherits the recorders from the fixtures above, so every purchase window opened can be inspected
// afterwards.
class MttStandUpTest : public MttRoadsTest, public ::testing::WithParamInterface<StandUpCase> {};

TEST_P(MttStandUpTest, BustingOpensTheAutomaticWindowInPlaceOfAnOpenOne) {
    const StandUpCase& c = GetParam();
    enterPush(kRigUin);
    advance(0.3);
    // A manual rebuy window from the menu is open.
    DialogOpenParams manual;
    manual.name = "mtt_purchase";
    // Not automatic and with time 0, so it cannot be mistaken for the window the push should open.
    manual.data = MttPurchaseData{GC::MTT_REPURCHASE_TYPE, false, 0};
    rt->zt.event.dispatch<ET::OPEN_VIEW_DIALOG>(manual);
    advance(0.3);
    ASSERT_TRUE(isOpen("mtt_purchase"));
    pushMessage(ET::NET_STAND_UP_RESPONSE_EVT, CMD::STAND_UP_RESPONSE_EVT, "EvtUserStandUp",
                "op_uin: " + std::to_string(kRigUin) + " reason: " + std::to_string(c.reason) + " " +
                    mttUsersText({players[1], players[2], players[3]}));
    advance(0.3);
    // This lists the windows opened so far, closed ones included. The manual one stays at index 0
    // and an automatic one can only be at index 1.
    const auto windows = purchases();
    // A reason that opens no window must not close the manual one either, so it is checked to be
    // still open.
    if (!c.type) {
        EXPECT_EQ(windows.size(), 1u) << "the manual window alone";
        EXPECT_TRUE(isOpen("mtt_purchase"));
        return;
    }
    ASSERT_EQ(windows.size(), 2u) << "the open window was closed and the automatic one opened";
    // The entry itself is tested before its fields are read below.
    ASSERT_TRUE(windows[1]);
    EXPECT_TRUE(windows[1]->isAuto);
    EXPECT_EQ(windows[1]->purchaseType, c.type);
    EXPECT_EQ(windows[1]->time, c.time);
    EXPECT_TRUE(isOpen("mtt_purchase"));
}

INSTANTIATE_TEST_SUITE_P(Reasons, MttStandUpTest,
                         ::testing::Values(StandUpCase{"WaitingForARebuy", GC::STANDUP_EVT_REASON::MTT_WAIT_REBUY,
                                                       GC::MTT_REPURCHASE_TYPE, 15},
                                           StandUpCase{"WaitingForAnAddOn", GC::STANDUP_EVT_REASON::MTT_WAIT_ADDON,
                                                       GC::MTT_INCRSPURCHASE_TYPE, 20},
                                           StandUpCase{"LackOfMoneyOpensNoBuyIn", GC::STANDUP_EVT_REASON::LACK_MONEY,
                                                       std::nullopt, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// `more` is protobuf text added to the entry's tournament state. It holds the window's status and
// remaining time as the server reports them.
struct ReconnectCase {
    const char* name;
    std::string more;
    std::optional<int> type;  // none: no window
    int time;
};
void PrintTo(const ReconnectCase& c, std::ostream* os) { *os << c.name; }

// The same base as the stand-up cases, but here the window comes from an entry and not from a
// bust.
class MttReconnectTest : public MttRoadsTest, public ::testing::WithParamInterface<ReconnectCase> {};

TEST_P(MttReconnectTest, ARunningWindowReopensAutomatically) {
    const ReconnectCase& c = GetParam();
    MttState s;
    s.more = c.more;
    enterPush(kRigUin, s);
    advance(0.3);
    // Nothing but the entry was pushed, so a window found here was opened by the state it carried.
    const auto windows = purchases();
    if (!c.type) {
        EXPECT_TRUE(windows.empty());
        return;
    }
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_TRUE(windows[0]);
    EXPECT_TRUE(windows[0]->isAuto);
    EXPECT_EQ(windows[0]->purchaseType, c.type);
    EXPECT_EQ(windows[0]->time, c.time);
    // Another entry while it is open leaves it as it is: no close comes first.
    enterPush(kRigUin, s);
    advance(0.3);
    // The list counts openings, so a window closed and opened again would make it 2. A bust
    // behaves differently: it closes the open window first.
    EXPECT_EQ(purchases().size(), 1u);
    EXPECT_TRUE(isOpen("mtt_purchase"));
}

// Status 1 means a rebuy and 2 an add-on, and the remaining time goes to the window unchanged:
// status 2 with 7 left gives an add-on window with time 7. Both parts are needed, so status 1 with
// 0 left opens nothing, and neither does status 0 with 30 left.
INSTANTIATE_TEST_SUITE_P(
    States, MttReconnectTest,
    ::testing::Values(
        ReconnectCase{"Rebuy", "rebuy_addon_status: 1 rebuy_addon_remain_time: 12", GC::MTT_REPURCHASE_TYPE, 12},
        ReconnectCase{"AddOn", "rebuy_addon_status: 2 rebuy_addon_remain_time: 7", GC::MTT_INCRSPURCHASE_TYPE, 7},
        ReconnectCase{"NoTimeLeft", "rebuy_addon_status: 1 rebuy_addon_remain_time: 0", std::nullopt, 0},
        ReconnectCase{"NoWindow", "rebuy_addon_status: 0 rebuy_addon_remain_time: 30", std::nullopt, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MttRoadsTest, TheRemainingPurchasesReachTheDeskAndTheOpenWindow) {
    enterPush(kRigUin);
    advance(0.3);
    int refreshed = 0;
    // No purchase window is open in this test, so the counter listens for the refresh event
    // directly. One push must send it once.
    rt->zt.event.on<ET::MTT_REBUY_ADDON_REMAIN_UPDATE>([&] { ++refreshed; });
    pushMessage(ET::NET_MTT_REBUY_ADDON_REMAIN_NTF, CMD::CMD_MTT_REBUY_ADDON_REMAIN_NTF, "EvtMttRebuyAddonRemain",
                "remain_rebuy_times: 2 remain_addon_times: 1");
    // Read without advancing the clock: the numbers are stored while the push is handled.
    EXPECT_EQ(mttDesk()->getRemainRebuyTimes(), 2);
    EXPECT_EQ(mttDesk()->getRemainAddonTimes(), 1);
    EXPECT_EQ(refreshed, 1);
}

// ---- the result dialog -------------------------------------------------------------------------------------

TEST_F(MttRoadsTest, MyEventsFinalResultOpensTheResultDialogWithMyPlace) {
    enterPush(kRigUin);
    advance(0.3);
    // Each of the first two results fails one condition. This one has a place, 2, but belongs to
    // event 78; the next is for my event, 77, but has rank 0, which is no place.
    pushMessage(ET::NET_MTT_FINAL_RESULT_NOTIFY, CMD::CMD_EVT_MTT_FINAL_RESULT_NTF, "EvtMttFinalResult",
                "event_id: 78 is_event_over: 1 result { uin: " + std::to_string(kRigUin) + " rank: 2 }");
    pushMessage(ET::NET_MTT_FINAL_RESULT_NOTIFY, CMD::CMD_EVT_MTT_FINAL_RESULT_NTF, "EvtMttFinalResult",
                "event_id: 77 is_event_over: 0 result { uin: " + std::to_string(kRigUin) + " rank: 0 }");
    advance(0.3);
    EXPECT_TRUE(MttRecordedDialog::opens.empty()) << "another event's result, and no place: nothing";
    // Both conditions hold now: event 77 and rank 6. The earlier pushes must leave nothing behind,
    // so exactly one dialog is open afterwards.
    pushMessage(ET::NET_MTT_FINAL_RESULT_NOTIFY, CMD::CMD_EVT_MTT_FINAL_RESULT_NTF, "EvtMttFinalResult",
                "event_id: 77 is_event_over: 1 result { uin: " + std::to_string(kRigUin) + " rank: 6 award: 900 }");
    advance(0.3);
    ASSERT_EQ(MttRecordedDialog::opens.size(), 1u);
    EXPECT_EQ(MttRecordedDialog::opens[0].name, "mtt_settle");
    // The pointer form of any_cast gives null when the dialog was opened with another data type,
    // so the test fails at the check below instead of throwing.
    const auto* data = std::any_cast<SngSettleData>(&MttRecordedDialog::opens[0].data);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->rank, 6);
    EXPECT_TRUE(data->is_model);
    // The third push also says that the event is over, and the desk must remember it beside
    // showing the dialog.
    EXPECT_TRUE(mttDesk()->getIsEventOver());
    EXPECT_TRUE(exitNotices().empty()) << "the dialog's buttons leave";
}

TEST_F(MttRoadsTest, TheInformationMenuItemFetchesTheTournamentAndOpensItsDialog) {
    enterPush(kRigUin);
    advance(0.3);
    rt->zt.event.dispatch<ET::OPEN_MTT_GAME_INFO_LAYER>();
    // The menu item only sends the request. The dialog opens once the answer is there.
    ASSERT_EQ(net->count(CMD::CMD_MTT_CONTEST_INFO_REQ), 1u);
    net->answer(CMD::CMD_MTT_CONTEST_INFO_REQ, 0, "name: 'Sunday Major' player_curr_num: 120");
    advance(0.3);
    ASSERT_EQ(MttRecordedDialog::opens.size(), 1u);
    EXPECT_EQ(MttRecordedDialog::opens[0].name, "rewardmtt");
    // The answer is kept on the desk as well as shown.
    ASSERT_TRUE(mttDesk()->getMTTGameInfo());
    // The stored answer does not replace the request: a second tap asks again, and a refusal then
    // gives a toast.
    rt->zt.event.dispatch<ET::OPEN_MTT_GAME_INFO_LAYER>();
    net->answer(CMD::CMD_MTT_CONTEST_INFO_REQ, kRefused);
    EXPECT_EQ(toasts.size(), 1u) << ::testing::PrintToString(toasts);
}

}  // namespace
}  // namespace rarov::test
