// The roads of the all-in decision on one client, with the server's notices pushed by their
// command numbers: the leader's choice panel and a watcher's tip from the offer on, both counting
// from the offer's seconds; the notices that switch, restart, pause and end the countdown; what
// the panel sends; and nothing left running once the table view is gone.
#include "risk/RiskRig.h"

namespace rarov::test {
namespace {

namespace RC = RiskConstant;

// Drives the all-in decision through a whole client: a test enters a room, pushes an offer, waits
// out the opening delay and then pushes later notices by command number. The uin in the offer
// decides the road: kRigUin makes this client the leader with the choice panel, kAnn makes it a
// watcher with a tip. Results are read back from the open layers, the seconds left, the recorded
// requests, the toasts and the vibrations. Loops that need a second table call TearDown and SetUp
// themselves, so that layers and counts start from nothing again.
class RiskRoadsTest : public RiskRig {};

TEST_F(RiskRoadsTest, TheLeaderChoosesOnThePanelTheOfferOpens) {
    enterRoom({{"8027", {{"message", json::object()}}}});
    pushOffer(kRigUin);
    // Stopping 0.3 seconds short of kOpenWait proves that the delay holds the panel back; opened()
    // then covers the rest of the wait.
    runFor(kOpenWait - 0.3);
    EXPECT_FALSE(choice()) << "the panel waits for the bets to reach the pot";
    ASSERT_TRUE(opened(RC::RiskMain)) << dumpRisk();
    auto panel = choice();
    EXPECT_EQ(seconds(panel), "15s");
    EXPECT_EQ(textIn(panel, "label_coindichi"), "Pot: 1800") << "the last pot, not the pots' digits joined";
    EXPECT_EQ(textIn(panel, "lbl_outschosednums"), "Outs: 5");
    EXPECT_EQ(textIn(panel, "lbl_equalchosednums"), "Tie outs: 2");
    EXPECT_EQ(textIn(panel, "label_cointime"), "10") << "the first delay's price";
    // The options come in pairs, n for a choice that can be taken and n + 3 for the same choice
    // shown as not on offer. With everything allowed, 1 to 3 show and 4 to 6 stay hidden.
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(shows(panel->option(n))) << n;
        EXPECT_FALSE(shows(panel->option(n + 3))) << n;
    }
    EXPECT_EQ(desk()->getReverseShowCardsOrder(), 1);

    tap(panel->option(1));
    EXPECT_FALSE(choice()) << "the panel closes as it sends";
    ASSERT_TRUE(runUntil([&] { return requests(8027) == 1; }, 2));
    // Option 1 sends type 3, the same number that notice 8028 carries when the leader has chosen
    // insurance. The order id travels as a string.
    EXPECT_EQ(bodies(8027).front(), (json{{"type", 3}, {"order_id", std::to_string(kOrder)}}));
    // The extra second lets the reply arrive and be handled, since a refused choice brings the
    // panel back at that point.
    runFor(1);
    EXPECT_FALSE(choice()) << "a choice the server took is not offered again";
}

TEST_F(RiskRoadsTest, RunsAreOnOfferOnlyWhenTheOfferAllowsThem) {
    enterRoom();
    json o = offer(kRigUin);
    // Clearing this flag swaps option 2 for its counterpart 2 + 3 = 5 and leaves options 1 and 3
    // as they were.
    o["can_multi_card"] = 0;
    push(8083, o);
    ASSERT_TRUE(opened(RC::RiskMain));
    auto panel = choice();
    EXPECT_TRUE(shows(panel->option(1)));
    EXPECT_FALSE(shows(panel->option(2)));
    EXPECT_TRUE(shows(panel->option(5))) << "running several times shows as not on offer";
    EXPECT_TRUE(shows(panel->option(3)));
}

TEST_F(RiskRoadsTest, TheCountdownAlarmsAtEightAndTheLastFourAndDealsAtZero) {
    enterRoom({{"8027", {{"message", json::object()}}}});
    pushOffer(kRigUin, 0, 9);
    ASSERT_TRUE(opened(RC::RiskMain));
    auto panel = choice();
    EXPECT_EQ(seconds(panel), "9s");
    // The half second moves the samples midway between two ticks, so a reading never falls on the
    // change itself: 1.5 seconds in shows 8, 8.5 seconds in shows 1.
    runFor(0.5);
    std::vector<std::string> shown;
    std::vector<std::size_t> alarms;
    for (int k = 0; k < 8; ++k) {
        runFor(1.0);
        shown.push_back(seconds(panel));
        alarms.push_back(platform->vibrations.size());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"8s", "7s", "6s", "5s", "4s", "3s", "2s", "1s"}));
    // These are running totals: one alarm on reaching 8, none at 7, 6 and 5, then one more at each
    // of 4, 3, 2 and 1, five in all.
    EXPECT_EQ(alarms, (std::vector<std::size_t>{1, 1, 1, 1, 2, 3, 4, 5}));
    // The round brackets matter: they build five elements of 500, where braces would build the two
    // elements 5 and 500.
    EXPECT_EQ(platform->vibrations, (std::vector<int>(5, 500)));
    EXPECT_EQ(requests(8027), 0u);
    runFor(1.0);
    EXPECT_FALSE(choice()) << "at 0 the panel deals now and closes";
    ASSERT_TRUE(runUntil([&] { return requests(8027) == 1; }, 2));
    // Type 0 is the deal-now choice, so running out of time goes to the server as an ordinary
    // choice would.
    EXPECT_EQ(bodies(8027).front(), (json{{"type", 0}, {"order_id", std::to_string(kOrder)}}));
    EXPECT_EQ(risk()->countdownLeft(), 0);
    EXPECT_FALSE(risk()->isCounting());
}

