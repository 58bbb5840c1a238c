// The insurance layers drawn over a table in play, in English and Indonesian: the leader's choice
// panel (my own hand copied over my seat), the watchers' waiting tips, the purchase notice and the
// forms of a claim, the division of the pot, the agreed runs and each run's result. With RAROV_SNAPSHOT_DIR set each screen goes there as a PNG
// (risk_*_<language>.png) for a person to look at; each also checks that what it shows is filled.
#include <regex>

#include "eng/ui/RichText.h"
#include "framework/TextFormat.h"
#include "risk/RiskRig.h"

namespace rarov::test {
namespace {

namespace RC = RiskConstant;

// Deals a hand, then brings up one risk layer after another and compares its labels with the texts
// of the current language. freshHand() has to come first in each pass, because the choice panel
// copies my cards from the table. Offers, proposals and purchases arrive through push() in the
// order of play, whereas claims and run results are shown through showTip(), which hands the layer
// its parameters without any message. shoot() follows the checks of a step and takes its picture.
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
        // Time has to pass after each of the two pushes, so that the deal is over before the flop
        // arrives and the flop is over before a risk layer is drawn on top.
        runFor(5);
        push(8097, {{"next_uin", 1001}, {"share_cards", {20, 33, 6}}});
        runFor(4);
    }
    // A new module for each language after the first, one hand dealt to the flop.
    void freshHand(const std::string& language) {
        // "en" stands for the first pass here, which uses the fixture gtest has already set up.
        // The language lists therefore have to begin with it.
        if (language != "en") {
            TearDown();
            SetUp();
        }
        playHand(language);
    }
    void shoot(const std::string& name) {
        runFor(0.3);
        snapshot(name);
    }
    // Layers are removed first, so that tip() afterwards finds the notice built from these
    // parameters and not the one of the case before. The parameters are taken by value because the
    // layer's name is filled in here.
    void showTip(RiskLayerParams p) {
        rt->zt.event.dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(RiskLayerParams{});
        p.name = RC::RiskTips;
        rt->zt.event.dispatch<ET::SHOW_RISKCONTROLE_LAYER>(p);
    }
    std::string textFormat(const std::string& key, std::initializer_list<FormatArg> args) const {
        return formatText(text(key), args);
    }
    // A colour-run text as it reads: the runs' marks taken out.
    static std::string plainOf(const std::string& markup) {
        // The inner pass takes out the colour marks and the outer one the dollar signs:
        // "@#FF0000@60:40$" becomes "60:40". A dollar sign meant as text would go too.
        return std::regex_replace(std::regex_replace(markup, std::regex("@#[0-9A-Fa-f]{6}@"), ""), std::regex("\\$"),
                                  "");
    }
    // The colour-run line a notice adds to a group, as plain text.
    std::string richLine(const std::string& group) const {
        auto g = tip() ? tip()->widgetNamed(group) : nullptr;
        // A missing notice, group or line leads to "(no line)" instead of a crash, and a test can
        // expect that value. Elements of the line that are not text are skipped.
        auto rich = g ? std::dynamic_pointer_cast<eng::ui::RichText>(g->getChildByName(RiskTips::kRichName)) : nullptr;
        if (!rich) return "(no line)";
        std::string out;
        for (const auto& e : rich->getElements())
            if (auto t = std::dynamic_pointer_cast<eng::ui::RichElementText>(e)) out += t->getText();
        return out;
    }
};

TEST_F(RiskDrawTest, TheLayersOfTheDecisionInBothLanguages) {
    for (const std::string language : {"en", "id"}) {
        SCOPED_TRACE(language);
        freshHand(language);
        // A failed ASSERT inside a helper leaves just that helper, so the test has to ask for it
        // and stop by itself.
        ASSERT_FALSE(HasFatalFailure());

        pushOffer(kRigUin, 0, 15);
        ASSERT_TRUE(opened(RC::RiskMain)) << dumpRisk();
        auto panel = choice();
        EXPECT_EQ(textIn(panel, "can_1"), text("buyinsurance_a"));
        EXPECT_EQ(textIn(panel, "lbl_choserisk"), text("newrisk_choserisktype"));
        // The copy exists because playHand() dealt me the cards 52 and 49; without a hand in play
        // there would be nothing to copy.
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
        // The notice gets the premium, 1250, and the payout, 5000, as separate fields; this label
        // has to show the payout.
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
        // With round 0 a claim above zero opens tip3 and no claim opens tip7. With round 1 both
        // cases open tip8, which shows the claim if there is one and the pot otherwise.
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
            // A null amount means that the label holds a translated text. Where a premium is
            // deducted the label still shows the full figure: 5000, not 5000 - 1250 = 3750.
            const std::string expected = c.amount ? c.amount : text("newrisk_tips_kouchu");
            EXPECT_EQ(tipText(c.group, c.amountLabel), expected);
            shoot(std::string("risk_tip_peifu_") + c.name + "_" + language);
        }
    }
}

