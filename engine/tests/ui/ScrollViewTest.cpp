/*
 * Drives ScrollView, ListView and PageView through simulated touches and simulated time, then
 * checks content offsets, raised events, item layout and cloning. A shared fixture builds a fresh
 * scene, places one view at a fixed spot and collects scroll events and row touches in vectors
 * that the tests inspect afterwards. Touches enter through the Director's event dispatcher, while
 * timed motion such as flings, bounces and page turns advances when a test steps the Director.
 * Table-driven tests rebuild the scene for each case, so a case must empty those vectors itself
 * before counting anything.
 */
#include "eng/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "eng/Director.h"
#include "eng/EventDispatcher.h"
#include "eng/Node.h"
#include "eng/ui/ListView.h"
#include "eng/ui/PageView.h"
#include "support/TestSupport.h"

namespace {

using namespace eng;
using namespace eng::ui;
using Ev = ScrollViewEventType;

// Views sit with their bottom left at kOrigin, so the view covers x 100..300, y 100..400.
constexpr Vec2 kOrigin{100, 100};
// An offset runs from view size minus inner size up to 0, so an inner height of 900 gives 300 -
// 900 = -600 (top shown) to 0 (bottom shown). The expected numbers in the tests are worked out
// from this size and kOrigin, so changing either means recomputing them.
constexpr Size kView{200, 300};

class ScrollViewTest : public ::testing::Test {
protected:
    // Runs once from gtest before the test body and again by hand for each case of a table test,
    // so it has to cope with a scene that is already running. It leaves events_ and log_ alone; a
    // loop that counts entries clears them right after this call.
    void SetUp() override {
        Director::getInstance()->reset();
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_);
    }
    // Table tests call this at the end of each case and gtest calls it once more after the body,
    // so two resets in a row must be harmless.
    void TearDown() override { Director::getInstance()->reset(); }

    static EventDispatcher& ed() { return *Director::getInstance()->getEventDispatcher(); }
    static void frames(double seconds) { Director::getInstance()->advance(seconds); }

    // Returns the same pointer type it was given, so callers keep the ListView or PageView
    // interface. With the anchor at the bottom left, the world position of an item is kOrigin plus
    // the inner offset plus the item's own position.
    template <class T>
    std::shared_ptr<T> place(std::shared_ptr<T> v) {
        v->setAnchorPoint({0, 0});
        v->setPosition(kOrigin);
        v->setContentSize(kView);
        scene_->addChild(v);
        return v;
    }

    // A tall vertical view (inner 200x900) showing the top of its content: y from -600 to 0.
    std::shared_ptr<ScrollView> tallView(bool bounce) {
        auto v = place(ScrollView::create());
        v->setInnerContainerSize({200, 900});
        v->setBounceEnabled(bounce);
        // Without inertia a release leaves at most a bounce to wait for, which keeps offsets
        // predictable. The fling tests switch it back on.
        v->setInertiaScrollEnabled(false);
        // Recording starts after the sizes are set, so events raised by the configuration calls
        // above cannot end up in the counts.
        record(*v);
        return v;
    }

    // Presses at `from`, moves to `to` in `steps` equal moves (each after a frame of `frame`
    // seconds when positive) and, if `release`, lets go at `to`.
    static void drag(Vec2 from, Vec2 to, int steps = 10, float frame = 0, bool release = true) {
        // With `steps` 0 the loop is skipped and the release is the first sign of movement. With
        // `frame` 0 no time passes between moves, so the gesture has distance but no speed, and a
        // release cannot turn into a fling.
        ed().dispatchTouchBegan(from);
        for (int i = 1; i <= steps; ++i) {
            if (frame > 0) Director::getInstance()->step(frame);
            // Each point is computed from `from` rather than added to the last one, so rounding
            // does not build up and the final move, with factor 1, lands on `to`. The cast
            // matters: i / steps in integers would be 0 until the last step.
            ed().dispatchTouchMoved(from + (to - from) * (static_cast<float>(i) / steps));
        }
        // A caller that passes false still has a finger down and must dispatch the ended touch
        // itself.
        if (release) ed().dispatchTouchEnded(to);
    }

    // The listener captures the fixture and appends to events_, so a view must not raise events
    // after the fixture is gone.
    void record(ScrollView& v) {
        v.addEventListener([this](ScrollView*, Ev e) { events_.push_back(e); });
    }
    int count(Ev e) const { return static_cast<int>(std::count(events_.begin(), events_.end(), e)); }

    // A touch-enabled row that logs "name:phase" and "name:click".
    std::shared_ptr<Widget> row(const std::string& name, Size size, bool touchable = true) {
        auto w = Widget::create();
        w->setName(name);
        w->setContentSize(size);
        w->setTouchEnabled(touchable);
        w->addTouchEventListener([this, name](Widget*, TouchEventType t) {
            // Indexed by the numeric value of TouchEventType, so this order must match the enum's.
            // Moved is left out of the log because its number depends on how many steps a drag
            // uses.
            static const char* kNames[] = {"began", "moved", "ended", "canceled"};
            if (t != TouchEventType::Moved) log_.push_back(name + ":" + kNames[static_cast<int>(t)]);
        });
        // The click gets its own entry besides "ended", which lets a test tell a completed tap
        // from a touch that merely finished.
        w->addClickEventListener([this, name](Widget*) { log_.push_back(name + ":click"); });
        return w;
    }
    bool logged(const std::string& entry) const { return std::find(log_.begin(), log_.end(), entry) != log_.end(); }

    std::shared_ptr<Scene> scene_;
    // Grows over the whole test, across cases too, because SetUp does not empty it.
    std::vector<Ev> events_;
    std::vector<std::string> log_;
};

