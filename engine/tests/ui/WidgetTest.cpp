// The widget base through plain widgets, panels and buttons: which widget a touch goes to, when
// a touch is a tap, and what cloning keeps.
#include "eng/ui/Widget.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eng/Director.h"
#include "eng/EventDispatcher.h"
#include "eng/FileUtils.h"
#include "eng/Sprite.h"
#include "eng/ui/Button.h"
#include "eng/ui/Layout.h"
#include "support/TestSupport.h"

using namespace eng;
using namespace eng::ui;

namespace {

// The word that goes into the log for each phase. A value outside the four cases comes out as "?",
// which matches no expected entry.
const char* phaseName(TouchEventType t) {
    switch (t) {
    case TouchEventType::Began: return "began";
    case TouchEventType::Moved: return "moved";
    case TouchEventType::Ended: return "ended";
    case TouchEventType::Canceled: return "canceled";
    }
    return "?";
}

using Log = std::vector<std::string>;

// Touches enter through the director's dispatcher, as the platform's would, and the callbacks set
// by record() append "name:phase" entries to log_. Tests compare the whole log, so a missing,
// extra or misordered callback fails as well as a wrong one.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The director is one object for the whole process. Resetting it both here and in TearDown
        // keeps a scene or listener of one test out of the next.
        Director::getInstance()->reset();
        test::searchResourcesThen(dir_);
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_);
    }
    void TearDown() override { Director::getInstance()->reset(); }

    // Asked of the director on each call rather than kept, so no test holds on to a dispatcher
    // from before a reset.
    static EventDispatcher* ed() { return Director::getInstance()->getEventDispatcher(); }

    void writePng(const std::string& name, int w, int h, Color4B c) { dir_.writeSolidPng(name, w, h, c); }

    // A touch-enabled plain widget covering `rect` of its parent, logging what it hears.
    std::shared_ptr<Widget> box(Node* parent, const std::string& name, Rect rect) {
        auto w = Widget::create();
        w->setName(name);
        // With the anchor in the corner, the position is the rect's origin, so `rect` is the area
        // that takes touches without any offset.
        w->setAnchorPoint({0, 0});
        w->setPosition(rect.origin);
        w->setContentSize(rect.size);
        w->setTouchEnabled(true);
        // Must follow setName(), because record() copies the name when it is called.
        record(w.get());
        parent->addChild(w);
        return w;
    }

    // The name is copied into both callbacks, so naming the widget later does not change its
    // entries. The callbacks also hold the fixture by pointer and must not run after it is gone.
    void record(Widget* w) {
        std::string n = w->getName();
        w->addTouchEventListener([this, n](Widget*, TouchEventType t) { log_.push_back(n + ":" + phaseName(t)); });
        w->addClickEventListener([this, n](Widget*) { log_.push_back(n + ":click"); });
    }

    // Both phases at one point with no move between them, so a listening widget logs began, ended
    // and click.
    void tap(Vec2 p) {
        ed()->dispatchTouchBegan(p);
        ed()->dispatchTouchEnded(p);
    }

    test::TempDir dir_{"eng_widget_"};
    std::shared_ptr<Scene> scene_;
    // Filled by every recorded widget. Tests that tap more than once clear it in between, or
    // earlier entries would count towards the next comparison.
    Log log_;
};

// ---- taps ------------------------------------------------------------------------------------------

struct TouchStep {
    enum Kind { Began, Moved, Ended, Cancelled } kind;
    // Not used by a Cancelled step, since the dispatcher's cancel call takes no position.
    Vec2 at;
    // Checked straight after the step, so a highlight that is wrong only in mid-sequence is still
    // caught.
    bool highlightedAfter;
};

struct TouchCase {
    const char* name;
    std::vector<TouchStep> steps;
    Log expected;
};