TEST_F(RiskDrawTest, TheDivisionTheAgreedRunsAndEachRunsResult) {
    for (const std::string language : {"en", "id"}) {
        SCOPED_TRACE(language);
        freshHand(language);
        ASSERT_FALSE(HasFatalFailure());
        pushOffer(kAnn, 1, 15);
        ASSERT_TRUE(runUntil([&] { return tip() != nullptr; }, kOpenWait + 1));

        // The leader (Ann) takes 60 of the pot, the other side 40, the leader's share first.
        push(8073, {{"type", RC::PRO_POOL}, {"divide_count", 60}, {"order_id", kOrder}});
        // The agreement carries no share, so the 60 must have been kept from the proposal before
        // it. The other side gets the rest, 100 - 60 = 40.
        push(8075, {{"type", RC::PRO_POOL}, {"is_agree", 1}, {"order_id", kOrder}});
        ASSERT_TRUE(tip());
        EXPECT_EQ(tip()->kind(), RC::POROCOL);
        EXPECT_TRUE(shows(tip()->widgetNamed("tip4")));
        EXPECT_EQ(richLine("tip4"), plainOf(textFormat("newrisk_tips_ratefenchi", {"60:40"})));
        EXPECT_TRUE(shows(tip()->widgetNamed("img_otherhead")));
        EXPECT_EQ(shownText(*tip()->widgetNamed("lbl_othernick")), "Bo");
        EXPECT_EQ(tipText("tip4", "lbl_buy1"), "") << "the group's own labels stay hidden";
        shoot("risk_tip_divide_" + language);

        // Agreed runs: English fills both lines with the count; Indonesian takes it twice in
        // the first line and leaves the second as it stands.
        push(8073, {{"type", RC::MUL_CARD}, {"multicard_count", 3}, {"enable_confirm_multicard", 0}});
        ASSERT_TRUE(tip());
        // The runs count as agreed without a message 8075, because enable_confirm_multicard was 0
        // in the proposal.
        EXPECT_EQ(tip()->kind(), RC::MULTICARD_TIP);
        if (language == "en") {
            EXPECT_EQ(tipText("tip5", "lbl_content"), textFormat("risk_multiplecard_suc_tip2", {3}));
            EXPECT_EQ(tipText("tip5", "lbl_content_1"), textFormat("risk_multiplecard_suc_tip1", {3}));
        } else {
            EXPECT_EQ(tipText("tip5", "lbl_content"), textFormat("risk_multiplecard_suc_tip2", {3, 3}));
            EXPECT_EQ(tipText("tip5", "lbl_content_1"), text("risk_multiplecard_suc_tip1"));
        }
        // The expected lines come from the same formatter as the shown ones, so an argument lost
        // there could go unnoticed on both sides. Looking for the digit itself proves that the
        // count arrived.
        EXPECT_NE(tipText("tip5", "lbl_content").find('3'), std::string::npos);
        shoot("risk_tip_runs_" + language);

        struct Run {
            const char* name;
            int winners;
            const char* nick;
            bool amountShown;
        };
        // The number of winners chooses the form. One winner and none both show the amount of
        // 2400, the latter with an empty name. Two winners still show a name, but a different run
        // caption and a text about the split in place of the amount.
        const Run runs[] = {{"one_winner", 1, "Bo", true}, {"split", 2, "Bo", false}, {"nobody", 0, "", true}};
        for (const auto& r : runs) {
            SCOPED_TRACE(r.name);
            RiskLayerParams p;
            p.type = RC::MULTICARD_BILL;
            p.gold = 2400;
            p.givecard_count = 2;
            p.winersnum = r.winners;
            p.onenick = r.nick;
            p.oneportrait = "";
            p.onesex = 1;
            showTip(p);
            ASSERT_TRUE(tip());
            EXPECT_TRUE(shows(tip()->widgetNamed("tip6")));
            EXPECT_EQ(shownText(*tip()->widgetNamed("lbl_mynick")), r.nick);
            if (r.amountShown) {
                EXPECT_EQ(tipText("tip6", "lbl_content_1"),
                          textFormat("risk_multiplecard_bill_tip_givecard_count1", {2}));
                EXPECT_EQ(richLine("tip6"), plainOf(textFormat("risk_multiplecard_bill_tip_new", {"2400"})));
            } else {
                EXPECT_EQ(tipText("tip6", "lbl_content_1"),
                          textFormat("risk_multiplecard_bill_tip_givecard_count2", {2}));
                EXPECT_EQ(tipText("tip6", "lbl_content_3"), text("risk_multiplecard_equal_dichi"));
                EXPECT_EQ(richLine("tip6"), "(no line)") << "a split run shows no amount";
            }
            shoot(std::string("risk_tip_run_") + r.name + "_" + language);
        }
    }
}

}  // namespace
}  // namespace rarov::test