class ListViewTest : public ScrollViewTest {
protected:
    // A vertical list of `n` rows of 200x60 filling the view's width.
    std::shared_ptr<ListView> list(int n, bool touchableRows = true) {
        // Row i of a ten-row list has its bottom at world y 340 - 60 * i: the content is 600 high
        // and shows its top, so row 0 covers 340..400 and row 5 covers 40..100, below the view.
        auto lv = place(ListView::create());
        lv->setInertiaScrollEnabled(false);
        for (int i = 0; i < n; ++i) lv->pushBackCustomItem(row("row" + std::to_string(i), {200, 60}, touchableRows));
        // Laying out now gives the rows their final places before the first touch is aimed at
        // them.
        lv->doLayout();
        return lv;
    }
};

// Adds nothing to the fixture; it gives the page tests a suite name of their own.
class PageViewTest : public ScrollViewTest {};

// ---- ScrollView: dragging ----------------------------------------------------------------------

TEST_F(ScrollViewTest, DragMovesContentByTheDragDistanceWithinLimits) {
    struct Case {
        const char* name;
        bool bounce;
        bool startAtBottom;
        float fingerDy;  // + moves the finger up, which pulls the content up
        float lo, hi;    // expected offset while still held
    };
    // Starting offsets are -600 at the top and 0 at the bottom. "Past bottom stops" would reach
    // -600 + 700 = 100 and is held at 0. With bounce the content may pass the edge, but by less
    // than half of the finger's excess: 80 points beyond the top must end strictly between -640
    // and -600.
    const Case cases[] = {
        {"inside", false, false, 100, -500, -500},
        {"inside with bounce", true, false, 100, -500, -500},
        {"past bottom stops", false, false, 700, 0, 0},
        {"past top stops", false, false, -50, -600, -600},
        {"past top resists", true, false, -80, -640 + 0.01f, -600 - 0.01f},
        {"past bottom resists", true, true, 80, 0.01f, 40 - 0.01f},
        {"back down from bottom", false, true, -250, -250, -250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case its own scene and view, so an offset or a held touch cannot leak from
        // one case into the next.
        SetUp();
        events_.clear();
        auto v = tallView(c.bounce);
        if (c.startAtBottom) v->jumpToBottom();
        // The finger stays down so that the offset can be read before any release handling. In the
        // 700 point case it ends at y 950, far above the view's top at 400, so the drag has to
        // keep following a finger that has left the view.
        drag({200, 250}, {200, 250 + c.fingerDy}, 20, 0, false);
        float y = v->getInnerContainerPosition().y;
        EXPECT_GE(y, c.lo);
        EXPECT_LE(y, c.hi);
        EXPECT_EQ(v->getInnerContainerPosition().x, 0);
        EXPECT_TRUE(v->isDragging());
        ed().dispatchTouchEnded({200, 250 + c.fingerDy});
        if (!c.bounce) {
            // No fling (the moves took no time) and no bounce: it stays where it was let go.
            frames(1);
            EXPECT_FLOAT_EQ(v->getInnerContainerPosition().y, y);
        }
        // One gesture counts as one scroll however many moves it has, even in "past top stops",
        // where the content stays at -600. The jump to the bottom in the start-at-bottom cases
        // must not count as a scroll either.
        EXPECT_EQ(count(Ev::ScrollingBegan), 1);
        TearDown();
    }
}

// Inertia is off here, so the spring is the only motion after the release. The bounce event has to
// come at the release itself, before any frame runs, while ScrollingEnded waits until the content
// is back at the edge.
TEST_F(ScrollViewTest, BounceSpringsBackToTheEdgeByTheBounceTime) {
    struct Case {
        const char* name;
        bool startAtBottom;
        float fingerDy;
        float edge;
        Ev bounce;
    };
    const Case cases[] = {
        {"top", false, -80, -600, Ev::BounceTop},
        {"bottom", true, 80, 0, Ev::BounceBottom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        events_.clear();
        auto v = tallView(true);
        if (c.startAtBottom) v->jumpToBottom();
        drag({200, 250}, {200, 250 + c.fingerDy});
        float released = v->getInnerContainerPosition().y;
        ASSERT_NE(released, c.edge);
        EXPECT_EQ(count(c.bounce), 1);
        EXPECT_EQ(count(Ev::ScrollingEnded), 0);

        // Half the time is enough to see real motion: the content must have left the release point
        // and be nearer to the edge, yet not have arrived. This rules out both a snap and a spring
        // that starts late.
        frames(ScrollView::kBounceBackDuration / 2);
        float mid = v->getInnerContainerPosition().y;
        EXPECT_GT(std::fabs(mid - released), 0);
        EXPECT_GT(std::fabs(mid - c.edge), 0.01f);
        EXPECT_LT(std::fabs(mid - c.edge), std::fabs(released - c.edge));

        frames(ScrollView::kBounceBackDuration / 2);
        EXPECT_FLOAT_EQ(v->getInnerContainerPosition().y, c.edge);
        EXPECT_EQ(count(Ev::ScrollingBegan), 1);
        EXPECT_EQ(count(Ev::ScrollingEnded), 1);
        EXPECT_FALSE(v->isAutoScrolling());
        TearDown();
    }
}

// Runs the same gesture with and without inertia. The content follows the finger for 60 points,
// from -600 to -540, and only what happens after the release may differ.
TEST_F(ScrollViewTest, FlingCoastsOnOnlyWithInertia) {
    for (bool inertia : {false, true}) {
        SCOPED_TRACE(inertia ? "inertia" : "no inertia");
        SetUp();
        events_.clear();
        auto v = tallView(false);
        v->setInertiaScrollEnabled(inertia);
        // 60 points in 3 frames: 1200 points per second upwards.
        drag({200, 200}, {200, 260}, 3, 1.0f / 60);
        float released = v->getInnerContainerPosition().y;
        EXPECT_FLOAT_EQ(released, -540);
        // Two single frames are sampled so that the distances covered in each can be compared; a
        // shorter second distance shows the fling losing speed.
        Director::getInstance()->step(1.0f / 60);
        float a = v->getInnerContainerPosition().y;
        Director::getInstance()->step(1.0f / 60);
        float b = v->getInnerContainerPosition().y;
        frames(3);
        float rest = v->getInnerContainerPosition().y;
        if (inertia) {
            EXPECT_GT(a, released);
            EXPECT_LT(b - a, a - released);  // slowing down
            EXPECT_GT(rest, b);
            // Coming to rest below 0 shows that the fling died out by itself; otherwise the edge,
            // not the slowdown, could have stopped it.
            EXPECT_LT(rest, 0);
        } else {
            EXPECT_EQ(a, released);
            EXPECT_EQ(rest, released);
        }
        EXPECT_FALSE(v->isAutoScrolling());
        EXPECT_EQ(count(Ev::ScrollingEnded), 1);
        TearDown();
    }
}

// The drag itself covers 270 points, leaving the content at -330 when released, and the fling is
// fast enough to overrun the remaining 330. Without bounce the offset must be cut to exactly 0,
// and reaching the bottom is reported once rather than on each further frame.
TEST_F(ScrollViewTest, StrongFlingWithoutBounceStopsExactlyAtTheEdge) {
    auto v = tallView(false);
    v->setInertiaScrollEnabled(true);
    drag({200, 120}, {200, 390}, 3, 1.0f / 60);  // about 5400 points per second
    frames(3);
    EXPECT_FLOAT_EQ(v->getInnerContainerPosition().y, 0);
    EXPECT_EQ(count(Ev::ScrollToBottom), 1);
    EXPECT_FALSE(v->isAutoScrolling());
}

TEST_F(ScrollViewTest, DirectionLimitsTheAxesThatMove) {
    struct Case {
        ScrollView::Direction dir;
        Vec2 expected;
    };
    const Case cases[] = {
        {ScrollView::Direction::Vertical, {0, -560}},
        {ScrollView::Direction::Horizontal, {-30, -600}},
        {ScrollView::Direction::Both, {-30, -560}},
        {ScrollView::Direction::None, {0, -600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.dir));
        SetUp();
        auto v = tallView(false);
        // The wider inner size gives x a range of -200 to 0. Without it x could not move in any
        // direction mode and the horizontal cases would prove nothing. The finger moves by (-30,
        // 40), so a free x ends at -30 and a free y at -600 + 40 = -560.
        v->setInnerContainerSize({400, 900});
        v->setDirection(c.dir);
        drag({200, 200}, {170, 240});
        EXPECT_EQ(v->getInnerContainerPosition(), c.expected);
        TearDown();
    }
}

// ---- ScrollView: timed scrolls and jumps -------------------------------------------------------

TEST_F(ScrollViewTest, ScrollToBottomArrivesExactlyOnTimeAndEasesWhenAttenuated) {
    for (bool attenuated : {false, true}) {
        SCOPED_TRACE(attenuated ? "attenuated" : "linear");
        SetUp();
        events_.clear();
        auto v = tallView(false);
        v->scrollToBottom(0.5f, attenuated);
        // Half of the 0.5 seconds. A linear scroll is then halfway, at -300, while an attenuated
        // one must already be beyond that, since it covers more ground early and slows towards the
        // end.
        frames(0.25);
        float mid = v->getInnerContainerPosition().y;
        if (attenuated) {
            EXPECT_GT(mid, -300 + 1);
            EXPECT_LT(mid, 0);
        } else {
            EXPECT_NEAR(mid, -300, 0.01f);
        }
        EXPECT_EQ(count(Ev::ScrollToBottom), 0);
        // At 0.45 seconds neither form may have arrived; the linear one still has 60 points to go.
        // The last 0.05 seconds must close the gap exactly.
        frames(0.2);
        EXPECT_LT(v->getInnerContainerPosition().y, 0);
        frames(0.05);
        EXPECT_FLOAT_EQ(v->getInnerContainerPosition().y, 0);
        EXPECT_FLOAT_EQ(v->getScrolledPercentVertical(), 100);
        EXPECT_FALSE(v->isAutoScrolling());
        EXPECT_EQ(count(Ev::ScrollToBottom), 1);
        EXPECT_EQ(count(Ev::ScrollingBegan), 1);
        EXPECT_EQ(count(Ev::ScrollingEnded), 1);
        TearDown();
    }
}

TEST_F(ScrollViewTest, TimedScrollsReachTheirTargets) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        // Percentages count from the top left: 25 vertically is -600 + 0.25 * 600 = -450, and 75
        // horizontally is -0.75 * 200 = -150.
        void (*scroll)(ScrollView&);
        Vec2 expected;
    };
    // Inner 400x900 in a 200x300 view: x from -200 to 0, y from -600 to 0; starts top left.
    const Case cases[] = {
        {"right", [](ScrollView& v) { v.scrollToRight(0.3f, true); }, {-200, -600}},
        {"percent vertical", [](ScrollView& v) { v.scrollToPercentVertical(25, 0.3f, false); }, {0, -450}},
        {"percent horizontal", [](ScrollView& v) { v.scrollToPercentHorizontal(75, 0.3f, true); }, {-150, -600}},
        {"both",
         [](ScrollView& v) {
             v.scrollToPercentBothDirection({50, 50}, 0.3f, false);
         },
         {-100, -300}},
        {"bottom right", [](ScrollView& v) { v.scrollToBottomRight(0.3f, false); }, {-200, 0}},
        {"zero time", [](ScrollView& v) { v.scrollToBottom(0, false); }, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto v = tallView(false);
        v->setDirection(ScrollView::Direction::Both);
        v->setInnerContainerSize({400, 900});
        c.scroll(*v);
        // Equals the duration used by the timed cases, so a late arrival fails. The "zero time"
        // case gets the same wait, so it checks the target but not that the scroll lands before
        // the first frame.
        frames(0.3);
        EXPECT_EQ(v->getInnerContainerPosition(), c.expected);
        TearDown();
    }
}

// The press alone must end the scroll, a quarter of the way through. The content is then watched
// both while the finger rests and after it lifts, since a release without movement must not resume
// the old scroll. ScrollingEnded may come once for the stop, not again for the release.
TEST_F(ScrollViewTest, TouchStopsATimedScroll) {
    auto v = tallView(false);
    v->scrollToBottom(1, false);
    frames(0.25);
    float y = v->getInnerContainerPosition().y;
    ed().dispatchTouchBegan({200, 200});
    frames(0.5);
    EXPECT_EQ(v->getInnerContainerPosition().y, y);
    ed().dispatchTouchEnded({200, 200});
    frames(0.5);
    EXPECT_EQ(v->getInnerContainerPosition().y, y);
    EXPECT_EQ(count(Ev::ScrollingEnded), 1);
}

TEST_F(ScrollViewTest, JumpsAndScrolledPercent) {
    struct Case {
        const char* name;
        void (*jump)(ScrollView&);
        Vec2 expected;
        // The two axes run in opposite senses: x 0 is 0 percent and -200 is 100, while y -600 is 0
        // percent and 0 is 100. The pair {40, 60} therefore gives x -80 and y -600 + 360 = -240,
        // and reading the percentages back must return the same pair.
        float percentH, percentV;
    };
    const Case cases[] = {
        {"top", [](ScrollView& v) { v.jumpToTop(); }, {0, -600}, 0, 0},
        {"bottom", [](ScrollView& v) { v.jumpToBottom(); }, {0, 0}, 0, 100},
        {"right", [](ScrollView& v) { v.jumpToRight(); }, {-200, -600}, 100, 0},
        {"left after right",
         [](ScrollView& v) {
             v.jumpToRight();
             v.jumpToLeft();
         },
         {0, -600},
         0,
         0},
        {"bottom right", [](ScrollView& v) { v.jumpToBottomRight(); }, {-200, 0}, 100, 100},
        {"top left",
         [](ScrollView& v) {
             v.jumpToBottomRight();
             v.jumpToTopLeft();
         },
         {0, -600},
         0,
         0},
        {"vertical 25", [](ScrollView& v) { v.jumpToPercentVertical(25); }, {0, -450}, 0, 25},
        {"horizontal 75", [](ScrollView& v) { v.jumpToPercentHorizontal(75); }, {-150, -600}, 75, 0},
        {"both",
         [](ScrollView& v) {
             v.jumpToPercentBothDirection({40, 60});
         },
         {-80, -240},
         40,
         60},
        {"clamped percent", [](ScrollView& v) { v.jumpToPercentVertical(150); }, {0, 0}, 0, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto v = tallView(false);
        // No direction is set here, unlike in the timed scroll test, yet jumps are expected to
        // move both axes.
        v->setInnerContainerSize({400, 900});
        c.jump(*v);
        EXPECT_NEAR(v->getInnerContainerPosition().x, c.expected.x, 1e-3f);
        EXPECT_NEAR(v->getInnerContainerPosition().y, c.expected.y, 1e-3f);
        EXPECT_NEAR(v->getScrolledPercentHorizontal(), c.percentH, 1e-3f);
        EXPECT_NEAR(v->getScrolledPercentVertical(), c.percentV, 1e-3f);
        TearDown();
    }
}

TEST_F(ScrollViewTest, InnerContainerNeverSmallerThanTheViewAndKeepsItsTop) {
    auto v = tallView(false);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -600));  // the top shows at first

    // The width of 100 is raised to the view's 200, while the height is taken as given. Growing
    // the content keeps its top in view, so y moves to 300 - 1200 = -900.
    v->setInnerContainerSize({100, 1200});
    EXPECT_EQ(v->getInnerContainerSize(), Size(200, 1200));
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -900));

    v->setInnerContainerSize({50, 50});
    EXPECT_EQ(v->getInnerContainerSize(), kView);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, 0));
    // With inner and view size equal the scroll range is 0, so a percentage cannot be derived by
    // division and has to be a plain 0.
    EXPECT_EQ(v->getScrolledPercentVertical(), 0);  // nothing to scroll
    v->jumpToBottom();
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, 0));

    // A taller view takes the smaller inner size along with it.
    v->setContentSize({200, 500});
    EXPECT_EQ(v->getInnerContainerSize(), Size(200, 500));
}