TEST_F(RiskRoadsTest, APauseAtFiveStandsAndAResumeAtThreeDoesNotAlarmOnItsFirstValue) {
    enterRoom();
    pushOffer(kRigUin, 0, 9);
    ASSERT_TRUE(opened(RC::RiskMain));
    auto panel = choice();
    runFor(4.5);
    ASSERT_EQ(seconds(panel), "5s");
    // A proposal that needs the others' agreement stands the countdown still on every client.
    push(8073,
         {{"type", 2}, {"enable_confirm_multicard", 1}, {"multicard_count", 2}, {"order_id", std::to_string(kOrder)}});
    EXPECT_TRUE(risk()->isPaused());
    // Without the pause these three seconds would have brought the panel from 5 down to 2.
    runFor(3.0);
    EXPECT_EQ(seconds(panel), "5s");
    // The count is taken relative to this point because the way from 9 to 5 has already passed the
    // alarm at 8.
    const std::size_t before = platform->vibrations.size();
    // 3 lies within the last four seconds, so it would alarm if the resume were treated like a
    // tick. The next real tick, to 2, does alarm.
    push(8090, {{"left_time", 3}});
    EXPECT_EQ(seconds(panel), "3s");
    EXPECT_EQ(platform->vibrations.size(), before) << "the first value after a resume never alarms";
    runFor(1.0);
    EXPECT_EQ(seconds(panel), "2s");
    EXPECT_EQ(platform->vibrations.size(), before + 1);
}

