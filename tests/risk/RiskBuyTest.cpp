// The insurance purchase panel on the turn, with a pot of 1000, a stake of 400 and eight outs
// (two of them tie outs) in a room whose odds are 4 for eight outs, 5 for six and 16 for two:
// what the leader's changes relay, what a watcher's copy shows of a relay, what a purchase sends,
// the presets, the last out that cannot be removed, and must-buy's time-out.
#include "acts/ActsTouch.h"
#include "risk/RiskRig.h"

namespace rarov::test {
namespace {

namespace RC = RiskConstant;

// Drives the purchase panel through taps, drags and pushed messages, then checks the labels it
// shows and the bodies it sends. Each test enters the room before an offer is pushed; from then on
// buy() looks the open panel up afresh, so a null result means that it has closed. Request 8031
// relays the leader's selection and knob place, while 8076 ends the decision with a purchase or
// with a deal without one. Card lists are compared in order, and a relay gives the knob as a
// fraction of its track times 1e8, not as an amount.
class RiskBuyTest : public RiskRig {
protected:
    static constexpr int kSeconds = 15;

    // Commands 8031 and 8076 get an empty reply unless the test supplied its own under that key,
    // so just the tests about refusals and delays have to name one. The odds sheets are filled
    // before the room is entered, and the board is written straight into the desk afterwards.
    void enter(const std::string& language = "en", json commands = json::object(), const json& login = json::object()) {
        sheets = {{{"outs_num", 8}, {"claim_odds", 4}, {"game_type", 50}},
                  {{"outs_num", 6}, {"claim_odds", 5}, {"game_type", 50}},
                  {{"outs_num", 2}, {"claim_odds", 16}, {"game_type", 50}}};
        for (const char* cmd : {"8031", "8076"})
            if (!commands.contains(cmd)) commands[cmd] = {{"message", json::object()}};
        enterRoom(commands, language, {{1001, 2, "Ann", 1800}, {1002, 4, "Bo", 2600}}, login);
        desk()->getShareCards() = {20 + 12, 33, 6};
    }
    json purchaseOffer(std::int64_t leader) const { return exampleOffer(leader, RC::INSURANCE, kSeconds); }
    // A null argument, which is the default, stands for the standard offer led by me; a test with
    // other terms passes a changed copy. The check is an EXPECT because gtest's ASSERT needs a
    // void function, so a panel that did not open comes back as null and the caller has to assert
    // on it before use.
    std::shared_ptr<RiskBuyInsurance> openLeader(json o = json()) {
        if (o.is_null()) o = purchaseOffer(kRigUin);
        push(8083, o);
        EXPECT_TRUE(opened(RC::RiskBuyInsurance)) << dumpRisk();
        return buy();
    }
    std::shared_ptr<RiskBuyInsurance> buy() const { return layer<RiskBuyInsurance>(RC::RiskBuyInsurance); }
    std::string shown(const std::string& name) const { return textIn(buy(), name); }
    // A point of the track, in the screen's space.
    eng::Vec2 trackPoint(double f) const {
        auto panel = buy();
        auto start = panel->widgetNamed("point_slider_start");
        auto end = panel->widgetNamed("point_slider_end");
        auto knob = panel->widgetNamed("btn_slider");
        // Linear between the two end markers: 0 is the start, 1 the end and 0.5 halfway. Markers
        // and knob are read in one local space, which is then converted to the screen's through
        // the knob's parent.
        const float x = start->getPositionX() + static_cast<float>(f) * (end->getPositionX() - start->getPositionX());
        return knob->getParent()->convertToWorldSpace({x, knob->getPositionY()});
    }
    // The inverse of trackPoint(). It reads the place the knob really has, so a panel with the
    // right amount in its label and the knob elsewhere still fails.
    double knobFraction() const {
        auto panel = buy();
        const float s = panel->widgetNamed("point_slider_start")->getPositionX();
        const float e = panel->widgetNamed("point_slider_end")->getPositionX();
        return (panel->widgetNamed("btn_slider")->getPositionX() - s) / (e - s);
    }
    // The plain outs come before the tie outs, so with the standard offer places 0 to 5 are the
    // six outs and places 6 and 7 the two ties. The panel must be open.
    std::vector<bool> marks() const {
        std::vector<bool> out;
        for (const auto* group : {&buy()->onlyOutCards(), &buy()->equalCards()})
            for (const auto& c : *group) out.push_back(RiskBuyInsurance::isMarked(*c));
        return out;
    }
    static std::vector<int> cards(const json& body) {
        std::vector<int> out;
        for (const auto& c : body["buy_cards"]) out.push_back(c.get<int>());
        return out;
    }
    // Accepts an amount as a JSON number or as a decimal string, so the tests compare the value
    // and not its encoding. Text that does not begin with a number makes stoll throw.
    static std::int64_t num(const json& v) {
        return v.is_string() ? std::stoll(v.get<std::string>()) : v.get<std::int64_t>();
    }
};

TEST_F(RiskBuyTest, TheLeadersChangesAreRelayedAndTheBuySendsTheAmounts) {
    enter();
    auto panel = openLeader();
    ASSERT_TRUE(panel);
    EXPECT_EQ(shown("lbl_outschosednums"), "Outs 6/6");
    EXPECT_EQ(shown("lbl_equalchosednums"), "Tie outs 2/2");
    EXPECT_EQ(shown("lbl_payrate"), "4");
    EXPECT_EQ(shown("lbl_putinmoney"), "0");
    EXPECT_EQ(requests(8031), 0u) << "building the panel relays nothing";

    tap(panel->onlyOutCards()[0]);
    tap(panel->onlyOutCards()[1]);
    // Dropping two outs leaves six of the eight, so the rate moves from 4 to 5. The tie outs have
    // a counter of their own, yet they count towards the six that choose the rate.
    EXPECT_EQ(shown("lbl_outschosednums"), "Outs 4/6");
    EXPECT_EQ(shown("lbl_payrate"), "5");
    touchDown(trackPoint(0));
    touchMove(trackPoint(0.5));
    touchUp(trackPoint(0.5));
    // At odds 5 a premium of 1000 / 5 = 200 covers the pot and fills the track, so halfway is 100,
    // and 100 x 5 = 500 is paid out.
    EXPECT_EQ(shown("lbl_putinmoney"), "100");
    EXPECT_EQ(shown("lbl_paymoney"), "500");
    EXPECT_TRUE(shows(panel->widgetNamed("lbl_outstips")));
    EXPECT_NE(shown("lbl_outstips").find("2 outs"), std::string::npos) << shown("lbl_outstips");
    // One relay for each of the two taps and one for the whole drag: pressing, moving and
    // releasing do not send one apiece.
    ASSERT_TRUE(runUntil([&] { return requests(8031) == 3; }, 2)) << requests(8031);
    const json relay = bodies(8031).back();
    // The relay holds the knob's place, 0.5 x 100000000, whereas order_gold in the purchase
    // further down holds the premium itself, 100. The field has the same name in both.
    EXPECT_EQ(num(relay["order_gold"]), 50000000);
    EXPECT_EQ(cards(relay), (std::vector<int>{42, 43, 38, 34, 20, 21}));
    EXPECT_FALSE(relay.value("bought", false)) << "a relay buys nothing";

    tap(panel->widgetNamed("btn_sure"));
    EXPECT_FALSE(buy()) << "the panel closes as it buys";
    ASSERT_TRUE(runUntil([&] { return requests(8076) == 1; }, 2));
    const json bought = bodies(8076).front();
    EXPECT_EQ(num(bought["order_gold"]), 100);
    EXPECT_EQ(num(bought["claim_gold"]), 500);
    EXPECT_EQ(num(bought["system_back"]), 7);
    EXPECT_EQ(bought["bought"], true) << "bought";
    EXPECT_EQ(cards(bought), (std::vector<int>{42, 43, 38, 34, 20, 21}));
}

TEST_F(RiskBuyTest, AWatchersCopyFollowsTheRelay) {
    enter();
    push(8083, purchaseOffer(kAnn));
    push(8084, {{"delay_time", kSeconds}});
    ASSERT_TRUE(runUntil([&] { return tip() != nullptr; }, kOpenWait + 1));
    RiskLayerParams copy;
    copy.name = RC::RiskBuyInsurance;
    // This flag asks for the watcher's copy. The event opens it directly, without a tap on the
    // notice, so the test does not depend on when the notice starts to take taps.
    copy.isInVisible = true;
    rt->zt.event.dispatch<ET::SHOW_RISKCONTROLE_LAYER>(copy);
    ASSERT_TRUE(buy()) << dumpRisk();
    EXPECT_EQ(marks(), std::vector<bool>(8, true)) << "before any relay every out is selected";
    EXPECT_EQ(shown("lbl_putinmoney"), "0");
    EXPECT_FALSE(shows(buy()->widgetNamed("btn_sure")));

    // The message carries cards and a knob place but neither premium nor rate. The copy has to
    // derive those: six cards give the rate 5, and half of 200 gives 100.
    push(8032, {{"uin", kAnn}, {"order_gold", 50000000}, {"bought", 0}, {"buy_cards", {42, 43, 38, 34, 20, 21}}});
    runFor(0.1);
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, true, true, true, true, true, true}));
    EXPECT_EQ(shown("lbl_outschosednums"), "Outs 4/6");
    EXPECT_EQ(shown("lbl_putinmoney"), "100");
    EXPECT_EQ(shown("lbl_paymoney"), "500");
    EXPECT_EQ(shown("lbl_payrate"), "5");
    EXPECT_NEAR(knobFraction(), 0.5, 1e-4);
    EXPECT_EQ(requests(8031), 0u) << "the copy never sends";
}

