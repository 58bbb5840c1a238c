// Running the rest of the board several times, on the worked example offer (a pot of 1000, eight
// outs behind): the leader's pick relayed on every tap, the proposal and its waiting look, a
// refused proposal and a refusal by the others bringing the pick back, the agreement box with its
// own countdown, the read-only copy a watcher follows, the other-method rule, the first delay
// without a price, and the pot line in short form.
#include "common/Util.h"
#include "eng/ui/Button.h"
#include "eng/ui/CheckBox.h"
#include "eng/ui/RichText.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/riskcontrol/components/RiskMultipleCard.h"
#include "modules/game/normalgame/riskcontrol/components/RiskMultipleSure.h"
#include "risk/RiskRig.h"

namespace rarov::test {
namespace {

namespace RC = RiskConstant;

// Plays the decision about running the board several times from three seats: the leader, a
// watcher, and the other player who must agree. A pick goes out as 8031 and reaches watchers as
// 8032; a proposal goes out as 8072, comes to the table as 8073, is answered with 8074, and the
// outcome returns as 8075. The tests stand in for the server by pushing these messages in that
// order, and runFor() or runUntil() moves time on between them. runs() and sure() are looked up on
// each use, so null means that the layer is closed.
class RiskMultiRunTest : public RiskRig {
protected:
    static constexpr int kSeconds = 15;