TEST_F(RiskRoadsTest, TheLeaderAndAWatcherFollowTheNoticesWithOneCountdown) {
    for (bool leader : {true, false}) {
        SCOPED_TRACE(leader ? "leader" : "watcher");
        if (!leader) {
            // The framework builds one fixture for the whole test, so the watcher's pass has to
            // replace the table itself or it would inherit the leader's layers and requests.
            TearDown();
            SetUp();
        }
        enterRoom();
        pushOffer(leader ? kRigUin : kAnn, 0, 15);
        ASSERT_TRUE(opened(leader ? RC::RiskMain : RC::RiskTips)) << dumpRisk();
        EXPECT_EQ(openLayers().size(), 1u);
        if (leader) {
            EXPECT_EQ(seconds(choice()), "15s");
        } else {
            EXPECT_EQ(seconds(tip()), "15s");
            EXPECT_EQ(tipText("tip1", "lbl_waitbuy"), text("risk_waittingchoserisktype"));
            EXPECT_EQ(textIn(tip(), "lbl_mynick"), "Leader");
        }
        runFor(2.5);
        // Two full ticks fit into 2.5 seconds, so 15 has become 13; the later check on the tip
        // relies on this number.
        EXPECT_EQ(risk()->countdownLeft(), 13);

        // The leader chose insurance: the leader's purchase panel opens; the others' tip says so
        // and opens the read-only copy.
        push(8028, {{"type", 3}});
        EXPECT_FALSE(choice());
        if (leader) {
            EXPECT_EQ(openLayers(), std::vector<std::string>{RC::RiskBuyInsurance});
        } else {
            ASSERT_TRUE(tip());
            EXPECT_EQ(tipText("tip1", "lbl_waitbuy"), text("risk_waittingbuyinsurance"));
            EXPECT_TRUE(tip()->opensCopy()) << "the tip opens the read-only copy";
            EXPECT_EQ(seconds(tip()), "13s") << "the countdown goes on";
        }

        // A bought delay restarts at 20 without an alarm, and says how many are left.
        const std::size_t before = platform->vibrations.size();
        // The notice sets the countdown and does not add to it: 13 becomes 20, not 33. Neither 20
        // nor the following 19 is an alarm value, so the vibration count must stand still.
        push(8030, {{"left_time", 20}, {"left_count", 1}});
        EXPECT_EQ(risk()->countdownLeft(), 20);
        if (!leader) {
            EXPECT_EQ(seconds(tip()), "20s");
        }
        EXPECT_EQ(desk()->getRiskNormalInfo()->delay_left_count, 1);
        runFor(1.0);
        EXPECT_EQ(risk()->countdownLeft(), 19);
        EXPECT_EQ(platform->vibrations.size(), before);

        // The purchase ends the decision on every client: the countdown stops, the tip tells.
        push(8026, {{"uin", leader ? kRigUin : kAnn},
                    {"bought", 1},
                    {"order_gold", 120},
                    {"payout_money64", 480},
                    {"buy_cards", {46, 47, 42}}});
        // Ending differs from pausing: a pause keeps the seconds it stopped at, while the end also
        // sets them to 0.
        EXPECT_EQ(risk()->countdownLeft(), 0);
        EXPECT_FALSE(risk()->isCounting());
        ASSERT_TRUE(tip());
        EXPECT_EQ(tip()->kind(), RC::NOTIME);
        // The number of outs is the length of buy_cards, three here; the two amounts beside it are
        // order_gold and payout_money64.
        EXPECT_EQ(tipText("tip2", "lbl_numouts"), "3");
        EXPECT_EQ(tipText("tip2", "lbl_baofei1"), "120");
        EXPECT_EQ(tipText("tip2", "lbl_baofei2"), "480");
        // 25 seconds is longer than the 20 the countdown was last set to, so one that was still
        // running would have reached 0 by now.
        runFor(25);
        EXPECT_TRUE(tip()) << "a stopped countdown times nothing out";
        EXPECT_EQ(requests(8027), 0u);
    }
}

TEST_F(RiskRoadsTest, ADealNowChoiceAndTheServersTimeOutCloseEveryLayerWithAToast) {
    // A type 0 choice by the leader and the server's own time-out, which has an empty body, must
    // end in the same state.
    for (int cmd : {8028, 8091}) {
        SCOPED_TRACE(cmd);
        if (cmd == 8091) {
            TearDown();
            SetUp();
        }
        enterRoom();
        pushOffer(kAnn);
        ASSERT_TRUE(opened(RC::RiskTips));
        push(cmd, cmd == 8028 ? json{{"type", 0}} : json::object());
        EXPECT_TRUE(openLayers().empty());
        EXPECT_EQ(toastTexts(), std::vector<std::string>{text("risk_userchosefapai")});
    }
}

TEST_F(RiskRoadsTest, TheAnswerToAProposalResumesEndsOrGivesUp) {
    struct Case {
        const char* name;
        json answer;
        bool counting;
        std::vector<std::string> toasts;
        // No value means that the case expects no particular tip; what is then checked depends on
        // whether the countdown goes on.
        std::optional<int> tipKind;
    };
    // After a refusal left_time decides: 7 resumes the countdown at 7, while 0 ends the decision
    // with the deal-now toast. An agreement ends the countdown and shows the tip for several runs.
    const std::vector<Case> cases = {
        {"refused, time left", {{"type", 2}, {"is_agree", 0}, {"left_time", 7}}, true, {}, std::nullopt},
        {"refused, no time left",
         {{"type", 2}, {"is_agree", 0}, {"left_time", 0}},
         false,
         {"risk_userchosefapai"},
         std::nullopt},
        {"agreed", {{"type", 2}, {"is_agree", 1}}, false, {}, RC::MULTICARD_TIP},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        enterRoom();
        pushOffer(kAnn, 2);
        ASSERT_TRUE(opened(RC::RiskTips));
        push(8073, {{"type", 2}, {"enable_confirm_multicard", 1}, {"multicard_count", 3}, {"timer", 10}});
        EXPECT_TRUE(risk()->isPaused());
        // The count has to be kept on the desk, because the agreeing answer 8075 carries none and
        // the tip takes its 3 from here.
        EXPECT_EQ(desk()->getProtocolPollInfo()->multicard_count, 3);
        push(8075, c.answer);
        EXPECT_EQ(risk()->isCounting(), c.counting);
        std::vector<std::string> expected;
        for (const auto& k : c.toasts) expected.push_back(text(k));
        EXPECT_EQ(toastTexts(), expected);
        if (c.counting) {
            EXPECT_EQ(risk()->countdownLeft(), 7);
        }
        if (c.tipKind) {
            ASSERT_TRUE(tip());
            EXPECT_EQ(tip()->kind(), *c.tipKind);
            EXPECT_EQ(tip()->record().multicardcount, 3) << "the runs of the stored proposal";
        } else if (!c.counting) {
            EXPECT_TRUE(openLayers().empty());
        }
    }
}