// Children added to the view are handed to its inner container, which is the view's own single
// child. A clone therefore has to copy the contents without ending up with two containers or with
// each child twice, which the two counts of 1 check.
TEST_F(ScrollViewTest, ChildrenGoIntoTheInnerContainerAndCloneOnce) {
    auto v = tallView(false);
    auto child = Widget::create();
    child->setName("child");
    auto grandChild = Widget::create();
    grandChild->setName("grand");
    child->addChild(grandChild);
    v->addChild(child);
    EXPECT_EQ(child->getParent(), v->getInnerContainer().get());
    EXPECT_EQ(findWidget(v, "grand"), grandChild);

    // Moves the content to -300, away from the starting offset, so that the position check on the
    // copy cannot pass by default.
    v->jumpToPercentVertical(50);
    auto copy = std::dynamic_pointer_cast<ScrollView>(v->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getWidgetKind(), "ScrollView");
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    EXPECT_EQ(copy->getChildren()[0], copy->getInnerContainer());
    ASSERT_EQ(copy->getInnerContainer()->getChildrenCount(), 1u);
    auto copiedChild = findWidget(copy, "child");
    ASSERT_TRUE(copiedChild);
    EXPECT_NE(copiedChild, child);
    EXPECT_EQ(copiedChild->getParent(), copy->getInnerContainer().get());
    EXPECT_TRUE(findWidget(copy, "grand"));
    EXPECT_EQ(copy->getInnerContainerSize(), v->getInnerContainerSize());
    EXPECT_EQ(copy->getInnerContainerPosition(), v->getInnerContainerPosition());
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_TRUE(copy->isTouchEnabled());
}