    void enter(json commands = json::object(), const std::string& language = "en", const json& login = json::object()) {
        // Each of these requests gets an empty reply unless the test names its own, so a toast in
        // a test comes from the reply or push it is about and not from a request left unanswered.
        for (const char* cmd : {"8027", "8029", "8031", "8033", "8072", "8074"})
            if (!commands.contains(cmd)) commands[cmd] = {{"message", json::object()}};
        enterRoom(commands, language, {{1001, 2, "Ann", 1800}, {1002, 4, "Bo", 2600}}, login);
        desk()->getShareCards() = {32, 33, 6};
    }
    static json runsOffer(std::int64_t leader, int riskType = RC::MULTIPLE) {
        json o = exampleOffer(leader, riskType, kSeconds);
        // The panel shows this figure with a percent sign, as "31.8%".
        o["outs_probability"] = 31.8;
        return o;
    }
    std::shared_ptr<RiskMultipleCard> openLeader(json o = runsOffer(kRigUin)) {
        push(8083, o);
        EXPECT_TRUE(opened(RC::RiskMultipleCard)) << dumpRisk();
        return runs();
    }
    // A watcher's copy, opened from the notice as a player opens it.
    std::shared_ptr<RiskMultipleCard> openCopy() {
        pushOffer(kAnn, RC::MULTIPLE, kSeconds);
        // The notice has to be ready to open a copy before it is tapped. If that does not happen
        // in time the result is null, so callers assert on it.
        if (!runUntil([&] { return tip() && tip()->opensCopy(); }, kOpenWait + 1)) return nullptr;
        tap(tip()->widgetNamed("dialog_bg_9scale"));
        runUntil([&] { return runs() != nullptr; }, 1);
        return runs();
    }
    std::shared_ptr<RiskMultipleCard> runs() const { return layer<RiskMultipleCard>(RC::RiskMultipleCard); }
    std::shared_ptr<RiskMultipleSure> sure() const { return layer<RiskMultipleSure>(RC::RiskMultipleSure); }
    std::string shown(const std::string& name) const { return textIn(runs(), name); }
    // A count of 2 gives the first box and any other number the second. The panel must be open,
    // since runs() is used here without a check.
    std::shared_ptr<eng::ui::CheckBox> box(int count) const {
        return std::dynamic_pointer_cast<eng::ui::CheckBox>(
            runs()->widgetNamed(count == 2 ? "checkbox_twice" : "checkbox_third"));
    }
    // Which count boxes are selected, as {twice, thrice}.
    std::pair<bool, bool> selected() const { return {box(2)->isSelected(), box(3)->isSelected()}; }
    bool visible(const std::string& name) const { return shows(runs()->widgetNamed(name)); }
    std::string potLine() const {
        auto panel = runs()->widgetNamed("panel1");
        // The line is found by name among the children of panel1 and read by joining its text
        // elements. If it is absent the result is "(no pot line)", which shows up plainly in a
        // failed comparison.
        auto rich =
            panel ? std::dynamic_pointer_cast<eng::ui::RichText>(panel->getChildByName(RiskMultipleCard::kPotLineName))
                  : nullptr;
        if (!rich) return "(no pot line)";
        std::string out;
        for (const auto& e : rich->getElements())
            if (auto t = std::dynamic_pointer_cast<eng::ui::RichElementText>(e)) out += t->getText();
        return out;
    }
    // Used for the waiting texts, which have dots after them that change with time, so that
    // comparing the whole label would depend on the moment. An empty prefix matches any text.
    bool startsWith(const std::string& s, const std::string& prefix) const { return s.rfind(prefix, 0) == 0; }
    // enable_confirm_multicard is 1, so the other players are asked first. Without a timer the
    // field is left out altogether, and the agreement box then falls back to 10 seconds.
    static json proposal(int count, std::optional<int> timer = std::nullopt) {
        json p = {{"type", 2}, {"enable_confirm_multicard", 1}, {"multicard_count", count}};
        if (timer) p["timer"] = *timer;
        return p;
    }
    // An offer led by Ann in which I am the other player of the decision.
    static json offerWithMe() {
        json o = runsOffer(kAnn);
        // The second entry is the other side of the decision. With my id there, a proposal from
        // Ann opens the agreement box for me.
        o["users"][1]["uin"] = kRigUin;
        return o;
    }
    // The order matters: the offer and its countdown make me a waiting player with a notice, and
    // just then does the proposal arrive. The function is void so that it can use ASSERT, and
    // callers check HasFatalFailure() afterwards.
    void openAgreement(json p) {
        push(8083, offerWithMe());
        push(8084, {{"delay_time", kSeconds}});
        ASSERT_TRUE(runUntil([&] { return tip() != nullptr; }, kOpenWait + 1)) << dumpRisk();
        push(8073, p);
        ASSERT_TRUE(sure()) << dumpRisk();
    }
    std::string agreeTime() const {
        auto s = sure();
        return s ? shownText(*s->widgetNamed("lbl_agreetime")) : "(no box)";
    }
};

TEST_F(RiskMultiRunTest, EachPickIsRelayedAndTheConfirmProposesAndWaits) {
    enter();
    auto panel = openLeader();
    ASSERT_TRUE(panel);
    EXPECT_EQ(shown("lbl_wait"), text("newrisk_chosemultiplecardsnum"));
    EXPECT_EQ(shown("lbl_buslv"), "31.8%");
    EXPECT_EQ(shown("btn_sure"), text("newrisk_surefapai"));
    EXPECT_EQ(panel->widgetNamed("btn_sure")->getColor(), RC::GRAY);
    EXPECT_EQ(selected(), std::make_pair(false, false));

    // The button is grey but still takes the tap: it answers with a toast that asks for a count,
    // and sends nothing.
    tap(panel->widgetNamed("btn_sure"));
    EXPECT_EQ(toastTexts(), std::vector<std::string>{text("newrisk_pleasechosemuptiple")});
    runFor(0.5);
    EXPECT_EQ(requests(8072), 0u) << "no count, no proposal";
    EXPECT_TRUE(visible("btn_sure"));

    tap(box(3));
    EXPECT_EQ(selected(), std::make_pair(false, true));
    EXPECT_EQ(shown("btn_sure"), "Run 3 times");
    EXPECT_EQ(panel->widgetNamed("btn_sure")->getColor(), RC::WHITE);
    ASSERT_TRUE(runUntil([&] { return requests(8031) == 1; }, 2));
    // The whole body is compared, so an extra field would fail too. The order id travels as a
    // string, not as a number.
    EXPECT_EQ(bodies(8031).front(), (json{{"multicard_count", 3}, {"order_id", std::to_string(kOrder)}}));
    tap(box(3));
    EXPECT_EQ(selected(), std::make_pair(false, true)) << "a tap on the selected box keeps it selected";
    ASSERT_TRUE(runUntil([&] { return requests(8031) == 2; }, 2)) << "and sends the count again";
    EXPECT_EQ(bodies(8031).back()["multicard_count"], 3);
    tap(box(2));
    EXPECT_EQ(selected(), std::make_pair(true, false));
    EXPECT_EQ(panel->chosenCount(), 2);

    // Taken before the proposal, because the panel then moves the chosen box to the middle and
    // hides this one. The check further down shows that the hidden box was not moved along with
    // it.
    const float placeOfThird = box(3)->getPositionX();
    tap(panel->widgetNamed("btn_sure"));
    ASSERT_TRUE(runUntil([&] { return requests(8072) == 1; }, 2));
    EXPECT_EQ(bodies(8072).front(),
              (json{{"type", 2}, {"divide_count", 100}, {"multicard_count", 2}, {"order_id", std::to_string(kOrder)}}));
    EXPECT_EQ(runs(), panel) << "the panel waits for the others";
    for (const char* gone : {"btn_othermethod", "btn_zhijiefapai", "btn_sure", "checkbox_third"})
        EXPECT_FALSE(visible(gone)) << gone;
    EXPECT_TRUE(visible("checkbox_twice"));
    EXPECT_TRUE(startsWith(shown("lbl_wait"), text("risk_waitingprotocolpool1"))) << shown("lbl_wait");
    // The kept box and its caption stand in the middle of the panel.
    auto kept = box(2);
    auto caption = panel->widgetNamed("lbl_twice");
    const float left = kept->getPositionX() - kept->getContentSize().width / 2;
    // The caption's position counts from the left edge of the box, so its right end is that edge
    // plus its own place and width. The middle between both ends has to match the middle of the
    // parent, within one unit.
    const float right = kept->getPositionX() - kept->getContentSize().width / 2 + caption->getPositionX() +
                        caption->getContentSize().width;
    EXPECT_NEAR((left + right) / 2, kept->getParent()->getContentSize().width / 2, 1.0);
    EXPECT_EQ(box(3)->getPositionX(), placeOfThird) << "the hidden box keeps its place";
    // Three relays by now: two taps on the second box and one on the first. The confirm itself
    // added none, and neither does the tap that follows.
    ASSERT_TRUE(runUntil([&] { return requests(8031) == 3; }, 2));
    tap(kept);
    runFor(0.5);
    EXPECT_EQ(requests(8031), 3u) << "the proposed count stands while the others answer";
    EXPECT_TRUE(kept->isSelected());
}

TEST_F(RiskMultiRunTest, ARefusedProposalToastsAndTheLeaderKeepsWaiting) {
    struct Case {
        const char* name;
        json reply;
        std::string toast;
    };
    // An empty toast here stands for the general failure text, which is expected both for a code
    // missing from the error list and for a reply that does not come at all.
    const Case cases[] = {
        {"the server's text for its code", {{"ret", 1205}}, "No runs <b>now</b>."},
        {"a code without a text", {{"ret", 1299}}, ""},
        {"no reply in time", {{"fault", "no_reply"}}, ""},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        enter({{"8072", c.reply}}, "en", {{"error_list", {{{"id", 1205}, {"desc", "No runs <b>now</b>."}}}}});
        auto panel = openLeader();
        ASSERT_TRUE(panel);
        tap(box(2));
        tap(panel->widgetNamed("btn_sure"));
        // Cleared before time moves on, so that the first toast seen below is the one the reply
        // causes. The limit of 7 seconds leaves room for the case in which the request has to time
        // out.
        toasts.clear();
        ASSERT_TRUE(runUntil([&] { return !toasts.empty(); }, 7));
        const std::string expected = c.toast.empty() ? text("risk_multiplecard_req_fail") : c.toast;
        EXPECT_EQ(toastTexts(), std::vector<std::string>{expected});
        EXPECT_EQ(runs(), panel);
        EXPECT_FALSE(visible("btn_sure")) << "still waiting";
        EXPECT_TRUE(startsWith(shown("lbl_wait"), text("risk_waitingprotocolpool1")));
    }
}

TEST_F(RiskMultiRunTest, RepliesThatComeAfterThePanelIsGoneAreDropped) {
    enter({{"8031", {{"ret", 1204}, {"delay", 1.0}}}, {"8072", {{"ret", 1205}, {"delay", 1.0}}}});
    auto panel = openLeader();
    ASSERT_TRUE(panel);
    tap(box(3));
    tap(panel->widgetNamed("btn_sure"));
    // Both requests must have left before the panel is removed, otherwise no reply would be under
    // way. Each is one second late, and the 1.5 seconds below let both arrive.
    ASSERT_TRUE(runUntil([&] { return requests(8072) == 1; }, 1));
    rt->zt.event.dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(RiskLayerParams{});
    toasts.clear();
    runFor(1.5);
    EXPECT_TRUE(toasts.empty()) << "the panel the replies were for is gone";
}

TEST_F(RiskMultiRunTest, ARefusalBringsThePickBackAndTheCountdownResumes) {
    enter();
    auto panel = openLeader();
    ASSERT_TRUE(panel);
    tap(box(3));
    tap(panel->widgetNamed("btn_sure"));
    ASSERT_TRUE(runUntil([&] { return requests(8072) == 1; }, 2));
    // The proposal comes back to its own leader as well. It stops the shared countdown, but opens
    // the agreement box just for the player who has to answer.
    push(8073, proposal(3, 10));
    EXPECT_TRUE(risk()->isPaused());
    EXPECT_FALSE(sure()) << "the leader gets no agreement box";
    toasts.clear();
    push(8075, {{"type", 2}, {"is_agree", 0}, {"left_time", 7}});
    EXPECT_EQ(toastTexts(), std::vector<std::string>{text("risk_refusemultipletxt")});
    EXPECT_EQ(shown("lbl_wait"), text("newrisk_chosemultiplecardsnum"));
    // The comparison is exact this time, not by prefix. A second has to pass first, because dots
    // left running would need time to appear behind the text.
    runFor(1.0);
    EXPECT_EQ(shown("lbl_wait"), text("newrisk_chosemultiplecardsnum")) << "without the waiting dots";
    for (const char* back : {"btn_othermethod", "btn_zhijiefapai", "btn_sure", "checkbox_twice", "checkbox_third"})
        EXPECT_TRUE(visible(back)) << back;
    EXPECT_LT(box(2)->getPositionX(), box(3)->getPositionX()) << "both boxes in their two places";
    EXPECT_EQ(selected(), std::make_pair(false, true)) << "the count stays chosen";
    EXPECT_EQ(shown("btn_sure"), "Run 3 times");
    // The refusal gave 7 seconds and one has passed since, so 6 are left. The time before the
    // pause plays no part in it.
    EXPECT_EQ(shown("label_counttime"), "6s") << "counting on from the refusal's seconds";

    tap(panel->widgetNamed("btn_sure"));
    ASSERT_TRUE(runUntil([&] { return requests(8072) == 2; }, 2)) << "the leader can propose again at once";
    EXPECT_EQ(bodies(8072).back()["multicard_count"], 3);
    // This refusal comes without a message 8073 before it, and the panel still returns to the
    // pick.
    push(8075, {{"type", 2}, {"is_agree", 0}, {"left_time", 5}});
    tap(box(2));
    // The second relay in all: the first came from choosing 3 at the start. Neither proposing
    // twice nor being refused relayed the count again.
    ASSERT_TRUE(runUntil([&] { return requests(8031) == 2; }, 2)) << "and pick another count";
    EXPECT_EQ(bodies(8031).back()["multicard_count"], 2);
}

TEST_F(RiskMultiRunTest, TheLeadersOtherButtonsAndTimeOut) {
    enter();
    auto panel = openLeader();
    ASSERT_TRUE(panel);
    tap(panel->widgetNamed("btn_othermethod"));
    ASSERT_TRUE(runUntil([&] { return requests(8033) == 1; }, 2));
    EXPECT_EQ(bodies(8033).front(), (json{{"order_id", std::to_string(kOrder)}}));
    EXPECT_EQ(runs(), panel) << "the panel stays until the server takes the leader back";

    // Unlike the other-method button, which waits for the server, this one closes the layers at
    // once and sends 8027 with type 0.
    tap(panel->widgetNamed("btn_zhijiefapai"));
    EXPECT_TRUE(openLayers().empty()) << "dealing now closes every layer";
    ASSERT_TRUE(runUntil([&] { return requests(8027) == 1; }, 2));
    EXPECT_EQ(bodies(8027).front(), (json{{"type", 0}, {"order_id", std::to_string(kOrder)}}));

    ASSERT_TRUE(openLeader());
    // Half a second past the countdown. The time-out sends the same 8027 with type 0 as the
    // button, which makes it the second one counted.
    runFor(kSeconds + 0.5);
    EXPECT_FALSE(runs()) << "the countdown's end closes the panel";
    ASSERT_TRUE(runUntil([&] { return requests(8027) == 2; }, 2)) << "and deals now";
    EXPECT_EQ(bodies(8027).back()["type"], 0);
}

TEST_F(RiskMultiRunTest, AWatchersCopyFollowsTheLeaderAndSendsNothing) {
    enter();
    auto copy = openCopy();
    ASSERT_TRUE(copy) << dumpRisk();
    EXPECT_TRUE(startsWith(shown("lbl_wait"), text("risk_waittingmultiplecardtxt"))) << shown("lbl_wait");
    for (const char* hidden : {"panel_delaytime", "btn_othermethod", "btn_sure", "lbl_buslv", "panel4"})
        EXPECT_FALSE(visible(hidden)) << hidden;
    // The copy keeps this button but gives it another meaning: it reads as "back" and leads to the
    // notice, where the leader's deals the cards.
    EXPECT_TRUE(visible("btn_zhijiefapai"));
    EXPECT_EQ(shown("lbl_zhijiefapai"), text("newrisk_back"));
    EXPECT_TRUE(visible("checkbox_twice"));
    EXPECT_TRUE(visible("checkbox_third"));

    push(8032, {{"uin", kAnn}, {"type", 2}, {"multicard_count", 3}});
    EXPECT_EQ(selected(), std::make_pair(false, true));
    // Two and three are the counts the panel has boxes for. A 5 is ignored and leaves the 3
    // selected, instead of clearing both boxes.
    push(8032, {{"uin", kAnn}, {"type", 2}, {"multicard_count", 5}});
    EXPECT_EQ(selected(), std::make_pair(false, true)) << "a count that cannot be is not shown";
    tap(box(2));
    EXPECT_EQ(selected(), std::make_pair(false, true)) << "the copy's boxes take no touches";

    runFor(kSeconds + 0.5);
    EXPECT_FALSE(runs()) << "the copy closes at the countdown's end";
    // The extra second would reveal a request sent on closing. The leader's panel does send 8027
    // at this moment, so the copy must not share that step.
    runFor(1);
    for (int cmd : {8027, 8031, 8072}) EXPECT_EQ(requests(cmd), 0u) << cmd;
}

TEST_F(RiskMultiRunTest, TheCopysBackButtonReturnsToTheNoticeAndACopyShowsTheLatestPick) {
    enter();
    pushOffer(kAnn, RC::MULTIPLE, kSeconds);
    ASSERT_TRUE(runUntil([&] { return tip() && tip()->opensCopy(); }, kOpenWait + 1));
    // The pick arrives while no copy is open, so it has to be remembered and applied when the copy
    // is built.
    push(8032, {{"uin", kAnn}, {"type", 2}, {"multicard_count", 2}});
    tap(tip()->widgetNamed("dialog_bg_9scale"));
    ASSERT_TRUE(runs());
    EXPECT_EQ(selected(), std::make_pair(true, false)) << "a copy opened later shows the pick made before";
    tap(runs()->widgetNamed("btn_zhijiefapai"));
    // The list is compared as a whole: the copy is gone and the notice is the one layer left. The
    // half second below shows that no 8027 went out, although the leader's button of the same name
    // sends one.
    EXPECT_EQ(openLayers(), std::vector<std::string>{RC::RiskTips});
    ASSERT_TRUE(tip());
    EXPECT_TRUE(tip()->opensCopy());
    runFor(0.5);
    EXPECT_EQ(requests(8027), 0u);
}

TEST_F(RiskMultiRunTest, TheOtherMethodButtonOnlyWhenTheRoomHasAnotherWay) {
    struct Case {
        int insurance, pool, runs;
        bool shown;
    };
    // The button is shown if the room has insurance or the division of the pot. Runs alone, as in
    // {0, 0, 1}, leave nothing to change to and hide it.
    const Case cases[] = {{1, 0, 1, true}, {0, 0, 1, false}, {0, 1, 1, true}, {1, 1, 1, true}};
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.insurance << c.pool << c.runs);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        // The ways have to be set before the room is entered, because the room's rules are built
        // from them.
        ways = {{"insurance", c.insurance}, {"need_protocolpool", c.pool}, {"need_multiplecard", c.runs}};
        enter();
        ASSERT_TRUE(openLeader());
        EXPECT_EQ(visible("btn_othermethod"), c.shown);
    }
}