TEST_F(RiskBuyTest, TheLastSelectedOutCannotBeRemoved) {
    enter();
    auto panel = openLeader();
    ASSERT_TRUE(panel);
    // Six taps leave the ties 20 and 21. The tap on 20 removes it; the tap on 21, by then the last
    // one, changes nothing, so the selection does not become empty.
    for (const auto& c : panel->onlyOutCards()) tap(c);
    EXPECT_FALSE(panel->widgetNamed("checkbox")->isTouchEnabled()) << "only tie outs left: the box is locked";
    tap(panel->equalCards()[0]);
    tap(panel->equalCards()[1]);
    EXPECT_EQ(panel->selected(), (std::vector<int>{21}));
    EXPECT_TRUE(RiskBuyInsurance::isMarked(*panel->equalCards()[1]));
    EXPECT_EQ(shown("lbl_equalchosednums"), "Tie outs 1/2");
    tap(panel->onlyOutCards()[0]);
    // The selection is kept in the order of choosing: 46 was added back last and so stands after
    // 21, although its card belongs to the first group.
    EXPECT_EQ(panel->selected(), (std::vector<int>{21, 46}));
    EXPECT_TRUE(panel->widgetNamed("checkbox")->isTouchEnabled());
}

TEST_F(RiskBuyTest, PresetsPlaceTheKnob) {
    struct Case {
        const char* button;
        const char* premium;
        double knob;
    };
    // With eight outs at odds 4 the full track is 1000 / 4 = 250. A premium of 100 pays 400, the
    // stake, and sits at 100 / 250 = 0.4. A premium of 200 pays 800, which less the premium is
    // 600, the pot without the stake, and sits at 0.8.
    for (const Case c : {Case{"btn_baoben", "100", 0.4}, Case{"btn_dengli", "200", 0.8}}) {
        SCOPED_TRACE(c.button);
        TearDown();
        SetUp();
        enter();
        auto panel = openLeader();
        ASSERT_TRUE(panel);
        tap(panel->widgetNamed(c.button));
        EXPECT_EQ(shown("lbl_putinmoney"), c.premium);
        EXPECT_NEAR(knobFraction(), c.knob, 1e-6);
        EXPECT_TRUE(shows(panel->widgetNamed("choose")));
        ASSERT_TRUE(runUntil([&] { return requests(8031) == 1; }, 2));
        EXPECT_EQ(num(bodies(8031).front()["order_gold"]), static_cast<std::int64_t>(c.knob * 1e8));
    }
}