// ---- ListView: taps, drags and clipping ---------------------------------------------------------

TEST_F(ListViewTest, TapClicksTheRowAndDragScrollsTheList) {
    struct Case {
        const char* name;
        // Rows that take no touches themselves must still be selectable, because the list works
        // out which row lies under the finger.
        bool touchableRows;
        Vec2 move;
        int steps;  // moves before the release; 0 jumps straight to the release point
        bool tap;
    };
    // Only movement along the scroll axis turns a tap into a drag: 40 points sideways is still a
    // tap, while 40 points vertically cancels it. The sideways move ends at x 190, still on the
    // row. In the zero-step cases the release point itself has to be recognised as a drag.
    const Case cases[] = {
        {"still", true, {0, 0}, 4, true},
        {"small move", true, {0, 8}, 4, true},
        {"sideways move", true, {40, 0}, 4, true},
        {"drag", true, {0, 40}, 4, false},
        {"far release without moves", true, {0, 40}, 0, false},
        {"plain rows tap", false, {0, 5}, 4, true},
        {"plain rows drag", false, {0, 40}, 4, false},
        {"plain rows far release", false, {0, 40}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        log_.clear();
        auto lv = list(10, c.touchableRows);
        std::vector<ListViewEventType> listEvents;
        lv->addEventListener([&](ListView*, ListViewEventType e) { listEvents.push_back(e); });
        // Inner 600 high, top shown (y = -300); row1 covers world y 280..340.
        Vec2 start{150, 300};
        drag(start, start + c.move, c.steps);
        if (c.touchableRows) {
            EXPECT_TRUE(logged("row1:began"));
            EXPECT_EQ(logged("row1:click"), c.tap);
            // A touch on a row ends in a click or in a cancel, not in both.
            EXPECT_EQ(logged("row1:canceled"), !c.tap);
        }
        EXPECT_EQ(lv->getCurSelectedIndex(), c.tap ? 1 : -1);
        ASSERT_FALSE(listEvents.empty());
        EXPECT_EQ(listEvents.front(), ListViewEventType::OnSelectedItemStart);
        // The start event comes with the press in either case, so an end event in last place is
        // what marks a selection that went through.
        EXPECT_EQ(listEvents.back() == ListViewEventType::OnSelectedItemEnd, c.tap);
        // A drag moves the content by the whole distance from the press.
        EXPECT_FLOAT_EQ(lv->getInnerContainerPosition().y, c.tap ? -300 : -300 + c.move.y);
        TearDown();
    }
}

// A row outside the view's bounds still exists as a node at that place, so the touch must be
// tested against the view's visible area as well as against the row. Nothing may be logged, not
// even a "began".
TEST_F(ListViewTest, RowScrolledOutOfTheViewIsNotTapped) {
    auto lv = list(10);
    // Row5 spans world y 40..100, just below the view's bottom edge at 100.
    ed().dispatchTouchBegan({150, 70});
    ed().dispatchTouchEnded({150, 70});
    EXPECT_TRUE(log_.empty());
    // Once scrolled into the view it takes the tap.
    lv->jumpToPercentVertical(50);  // 150 up: row5 now at 190..250
    ed().dispatchTouchBegan({150, 220});
    ed().dispatchTouchEnded({150, 220});
    EXPECT_TRUE(logged("row5:click"));
    EXPECT_EQ(lv->getCurSelectedIndex(), 5);
}

TEST_F(ListViewTest, DisabledListNeitherScrollsNorSelects) {
    auto lv = list(10);
    // Disabling the list must also shut off its rows, whose own touch setting is still on. An
    // enabled list would have moved to -240 with this drag.
    lv->setEnabled(false);
    drag({150, 300}, {150, 360});
    EXPECT_EQ(lv->getInnerContainerPosition().y, -300);
    EXPECT_EQ(lv->getCurSelectedIndex(), -1);
}

// ---- ListView: layout -----------------------------------------------------------------------

TEST_F(ListViewTest, LayoutPlacesItemsFromTheTopWithMarginsAndGravity) {
    struct Case {
        ListView::Gravity gravity;
        float x0, x1, x2;  // expected left edges of items 100, 200 and 50 wide
    };
    const Case cases[] = {
        {ListView::Gravity::Left, 0, 0, 0},
        {ListView::Gravity::Right, 100, 0, 150},
        {ListView::Gravity::CenterHorizontal, 50, 0, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.gravity));
        SetUp();
        auto lv = place(ListView::create());
        lv->setItemsMargin(10);
        lv->setGravity(c.gravity);
        auto a = row("a", {100, 50});
        auto b = row("b", {200, 70});
        // The items use different anchor points on purpose: the layout has to allow for the anchor
        // when it sets a position, so the checks compare bounding boxes rather than positions.
        b->setAnchorPoint({0, 0});
        auto d = row("d", {50, 40});
        d->setAnchorPoint({1, 1});
        lv->pushBackCustomItem(a);
        lv->pushBackCustomItem(b);
        lv->pushBackCustomItem(d);
        lv->doLayout();
        // 50 + 70 + 40 + 2 * 10 = 180 is less than the view: the inner container keeps its size.
        EXPECT_EQ(lv->getInnerContainerSize(), kView);
        // Tops are stacked down from 300 with a margin of 10 between items: 300 - 50 = 250, then
        // 250 - 10 - 70 = 170, then 170 - 10 - 40 = 120. Right gravity puts the left edge at 200
        // minus the item width.
        EXPECT_EQ(a->getBoundingBox().origin, Vec2(c.x0, 250));
        EXPECT_EQ(b->getBoundingBox().origin, Vec2(c.x1, 170));
        EXPECT_EQ(d->getBoundingBox().origin, Vec2(c.x2, 120));
        TearDown();
    }
}