TEST_F(RiskRoadsTest, ClaimsShowTheirTipASecondAfterTheNotice) {
    enterRoom();
    pushOffer(kAnn, 3);
    ASSERT_TRUE(opened(RC::RiskTips));
    push(8087,
         {{"claim_list",
           {{{"uin", kAnn}, {"claim_gold", 5000}, {"insurance_round", 0}, {"deduct_gold", 0}, {"pot_chips", 3600}}}}});
    EXPECT_EQ(desk()->getClaimList().size(), 1u);
    // The two waits bracket the second: 0.8 is too early for the tip and 0.8 + 0.4 = 1.2 is past
    // it. Until then another tip or none may be open.
    runFor(0.8);
    EXPECT_NE(tip() ? tip()->kind() : 0, RC::PEIFU);
    runFor(0.4);
    ASSERT_TRUE(tip()) << dumpRisk();
    EXPECT_EQ(tip()->kind(), RC::PEIFU);
    EXPECT_EQ(tipText("tip3", "lbl_baofei2"), "5000");
}

TEST_F(RiskRoadsTest, ARefusedChoiceToastsTheServersTextAndIsOfferedAgainWhileTimeIsLeft) {
    // The reply's ret of 1201 is looked up among the ids of error_list, and the matching desc is
    // what the toast shows.
    enterRoom({{"8027", {{"ret", 1201}}}}, "en", {{1001, 2, "Ann", 1800}},
              {{"error_list", {{{"id", 1201}, {"desc", "Not now."}}}}});
    pushOffer(kRigUin);
    ASSERT_TRUE(opened(RC::RiskMain));
    tap(choice()->option(3));
    EXPECT_FALSE(choice());
    ASSERT_TRUE(runUntil([&] { return !toasts.empty(); }, 2));
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"Not now."});
    EXPECT_TRUE(choice()) << "the choice did not count: it is offered again";
}

TEST_F(RiskRoadsTest, TheDelayButtonAsksForADelayAndARefusalToastsItsText) {
    // The two replies are used in turn: the first request is accepted and the second is refused
    // with 1202.
    enterRoom({{"8029", {{{"message", json::object()}}, {{"ret", 1202}}}}}, "en", {{1001, 2, "Ann", 1800}},
              {{"error_list", {{{"id", 1202}, {"desc", "No diamonds."}}}}});
    pushOffer(kRigUin);
    ASSERT_TRUE(opened(RC::RiskMain));
    // The widget is fetched once and tapped twice, which works because asking for a delay leaves
    // the panel open.
    auto delay = choice()->widgetNamed("panel_delaytime");
    tap(delay);
    ASSERT_TRUE(runUntil([&] { return requests(8029) == 1; }, 2));
    EXPECT_EQ(bodies(8029).front(), (json{{"order_id", std::to_string(kOrder)}}));
    EXPECT_TRUE(choice()) << "the delay keeps the panel";
    tap(delay);
    ASSERT_TRUE(runUntil([&] { return !toasts.empty(); }, 2));
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"No diamonds."});
    EXPECT_EQ(risk()->countdownLeft() > 0, true) << "the countdown is untouched";
}

TEST_F(RiskRoadsTest, NoDelayLeftShowsNoPriceAndSendsNothing) {
    enterRoom();
    json o = offer(kRigUin);
    o["delay_left_count"] = 0;
    push(8083, o);
    ASSERT_TRUE(opened(RC::RiskMain));
    EXPECT_EQ(textIn(choice(), "label_cointime"), "");
    EXPECT_FALSE(shows(choice()->widgetNamed("img_cointime")));
    tap(choice()->widgetNamed("panel_delaytime"));
    // Half a second gives a request that should not exist the time to show up in the record.
    runFor(0.5);
    EXPECT_EQ(requests(8029), 0u);
}

