// The desktop build's test player at a tournament table, fed the frames as the binary feeds it:
// it buys in the first purchase window that opens by itself and lets a later one run out, answers
// the result (stay while the event goes on, confirm once it is over), and with a folder for
// dialog pictures saves each look of both dialogs once, the window opened from the menu among them.
#include <gtest/gtest.h>

#include <algorithm>

#include "HeadlessPlayer.h"
#include "mtt/MttDialogRig.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;
constexpr float kStep = 1.0f / 30;

class MttPurchasePlayerTest : public MttDialogRig {
protected:
    void SetUp() override {
        MttDialogRig::SetUp();
        if (HasFatalFailure()) return;
        rt->cache->user.gold = 5000;
        mttEnter(table(0),
                 "init_chips: 1000 stop_enroll_level: 2 max_rebuy_times: 3 rebuy_gold: 100 rebuy_cost_type: 1",
                 "contest_status: 3 level { level: 1 } remain_rebuy_times: 3");
    }
    void run(desktop::HeadlessPlayer& player, double seconds) {
        for (double t = 0; t < seconds; t += kStep) {
            advance(kStep);
            ASSERT_TRUE(player.frame(kStep));
        }
    }
    void result(int rank, bool over) {
        auto msg = serverMessage("EvtMttFinalResult", std::string("is_event_over: ") + (over ? "1" : "0") +
                                                          " result { uin: " + std::to_string(kRigUin) +
                                                          " rank: " + std::to_string(rank) + " is_winner: 1 }");
        ASSERT_TRUE(msg);
        mtt()->updateFinalResult(*msg);
        open("mtt_settle", SngSettleData{rank});
    }
    bool saved(const std::string& name) const {
        return std::find(shots.begin(), shots.end(), "shots/dialog-" + name + ".png") != shots.end();
    }
    desktop::HeadlessPlayer::Save recorder() {
        return [this](const std::string& path) {
            shots.push_back(path);
            return true;
        };
    }
    std::vector<std::string> shots;
};

TEST_F(MttPurchasePlayerTest, BuysOnceATournamentAndLetsLaterWindowsRunOut) {
    desktop::HeadlessPlayer player(
        {.play = true, .shotsDir = "", .openPanel = "", .say = "", .riskShots = "", .dialogShots = ""}, recorder());
    run(player, 0.5);
    open("mtt_purchase", MttPurchaseData{GC::MTT_REPURCHASE_TYPE, true, 20});
    run(player, 3);
    EXPECT_EQ(net->count(CMD::CMD_MTT_REBUY_REQ), 1u);
    EXPECT_FALSE(dialogs()->getViewByName("mtt_purchase")) << "OK closed it";
    net->answer(CMD::CMD_MTT_REBUY_REQ, 0, "remain_rebuy_times: 2 exchanged: 1");

    open("mtt_purchase", MttPurchaseData{GC::MTT_REPURCHASE_TYPE, true, 5});
    run(player, 4);
    EXPECT_TRUE(dialogs()->getViewByName("mtt_purchase")) << "left alone";
    run(player, 2);
    EXPECT_FALSE(dialogs()->getViewByName("mtt_purchase")) << "ran out";
    EXPECT_EQ(net->count(CMD::CMD_MTT_REBUY_REQ), 1u);
    EXPECT_EQ(net->count(CMD::CMD_MTT_CANCEL_REBUY_REQ), 0u);
    EXPECT_FALSE(player.failed());
}

TEST_F(MttPurchasePlayerTest, StaysWhileTheEventGoesOnAndConfirmsOnceItIsOver) {
    desktop::HeadlessPlayer player(
        {.play = true, .shotsDir = "", .openPanel = "", .say = "", .riskShots = "", .dialogShots = ""}, recorder());
    run(player, 0.5);
    result(12, false);
    run(player, 2);
    EXPECT_FALSE(dialogs()->getViewByName("mtt_settle")) << "Stay closed it";
    EXPECT_EQ(net->count(CMD::CMD_MTT_EXIT_DESK_REQ), 0u);
    run(player, desktop::HeadlessPlayer::kRetry);
    result(1, true);
    run(player, 2);
    EXPECT_FALSE(dialogs()->getViewByName("mtt_settle"));
    EXPECT_EQ(net->count(CMD::CMD_MTT_EXIT_DESK_REQ), 1u) << "confirm leaves";
}

TEST_F(MttPurchasePlayerTest, SavesEachLookOfTheWindowAndTheResultOnce) {
    desktop::HeadlessPlayer player(
        {.play = true, .shotsDir = "", .openPanel = "", .say = "", .riskShots = "", .dialogShots = "shots"},
        recorder());
    // The window by hand, from the menu's purchase row; closed beside it, nothing bought.
    run(player, 2.5);
    EXPECT_TRUE(saved("mtt_purchase-manual")) << ::testing::PrintToString(shots) << dump();
    run(player, desktop::HeadlessPlayer::kRetry);
    EXPECT_FALSE(dialogs()->getViewByName("mtt_purchase"));
    EXPECT_EQ(net->count(CMD::CMD_MTT_REBUY_REQ), 0u);

    rt->cache->user.gold = 10;
    open("mtt_purchase", MttPurchaseData{GC::MTT_REPURCHASE_TYPE, true, 20});
    run(player, 2);
    EXPECT_TRUE(saved("mtt_purchase-lowbalance"));
    EXPECT_EQ(hostNoticesNamed("goShop").size(), 1u) << "short of gold, OK opens the shop";
    dialogs()->handleRemoveDialog(RemoveDialogArgs{"mtt_purchase"});
    // Bought once this tournament: a later window only has its picture taken.
    rt->cache->user.gold = 5000;
    open("mtt_purchase", MttPurchaseData{GC::MTT_REPURCHASE_TYPE, true, 20});
    run(player, 2);
    EXPECT_TRUE(saved("mtt_purchase-auto"));
    EXPECT_EQ(net->count(CMD::CMD_MTT_REBUY_REQ), 0u);
    dialogs()->handleRemoveDialog(RemoveDialogArgs{"mtt_purchase"});

    run(player, desktop::HeadlessPlayer::kRetry);
    result(2, false);
    run(player, 2);
    EXPECT_TRUE(saved("mtt_settle-place2"));
    run(player, desktop::HeadlessPlayer::kRetry);
    result(1, true);
    run(player, 2);
    EXPECT_TRUE(saved("mtt_settle-over"));
    EXPECT_FALSE(player.failed());
}

}  // namespace
}  // namespace rarov::test