TEST_F(ListViewTest, HorizontalListRunsFromTheLeft) {
    auto lv = place(ListView::create());
    lv->setDirection(ScrollView::Direction::Horizontal);
    lv->setGravity(ListView::Gravity::Bottom);
    lv->setItemsMargin(5);
    for (int i = 0; i < 3; ++i) lv->pushBackCustomItem(row("c" + std::to_string(i), {90, 100}));
    lv->doLayout();
    // The width is 3 * 90 + 2 * 5 = 280, with margins between items but not at the ends. That
    // leaves a scroll range of 200 - 280 = -80, which the jump below must reach.
    EXPECT_EQ(lv->getInnerContainerSize(), Size(280, 300));
    EXPECT_EQ(lv->getItem(0)->getBoundingBox().origin, Vec2(0, 0));
    EXPECT_EQ(lv->getItem(1)->getBoundingBox().origin, Vec2(95, 0));
    EXPECT_EQ(lv->getItem(2)->getBoundingBox().origin, Vec2(190, 0));
    lv->jumpToRight();
    EXPECT_EQ(lv->getInnerContainerPosition().x, -80);
}

TEST_F(ListViewTest, InsertAndRemoveKeepOrderSizeAndSelection) {
    auto lv = list(6);  // 360 high
    EXPECT_EQ(lv->getInnerContainerSize(), Size(200, 360));
    auto extra = row("extra", {200, 100});
    lv->insertCustomItem(extra, 2);
    // Index 4 is row3 at this point: row0, row1, extra, row2, row3. The selection has to follow
    // that item and not the number, so the checks below expect it to shift with inserts and
    // removals in front of it.
    lv->setCurSelectedIndex(4);
    lv->insertCustomItem(row("first", {200, 60}), 0);  // shifts the selection along
    EXPECT_EQ(lv->getCurSelectedIndex(), 5);
    lv->insertCustomItem(row("last", {200, 60}), 99);  // past the end appends
    lv->doLayout();

    std::vector<std::string> names;
    for (const auto& it : lv->getItems()) names.push_back(it->getName());
    EXPECT_EQ(names,
              (std::vector<std::string>{"first", "row0", "row1", "extra", "row2", "row3", "row4", "row5", "last"}));
    EXPECT_EQ(lv->getIndex(extra.get()), 3);
    EXPECT_EQ(lv->getItem(3), extra);
    EXPECT_EQ(lv->getItem(42), nullptr);
    EXPECT_EQ(lv->getInnerContainerSize(), Size(200, 8 * 60 + 100));
    // Laid out top down: "extra" starts below three rows.
    EXPECT_EQ(extra->getBoundingBox().origin.y, 580 - 180 - 100);
    lv->jumpToBottom();
    EXPECT_EQ(lv->getItems().back()->getBoundingBox().origin.y, 0);

    // Removing "extra" at 3, in front of the selected row3, moves the selection from 5 to 4.
    // Removing row3 itself then clears it to -1.
    lv->removeItem(3);
    EXPECT_EQ(extra->getParent(), nullptr);
    EXPECT_EQ(lv->getCurSelectedIndex(), 4);
    lv->removeItem(4);  // the selected one
    EXPECT_EQ(lv->getCurSelectedIndex(), -1);
    lv->removeLastItem();
    // An index past the end is ignored on removal, whereas insertion treats it as an append. Nine
    // items less three leaves six rows, 360 high.
    lv->removeItem(99);
    lv->doLayout();
    EXPECT_EQ(lv->getItems().size(), 6u);
    EXPECT_EQ(lv->getInnerContainerSize(), Size(200, 360));

    // An item taken away through the inner container stops being one.
    lv->getInnerContainer()->removeChild(lv->getItem(0));
    lv->doLayout();
    EXPECT_EQ(lv->getItems().size(), 5u);
    EXPECT_EQ(lv->getInnerContainerSize(), kView);

    lv->removeAllItems();
    lv->doLayout();
    EXPECT_TRUE(lv->getItems().empty());
    EXPECT_EQ(lv->getInnerContainer()->getChildrenCount(), 0u);
    EXPECT_EQ(lv->getInnerContainerSize(), kView);
}