TEST_F(RiskRoadsTest, TheOpenStepRunsOnceForAnOfferAndANewOfferStartsAgain) {
    enterRoom();
    pushOffer(kRigUin, 0, 15);
    ASSERT_TRUE(opened(RC::RiskMain));
    runFor(3.0);
    ASSERT_EQ(risk()->countdownLeft(), 12);
    // A second offer during the decision replaces the stored one and starts over.
    pushOffer(kAnn, 0, 11);
    // The second offer has an opening wait of its own, hence the limit of kOpenWait plus one
    // second. Stopping as soon as the tip appears reads the countdown at its full 11.
    ASSERT_TRUE(runUntil([&] { return tip() != nullptr; }, kOpenWait + 1)) << dumpRisk();
    EXPECT_FALSE(choice());
    EXPECT_EQ(risk()->countdownLeft(), 11);
}

TEST_F(RiskRoadsTest, BackToTheChoiceReopensThePanelAndTheOthersTip) {
    for (bool leader : {true, false}) {
        SCOPED_TRACE(leader ? "leader" : "watcher");
        if (!leader) {
            TearDown();
            SetUp();
        }
        enterRoom();
        pushOffer(leader ? kRigUin : kAnn, 2);
        runFor(kOpenWait + 0.2);
        // The body is empty, so whether the panel or the tip comes back follows from the offer
        // pushed earlier.
        push(8034, json::object());
        if (leader) {
            EXPECT_TRUE(choice());
        } else {
            ASSERT_TRUE(tip());
            EXPECT_EQ(tipText("tip1", "lbl_waitbuy"), text("risk_waittingchoserisktype"));
        }
    }
}

TEST_F(RiskRoadsTest, TheHostKeepsOneLayerANameAndOpensNoUnknownName) {
    enterRoom();
    pushOffer(kAnn, 0, 15);
    ASSERT_TRUE(opened(RC::RiskTips));
    auto first = tip();
    RiskLayerParams again;
    again.name = RC::RiskTips;
    // The type differs from that of the open tip, so a layer that was replaced or updated would
    // give itself away by its kind.
    again.type = RC::NOTIME;
    rt->zt.event.dispatch<ET::SHOW_RISKCONTROLE_LAYER>(again);
    EXPECT_EQ(tip(), first) << "a second open of an open name leaves the first";
    EXPECT_EQ(tip()->kind(), RC::MAIN);
    for (const char* name : {"NoSuchLayer", "riskmain", ""}) {
        RiskLayerParams other;
        other.name = name;
        rt->zt.event.dispatch<ET::SHOW_RISKCONTROLE_LAYER>(other);
    }
    EXPECT_EQ(openLayers(), std::vector<std::string>{RC::RiskTips}) << "names outside the registry open nothing";
    RiskLayerParams close;
    close.name = RC::RiskTips;
    rt->zt.event.dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(close);
    EXPECT_TRUE(openLayers().empty());
    rt->zt.event.dispatch<ET::SHOW_RISKCONTROLE_LAYER>(again);
    ASSERT_TRUE(tip());
    EXPECT_EQ(tip()->kind(), RC::NOTIME);
    // The parameters never set leftTime, so the 15 can only come from the running countdown.
    EXPECT_EQ(tip()->record().leftTime, 15) << "the host hands the new layer the seconds left";
}

TEST_F(RiskRoadsTest, ARemovedTableViewLeavesNothingRunning) {
    enterRoom({{"8027", {{"message", json::object()}}}});
    pushOffer(kRigUin, 0, 6);
    ASSERT_TRUE(opened(RC::RiskMain));
    runFor(1.5);
    // Holding the pointer keeps the component readable after its view has been removed.
    auto gone = risk();
    const int left = gone->countdownLeft();
    controller()->removeView();
    // Ten seconds is more than the whole offer of 6, so a surviving countdown would have passed
    // the alarms from 4 down and sent its time-out.
    runFor(10);
    EXPECT_EQ(gone->countdownLeft(), left) << "the countdown went with the view";
    EXPECT_EQ(requests(8027), 0u) << "no time-out fired once the view was gone";
    EXPECT_TRUE(platform->vibrations.empty());
    push(8083, offer(kRigUin));
    runFor(3);
    EXPECT_EQ(requests(8027), 0u);
}

}  // namespace
}  // namespace rarov::test
