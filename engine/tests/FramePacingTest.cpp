// Frames that cost nothing while nothing moves: a director that draws only on change skips the
// draw of a still picture and draws after every kind of change; a screenshot always draws; the
// loop's wait is planned from the timers, the actions, the animating slots and the requests.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Application.h"
#include "eng/ClippingRectangleNode.h"
#include "eng/Director.h"
#include "eng/Label.h"
#include "eng/NullRenderer.h"
#include "eng/ParticleSystem.h"
#include "eng/ProgressTimer.h"
#include "eng/Scale9Sprite.h"
#include "eng/Scheduler.h"
#include "eng/Skeleton.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "eng/Texture.h"
#include "eng/ui/Button.h"
#include "support/TestSupport.h"

using namespace eng;
using namespace eng::test;

namespace {

// One step is about 16.7 ms, and the frame counts below follow from it: an action of 0.1 s spans 6
// steps.
constexpr float kFrame = 1.0f / 60.0f;

// Counts the frames drawn; draws nothing.
class CountingRenderer : public NullRenderer {
public:
    // The base version is not called, so the count is the only trace of a draw; a step that skips
    // its draw leaves it unchanged.
    void beginFrame(Color4B) override { ++frames; }
    int frames = 0;
};

// A still table of every node kind, drawn only on change.
class RedrawTest : public SceneFixture {
protected:
    // Builds the whole scene anew, so a test can call it again before each of its cases. The base
    // runs first because the lines after it already use its director and scene.
    void restart() override {
        SceneFixture::restart();
        searchResourcesThen(files);
        dir->setRenderer(&renderer);
        dir->setDrawOnlyOnChange(true);
        // Both textures are 8 by 8 and differ only in colour, so exchanging them changes the
        // picture without changing a size.
        texture = solidTexture(8, 8, Color4B(200, 0, 0, 255));
        other = solidTexture(8, 8, Color4B(0, 0, 200, 255));

        sprite = Sprite::createWithTexture(texture);
        scene->addChild(sprite);
        label = Label::createWithTTF("Pot 1,200", "Arial", 20);
        scene->addChild(label);
        ring = ProgressTimer::create(Sprite::createWithTexture(texture));
        ring->setPercentage(50);
        scene->addChild(ring);
        clip = ClippingRectangleNode::create(Rect(0, 0, 40, 40));
        scene->addChild(clip);
        // On the 8 by 8 texture these insets leave a border of 2 pixels on each side (2 + 4 + 2).
        panel = Scale9Sprite::createWithTexture(texture, Rect(2, 2, 4, 4));
        scene->addChild(panel);
        button = ui::Button::create();
        scene->addChild(button);
        // Empty nodes that show nothing themselves; the tree cases change their order, their
        // children and their place under the scene.
        first = Node::create();
        second = Node::create();
        scene->addChild(first);
        scene->addChild(second);
        // Building the scene owes a draw. Spending it here lets each test count from a still
        // picture.
        settle();
    }
    // Steps until a frame draws nothing; fails when the picture never settles.
    void settle() {
        // Steps one frame at a time and stops at the first that draws nothing. For a scene that
        // has just changed, that is normally a draw on the first step and a return on the second.
        // After five drawing steps the failure is recorded, but the test goes on.
        for (int i = 0; i < 5; ++i) {
            if (framesDrawnBy(1) == 0) return;
        }
        ADD_FAILURE() << "the picture never settles";
    }
    // Returns the difference rather than the total, so the draws made while the scene settled
    // never enter a test's count.
    int framesDrawnBy(int steps) {
        const int before = renderer.frames;
        for (int i = 0; i < steps; ++i) dir->step(kFrame);
        return renderer.frames - before;
    }