// A jump depends on the inner size, so pending layout has to happen before it. The bottom offset
// is 0 for any content height, so it is the size and item checks that show the layout ran: 3 * 60
// + 400 = 580 puts the first row at 580 - 60 = 520.
TEST_F(ListViewTest, LayoutRedoneBeforeJumpsAndAfterItemResize) {
    auto lv = list(3);
    lv->pushBackCustomItem(row("big", {200, 400}));
    lv->jumpToBottom();  // lays out first
    EXPECT_EQ(lv->getInnerContainerSize(), Size(200, 580));
    EXPECT_EQ(lv->getInnerContainerPosition().y, 0);
    EXPECT_EQ(lv->getItem(0)->getBoundingBox().origin.y, 520);

    lv->getItem(0)->setContentSize({200, 100});
    // Marks the layout as due after a direct change to an item's size; the following jump then
    // carries it out, giving 100 + 60 + 60 + 400 = 620.
    lv->requestDoLayout();
    lv->jumpToTop();
    EXPECT_EQ(lv->getInnerContainerSize(), Size(200, 620));
    EXPECT_EQ(lv->getItem(1)->getBoundingBox().origin.y, 620 - 100 - 60);
}

TEST_F(ListViewTest, WidgetChildrenBecomeItems) {
    auto lv = place(ListView::create());
    lv->addChild(row("a", {200, 60}));
    // The name passed to addChild replaces the one the row already had.
    lv->addChild(row("b", {200, 60}), 3, "renamed");
    auto plain = Node::create();
    // A plain Node is still routed to the inner container so that it scrolls with the content, but
    // it does not count as an item.
    lv->addChild(plain);
    ASSERT_EQ(lv->getItems().size(), 2u);
    EXPECT_EQ(lv->getItem(1)->getName(), "renamed");
    EXPECT_EQ(plain->getParent(), lv->getInnerContainer().get());
}