TEST_F(RiskBuyTest, MustBuysTimeOutBuysTheMinimum) {
    enter();
    json o = purchaseOffer(kRigUin);
    // This makes the selection fixed at all eight outs and hides the two buttons that lead out of
    // the panel. When the 15 seconds end, the minimum of 50 is bought at odds 4, which claims 50 x
    // 4 = 200.
    o["buy_all_outs"] = 1;
    o["min_buy_gold"] = 50;
    auto panel = openLeader(o);
    ASSERT_TRUE(panel);
    tap(panel->onlyOutCards()[0]);
    EXPECT_EQ(panel->selected().size(), 8u) << "the outs cannot be touched";
    EXPECT_FALSE(shows(panel->widgetNamed("btn_othermethod")));
    EXPECT_FALSE(shows(panel->widgetNamed("btn_zhijiefapai")));
    EXPECT_EQ(shown("lbl_outstips"), text("risk_buyalloutsandwaitting"));
    runFor(kSeconds + 1);
    EXPECT_FALSE(buy());
    ASSERT_TRUE(runUntil([&] { return requests(8076) == 1; }, 2));
    const json bought = bodies(8076).front();
    EXPECT_EQ(num(bought["order_gold"]), 50);
    EXPECT_EQ(num(bought["claim_gold"]), 200);
    EXPECT_EQ(bought["bought"], true) << "bought";
    EXPECT_EQ(num(bought["system_back"]), 0);
}