TEST_F(RiskMultiRunTest, TheFirstDelayOfTheRunsHasNoPrice) {
    struct Case {
        const char* name;
        bool delayed;
        const char* price;
    };
    for (const Case c : {Case{"no delay used", false, ""}, Case{"one delay used", true, "20"}}) {
        SCOPED_TRACE(c.name);
        // The flag also marks the second case, the one that needs a new fixture.
        if (c.delayed) {
            TearDown();
            SetUp();
        }
        enter();
        push(8083, runsOffer(kRigUin, RC::DIRECTOR));
        ASSERT_TRUE(opened(RC::RiskMain));
        EXPECT_EQ(textIn(choice(), "label_cointime"), "10") << "the choice panel shows the first price";
        // Reports one delay as used before the leader moves from the choice panel to the runs.
        // With none used the runs panel shows no price and no coin; after one it shows 20, while
        // the choice panel began at 10.
        if (c.delayed) push(8030, {{"left_time", 30}, {"left_count", 1}});
        push(8028, {{"type", 2}});
        ASSERT_TRUE(runs()) << dumpRisk();
        EXPECT_EQ(shown("label_cointime"), c.price);
        EXPECT_EQ(visible("img_cointime"), c.delayed);
        EXPECT_TRUE(visible("panel_delaytime"));
    }
}

