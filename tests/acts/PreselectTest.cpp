// The pre-select toggles while others act, and the time-extension button's price.
#include "acts/ActsFixture.h"

#include "cache/desk/Desk.h"
#include "support/SceneDump.h"

namespace rarov::test {
namespace {

using nlohmann::json;

// Drives the toggles through the fixture: a pushed turn lays them out, a tap sends
// CMD_SET_SHORTCUT_REQ, and the test gives the answer itself through net->answer. That keeps the
// state between tap and answer open to checks. The marks have two sources here, an accepted answer
// and the shortcut stored in the play info when a turn arrives.
class PreselectTest : public ActsFixture {
protected:
    CBoxButton& box(int id) { return *toggles().toggle(id); }
    // Walks the ids as one unbroken ascending range, so a toggle whose id lies outside it would go
    // unnoticed. Comparing the result with a one-element vector proves both that this toggle is
    // marked and that the others are not.
    std::vector<int> marked() {
        std::vector<int> out;
        for (int id = GC::AUTO_OPERATE_LOOK_OR_FOLD; id <= GC::AUTO_OPERATE_LOOK; ++id)
            if (box(id).isMark()) out.push_back(id);
        return out;
    }
    void tapBox(int id) {
        tap(*box(id).node());
        step();
    }
};

TEST_F(PreselectTest, ATapAsksTheServerAndTheMarkFollowsItsYes) {
    otherTurn(100);
    ASSERT_TRUE(toggles().node()->isVisible());
    EXPECT_TRUE(box(GC::AUTO_OPERATE_LOOK_OR_FOLD).node()->isVisible());
    EXPECT_TRUE(box(GC::AUTO_OPERATE_FOLLOW).node()->isVisible());
    EXPECT_FALSE(box(GC::AUTO_OPERATE_LOOK).node()->isVisible());
    EXPECT_EQ(box(GC::AUTO_OPERATE_FOLLOW).numberText(), "100");

    tapBox(GC::AUTO_OPERATE_FOLLOW);
    // The whole list is compared, so this also proves that the turn itself sent no shortcut
    // request.
    EXPECT_EQ(net->bodies(CMD::CMD_SET_SHORTCUT_REQ), (std::vector<json>{{{"shortcut", GC::AUTO_OPERATE_FOLLOW}}}));
    EXPECT_TRUE(marked().empty()) << "nothing is marked before the answer";
    net->answer(CMD::CMD_SET_SHORTCUT_REQ, 0);
    EXPECT_EQ(marked(), std::vector<int>{GC::AUTO_OPERATE_FOLLOW});

    // Refused or unanswered: every mark stays, without a word.
    for (int code : {1102, GC::NET_WORK_ERROR::TIMEOUT}) {
        tapBox(GC::AUTO_OPERATE_LOOK_OR_FOLD);
        net->answer(CMD::CMD_SET_SHORTCUT_REQ, code);
        EXPECT_EQ(marked(), std::vector<int>{GC::AUTO_OPERATE_FOLLOW});
    }
    notices.look();
    EXPECT_TRUE(notices.seen.empty());

    // Marking another clears the first.
    tapBox(GC::AUTO_OPERATE_LOOK_OR_FOLD);
    net->answer(CMD::CMD_SET_SHORTCUT_REQ, 0);
    EXPECT_EQ(marked(), std::vector<int>{GC::AUTO_OPERATE_LOOK_OR_FOLD});

    // The marked one tapped again asks to clear it.
    tapBox(GC::AUTO_OPERATE_LOOK_OR_FOLD);
    // Only the last body is compared, because earlier taps in this test sent requests too.
    EXPECT_EQ(net->bodies(CMD::CMD_SET_SHORTCUT_REQ).back(), (json{{"shortcut", GC::SHORT_CUT_ACTION::NO_EFFECT}}));
    net->answer(CMD::CMD_SET_SHORTCUT_REQ, 0);
    EXPECT_TRUE(marked().empty());
}

TEST_F(PreselectTest, EveryTurnMarksWhatTheServerStores) {
    // Stored before the turn is pushed: the mark must appear with the turn, with no tap and no
    // answer.
    desk()->getPlayInfo()->shortcut = GC::AUTO_OPERATE_FOLLOW;
    otherTurn(100);
    EXPECT_EQ(marked(), std::vector<int>{GC::AUTO_OPERATE_FOLLOW});
    otherTurn(250);
    EXPECT_EQ(box(GC::AUTO_OPERATE_FOLLOW).numberText(), "250");
    EXPECT_EQ(marked(), std::vector<int>{GC::AUTO_OPERATE_FOLLOW});
    snapshot("acts_preselect_call_marked");

    // The call becomes free: check shows instead of call, and the marks follow the store.
    desk()->getPlayInfo()->shortcut = GC::AUTO_OPERATE_LOOK;
    otherTurn(0);
    EXPECT_FALSE(box(GC::AUTO_OPERATE_FOLLOW).node()->isVisible());
    EXPECT_TRUE(box(GC::AUTO_OPERATE_LOOK).node()->isVisible());
    EXPECT_EQ(marked(), std::vector<int>{GC::AUTO_OPERATE_LOOK});
}

TEST_F(PreselectTest, AStoredChoiceOnMyTurnOpensNoPanel) {
    desk()->getPlayInfo()->shortcut = GC::AUTO_OPERATE_LOOK_OR_FOLD;
    MyTurn t;
    myTurn(t);
    EXPECT_FALSE(view()->isMyselfOperator());
    EXPECT_FALSE(toggles().node()->isVisible());
    // The client sends nothing of its own for the stored choice.
    EXPECT_TRUE(net->sent.empty());

    // Without one the panel opens and the toggles hide.
    desk()->getPlayInfo()->shortcut = -1;
    // The same turn is pushed again, so the stored shortcut is the only thing that differs between
    // the two outcomes.
    myTurn(t);
    EXPECT_TRUE(view()->isMyselfOperator());
    EXPECT_FALSE(toggles().node()->isVisible());
    otherTurn(100);
    EXPECT_FALSE(toggles().node()->isVisible()) << "not while my panel is up";
}

TEST_F(PreselectTest, TheTimeBankShowsThePriceOfTheNextExtension) {
    auto panelNode = std::dynamic_pointer_cast<eng::ui::Widget>(findNode(*view(), "pan_calltime"));
    ASSERT_TRUE(panelNode);
    desk()->call_time = 20;
    auto made = CallTime::create(panelNode, {10, 20, 40});
    ASSERT_TRUE(made) << made.error().reason;
    // Takes ownership out of the result, which must not be used for the panel afterwards; the
    // panel then lives to the end of the test.
    const std::unique_ptr<CallTime> owned = std::move(*made);
    CallTime& bank = *owned;
    EXPECT_EQ(bank.delayText(), "+20s");
    auto info = desk()->getPlayInfo();
    struct Case {
        std::optional<int> count;
        const char* shown;
    };
    // No count keeps the text; one bought shows the second price; all bought keeps the last.
    for (const Case c : {Case{std::nullopt, "0"}, Case{0, "10"}, Case{1, "20"}, Case{3, "20"}}) {
        // The cases share one panel, so their order matters. Counts 0 and 1 pick 10 and 20 from
        // the prices {10, 20, 40}; count 3 is past the last index, so the 20 written by the case
        // before it stays.
        info->call_time_count = c.count;
        bank.updateCallTimeCost();
        EXPECT_EQ(bank.priceText(), c.shown) << (c.count ? *c.count : -1);
    }
    // A tap on the shown button asks for time.
    bank.setVisible(true);
    bank.setBtnCanTouch(true);
    tap(*bank.button());
    // No answer is given in this test, so the button is still locked when the single request is
    // counted.
    EXPECT_FALSE(bank.button()->isTouchEnabled()) << "not again until the answer";
    EXPECT_EQ(net->count(CMD::CMD_USER_CALL_TIME), 1u);
}

}  // namespace
}  // namespace rarov::test