    TempDir files{"redraw"};
    CountingRenderer renderer;
    std::shared_ptr<Texture> texture, other;
    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<Label> label;
    std::shared_ptr<ProgressTimer> ring;
    std::shared_ptr<ClippingRectangleNode> clip;
    std::shared_ptr<Scale9Sprite> panel;
    std::shared_ptr<ui::Button> button;
    std::shared_ptr<Node> first, second;
};

TEST_F(RedrawTest, StillFramesDrawNothingAndTheManualClockDrawsEveryFrame) {
    EXPECT_EQ(framesDrawnBy(30), 0) << "half a second of frames in which nothing changed";
    // The same still scene now draws on each step, which shows that the zero above came from the
    // switch and not from a counter that stands still.
    dir->setDrawOnlyOnChange(false);
    EXPECT_EQ(framesDrawnBy(3), 3) << "the tests' clock draws every frame, as it always did";
}

// Each case has to draw exactly once: a setter that fails to report its change gives 0 on the
// first step, and one that goes on asking gives more than 0 in the five steps after it.
TEST_F(RedrawTest, EachKindOfChangeDrawsOnceThenTheFramesGoStillAgain) {
    // The changes capture the fixture and look up its members when they run, so they act on the
    // nodes of the latest restart and not on those present when the list was built.
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // Each new value must differ from what restart() sets, such as 25 against 50 for the ring,
    // because setting an equal value is expected to draw nothing.
    const std::vector<Case> cases = {
        {"position", [this] { sprite->setPosition(10, 20); }},
        {"anchor",
         [this] {
             sprite->setAnchorPoint({0, 0});
         }},
        {"content size",
         [this] {
             first->setContentSize({30, 30});
         }},
        {"scale", [this] { sprite->setScale(2); }},
        {"scale x", [this] { sprite->setScaleX(0.5f); }},
        {"rotation", [this] { sprite->setRotation(45); }},
        {"card turn", [this] { sprite->setFlipScale(0.3f); }},
        {"visibility", [this] { sprite->setVisible(false); }},
        {"opacity", [this] { sprite->setOpacity(100); }},
        {"colour", [this] { sprite->setColor(Color3B(10, 20, 30)); }},
        {"cascading opacity", [this] { first->setCascadeOpacityEnabled(true); }},
        {"sprite texture", [this] { sprite->setTexture(other); }},
        {"sprite rectangle", [this] { sprite->setTextureRect(Rect(0, 0, 4, 4)); }},
        {"sprite frame", [this] { sprite->setSpriteFrame(SpriteFrame::create(other, Rect(0, 0, 8, 8))); }},
        {"sprite mirrored", [this] { sprite->setFlippedX(true); }},
        {"label text", [this] { label->setString("Pot 2,400"); }},
        {"label colour", [this] { label->setTextColor(Color4B(255, 200, 0, 255)); }},
        {"label size", [this] { label->setFontSize(30); }},
        {"label outline", [this] { label->enableOutline(Color4B(0, 0, 0, 255), 2); }},
        {"label shadow",
         [this] {
             label->enableShadow(Color4B(0, 0, 0, 255), {2, -2});
         }},
        {"label placement", [this] { label->setVerticalAlignment(TextVAlignment::Bottom); }},
        {"progress", [this] { ring->setPercentage(25); }},
        {"progress kind", [this] { ring->setType(ProgressTimer::Type::Bar); }},
        {"progress's sprite", [this] { ring->getSprite()->setColor(Color3B(0, 255, 0)); }},
        {"clip region", [this] { clip->setClippingRegion(Rect(0, 0, 10, 10)); }},
        {"clip off", [this] { clip->setClippingEnabled(false); }},
        {"nine-slice insets", [this] { panel->setCapInsets(Rect(1, 1, 6, 6)); }},
        {"nine-slice size",
         [this] {
             panel->setContentSize({100, 40});
         }},
        {"widget state", [this] { button->setBright(false); }},
        {"widget pressed", [this] { button->setHighlighted(true); }},
        {"z-order", [this] { first->setLocalZOrder(5); }},
        {"child added", [this] { first->addChild(Node::create()); }},
        {"child removed", [this] { second->removeFromParent(); }},
        {"all children removed", [this] { scene->removeAllChildren(); }},
        {"scene replaced", [this] { dir->replaceScene(Scene::create()); }},
        {"texture reloaded", [this] { texture->setSurface(makeSolidSurface(8, 8, Color4B(0, 255, 0, 255))); }},
        {"output size",
         [this] {
             dir->setFrameSize({1080, 1920});
         }},
        {"clear colour", [this] { dir->setClearColor(Color4B(0, 40, 0, 255)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Some cases empty the scene or replace it, so the next one needs a new set of nodes,
        // settled again.
        restart();
        c.change();
        EXPECT_EQ(framesDrawnBy(1), 1) << "the frame after the change draws";
        EXPECT_EQ(framesDrawnBy(5), 0) << "and the still ones after it do not";
    }
}

// The setters run together and then share one count, so a failure shows that one of them reported
// a change but not which.
TEST_F(RedrawTest, SettingWhatIsAlreadyThereDrawsNothing) {
    sprite->setPosition(sprite->getPosition());
    // The horizontal scale can stand for both axes, since nothing has scaled this sprite unevenly.
    sprite->setScale(sprite->getScaleX());
    sprite->setVisible(true);
    sprite->setOpacity(sprite->getOpacity());
    sprite->setColor(sprite->getColor());
    first->setLocalZOrder(first->getLocalZOrder());
    label->setString("Pot 1,200");
    ring->setPercentage(50);
    EXPECT_EQ(framesDrawnBy(3), 0);
}

TEST_F(RedrawTest, WhatMovesDrawsEveryFrameUntilItStops) {
    // At 60 steps a second the move takes 0.1 x 60 = 6 steps, so the seventh is the first that may
    // draw nothing.
    sprite->runAction(MoveBy::create(0.1f, Vec2(60, 0)));
    EXPECT_EQ(framesDrawnBy(6), 6) << "a move of 0.1 s draws each of its frames";
    EXPECT_EQ(framesDrawnBy(3), 0) << "once it has arrived, nothing";

    ParticleConfig c;
    // Emission lasts about 3 steps and a particle lives about 6, so the last ones die near step 9.
    // The first 8 steps therefore all draw, the next 6 contain the end, and the 6 after that are
    // still.
    c.duration = 0.05f;
    c.emissionRate = 100;
    c.life = 0.1f;
    auto sparks = ParticleSystem::create(c);
    scene->addChild(sparks);
    EXPECT_EQ(framesDrawnBy(8), 8) << "particles live and fly";
    EXPECT_GE(framesDrawnBy(6), 1) << "the last of them vanish";
    EXPECT_EQ(framesDrawnBy(6), 0) << "a spent system is still";

    // A frame animation turns the sprite through two frames of different textures.
    auto anim = Animation::createWithSpriteFrames(
        {SpriteFrame::create(other, Rect(0, 0, 8, 8)), SpriteFrame::create(texture, Rect(0, 0, 8, 8))}, 0.05f);
    // The sprite shows the red texture beforehand and the animation starts with the blue one, so
    // both of its frames change the picture. Two frames of 0.05 s end after about 6 steps, within
    // the 7 counted; steps that merely hold a frame need not draw.
    sprite->runAction(Animate::create(anim));
    EXPECT_GE(framesDrawnBy(7), 2) << "each new frame of the animation is drawn";
    EXPECT_EQ(framesDrawnBy(3), 0);
}

TEST_F(RedrawTest, PlayingArmatureDrawsAndAStoppedOneIsStill) {
    // These go to the temporary folder that restart() put on the search path, which is why the
    // armature can be loaded by a relative name.
    files.writeSolidPng("bones/body.png", 8, 8, Color4B(255, 0, 0, 255));
    files.writeText("bones/figure.json", R"({
        "parts": [{"name": "body", "image": "body.png", "x": 0, "y": 0, "z": 0}],
        "movements": [{"name": "slide", "duration": 0.1, "tracks": {"body": [{"t": 0, "x": 0}, {"t": 0.1, "x": 30}]}}]
    })");
    auto figure = Armature::create("bones/figure.json");
    ASSERT_TRUE(figure) << figure.error().reason;
    scene->addChild(*figure);
    // Adding the figure owes a draw of its own; it is spent here so that the count below belongs
    // to the movement.
    settle();
    ASSERT_TRUE((*figure)->play("slide"));
    // The slide covers 30 units in about 6 steps; asking for 5 leaves room for one step at either
    // end that changes nothing.
    EXPECT_GE(framesDrawnBy(6), 5) << "the body slides";
    EXPECT_EQ(framesDrawnBy(3), 0) << "the movement is over";
    FrameWait w = dir->planFrameWait();
    EXPECT_FALSE(w.nextFrame()) << "a stopped armature asks for no frames";
    // The cache is shared by the whole process, so it is emptied before the folder its data was
    // read from goes away.
    SkeletonDataCache::getInstance()->reset();
}

// A screenshot's picture is drawn then and there, changed or not.
TEST_F(RedrawTest, AScreenshotDrawsThoughNothingChanged) {
    ASSERT_EQ(framesDrawnBy(2), 0);
    // The counting renderer draws nothing and so has no picture to read back; this test needs the
    // application's own renderer, here on a 32 by 32 target.
    AppConfig config;
    config.headless = true;
    config.width = 32;
    config.height = 32;
    Application app;
    ASSERT_TRUE(app.init(config)) << app.lastError();
    auto layer = LayerColor::create(Color4B(0, 128, 255, 255));
    scene->addChild(layer);
    dir->step(kFrame);
    // With no redraw pending, an ordinary step would skip its draw, so only the screenshot itself
    // can bring the layer back.
    EXPECT_FALSE(Redraw::isPending());
    // What is on the target now is not the scene's picture; the screenshot must not take it.
    app.getRenderer()->beginFrame(Color4B(0, 0, 0, 255));
    app.getRenderer()->endFrame();
    // Confirms that the blue from the step is gone; otherwise the last pixel check could pass on
    // an old picture.
    ASSERT_TRUE(colorNear(app.getRenderer()->readPixel(16, 16), Color4B(0, 0, 0, 255)));
    ASSERT_TRUE(app.saveScreenshot(files.path("still.png")));
    EXPECT_TRUE(colorNear(app.getRenderer()->readPixel(16, 16), Color4B(0, 128, 255, 255)));
    EXPECT_TRUE(std::filesystem::exists(files.path("still.png")));
}

// ---- the wait ----------------------------------------------------------------------------------

class FrameWaitTest : public SceneFixture {
protected:
    void restart() override {
        SceneFixture::restart();
        dir->setRenderer(&renderer);
        dir->setDrawOnlyOnChange(true);
        // Spends the draw a new scene owes, which would otherwise make every plan ask for the next
        // frame.
        dir->step(kFrame);
    }
    CountingRenderer renderer;
};

TEST_F(FrameWaitTest, NothingDueWaitsForInputAlone) {
    FrameWait w = dir->planFrameWait();
    // No time limit and no descriptors: nothing in the scene would end such a wait.
    EXPECT_EQ(w.seconds, FrameWait::kNever);
    EXPECT_TRUE(w.readable.empty());
}

TEST_F(FrameWaitTest, TheNextFrameIsDueAtOnceWhileAnythingMovesOrIsOwed) {
    struct Case {
        const char* what;
        std::function<void(Node&)> make;
    };
    const std::vector<Case> cases = {
        {"a draw owed", [](Node& n) { n.setPosition(5, 5); }},
        {"a moving action", [](Node& n) { n.runAction(MoveBy::create(3, Vec2(30, 0))); }},
        {"an update slot", [](Node& n) { n.setUpdateCallback([](float) {}); }},
        {"a timer of every frame", [](Node& n) { n.schedule([](float) {}, 0); }},
        {"a scene change", [this](Node&) { dir->replaceScene(Scene::create()); }},
        {"the end asked for", [this](Node&) { dir->end(); }},
        {"a frame requested", [this](Node&) { dir->requestFrame(); }},
        {"an emitting particle system", [this](Node&) { scene->addChild(ParticleSystem::create()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Several cases change the director itself, by ending it, replacing its scene or
        // requesting a frame, and must not leak into the next one.
        restart();
        auto node = Node::create();
        scene->addChild(node);
        // Adding the node owes a draw. Without this step each case would pass on that draw alone,
        // whatever it did.
        dir->step(kFrame);
        c.make(*node);
        EXPECT_TRUE(dir->planFrameWait().nextFrame());
    }
}

TEST_F(FrameWaitTest, TheEarliestTimerSetsTheWait) {
    auto node = Node::create();
    scene->addChild(node);
    // This timer is given no target, so pausing the node below leaves it running.
    dir->getScheduler()->scheduleOnce([](float) {}, nullptr, 4.0f, false);
    node->scheduleOnce([](float) {}, 2.5f);
    node->schedule([](float) {}, 3.0f);
    // A step of zero length draws without moving the clock, so the full 2.5 s still remain.
    dir->step(0);  // the node's arrival drawn
    EXPECT_NEAR(dir->planFrameWait().seconds, 2.5, 1e-6);
    dir->advance(1.0);
    EXPECT_NEAR(dir->planFrameWait().seconds, 1.5, 1e-4) << "measured from the scheduler's time";
    node->pause();
    // One second has passed and the node's two timers are held back, which leaves the scheduler's
    // own: 4.0 - 1.0 = 3.0.
    EXPECT_NEAR(dir->planFrameWait().seconds, 3.0, 1e-4) << "a paused node's timers are not due";
    node->resume();
    dir->advance(1.5);
    // The time is now 2.5 s: the one-shot has fired and the repeating timer is due at 3.0.
    EXPECT_NEAR(dir->planFrameWait().seconds, 0.5, 1e-4) << "the repeating timer, after the one-shot fired";
}

// A delayed call (a wait, then the call) is a timer too: the loop sleeps through the wait.
TEST_F(FrameWaitTest, AnActionThatWaitsIsDueWhenItsWaitEnds) {
    auto node = Node::create();
    scene->addChild(node);
    int calls = 0;
    node->runAction(Sequence::create(DelayTime::create(2), CallFunc::create([&] { ++calls; })));
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.5f), CallFunc::create([] {}))));
    EXPECT_TRUE(dir->planFrameWait().nextFrame()) << "an action that has not taken its first step";
    dir->step(0.1f);
    // The clock stands at 0.1 s, with the waits ending at 0.5 and 2.0, so the nearer is 0.4 s
    // away.
    EXPECT_NEAR(dir->planFrameWait().seconds, 0.4, 1e-4) << "the repeating wait ends first";
    dir->step(0.4f);
    dir->step(0.1f);
    // The clock is at 0.6 s; the loop restarted at 0.5 and its next wait ends at 1.0.
    EXPECT_NEAR(dir->planFrameWait().seconds, 0.4, 1e-4) << "and starts again";
    dir->step(1.4f);
    // The steps add up to 0.1 + 0.4 + 0.1 + 1.4 = 2.0 s, exactly the length of the delay.
    EXPECT_EQ(calls, 1) << "the delayed call came on time";
    node->runAction(MoveBy::create(1, Vec2(5, 0)));
    dir->step(kFrame);
    EXPECT_TRUE(dir->planFrameWait().nextFrame()) << "beside a move, the waits count for nothing";
}

TEST_F(FrameWaitTest, PausedActionsAndSpentSystemsAskForNothing) {
    auto node = Node::create();
    scene->addChild(node);
    node->runAction(MoveBy::create(1, Vec2(10, 0)));
    node->pause();
    dir->step(kFrame);
    EXPECT_FALSE(dir->planFrameWait().nextFrame()) << "a paused node's action";
    ParticleConfig c;
    // With no emission time the system never comes to hold particles, so it is spent from the
    // start.
    c.duration = 0;
    auto spent = ParticleSystem::create(c);
    scene->addChild(spent);
    dir->step(kFrame);
    dir->step(kFrame);
    EXPECT_EQ(dir->planFrameWait().seconds, FrameWait::kNever) << "a system that emits no more and has no particles";
}

TEST_F(FrameWaitTest, RequestsHoldForOneWaitAndPlansAddSockets) {
    dir->requestFrame(0.75);
    // The later request must not push back the earlier one, whichever was made last.
    dir->requestFrame(2.0);
    EXPECT_NEAR(dir->planFrameWait().seconds, 0.75, 1e-9) << "the sooner request";
    // Planning uses up the requests, so calling it has an effect: a second plan no longer sees
    // them.
    EXPECT_EQ(dir->planFrameWait().seconds, FrameWait::kNever) << "asked for one wait only";

    // Only the address matters; it identifies the slot and must be the same when the slot is
    // removed.
    int idleToken = 0;
    bool busy = false;
    // The last argument lets the slot state its own needs. A slot without one, as in the cases
    // above, asks for each frame.
    dir->getScheduler()->scheduleUpdate(
        &idleToken, [](float) {}, false, {},
        [&busy](FrameWait& w) {
            // The 7 is just a number to find again in the plan; nothing is read from it.
            w.wakeOnReadable(7);
            if (busy) w.within(0);
        });
    FrameWait idle = dir->planFrameWait();
    EXPECT_EQ(idle.seconds, FrameWait::kNever) << "a planned slot that is idle does not drive frames";
    EXPECT_EQ(idle.readable, std::vector<int>{7});
    busy = true;
    EXPECT_TRUE(dir->planFrameWait().nextFrame());
    // The slot's plan refers to a local variable, so it has to be removed before the test returns.
    dir->getScheduler()->unscheduleUpdate(&idleToken);
}

}  // namespace