TEST_F(RiskMultiRunTest, ThePotLineShowsTheShortFormOfABigPot) {
    enter();
    json o = runsOffer(kRigUin);
    // The line shows the last entry, 25800, and neither the first, 600, nor the sum, 26400.
    o["pot_chips_list"] = {600, 25800};
    auto panel = openLeader(o);
    ASSERT_TRUE(panel);
    const std::string amount = Util::getFormatNumber(std::int64_t{25800});
    // Makes sure the amount is large enough to be shortened. Otherwise the comparisons below would
    // also pass with the plain number.
    EXPECT_NE(amount.find_first_of("KMBT"), std::string::npos) << amount;
    EXPECT_EQ(textIn(panel, "label_coindichi"), "Pot: " + amount);
    EXPECT_EQ(potLine(), "Pot " + amount);
    // The size of a rich text is known after it has been laid out, so a moment has to pass before
    // the line can be centred and checked.
    runFor(0.1);
    auto line = panel->widgetNamed("panel1")->getChildByName(RiskMultipleCard::kPotLineName);
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->isVisible()) << "placed once its size is known";
    auto rich = std::dynamic_pointer_cast<eng::ui::RichText>(line);
    // The position is the left end of the line, so half its real width is added to get the middle.
    const float middle = rich->getPositionX() + rich->getRealSize().width / 2;
    EXPECT_NEAR(middle, panel->widgetNamed("panel1")->getContentSize().width / 2, 1.0);
}