// ---- ListView: default items and cloning ------------------------------------------------------

TEST_F(ListViewTest, DefaultItemsAreClonesOfTheModel) {
    auto lv = list(0);
    lv->pushBackDefaultItem();  // no model yet: nothing
    EXPECT_TRUE(lv->getItems().empty());

    auto model = row("cell", {200, 80});
    auto label = Widget::create();
    label->setName("label");
    label->setTag(7);
    model->addChild(label);
    lv->setItemModel(model);
    lv->pushBackDefaultItem();
    lv->pushBackDefaultItem();
    lv->insertDefaultItem(0);
    lv->doLayout();

    ASSERT_EQ(lv->getItems().size(), 3u);
    // The model serves as a template and must stay outside the tree; a list that inserted the
    // model itself could use it just once.
    EXPECT_EQ(model->getParent(), nullptr);
    for (const auto& item : lv->getItems()) {
        EXPECT_NE(item, model);
        EXPECT_EQ(item->getName(), "cell");
        EXPECT_EQ(item->getContentSize(), Size(200, 80));
        EXPECT_TRUE(item->isTouchEnabled());
        auto l = findWidget(item, "label");
        ASSERT_TRUE(l);
        EXPECT_NE(l, label);
        EXPECT_EQ(l->getTag(), 7);
    }
    EXPECT_NE(lv->getItem(0), lv->getItem(1));
    // Three cells of 80 come to 240, less than the view, so the inner height stays at 300 and the
    // last cell sits at 300 - 240 = 60.
    EXPECT_EQ(lv->getInnerContainerSize().height, 300);
    EXPECT_EQ(lv->getItem(2)->getBoundingBox().origin.y, 300 - 3 * 80);
}

TEST_F(ListViewTest, CloneKeepsItemsOnceAndInOrder) {
    auto lv = list(0);
    lv->setItemsMargin(4);
    lv->setGravity(ListView::Gravity::Left);
    for (int i = 0; i < 3; ++i) {
        auto item = row("item" + std::to_string(i), {120, 60});
        auto cell = Widget::create();
        cell->setName("cell" + std::to_string(i));
        item->addChild(cell);
        lv->pushBackCustomItem(item);
    }
    // Z-orders that make the draw order differ from the item order.
    lv->insertCustomItem(row("front", {120, 60}), 0);
    // The first item now draws after the others. A clone that rebuilt its items from the children
    // in draw order would put "front" last, so the name checks by index below would fail.
    lv->getItem(0)->setLocalZOrder(5);
    auto model = row("model", {200, 10});
    lv->setItemModel(model);
    lv->doLayout();

    auto copy = std::dynamic_pointer_cast<ListView>(lv->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getWidgetKind(), "ListView");
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    // Four children and four items: a clone that copied the container's children and then added
    // the items again would show eight.
    EXPECT_EQ(copy->getInnerContainer()->getChildrenCount(), 4u);
    ASSERT_EQ(copy->getItems().size(), 4u);
    copy->doLayout();
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NE(copy->getItem(i), lv->getItem(i));
        EXPECT_EQ(copy->getItem(i)->getName(), lv->getItem(i)->getName());
        EXPECT_EQ(copy->getItem(i)->getParent(), copy->getInnerContainer().get());
        EXPECT_EQ(copy->getItem(i)->getBoundingBox(), lv->getItem(i)->getBoundingBox());
    }
    EXPECT_EQ(copy->getItem(0)->getLocalZOrder(), 5);
    EXPECT_TRUE(findWidget(copy, "cell2"));
    EXPECT_EQ(copy->getItemsMargin(), 4);
    EXPECT_EQ(copy->getGravity(), ListView::Gravity::Left);
    ASSERT_TRUE(copy->getItemModel());
    EXPECT_NE(copy->getItemModel(), model);
    // Adding from the copy's own model shows that the model was cloned along with the list and is
    // usable there.
    copy->pushBackDefaultItem();
    EXPECT_EQ(copy->getItems().back()->getName(), "model");
}

TEST_F(ListViewTest, TheBackgroundPictureStaysPutWhileTheItemsScroll) {
    test::TempDir dir("eng_list_bg_");
    const std::string felt = dir.writeSolidPng("felt.png", 40, 30, Color4B(0, 120, 0, 255));
    auto lv = list(10);
    EXPECT_FALSE(lv->setBackGroundImage(dir.path("missing.png")));
    EXPECT_EQ(lv->getBackGroundImageRenderer(), nullptr);

    ASSERT_TRUE(lv->setBackGroundImage(felt));
    // A raw pointer into the view, good for as long as the view keeps this node. It is fetched
    // again after the nine-slice switch instead of being reused.
    Node* bg = lv->getBackGroundImageRenderer();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getParent(), lv.get()) << "drawn by the view, not scrolled with the items";
    EXPECT_EQ(bg->getPosition(), Vec2(100, 150)) << "centred at its own size";
    const Vec2 content = lv->getInnerContainerPosition();
    // Moves the content from -300 to 0. The picture is a child of the view and not of the inner
    // container, so its position must not change.
    lv->jumpToBottom();
    EXPECT_NE(lv->getInnerContainerPosition(), content);
    EXPECT_EQ(bg->getPosition(), Vec2(100, 150));
    // A picture that cannot be had keeps the one shown.
    EXPECT_FALSE(lv->setBackGroundImage(dir.path("missing.png")));
    EXPECT_EQ(lv->getBackGroundImageFile(), felt);
    EXPECT_EQ(lv->getBackGroundImageRenderer(), bg);

    // Nine-sliced, it fills the view and follows its size.
    lv->setBackGroundImageScale9Enabled(true);
    bg = lv->getBackGroundImageRenderer();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getContentSize(), kView);
    lv->setContentSize({250, 320});
    EXPECT_EQ(bg->getContentSize(), Size(250, 320));
    EXPECT_EQ(bg->getPosition(), Vec2(125, 160));

    auto copy = std::dynamic_pointer_cast<ListView>(lv->clone());
    ASSERT_TRUE(copy);
    ASSERT_NE(copy->getBackGroundImageRenderer(), nullptr);
    EXPECT_NE(copy->getBackGroundImageRenderer(), bg);
    EXPECT_EQ(copy->getBackGroundImageFile(), felt);
    EXPECT_EQ(copy->getBackGroundImageRenderer()->getContentSize(), Size(250, 320));

    // The copy has its own background node, so removing the picture here must leave the copy's in
    // place.
    lv->removeBackGroundImage();
    EXPECT_EQ(lv->getBackGroundImageRenderer(), nullptr);
    EXPECT_EQ(lv->getBackGroundImageFile(), "");
    EXPECT_NE(copy->getBackGroundImageRenderer(), nullptr);
}

