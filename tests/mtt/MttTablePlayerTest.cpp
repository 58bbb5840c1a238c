// The desktop build's test player (--autoplay) at a tournament table: it answers its turns, and
// after a table move, which rebuilds the whole table, it finds the new table and answers there.
#include <gtest/gtest.h>

#include "HeadlessPlayer.h"
#include "mtt/MttFixture.h"

namespace rarov::test {
namespace {

class MttPlayerTest : public MttFixture {
protected:
    static constexpr float kFrame = 1.0f / 60;

    std::size_t bets() const {
        return net->count(CMD::CMD_MTT_FOLLOW_BET_REQ) + net->count(CMD::CMD_MTT_USER_GIVE_UP_REQ);
    }
    // Frames as the desktop binary runs them, until `count` bets were sent or the time is up.
    void playUntilBets(desktop::HeadlessPlayer& player, std::size_t count, double seconds) {
        for (double t = 0; t < seconds && bets() < count; t += kFrame) {
            director->step(kFrame);
            ASSERT_TRUE(player.frame(kFrame));
        }
    }
};

TEST_F(MttPlayerTest, AnswersItsTurnsAndKeepsPlayingAfterATableMove) {
    desktop::HeadlessPlayer player(
        {.play = true, .shotsDir = "", .openPanel = "", .say = "", .riskShots = "", .dialogShots = ""},
        [](const std::string&) { return false; });
    enterPush(kRigUin);
    startPush({}, kRigUin);
    playUntilBets(player, 1, 15);
    ASSERT_EQ(bets(), 1u) << "the first turn was not answered" << dump();
    EXPECT_EQ(net->count(CMD::CMD_MTT_USER_GIVE_UP_REQ), 0u) << "a free check or a call, never a fold";

    // The server moves me: the old table goes, the new one is built and dealt.
    const auto oldTable = controller();
    pushMessage(ET::NET_MTT_USER_OP_NOTIFY, CMD::CMD_MTT_USER_OP_NTF, "EvtMttUserOp",
                "op: 7 uin: " + std::to_string(kRigUin));
    pushEmpty(ET::NET_MTT_MERGE_TO_MERGE_USER_NOTIFY, CMD::CMD_MTT_EVENT_MERGE_TO_MERGE_USER);
    for (int i = 0; i < 30; ++i) {
        director->step(kFrame);
        ASSERT_TRUE(player.frame(kFrame));
    }
    net->answer(CMD::CMD_MTT_ENTER_DESK_REQ, 0, "game_type: 53");
    ASSERT_TRUE(mttController());
    ASSERT_NE(controller(), oldTable);
    MttState there;
    there.deskNum = 9;
    enterPush(kRigUin, there);
    startPush(there, kRigUin);
    playUntilBets(player, 2, 15);
    EXPECT_EQ(bets(), 2u) << "the turn at the new table was not answered" << dump();
}

}  // namespace
}  // namespace rarov::test