TEST_F(RiskBuyTest, ARefusedPurchaseToastsTheServersTextAndReopensWhileTheCountdownRuns) {
    enter("en", {{"8076", {{"ret", 1203}}}}, {{"error_list", {{{"id", 1203}, {"desc", "Not <b>now</b>."}}}}});
    auto panel = openLeader();
    ASSERT_TRUE(panel);
    tap(panel->widgetNamed("btn_baoben"));
    tap(panel->widgetNamed("btn_sure"));
    EXPECT_FALSE(buy());
    ASSERT_TRUE(runUntil([&] { return !toasts.empty(); }, 2));
    // The description is expected character for character, tags included: the toast neither
    // interprets nor strips markup.
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"Not <b>now</b>."});
    ASSERT_TRUE(buy()) << "the purchase did not count: the panel is offered again";
    // The test still holds the closed panel, so its address cannot be reused and the comparison
    // really tells a new object from the old one.
    EXPECT_NE(buy(), panel);
    EXPECT_EQ(shown("lbl_putinmoney"), "0") << "a new panel reads the offer again";
}

TEST_F(RiskBuyTest, ARefusedRelayToastsWhileThePanelLivesAndALateOneIsDropped) {
    // The two replies are used in turn: the first refusal comes without a delay, the second one
    // second late.
    enter("en", {{"8031", {{{"ret", 1204}}, {{"ret", 1204}, {"delay", 1.0}}}}},
          {{"error_list", {{{"id", 1204}, {"desc", "Too fast."}}}}});
    auto panel = openLeader();
    ASSERT_TRUE(panel);
    tap(panel->onlyOutCards()[0]);
    ASSERT_TRUE(runUntil([&] { return !toasts.empty(); }, 2));
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"Too fast."});
    EXPECT_EQ(buy(), panel) << "a refused relay leaves the panel as it is";
    toasts.clear();
    tap(panel->onlyOutCards()[1]);
    // The second relay must be on its way before the panel closes, otherwise there would be no
    // late reply to drop. The 1.5 seconds run below outlast its delay of 1.0.
    ASSERT_TRUE(runUntil([&] { return requests(8031) == 2; }, 1));
    tap(panel->widgetNamed("btn_zhijiefapai"));
    EXPECT_FALSE(buy());
    runFor(1.5);
    EXPECT_TRUE(toasts.empty()) << "the late reply's panel is gone";
    const json dealt = bodies(8076).front();
    // Dealing on without insurance also goes out as 8076; a bought that is false or absent tells
    // it from a purchase.
    EXPECT_FALSE(dealt.value("bought", false));
}