TEST_F(RiskMultiRunTest, TheAgreementBoxCountsDownAlarmsAndRefusesByItself) {
    struct Case {
        std::optional<int> timer;
        std::vector<std::string> shown;
        std::vector<std::size_t> alarms;
    };
    // The box vibrates at 8 seconds and again at 4, 3, 2 and 1. From 9 the total is therefore 1
    // for the readings 8 to 5 and then climbs to 5; from 5 it runs from 1 to 4; from the default
    // of 10 it is still 0 at 9.
    const Case cases[] = {
        {5, {"(4s)", "(3s)", "(2s)", "(1s)"}, {1, 2, 3, 4}},
        {9, {"(8s)", "(7s)", "(6s)", "(5s)", "(4s)", "(3s)", "(2s)", "(1s)"}, {1, 1, 1, 1, 2, 3, 4, 5}},
        {std::nullopt, {"(9s)", "(8s)"}, {0, 1}},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timer.value_or(-1));
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        enter();
        openAgreement(proposal(3, c.timer));
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(agreeTime(), "(" + std::to_string(c.timer.value_or(10)) + "s)");
        EXPECT_EQ(textIn(sure(), "lbl_tips1"), text("newrisk_mutiple_tips_thrice"));
        EXPECT_EQ(textIn(sure(), "btn_ok"), text("newrisk_agree"));
        EXPECT_EQ(textIn(sure(), "btn_cancel"), text("newrisk_refuse"));
        EXPECT_TRUE(risk()->isPaused()) << "the shared countdown stands meanwhile";
        // Moves the readings half a second away from the ticks, so that a small difference in
        // timing cannot change one. The first is taken at 1.5 seconds, after one tick: 5 has
        // become 4.
        runFor(0.5);
        std::vector<std::string> shown;
        std::vector<std::size_t> alarms;
        for (std::size_t k = 0; k < c.shown.size(); ++k) {
            runFor(1.0);
            shown.push_back(agreeTime());
            alarms.push_back(platform->vibrations.size());
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(alarms, c.alarms);
        EXPECT_EQ(requests(8074), 0u);
        // The case without a timer was followed for two readings and is nowhere near 0, so the
        // ending is checked for the other two. For 5 seconds this is the time 0.5 + 4 + 1 = 5.5,
        // just past the end.
        if (c.timer) {
            runFor(1.0);
            EXPECT_FALSE(sure()) << "at 0 the box refuses and closes";
            ASSERT_TRUE(runUntil([&] { return requests(8074) == 1; }, 2));
            // The answer is sent as a JSON boolean. The comparison is strict about this: a 0, as
            // used in the pushed messages, would not be equal to false.
            EXPECT_EQ(bodies(8074).front(),
                      (json{{"type", 2}, {"order_id", std::to_string(kOrder)}, {"is_agree", false}}));
            runFor(3);
            EXPECT_EQ(requests(8074), 1u) << "one answer";
        }
    }
}

