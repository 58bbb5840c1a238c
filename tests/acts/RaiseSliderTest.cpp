// The raise slider: the drag from the raise button, the damped track, the touch layer's tap and
// flick, + and -, the all-in that fixes the slider at the top, the Omaha cap, and what the
// confirm button sends.
#include "acts/ActsFixture.h"

#include "cache/desk/Desk.h"

namespace rarov::test {
namespace {

class RaiseSliderTest : public ActsFixture {
protected:
    // My turn after the flop with a check free: pot 600, so a pot bet is 600.
    void openTurn(std::int64_t stack, std::int64_t round = 0) {
        dealFlop();
        MyTurn t;
        t.pot = 600;
        t.call = 0;
        t.round = round;
        t.stack = stack;
        t.diff = 0;
        myTurn(t);
        ASSERT_TRUE(view()->isMyselfOperator());
    }
    eng::Vec2 raiseAt() { return centreOf(*button(GC::OPERATE_ADD).node()); }
    // Opens the slider with a drag of `rise` pixels from the raise button and lets go.
    void dragOpen(float rise) {
        const eng::Vec2 at = raiseAt();
        touchDown(at);
        touchMove(at + eng::Vec2(0, rise));
        touchUp(at + eng::Vec2(0, rise));
        step();
    }
    // A touch on the layer over the table, away from the slider's own controls.
    const eng::Vec2 kLayer{200, 700};
    void plus(bool up) {
        auto node = eng::ui::findWidget(panel().node(), up ? "btn_help_add" : "btn_help_reduce");
        ASSERT_TRUE(node);
        tap(*node);
    }
};

TEST_F(RaiseSliderTest, TheDragFromTheRaiseButtonCountsFourHundredEightyPixels) {
    openTurn(1000);
    const eng::Vec2 at = raiseAt();
    touchDown(at);
    EXPECT_TRUE(panel().sliderOpen());
    touchMove(at + eng::Vec2(0, 1));
    EXPECT_DOUBLE_EQ(panel().percent(), 1);
    touchMove(at + eng::Vec2(0, 240));
    EXPECT_DOUBLE_EQ(panel().percent(), 50);
    touchMove(at + eng::Vec2(0, 600));
    EXPECT_DOUBLE_EQ(panel().percent(), 100);
    touchMove(at + eng::Vec2(0, -40));
    EXPECT_DOUBLE_EQ(panel().percent(), 0);
    touchUp(at + eng::Vec2(0, -40));
    step();
    EXPECT_TRUE(shows(GC::OPERATE_SURE)) << "the confirm button takes the raise button's place";
    EXPECT_FALSE(shows(GC::OPERATE_ADD));
    EXPECT_TRUE(panel().touchLayer().node()->isTouchEnabled());
}

TEST_F(RaiseSliderTest, AStackBelowThreePotBetsRunsLinearlyAndRoundsUp) {
    openTurn(1000);  // min 100 (a big blind), cap 1000, not damped (3 pot bets = 1800)
    GameMyBtn& p = panel();
    EXPECT_FALSE(p.damped());
    EXPECT_EQ(p.betNumOf(0), 100);
    EXPECT_EQ(p.betNumOf(1), 109);
    EXPECT_EQ(p.betNumOf(33.3), 100 + 300);  // 299.7 rounds up
    EXPECT_EQ(p.betNumOf(100), 1000);
}

TEST_F(RaiseSliderTest, ADeepStackIsDampedAtTwoPotBetsWithoutAJump) {
    openTurn(5000);  // 3 pot bets 1800 <= 5000: 75 % is 1200, 100 % the cap 5000
    GameMyBtn& p = panel();
    ASSERT_TRUE(p.damped());
    EXPECT_EQ(p.betNumOf(0), 100);
    EXPECT_EQ(p.betNumOf(75), 1200);
    EXPECT_LE(p.betNumOf(74.99), 1200);
    EXPECT_GE(p.betNumOf(74.99), 1199);
    EXPECT_EQ(p.betNumOf(87.5), 1200 + 1900);
    EXPECT_EQ(p.betNumOf(100), 5000);

    // Confirming sends the amount less what is in this round already.
    dragOpen(240);
    const auto amount = p._getBetNum();
    tapButton(GC::OPERATE_SURE);
    EXPECT_EQ(followChips(), std::vector<std::int64_t>{amount});
}

TEST_F(RaiseSliderTest, ATapOnTheLayerClosesWithinSixPixelsAndAFastFlickJumpsToTheTop) {
    openTurn(1000);
    dragOpen(48);  // 10 %
    ASSERT_TRUE(panel().sliderOpen());
    // A long way up and back to 7 px: kept, and the thumb followed.
    touchDown(kLayer);
    touchMove(kLayer + eng::Vec2(0, 100));
    touchMove(kLayer + eng::Vec2(0, 7));
    touchUp(kLayer + eng::Vec2(0, 7));
    step();
    EXPECT_TRUE(panel().sliderOpen());
    // 6 px, sideways too: a tap, which closes the slider.
    touchDown(kLayer);
    touchMove(kLayer + eng::Vec2(80, 6));
    touchUp(kLayer + eng::Vec2(80, 6));
    step();
    EXPECT_FALSE(panel().sliderOpen());
    EXPECT_TRUE(shows(GC::OPERATE_ADD));

    struct Flick {
        float rise;
        double pause;
        bool top;
    };
    for (const Flick f : {Flick{171, 0, true}, Flick{170, 0, false}, Flick{171, 0.2, false}}) {
        dragOpen(0);
        ASSERT_TRUE(panel().sliderOpen());
        touchDown(kLayer);
        if (f.pause > 0) advance(f.pause);
        touchMove(kLayer + eng::Vec2(0, f.rise));
        touchUp(kLayer + eng::Vec2(0, f.rise));
        step();
        EXPECT_EQ(panel().percent() >= 100, f.top) << f.rise << " px after " << f.pause << " s";
        panel().hideAddMoneyView();
    }
}

TEST_F(RaiseSliderTest, PlusAndMinusStopAtTheEnds) {
    openTurn(1000);
    dragOpen(480);
    ASSERT_DOUBLE_EQ(panel().percent(), 100);
    plus(true);
    EXPECT_DOUBLE_EQ(panel().percent(), 100);
    plus(false);
    EXPECT_DOUBLE_EQ(panel().percent(), 99);
    panel()._setProgressBar(0);
    plus(false);
    EXPECT_DOUBLE_EQ(panel().percent(), 0);
    plus(true);
    EXPECT_DOUBLE_EQ(panel().percent(), 1);
}

TEST_F(RaiseSliderTest, AMinimumRaiseAtTheCapFixesTheSliderAtAllIn) {
    openTurn(80, 20);  // the minimum (a big blind, 100) is the whole stack: cap 80 + 20 = 100
    GameMyBtn& p = panel();
    dragOpen(0);
    EXPECT_TRUE(p.isAllIn());
    EXPECT_DOUBLE_EQ(p.percent(), 100);
    EXPECT_TRUE(p.allInBadge()->isVisible());
    EXPECT_EQ(p.badgeText(), "100");
    EXPECT_FALSE(p.blackLayer()->isVisible());
    touchDown(kLayer);
    touchMove(kLayer + eng::Vec2(0, -200));
    touchUp(kLayer + eng::Vec2(0, -200));
    plus(false);
    EXPECT_DOUBLE_EQ(p.percent(), 100) << "nothing moves it";
    tapButton(GC::OPERATE_SURE);
    EXPECT_EQ(followChips(), std::vector<std::int64_t>{80});
}

TEST_F(RaiseSliderTest, OnOmahaAPotBetCapShowsItsAmountInsteadOfTheBadge) {
    view()->setOmahaView(true);
    dealFlop();
    MyTurn t;
    t.pot = 600;
    t.call = 0;
    t.stack = 5000;
    t.diff = 0;
    t.maxbet = 10000;
    myTurn(t);
    GameMyBtn& p = panel();
    EXPECT_EQ(p.totalChips, 600);
    EXPECT_FALSE(p.topBarChipsAllin);
    dragOpen(480);
    EXPECT_DOUBLE_EQ(p.percent(), 100);
    EXPECT_FALSE(p.allInBadge()->isVisible());
    EXPECT_TRUE(p.helpBubble()->isVisible());
    EXPECT_EQ(p.helpText(), "600");
    EXPECT_TRUE(p.blackLayer()->isVisible());
    snapshot("acts_slider_omaha_cap");
}

TEST_F(RaiseSliderTest, PlusAndMinusLeaveMyBestHandUncovered) {
    openTurn(1000);
    dragOpen(240);
    ASSERT_TRUE(panel().sliderOpen());
    auto me = view()->myselfWidget();
    ASSERT_TRUE(me);
    auto label = me->node()->findDescendantByName("lbl_my_card_type");
    ASSERT_TRUE(label);
    // The slider at its bottom and at its top: the thumb and the help bubble move with it.
    for (double at : {0.0, 100.0}) {
        panel()._setProgressBar(at);
        step();
        // The longest hand names first.
        for (int mc : {3, 8, 7, 0}) {
            SCOPED_TRACE(testing::Message() << at << "% " << mc);
            me->cards->updateMaxCardTypeByMc(mc);
            ASSERT_TRUE(test::shows(label)) << dump();
            const eng::Rect text = worldBox(*label);
            for (const char* name :
                 {"btn_help_reduce", "btn_help_add", "pan_current_add", "img_add_help_bg", "btn_sure"}) {
                auto control = eng::ui::findWidget(panel().node(), name);
                ASSERT_TRUE(control) << name;
                if (!test::shows(control)) continue;
                EXPECT_FALSE(worldBox(*control).intersectsRect(text))
                    << name << " covers " << std::dynamic_pointer_cast<eng::ui::Text>(label)->getString();
            }
        }
        snapshot("acts_slider_best_hand_" + std::to_string(static_cast<int>(at)));
    }
}

// My best hand beside my cards stays readable under the buttons that share the bottom right: the
// quick bets on my turn and the pre-selected actions while others act.
TEST_F(RaiseSliderTest, TheQuickBetsAndThePreselectedActionsLeaveMyBestHandUncovered) {
    auto me = [&] { return view()->myselfWidget(); };
    auto expectUncovered = [&](const eng::Node& root, std::initializer_list<const char*> names) {
        auto label = me()->node()->findDescendantByName("lbl_my_card_type");
        ASSERT_TRUE(label);
        for (int mc : {3, 8, 7, 0}) {
            me()->cards->updateMaxCardTypeByMc(mc);
            ASSERT_TRUE(test::shows(label)) << dump();
            const eng::Rect text = worldBox(*label);
            for (const char* name : names) {
                auto control = root.findDescendantByName(name);
                ASSERT_TRUE(control) << name;
                if (!test::shows(control)) continue;
                EXPECT_FALSE(worldBox(*control).intersectsRect(text))
                    << name << " covers " << std::dynamic_pointer_cast<eng::ui::Text>(label)->getString();
            }
        }
    };
    dealFlop();
    otherTurn(100);
    ASSERT_TRUE(toggles().node()->isVisible());
    ASSERT_NO_FATAL_FAILURE(expectUncovered(*toggles().node(), {"bnt_other_1", "bnt_other_2", "bnt_other_3"}));
    snapshot("acts_preselect_best_hand");
    openTurn(1000);
    ASSERT_NO_FATAL_FAILURE(
        expectUncovered(*panel().node(), {"btn_child_1", "btn_child_2", "btn_child_3", "btn_child_4"}));
    snapshot("acts_quick_bets_best_hand");
}

}  // namespace
}  // namespace rarov::test
