// The insurance layers drawn over a table in play, in English and Indonesian: the leader's choice
// panel (my own hand copied over my seat), the watchers' waiting tips, the purchase notice and the
// three forms of a claim. With RAROV_SNAPSHOT_DIR set each screen goes there as a PNG
// (risk_*_<language>.png) for a person to look at; each also checks that what it shows is filled.
#include "risk/RiskRig.h"

namespace rarov::test {
namespace {

namespace RC = RiskConstant;

class RiskDrawTest : public RiskRig {
protected:
    void playHand(const std::string& language) {
        const std::vector<Seated> players = {{kRigUin, 0, "rig", 2000}, {1001, 2, "Ann", 1800}, {1002, 4, "Bo", 2600}};
        enterRoom(json::object(), language, players);
        json users = usersJson(players);
        for (auto& u : users) u["status"] = 1030;
        push(8095, {{"status", 1},
                    {"dealer_seatid", 2},
                    {"next_uin", 1001},
                    {"users", users},
                    {"play_info", {{"cards", {52, 49}}}}});
        runFor(5);
        push(8097, {{"next_uin", 1001}, {"share_cards", {20, 33, 6}}});
        runFor(4);
    }
    void shoot(const std::string& name) {
        runFor(0.3);
        snapshot(name);
    }
    void showTip(RiskLayerParams p) {
        rt->zt.event.dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(RiskLayerParams{});
        p.name = RC::RiskTips;
        rt->zt.event.dispatch<ET::SHOW_RISKCONTROLE_LAYER>(p);
    }
};

TEST_F(RiskDrawTest, TheLayersOfTheDecisionInBothLanguages) {
    for (const std::string language : {"en", "id"}) {
        SCOPED_TRACE(language);
        if (language == "id") {
            TearDown();
            SetUp();
        }
        playHand(language);
        ASSERT_FALSE(HasFatalFailure());

        pushOffer(kRigUin, 0, 15);
        ASSERT_TRUE(opened(RC::RiskMain)) << dumpRisk();
        auto panel = choice();
        EXPECT_EQ(textIn(panel, "can_1"), text("buyinsurance_a"));
        EXPECT_EQ(textIn(panel, "lbl_choserisk"), text("newrisk_choserisktype"));
        EXPECT_FALSE(panel->handCardLayer()->getChildren().empty()) << "my hand is copied over my seat";
        shoot("risk_main_" + language);

        pushOffer(kAnn, 0, 15);
        ASSERT_TRUE(runUntil([&] { return tip() != nullptr; }, kOpenWait + 1));
        EXPECT_EQ(tipText("tip1", "lbl_waitbuy"), text("risk_waittingchoserisktype"));
        shoot("risk_tip_main_" + language);

        push(8028, {{"type", 3}});
        EXPECT_EQ(tipText("tip1", "lbl_waitbuy"), text("risk_waittingbuyinsurance"));
        shoot("risk_tip_insurance_" + language);

        push(8026, {{"uin", kAnn},
                    {"bought", 1},
                    {"order_gold", 1250},
                    {"payout_money64", 5000},
                    {"buy_cards", {46, 47, 42, 43}}});
        EXPECT_EQ(tipText("tip2", "lbl_buy1"), text("buy1"));
        EXPECT_EQ(tipText("tip2", "lbl_baofei2"), "5000");
        shoot("risk_tip_notime_" + language);

        struct Claim {
            const char* name;
            int round;
            std::int64_t claim, deduct, pot;
            const char* group;
            const char* amountLabel;
            const char* amount;
        };
        const Claim claims[] = {{"paid", 0, 5000, 0, 0, "tip3", "lbl_baofei2", "5000"},
                                {"kept", 0, 0, 1250, 0, "tip7", "lbl_waitbuy", nullptr},
                                {"paid_less_premium", 1, 5000, 1250, 0, "tip8", "lbl_baofei1", "5000"},
                                {"pot_less_premium", 1, 0, 1250, 3600, "tip8", "lbl_baofei1", "3600"}};
        for (const auto& c : claims) {
            SCOPED_TRACE(c.name);
            RiskLayerParams p;
            p.type = RC::PEIFU;
            p.gold = c.claim;
            p.insurancetype = c.round;
            p.deductgold = c.deduct;
            p.potchips = c.pot;
            showTip(p);
            ASSERT_TRUE(tip());
            EXPECT_TRUE(shows(tip()->widgetNamed(c.group)));
            const std::string expected = c.amount ? c.amount : text("newrisk_tips_kouchu");
            EXPECT_EQ(tipText(c.group, c.amountLabel), expected);
            shoot(std::string("risk_tip_peifu_") + c.name + "_" + language);
        }
    }
}

}  // namespace
}  // namespace rarov::test