TEST_F(RiskMultiRunTest, TheAgreementBoxSendsTheAnswerOfItsButton) {
    struct Case {
        const char* button;
        bool agree;
    };
    bool first = true;
    for (const Case c : {Case{"btn_ok", true}, Case{"btn_cancel", false}}) {
        SCOPED_TRACE(c.button);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        enter();
        openAgreement(proposal(2));
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(textIn(sure(), "lbl_tips1"), text("newrisk_mutiple_tips_twice"));
        tap(sure()->widgetNamed(c.button));
        EXPECT_FALSE(sure());
        ASSERT_TRUE(runUntil([&] { return requests(8074) == 1; }, 2));
        EXPECT_EQ(bodies(8074).front(),
                  (json{{"type", 2}, {"order_id", std::to_string(kOrder)}, {"is_agree", c.agree}}));
        // This proposal has no timer, so its box would have refused by itself after 10 seconds.
        // Waiting 12 shows that the button's answer remains the single one.
        runFor(12);
        EXPECT_EQ(requests(8074), 1u) << "the box's timer went with it";
    }
}

TEST_F(RiskMultiRunTest, ARefusedAnswerShowsTheServersTextWhileTheTableLives) {
    enter({{"8074", {{"ret", 1207}}}}, "en", {{"error_list", {{{"id", 1207}, {"desc", "Too late to agree."}}}}});
    openAgreement(proposal(2));
    ASSERT_FALSE(HasFatalFailure());
    toasts.clear();
    // The box closes with the tap, before the reply is there. Its refusal is shown all the same,
    // unlike the replies to the leader's panel, which are dropped once that panel is gone.
    tap(sure()->widgetNamed("btn_ok"));
    ASSERT_TRUE(runUntil([&] { return !toasts.empty(); }, 2));
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"Too late to agree."});
}

