// The turn timer on the fold button: the alarms of the last seconds, the time-out's check or
// fold, the hold while an extension is asked for, and a granted extension.
#include "acts/ActsFixture.h"

#include "cache/desk/Desk.h"
#include "runtime/Runtime.h"

namespace rarov::test {
namespace {

using nlohmann::json;

class TurnTimerTest : public ActsFixture {
protected:
    // Steps the clock in frames, noting the whole seconds left whenever a vibration was asked for.
    std::vector<int> alarmsOver(double seconds) {
        std::vector<int> at;
        const double end = director->getTotalTime() + seconds;
        std::size_t seen = platform->vibrations.size();
        while (director->getTotalTime() < end) {
            step();
            if (platform->vibrations.size() > seen) {
                seen = platform->vibrations.size();
                at.push_back(panel().getRemainTime());
            }
        }
        return at;
    }
};

TEST_F(TurnTimerTest, ATenSecondTurnAlarmsAtNineFourThreeTwoAndOne) {
    MyTurn t;
    t.total = 10;
    myTurn(t);
    // The counter after each alarm: it has just dropped to the second that is running.
    EXPECT_EQ(alarmsOver(10.5), (std::vector<int>{8, 3, 2, 1, 0}));
    for (int ms : platform->vibrations) EXPECT_EQ(ms, 500);
}

TEST_F(TurnTimerTest, ANineSecondTurnHasNoNineSecondAlarmAndTheSwitchSilencesTheVibration) {
    rt->settings.SHOCK_SETTING = false;
    MyTurn t;
    t.total = 9;
    myTurn(t);
    EXPECT_TRUE(alarmsOver(10).empty()) << "no vibration with the switch off";
    rt->settings.SHOCK_SETTING = true;
    myTurn(t);
    EXPECT_EQ(alarmsOver(10), (std::vector<int>{3, 2, 1, 0}));
}

TEST_F(TurnTimerTest, TimeRunsOutIntoACheckOrAFold) {
    MyTurn free;
    free.call = 0;
    free.total = 2;
    myTurn(free);
    advance(2.5);
    EXPECT_EQ(net->bodies(CMD::FOLLOW), (std::vector<json>{{{"chips", 0}, {"timeout", GC::TIME_OUT}}}));
    EXPECT_FALSE(view()->isMyselfOperator());

    MyTurn facing;
    facing.total = 2;
    myTurn(facing);
    advance(2.5);
    EXPECT_EQ(net->bodies(CMD::GIVEUP), (std::vector<json>{{{"timeout", GC::TIME_OUT}}}));
    EXPECT_EQ(net->count(CMD::FOLLOW), 1u);
    EXPECT_TRUE(controller()->bolTimeOutToDrop) << "my fold push will say it timed out";
}

TEST_F(TurnTimerTest, AGrantedExtensionRestartsTheTimer) {
    MyTurn t;
    t.total = 3;
    myTurn(t);
    advance(1.2);
    rt->zt.event.dispatch<ET::USER_CALL_TIME>();
    EXPECT_EQ(net->bodies(CMD::CMD_USER_CALL_TIME), (std::vector<json>{{{"remain_time", 1}}}));
    advance(3);
    EXPECT_EQ(net->count(CMD::GIVEUP), 0u) << "held while the extension is asked for";
    net->answer(CMD::CMD_USER_CALL_TIME, 0);
    // The grant comes as the time-bank push: 20 s more.
    pushMessage(ET::USER_USE_CALL_TIME_EVT, CMD::CMD_USER_USE_CALL_TIME_EVT, "EvtUserUseCallTime",
                "uin: " + std::to_string(kRigUin) + " last_time: 20 call_time_count: 1");
    step();
    EXPECT_FALSE(view()->turnControls().isTimeOrGiveUp());
    EXPECT_EQ(panel().getRemainTime(), 19) << "restarted from 20, the first frame takes it one lower";
    advance(5);
    EXPECT_EQ(net->count(CMD::GIVEUP), 0u);
    EXPECT_TRUE(view()->isMyselfOperator());
}

TEST_F(TurnTimerTest, EndingTheTimerEarlyDoesNothingAndARemovedTimerReportsZero) {
    MyTurn t;
    myTurn(t);
    panel().giveUpBtnexecuteEndCall();
    EXPECT_TRUE(net->sent.empty()) << "the end action waits for the end";
    view()->hideMyTurnsBt();
    EXPECT_EQ(panel().getRemainTime(), 0);
    EXPECT_FALSE(panel().removeCountDownOnBetButton(*panel().button(GC::OPERATE_FOLD)));
}

}  // namespace
}  // namespace rarov::test