// Click follows "ended", and "ended" is reported only when the finger lifts on the widget; lifting
// elsewhere is reported as "canceled". Leaving the widget drops the highlight but not the touch:
// moving off to (300, 300) and back to (50, 50) still gives a click. A widget that missed the
// beginning hears nothing of the rest.
TEST_F(WidgetTest, TouchSequencesGiveTapsOnlyWhenEndedOnTheWidget) {
    // The widget covers 0..100 on both axes, so `edge` is its far corner and shows that the border
    // counts as inside.
    const Vec2 on(50, 50), off(300, 300), edge(100, 100);
    const std::vector<TouchCase> cases = {
        {"tap", {{TouchStep::Began, on, true}, {TouchStep::Ended, on, false}}, {"w:began", "w:ended", "w:click"}},
        {"tap on the very edge",
         {{TouchStep::Began, edge, true}, {TouchStep::Ended, edge, false}},
         {"w:began", "w:ended", "w:click"}},
        {"ended off it", {{TouchStep::Began, on, true}, {TouchStep::Ended, off, false}}, {"w:began", "w:canceled"}},
        {"moved off and back",
         {{TouchStep::Began, on, true},
          {TouchStep::Moved, off, false},
          {TouchStep::Moved, on, true},
          {TouchStep::Ended, on, false}},
         {"w:began", "w:moved", "w:moved", "w:ended", "w:click"}},
        {"moved off and ended there",
         {{TouchStep::Began, on, true}, {TouchStep::Moved, off, false}, {TouchStep::Ended, off, false}},
         {"w:began", "w:moved", "w:canceled"}},
        {"cancelled by the system",
         {{TouchStep::Began, on, true}, {TouchStep::Cancelled, on, false}},
         {"w:began", "w:canceled"}},
        {"began off it", {{TouchStep::Began, off, false}, {TouchStep::Ended, on, false}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        // A new widget for each case, so no highlight or held touch carries over.
        auto w = box(scene_.get(), "w", Rect(0, 0, 100, 100));
        for (const auto& s : c.steps) {
            switch (s.kind) {
            case TouchStep::Began: ed()->dispatchTouchBegan(s.at); break;
            case TouchStep::Moved: ed()->dispatchTouchMoved(s.at); break;
            case TouchStep::Ended: ed()->dispatchTouchEnded(s.at); break;
            case TouchStep::Cancelled: ed()->dispatchTouchCancelled(); break;
            }
            // `s` refers into the vector, so the pointer difference is the index of the step,
            // counted from 0.
            EXPECT_EQ(w->isHighlighted(), s.highlightedAfter) << "after step " << (&s - c.steps.data());
        }
        EXPECT_EQ(log_, c.expected);
        // Left in the scene, this widget would lie under the next case's one and log under the
        // same name.
        scene_->removeChild(w);
    }
}

TEST_F(WidgetTest, WidgetsThatCannotTakeTouchesAreNotTapped) {
    struct Case {
        const char* name;
        // Takes the parent too, because a widget can be out of reach through an ancestor while its
        // own settings are untouched.
        std::function<void(Widget& parent, Widget& w)> setUp;
    };
    const std::vector<Case> cases = {
        {"disabled", [](Widget&, Widget& w) { w.setEnabled(false); }},
        {"invisible", [](Widget&, Widget& w) { w.setVisible(false); }},
        {"invisible parent", [](Widget& p, Widget&) { p.setVisible(false); }},
        {"touch off", [](Widget&, Widget& w) { w.setTouchEnabled(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        auto parent = Widget::create();
        parent->setAnchorPoint({0, 0});
        scene_->addChild(parent);
        auto w = box(parent.get(), "w", Rect(0, 0, 100, 100));
        // Runs after box(), which turns touches on and would otherwise undo the "touch off" case.
        c.setUp(*parent, *w);
        tap({50, 50});
        EXPECT_EQ(log_, Log{});
        EXPECT_FALSE(w->isHighlighted());
        scene_->removeChild(parent);
    }
}

// The widget ends with the settings it began with, so a failure here means that switching off and
// on again lost something, such as its place among the touch listeners.
TEST_F(WidgetTest, ReEnabledWidgetIsTappedAgain) {
    auto w = box(scene_.get(), "w", Rect(0, 0, 100, 100));
    w->setEnabled(false);
    w->setEnabled(true);
    w->setTouchEnabled(false);
    w->setTouchEnabled(true);
    tap({50, 50});
    EXPECT_EQ(log_, (Log{"w:began", "w:ended", "w:click"}));
}

// ---- which widget gets the touch -----------------------------------------------------------------

TEST_F(WidgetTest, SwallowingTopWidgetKeepsTheTouchFromTheOneBelow) {
    for (bool swallow : {true, false}) {
        SCOPED_TRACE(swallow ? "swallowing" : "not swallowing");
        log_.clear();
        auto holder = Node::create();
        scene_->addChild(holder);
        // Added first with the same z-order, so it lies under "top". It covers 0..100 and "top"
        // covers 50..150: (75, 75) hits both, (25, 25) only this one.
        box(holder.get(), "below", Rect(0, 0, 100, 100));
        auto top = box(holder.get(), "top", Rect(50, 50, 100, 100));
        top->setSwallowTouches(swallow);

        tap({75, 75});
        // Without swallowing, each phase goes to the top widget and then to the one below. The
        // click belongs to its widget's own "ended", so "top:click" comes before "below:ended".
        Log expected = swallow
                           ? Log{"top:began", "top:ended", "top:click"}
                           : Log{"top:began", "below:began", "top:ended", "top:click", "below:ended", "below:click"};
        EXPECT_EQ(log_, expected);

        // Outside the top one, the one below is tapped either way.
        log_.clear();
        tap({25, 25});
        EXPECT_EQ(log_, (Log{"below:began", "below:ended", "below:click"}));
        scene_->removeChild(holder);
    }
}

// The row spans x 80..180 and the panel 0..100. At x 90 the touch is on both; at x 150 it is on
// the row alone, and clipping decides whether it counts.
TEST_F(WidgetTest, ClippingPanelHidesTheOutsidePartsOfItsChildrenFromTouches) {
    struct Case {
        bool clipping;
        Vec2 at;
        bool tapped;
    };
    const Case cases[] = {
        {true, {90, 25}, true},    // inside the panel
        {true, {150, 25}, false},  // on the child, but clipped away
        {false, {150, 25}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "clipping " << c.clipping << " at x " << c.at.x);
        log_.clear();
        auto panel = Layout::create();
        panel->setContentSize(Size(100, 100));
        panel->setClippingEnabled(c.clipping);
        scene_->addChild(panel);
        // Nested one level deeper, so the check looks past the direct parent.
        auto inner = Widget::create();
        inner->setAnchorPoint({0, 0});
        panel->addChild(inner);
        box(inner.get(), "row", Rect(80, 0, 100, 50));
        tap(c.at);
        EXPECT_EQ(log_, (c.tapped ? Log{"row:began", "row:ended", "row:click"} : Log{}));
        scene_->removeChild(panel);
    }
}

TEST_F(WidgetTest, ChildWidgetGetsTheTouchBeforeItsPanelAndThePanelGetsTheRest) {
    auto panel = Layout::create();
    panel->setName("panel");
    panel->setContentSize(Size(300, 300));
    panel->setTouchEnabled(true);
    record(panel.get());
    scene_->addChild(panel);
    auto button = Button::create();
    button->setName("button");
    // Stops the button from taking its size from its content, so the 100 by 100 set next is the
    // area that is touched.
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(100, 100));
    button->setPosition(100, 100);  // centred: covers 50..150
    record(button.get());
    panel->addChild(button);

    // The point lies on both widgets. The panel's silence shows that the button is asked first and
    // keeps the touch; the button's touches are never switched on here, so this relies on its
    // default.
    tap({100, 100});
    EXPECT_EQ(log_, (Log{"button:began", "button:ended", "button:click"}));

    log_.clear();
    tap({250, 250});
    EXPECT_EQ(log_, (Log{"panel:began", "panel:ended", "panel:click"}));

    // A child that takes no touches leaves them to the panel.
    log_.clear();
    button->setTouchEnabled(false);
    tap({100, 100});
    EXPECT_EQ(log_, (Log{"panel:began", "panel:ended", "panel:click"}));
}

// ---- cloning and lookup --------------------------------------------------------------------------

TEST_F(WidgetTest, CloneCopiesTheWidgetTreeWithItsSettings) {
    auto root = Layout::create();
    root->setName("root");
    root->setTag(1);
    root->setContentSize(Size(300, 200));
    root->setClippingEnabled(true);
    auto row = Widget::create();
    row->setName("row");
    row->setTag(2);
    row->setPosition(10, 20);
    row->setContentSize(Size(50, 60));
    row->setTouchEnabled(true);
    row->setSwallowTouches(false);
    row->setPropagateTouchEvents(false);
    row->setLayoutParameter({{1, 2, 3, 4}, LinearGravity::Right});
    // The z-order is given to addChild() and not to a setter, so a clone has to pass it on when it
    // attaches the copied child.
    root->addChild(row, 5);
    auto leaf = Widget::create();
    leaf->setName("leaf");
    leaf->setTag(3);
    leaf->setPosition(7, 8);
    leaf->setEnabled(false);
    row->addChild(leaf);
    // A plain node child is not a widget and is not cloned.
    row->addChild(Node::create());

    // clone() is called through the tree's root, and the cast succeeds only if the copy is again a
    // Layout and not a plain widget.
    auto copy = std::dynamic_pointer_cast<Layout>(root->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), "root");
    EXPECT_EQ(copy->getTag(), 1);
    EXPECT_EQ(copy->getWidgetKind(), "Panel");
    EXPECT_EQ(copy->getContentSize(), Size(300, 200));
    EXPECT_TRUE(copy->isClippingEnabled());

    // Looking the row up below the copy also proves that it was attached there; the checks after
    // it make sure it is a new object and not the original moved or shared.
    auto crow = findWidget(copy, "row");
    ASSERT_NE(crow, nullptr);
    EXPECT_NE(crow, row);
    EXPECT_EQ(crow->getParent(), copy.get());
    EXPECT_EQ(crow->getTag(), 2);
    EXPECT_EQ(crow->getLocalZOrder(), 5);
    EXPECT_EQ(crow->getPosition(), Vec2(10, 20));
    EXPECT_EQ(crow->getContentSize(), Size(50, 60));
    EXPECT_TRUE(crow->isTouchEnabled());
    EXPECT_FALSE(crow->isSwallowTouches());
    EXPECT_FALSE(crow->isPropagateTouchEvents());
    EXPECT_EQ(crow->getLayoutParameter(), (LinearLayoutParameter{{1, 2, 3, 4}, LinearGravity::Right}));
    // The original row has two children, the leaf and the plain node. Only the leaf is carried
    // over.
    EXPECT_EQ(crow->getChildrenCount(), 1u);

    auto cleaf = findWidget(copy, "leaf");
    ASSERT_NE(cleaf, nullptr);
    EXPECT_NE(cleaf, leaf);
    EXPECT_EQ(cleaf->getParent(), crow.get());
    EXPECT_EQ(cleaf->getTag(), 3);
    EXPECT_EQ(cleaf->getPosition(), Vec2(7, 8));
    EXPECT_FALSE(cleaf->isEnabled());
}

// The search goes down through any number of levels, but never to the start node itself, its
// parent or its siblings. A widget with the right name and the wrong type gives null.
TEST_F(WidgetTest, FindWidgetSearchesOnlyBelowTheGivenNode) {
    auto root = Layout::create();
    root->setName("root");
    auto left = Widget::create();
    left->setName("left");
    auto right = Widget::create();
    right->setName("right");
    auto deep = Widget::create();
    deep->setName("deep");
    root->addChild(left);
    root->addChild(right);
    right->addChild(deep);

    EXPECT_EQ(findWidget(root, "deep"), deep);
    EXPECT_EQ(findWidget(right, "deep"), deep);
    EXPECT_EQ(findWidget(left, "deep"), nullptr);
    EXPECT_EQ(findWidget(right, "left"), nullptr);
    EXPECT_EQ(findWidget(root, "root"), nullptr);
    EXPECT_EQ(findWidget<Layout>(root, "deep"), nullptr) << "wrong type";
}

TEST_F(WidgetTest, ClonedButtonKeepsTitleAndPicturesButNotCallbacks) {
    writePng("normal.png", 40, 20, {200, 0, 0, 255});
    writePng("pressed.png", 40, 20, {0, 200, 0, 255});
    auto button = Button::create("normal.png", "pressed.png");
    button->setName("ok");
    button->setTitleText("OK");
    button->setTitleFontSize(18);
    button->setTitleColor(Color3B::YELLOW);
    button->setPressedActionEnabled(true);
    // Gives the original callbacks to lose: the log stays empty at the end only if the copy did
    // not take them.
    record(button.get());

    auto copy = std::dynamic_pointer_cast<Button>(button->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTitleText(), "OK");
    EXPECT_EQ(copy->getTitleFontSize(), 18);
    EXPECT_EQ(copy->getTitleColor(), Color3B::YELLOW);
    EXPECT_EQ(copy->getNormalFile(), "normal.png");
    EXPECT_EQ(copy->getPressedFile(), "pressed.png");
    EXPECT_TRUE(copy->isPressedActionEnabled());
    EXPECT_TRUE(copy->isTouchEnabled());
    // No size was set, so 40 by 20 comes from the picture and shows that the copy loaded it.
    EXPECT_EQ(copy->getContentSize(), Size(40, 20));
    // Its own renderers, as protected children only.
    ASSERT_NE(copy->getNormalRenderer(), nullptr);
    EXPECT_NE(copy->getNormalRenderer(), button->getNormalRenderer());
    EXPECT_EQ(copy->getNormalRenderer()->getParent(), copy.get());
    EXPECT_NE(copy->getTitleRenderer(), button->getTitleRenderer());
    // Renderers are kept apart from ordinary children, so they must not show in this count. The
    // protected count must match the original's, or cloning has added a second set or left one
    // out.
    EXPECT_EQ(copy->getChildrenCount(), 0u);
    EXPECT_EQ(copy->getProtectedChildren().size(), button->getProtectedChildren().size());

    copy->setPosition(100, 100);
    scene_->addChild(copy);
    // Began and ended are sent separately here, not with tap(), because the pressed picture shows
    // only while the touch is held.
    ed()->dispatchTouchBegan({100, 100});
    EXPECT_TRUE(copy->getPressedRenderer()->isVisible());
    EXPECT_FALSE(copy->getNormalRenderer()->isVisible());
    ed()->dispatchTouchEnded({100, 100});
    EXPECT_EQ(log_, Log{}) << "the model's callbacks came along";
    EXPECT_TRUE(copy->getNormalRenderer()->isVisible());
}

}  // namespace