TEST_F(RiskBuyTest, AnEmptyPurchaseIsRefusedAndThePanelStays) {
    enter();
    auto panel = openLeader();
    ASSERT_TRUE(panel);
    tap(panel->widgetNamed("btn_sure"));
    EXPECT_EQ(buy(), panel);
    EXPECT_EQ(toastTexts(), std::vector<std::string>{text("newrisk_pleasechoseamount")});
    // Gives a request sent by mistake the time to be counted; a check made at once could miss it.
    runFor(0.5);
    EXPECT_EQ(requests(8076), 0u);
}

// The leader's panel and the watcher's copy, in both languages; with RAROV_SNAPSHOT_DIR set each
// goes there as a PNG (risk_buy_*_<language>.png) for a person to look at.
TEST_F(RiskBuyTest, AnOfferOfTieOutsOnlyShowsThemInsideTheScrollArea) {
    enter();
    json o = purchaseOffer(kRigUin);
    // Both lists hold the same six cards, so no plain out is left and the first group is empty.
    o["outs_cards_list"] = {20, 21, 22, 23, 33, 34};
    o["equal_outs_list"] = {20, 21, 22, 23, 33, 34};
    o["users"][1]["outs_num"] = 0;
    auto panel = openLeader(o);
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->equalCards().size(), 6u);
    EXPECT_TRUE(panel->onlyOutCards().empty());
    auto scroll = panel->widgetNamed("scrollview_outs_equals");
    ASSERT_TRUE(scroll);
    const eng::Vec2 low = scroll->convertToWorldSpace({0, 0});
    const eng::Vec2 high =
        scroll->convertToWorldSpace({scroll->getContentSize().width, scroll->getContentSize().height});
    // Cards and scroll area have different local spaces, so their corners are compared in world
    // space: (0, 0) is the lower one, the content size the upper one. Half a unit allows for
    // rounding.
    for (const auto& card : panel->equalCards()) {
        const eng::Size size = card->getContentSize();
        const eng::Vec2 a = card->convertToWorldSpace({0, 0});
        const eng::Vec2 b = card->convertToWorldSpace({size.width, size.height});
        EXPECT_GE(a.y, low.y - 0.5f) << "a tie-out card is cut by the scroll area's lower edge";
        EXPECT_LE(b.y, high.y + 0.5f);
    }
}

TEST_F(RiskBuyTest, ThePanelAndTheCopyInBothLanguages) {
    for (const std::string language : {"en", "id"}) {
        SCOPED_TRACE(language);
        if (language == "id") {
            TearDown();
            SetUp();
        }
        enter(language);
        auto panel = openLeader();
        ASSERT_TRUE(panel);
        tap(panel->onlyOutCards()[0]);
        tap(panel->onlyOutCards()[1]);
        touchDown(trackPoint(0));
        touchMove(trackPoint(0.5));
        touchUp(trackPoint(0.5));
        EXPECT_EQ(shown("lbl_sure"), text("newrisk_suretobuy"));
        EXPECT_EQ(shown("lbl_surecoin"), "100");
        runFor(0.3);
        snapshot("risk_buy_leader_" + language);

        // Takes the leader's panel away, so that buy() further down can find nothing but the copy.
        rt->zt.event.dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(RiskLayerParams{});
        push(8083, purchaseOffer(kAnn));
        push(8084, {{"delay_time", kSeconds}});
        push(8028, {{"type", 3}});
        ASSERT_TRUE(runUntil([&] { return tip() && tip()->opensCopy(); }, kOpenWait + 1)) << dumpRisk();
        tap(tip()->widgetNamed("dialog_bg_9scale"));
        ASSERT_TRUE(runUntil([&] { return buy() != nullptr; }, 1)) << dumpRisk();
        push(8032, {{"uin", kAnn}, {"order_gold", 50000000}, {"buy_cards", {42, 43, 38, 34, 20, 21}}});
        runFor(0.3);
        EXPECT_EQ(shown("lbl_putinmoney"), "100");
        EXPECT_TRUE(shows(buy()->widgetNamed("lbl_wait")));
        snapshot("risk_buy_copy_" + language);
    }
}

}  // namespace
}  // namespace rarov::test
