// The sit-and-go table as a player sees it: the clock before the start and between blind raises,
// the prompt counting the missing players, the places that never offer a seat, auto play for me
// and for the others, and the shared text the contest blanks.
#include <gtest/gtest.h>

#include "sng/SngFixture.h"

namespace rarov::test {
namespace {

class SngTableTest : public SngFixture {};

TEST_F(SngTableTest, BeforeTheStartTheClockCountsToItAndThePromptCountsTheMissing) {
    enterPush(kRigUin, players);
    advance(0.5);
    ASSERT_TRUE(controller()->desk_init_success) << dump();
    EXPECT_EQ(labelText("lbl_desk_time"), "00:01:35") << "left_time, not the blind level";
    EXPECT_EQ(prompt(), rt->gameTxt->format("sng_game_wait_tips", {2}).value_or("?"));
    EXPECT_EQ(prompt(), "Waiting for 2 more players...");
    // The free places show the empty-seat marker, which takes no tap; the start button stays away.
    int markers = 0;
    for (const auto& b : view()->seatButtons()) {
        if (!b->isVisible()) continue;
        ++markers;
        EXPECT_TRUE(b->isSeatedLook()) << "place " << b->index.value << " offers a seat";
        EXPECT_FALSE(b->isTouchEnabled()) << "place " << b->index.value;
    }
    EXPECT_EQ(markers, 2);
    EXPECT_FALSE(shows(findNode(*view(), "btn_begingame")));
    advance(5);
    EXPECT_EQ(labelText("lbl_desk_time"), "00:01:30");

    // Bo leaves before the start: one more is missing.
    pushMessage(ET::NET_EXIT_RESPONSE_EVT, CMD::EXIT_RESPONSE_EVT, "EvtUserExit",
                "seated_num: 3 op_user { uin: 1002 seatid: 2 status: 1010 }");
    advance(0.2);
    EXPECT_EQ(prompt(), "Waiting for 3 more players...");
}

TEST_F(SngTableTest, AFullTableHidesThePromptAndSaysTheStartIsNear) {
    std::vector<SngPlayer> six = players;
    six.push_back({1004, 4, "Di"});
    six.push_back({1005, 5, "Ed"});
    enterPush(kRigUin, six);
    advance(0.5);
    EXPECT_EQ(prompt(), "");
    EXPECT_EQ(std::count(toasts.begin(), toasts.end(), text("sng_game_begin_tips")), 1)
        << ::testing::PrintToString(toasts);
}

// The clock after each push that sets it: the seconds to the raise, the whole level for 0, and a
// bad value refused in favour of the whole level.
struct ClockCase {
    const char* name;
    bool raise;  // the raise-blind notice, else a hand start
    int raiseTime;
    const char* clock;
    const char* blinds;
};
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class SngClockTest : public SngFixture, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(SngClockTest, ShowsTheTimeToTheNextRaise) {
    const ClockCase& c = GetParam();
    std::vector<SngPlayer> six = players;
    six.push_back({1004, 4, "Di"});
    six.push_back({1005, 5, "Ed"});
    enterPush(kRigUin, six);
    advance(0.5);
    if (c.raise) {
        startPush(six, 100);
        advance(0.5);
        pushMessage(
            ET::NET_RAISE_BLIND_EVT, CMD::CMD_RAISE_BLIND, "EvtRaiseBlind",
            "level { level: 2 small_blind: 20 big_blind: 40 } blind_raise_time: " + std::to_string(c.raiseTime));
    } else {
        startPush(six, c.raiseTime);
    }
    advance(0.5);
    EXPECT_EQ(labelText("lbl_desk_time"), c.clock);
    EXPECT_EQ(labelText("lbl_desk_bigblind"), c.blinds);
    EXPECT_TRUE(sngDesk()->isMatchGameStart());
}

INSTANTIATE_TEST_SUITE_P(Pushes, SngClockTest,
                         ::testing::Values(ClockCase{"StartWithTimeLeft", false, 240, "00:04:00", "10/20"},
                                           ClockCase{"StartAtTheRaise", false, 0, "00:05:00", "10/20"},
                                           ClockCase{"RaiseWithTheWholeLevel", true, 0, "00:05:00", "20/40"},
                                           ClockCase{"RaiseWithTimeLeft", true, 61, "00:01:01", "20/40"},
                                           ClockCase{"RaiseWithANegativeClock", true, -5, "00:05:00", "20/40"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SngTableTest, AutoPlayFollowsTheServersNoticesAndOneTapAsksToLeaveIt) {
    std::vector<SngPlayer> six = players;
    six.push_back({1004, 4, "Di"});
    six.push_back({1005, 5, "Ed"});
    enterPush(kRigUin, six, "", 100, true);
    advance(0.5);
    startPush(six, 100, kRigUin);
    advance(6);
    ASSERT_TRUE(view()->isMyselfOperator()) << "my turn: my action panel" << dump();
    ASSERT_FALSE(panelShown());

    rt->zt.event.dispatch<ET::MATCH_EVENT_AUTO_PLAY_REQUEST>();
    ASSERT_EQ(net->count(CMD::CMD_SNG_START_AUTOPlAY), 1u);
    net->answer(CMD::CMD_SNG_START_AUTOPlAY, 0);
    EXPECT_TRUE(sngDesk()->getSelfAutoPlayState());
    EXPECT_FALSE(panelShown()) << "the reply alone changes the stored state only";

    pushMessage(ET::NET_SNG_AUTOPlAY_NOTIFY, CMD::CMD_SNG_AUTOPlAY_NOTIFY, "EvtSngAutoPlay",
                "uin: " + std::to_string(kRigUin));
    advance(0.1);
    EXPECT_TRUE(panelShown());
    EXPECT_FALSE(view()->isMyselfOperator()) << "the server plays for me";
    EXPECT_TRUE(view()->shouldHideOperButton());
    // The panel stands over my seat.
    const eng::Rect seat = worldBox(*view()->myselfWidget()->node());
    EXPECT_TRUE(seat.containsPoint(worldPosition(*sngView()->autoPlayPanel()))) << dump();

    // A tap off the button but on the panel asks to play myself again.
    const eng::Vec2 centre = centreOf(*sngView()->autoPlayPanel());
    tapAt({centre.x - 60, centre.y + 25});
    ASSERT_EQ(net->count(CMD::CMD_SNG_EXIT_AUTOPlAY), 1u);
    net->answer(CMD::CMD_SNG_EXIT_AUTOPlAY, 0);
    EXPECT_FALSE(sngDesk()->getSelfAutoPlayState());
    EXPECT_TRUE(panelShown()) << "until the server says so";

    // The server gives my turn back with 5 of its seconds used.
    pushMessage(ET::NET_SNG_EXIT_AUTOPlAY_NOTIFYT, CMD::CMD_SNG_EXIT_AUTOPlAY_NOTIFY, "EvtSngExitAutoPlay",
                "uin: " + std::to_string(kRigUin) + " player_op_past_time: 5");
    advance(0.1);
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(view()->isMyselfOperator()) << "my turn is announced again" << dump();
    EXPECT_EQ(desk()->getPlayerOpPastTime(), 5);
}

TEST_F(SngTableTest, AnotherPlayersAutoPlayShowsOnHisSeatAndARefusedRequestChangesNothing) {
    std::vector<SngPlayer> six = players;
    six.push_back({1004, 4, "Di"});
    six.push_back({1005, 5, "Ed"});
    enterPush(kRigUin, six, "", 100, true);
    advance(0.5);
    auto ann = view()->getUserWidgetByUin(1001);
    ASSERT_TRUE(ann);
    pushMessage(ET::NET_SNG_AUTOPlAY_NOTIFY, CMD::CMD_SNG_AUTOPlAY_NOTIFY, "EvtSngAutoPlay", "uin: 1001");
    EXPECT_TRUE(ann->auto_play);
    EXPECT_TRUE(sngDesk()->getUserByUin(1001)->auto_play.value_or(false));
    EXPECT_FALSE(panelShown()) << "not my panel";
    pushMessage(ET::NET_SNG_EXIT_AUTOPlAY_NOTIFYT, CMD::CMD_SNG_EXIT_AUTOPlAY_NOTIFY, "EvtSngExitAutoPlay",
                "uin: 1001 player_op_past_time: 3");
    EXPECT_FALSE(ann->auto_play);

    rt->zt.event.dispatch<ET::MATCH_EVENT_AUTO_PLAY_REQUEST>();
    net->answer(CMD::CMD_SNG_START_AUTOPlAY, 1003);
    EXPECT_FALSE(sngDesk()->getSelfAutoPlayState()) << "a refused request changes nothing";
    EXPECT_FALSE(panelShown());
}

TEST_F(SngTableTest, SittingBuyingChipsAndSettlingUpAskNothingOfTheServer) {
    enterPush(kRigUin, players);
    advance(0.5);
    const std::size_t before = net->sent.size();
    rt->zt.event.dispatch<ET::GAME_USER_RETURN_INDEX>(UserReturnIndexArgs{});
    rt->zt.event.dispatch<ET::NET_EXCAHNGE_CHIPS_REQ>(ExchangeChipsReqArgs{});
    rt->zt.event.dispatch<ET::CMD_CHECK_ACTION>();
    advance(0.5);
    EXPECT_EQ(net->sent.size(), before) << ::testing::PrintToString(net->commands());
}

// A fold the turn timer made is told to me, unless the server was playing for me.
TEST_F(SngTableTest, ATimedOutFoldIsToldOnlyOutsideAutoPlay) {
    std::vector<SngPlayer> six = players;
    six.push_back({1004, 4, "Di"});
    six.push_back({1005, 5, "Ed"});
    enterPush(kRigUin, six, "", 100, true);
    advance(0.5);
    for (bool autoPlay : {true, false}) {
        startPush(six, 100, kRigUin);
        advance(6);
        sngDesk()->setSelfAutoPlayState(autoPlay);
        toasts.clear();
        controller()->bolTimeOutToDrop = true;
        pushMessage(ET::NET_GIVEUP_RESPONSE_EVT, CMD::GIVEUP_RESPONSE_EVT, "EvtUserGiveUp",
                    "next_uin: 1001 op_user { uin: " + std::to_string(kRigUin) + " status: 1050 }");
        advance(0.2);
        EXPECT_EQ(std::count(toasts.begin(), toasts.end(), text("tip_new_desc_0")), autoPlay ? 0 : 1)
            << "auto play " << autoPlay;
    }
}

TEST_F(SngTableTest, TheOversizedStackWarningIsBlankHereAndBackAtAnOrdinaryTableAfter) {
    enterPush(kRigUin, players);
    advance(0.5);
    EXPECT_EQ(rt->gameTxt->get("gameCheckChipToSetTxt"), "");
    // The next table the module enters is an ordinary room.
    manager().initGameEntry(GC::GAME_TYPE_UNION_HALL);
    ASSERT_TRUE(manager().createGameModule(GC::GAME_TYPE_UNION_HALL));
    ASSERT_TRUE(view());
    EXPECT_EQ(sngView(), nullptr);
    EXPECT_EQ(rt->gameTxt->get("gameCheckChipToSetTxt"), text("normalCheckChipToSetTxt"));
    EXPECT_FALSE(text("normalCheckChipToSetTxt").empty());
}

}  // namespace
}  // namespace rarov::test