// ---- PageView ----------------------------------------------------------------------------------

TEST_F(PageViewTest, DragTurnsOrSnapsBackOnRelease) {
    struct Case {
        const char* name;
        size_t startPage;
        float dx;
        int steps;
        float frame;
        size_t endPage;
    };
    // Pages 200 wide: a quarter page is 50 points.
    const Case cases[] = {
        {"long drag left", 0, -80, 8, 0, 1},     {"short drag left", 0, -40, 8, 0, 0},
        {"long drag right", 1, 80, 8, 0, 0},     {"short drag right", 2, 30, 8, 0, 2},
        {"past the first page", 0, 80, 8, 0, 0}, {"past the last page", 2, -80, 8, 0, 2},
        {"fling", 0, -30, 2, 1.0f / 60, 1},      {"tap", 1, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        events_.clear();
        auto pv = place(PageView::create());
        record(*pv);
        for (int i = 0; i < 3; ++i) pv->addPage(row("page" + std::to_string(i), {10, 10}, false));
        pv->setCurrentPageIndex(c.startPage);
        int turns = 0;
        // Added after the starting page is set, so that this change is not counted as a turn.
        pv->addEventListener([&](PageView*, PageViewEventType) { ++turns; });
        drag({200, 250}, {200 + c.dx, 250}, c.steps, c.frame);
        // The index already names the new page at the release, before any frame runs; the content
        // catches up within kTurnDuration.
        EXPECT_EQ(pv->getCurrentPageIndex(), c.endPage);
        EXPECT_EQ(turns, c.endPage != c.startPage ? 1 : 0);
        frames(PageView::kTurnDuration);
        EXPECT_FLOAT_EQ(pv->getInnerContainerPosition().x, -200.0f * c.endPage);
        EXPECT_FALSE(pv->isAutoScrolling());
        // Compared with each other rather than with 1, because a tap need not scroll at all. What
        // matters is that no scroll is left open.
        EXPECT_EQ(count(Ev::ScrollingBegan), count(Ev::ScrollingEnded));
        TearDown();
    }
}

// Pages are stretched to the view's size and laid side by side whatever their anchor, so the inner
// width is the page count times 200. The steps build on each other: the later numbers rely on page
// a being gone and on the view having been resized.
TEST_F(PageViewTest, PagesFillTheViewSideBySide) {
    auto pv = place(PageView::create());
    auto a = Widget::create();
    auto b = Widget::create();
    b->setAnchorPoint({0, 0});
    auto c = Widget::create();
    pv->addPage(a);
    pv->addPage(c);
    pv->insertPage(b, 1);
    pv->setDirection(ScrollView::Direction::Vertical);  // stays horizontal
    EXPECT_EQ(pv->getDirection(), ScrollView::Direction::Horizontal);
    EXPECT_EQ(pv->getInnerContainerSize(), Size(600, 300));
    EXPECT_EQ(a->getBoundingBox(), Rect(0, 0, 200, 300));
    EXPECT_EQ(b->getBoundingBox(), Rect(200, 0, 200, 300));
    EXPECT_EQ(c->getBoundingBox(), Rect(400, 0, 200, 300));

    pv->setCurrentPageIndex(2);
    EXPECT_EQ(pv->getInnerContainerPosition(), Vec2(-400, 0));
    // Removing a page in front of the current one lowers the index from 2 to 1 and shifts the
    // offset from -400 to -200 together, so page c stays in view without a visible jump.
    pv->removePage(0);  // the page on show stays on show
    EXPECT_EQ(pv->getCurrentPageIndex(), 1u);
    EXPECT_EQ(pv->getInnerContainerPosition(), Vec2(-200, 0));
    EXPECT_EQ(c->getBoundingBox(), Rect(200, 0, 200, 300));

    pv->scrollToPage(0, 0.3f);
    // The index changes as soon as the scroll is requested, while the offset takes the full 0.3
    // seconds to follow.
    EXPECT_EQ(pv->getCurrentPageIndex(), 0u);
    frames(0.3);
    EXPECT_EQ(pv->getInnerContainerPosition(), Vec2(0, 0));

    // Page width follows the view, so c, now at index 1, moves from x 200 to x 100.
    pv->setContentSize({100, 100});
    EXPECT_EQ(c->getBoundingBox(), Rect(100, 0, 100, 100));

    auto copy = std::dynamic_pointer_cast<PageView>(pv->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getPages().size(), 2u);
    EXPECT_EQ(copy->getInnerContainer()->getChildrenCount(), 2u);

    pv->removeAllPages();
    EXPECT_TRUE(pv->getPages().empty());
    // With no pages left the index falls back to 0, and the inner container shrinks to the view's
    // current size, 100x100, not to zero.
    EXPECT_EQ(pv->getCurrentPageIndex(), 0u);
    EXPECT_EQ(pv->getInnerContainerSize(), Size(100, 100));
}

}  // namespace