TEST_F(RiskMultiRunTest, NoAgreementBoxForAPlayerOutsideTheDecision) {
    enter();
    pushOffer(kAnn, RC::MULTIPLE, kSeconds);
    ASSERT_TRUE(runUntil([&] { return tip() != nullptr; }, kOpenWait + 1));
    push(8073, proposal(2, 5));
    EXPECT_FALSE(sure());
    EXPECT_TRUE(risk()->isPaused());
}

// The leader's panel, its waiting look, a watcher's copy and the agreement box, in both
// languages; with RAROV_SNAPSHOT_DIR set each goes there as a PNG (risk_runs_*_<language>.png).
TEST_F(RiskMultiRunTest, ThePanelsInBothLanguages) {
    for (const std::string language : {"en", "id"}) {
        SCOPED_TRACE(language);
        if (language == "id") {
            TearDown();
            SetUp();
        }
        enter(json::object(), language);
        auto panel = openLeader();
        ASSERT_TRUE(panel);
        tap(box(3));
        EXPECT_EQ(shown("btn_sure"), table::textFormat("newrisk_ratenums", {3}));
        EXPECT_EQ(shown("lbl_twice"), text("newrisk_twicecard"));
        runFor(0.3);
        snapshot("risk_runs_leader_" + language);
        tap(panel->widgetNamed("btn_sure"));
        runFor(0.3);
        snapshot("risk_runs_waiting_" + language);

        // The layers are cleared before each change of role, so that no panel of the role before
        // is left when the next one opens.
        rt->zt.event.dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(RiskLayerParams{});
        ASSERT_TRUE(openCopy()) << dumpRisk();
        push(8032, {{"uin", kAnn}, {"type", 2}, {"multicard_count", 2}});
        runFor(0.3);
        snapshot("risk_runs_copy_" + language);

        rt->zt.event.dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(RiskLayerParams{});
        openAgreement(proposal(3, 10));
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(textIn(sure(), "lbl_title"), text("newrisk_mutiplesuretitle"));
        EXPECT_EQ(textIn(sure(), "lbl_agreement"), text("newrisk_mutiplesureagree"));
        runFor(0.3);
        snapshot("risk_runs_agreement_" + language);
    }
}

}  // namespace
}  // namespace rarov::test
