/*
 * Runs engine actions on scene nodes and checks what the nodes look like after chosen amounts of
 * frame time. A fixture gives a running scene with one node; a test starts actions, drives the
 * director with single steps or a longer advance, then reads the node back and compares it. Many
 * tests loop over a table of cases and restart the engine for each, so no case sees the state of
 * the one before. Actions are stepped in the order they were started, and several expected numbers
 * depend on that order. The last test needs no scene and checks the easing curves directly.
 */
#include "eng/Action.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Node.h"

#include <gtest/gtest.h>
#include "support/TestSupport.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace eng;

namespace {

// One frame at 60 a second. Speeds of 60 units a second are common below because they make one
// unit per frame, so a position can be read as a count of the steps taken.
constexpr float kFrame = 1.0f / 60;

using Probe = std::function<std::vector<float>(const Node&)>;

std::vector<float> position(const Node& n) { return {n.getPositionX(), n.getPositionY()}; }
std::vector<float> scale(const Node& n) { return {n.getScaleX(), n.getScaleY()}; }
// The raw angle, not wrapped: RotateBy by 450 from 30 has to end at 480, which heading() would
// report as 120.
std::vector<float> rotation(const Node& n) { return {n.getRotation()}; }
// The orientation in [0, 360): RotateTo may land on any equivalent angle.
std::vector<float> heading(const Node& n) {
    // fmod keeps the sign of its first argument, so -170 stays -170 here and the next line lifts
    // it to 190.
    float r = std::fmod(n.getRotation(), 360.0f);
    if (r < 0) r += 360;
    return {r};
}
// Opacity and color are whole numbers on the node and are widened to float so that one comparison
// serves every probe.
std::vector<float> opacity(const Node& n) { return {static_cast<float>(n.getOpacity())}; }
std::vector<float> color(const Node& n) {
    Color3B c = n.getColor();
    return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)};
}
// The CardFlip cases expect the cosine of the angle reached. Starting at 270 and turning 90, half
// time is at 315 degrees, cosine 0.7071, and the end is at 360 degrees, cosine 1. Half a turn ends
// at -1.
std::vector<float> flip(const Node& n) { return {n.getFlipScale()}; }
std::vector<float> visible(const Node& n) { return {n.isVisible() ? 1.0f : 0.0f}; }

::testing::AssertionResult near(const std::vector<float>& actual, const std::vector<float>& expected,
                                float tol = 2e-3f) {
    // The sizes are compared first because the loop indexes both vectors with one counter. It
    // stops at the first element out of tolerance, and a NaN fails too, since its comparison with
    // tol is false.
    bool ok = actual.size() == expected.size();
    for (size_t i = 0; ok && i < actual.size(); ++i) ok = std::fabs(actual[i] - expected[i]) <= tol;
    if (ok) return ::testing::AssertionSuccess();
    // Prints both vectors in full, since a multi-part probe such as position does not show by
    // itself which part was off.
    auto f = ::testing::AssertionFailure() << "got {";
    for (float v : actual) f << " " << v;
    f << " }, expected {";
    for (float v : expected) f << " " << v;
    return f << " }";
}

// Holds the node that most tests act on. Some tests use n without calling restart() themselves, so
// they rely on the base fixture's set-up running this override; the table tests call it again for
// each case.
class ActionTest : public test::SceneFixture {
protected:
    // A fresh engine with a running scene and one node at the origin in it.
    void restart() override {
        // The base goes first because it provides the scene that the new node is added to.
        // Assigning n also lets go of the node from the previous case.
        SceneFixture::restart();
        n = Node::create();
        scene->addChild(n);
    }
    // The caller shares ownership with the scene, so a test can still read the node after taking
    // it out of the tree.
    std::shared_ptr<Node> addNode() {
        auto m = Node::create();
        scene->addChild(m);
        return m;
    }
    // One step per listed length, for tests that need uneven or very long frames.
    // Director::advance is used instead where a span of time cut into regular frames will do.
    void frames(const std::vector<float>& dts) {
        for (float dt : dts) dir->step(dt);
    }

    std::shared_ptr<Node> n;
};

TEST_F(ActionTest, FirstStepComesWithTheNextFrame) {
    int calls = 0;
    // 60 points in 1 s is 1 point per frame, so a position of exactly 0 before the step shows that
    // runAction itself applies nothing, and 1 after it shows one full frame was counted.
    n->runAction(MoveBy::create(1, {60, 0}));
    n->runAction(CallFunc::create([&] { ++calls; }));
    EXPECT_EQ(n->getPositionX(), 0);
    EXPECT_EQ(calls, 0);
    dir->step(kFrame);
    EXPECT_NEAR(n->getPositionX(), 1, 1e-4);
    EXPECT_EQ(calls, 1);
}

// Every interval action here lasts 1 s. Each is checked at a chosen time, one frame before its end
// (still running) and at its end (final value, removed).
TEST_F(ActionTest, IntervalActionsIntermediateAndEndValues) {
    // One action and its expected course: init prepares the node, make builds the action, mid is
    // the probe's value after `at` seconds and end its value from 1 s on.
    struct Case {
        const char* name;
        std::function<void(Node&)> init;
        std::function<ActionPtr()> make;
        double at;
        Probe probe;
        std::vector<float> mid;
        std::vector<float> end;
    };
    auto at = [](float x, float y) { return [x, y](Node& n) { n.setPosition(x, y); }; };
    auto none = [](Node&) {};
    // Two control points, then the end point. The absolute set is the relative one shifted by the
    // start (10, 10), so BezierBy and BezierTo must trace the same curve. At half time x is 10 +
    // (3 * 100 + 100) / 8 = 60 and y is 10 + (300 + 300) / 8 = 85.
    const BezierConfig relative{{0, 100}, {100, 100}, {100, 0}};
    const BezierConfig absolute{{10, 110}, {110, 110}, {110, 10}};
    // ScaleBy multiplies the starting scale: from 2 by 3 it ends at 6 and passes 4 halfway.
    // RotateTo takes the shorter way round: from 350 to 10 is +20, so a quarter of the time gives
    // 355. Fades start from the current opacity and round to the nearest whole number: FadeOut at
    // a quarter is 191.25, read as 191, and FadeIn is 63.75, read as 64.
    const Case cases[] = {
        {"MoveTo",
         at(20, 0),
         [] {
             // The distance is measured from the start: x goes 20 + 80 * 0.25 = 40.
             return MoveTo::create(1, {100, 40});
         },
         0.25,
         position,
         {40, 10},
         {100, 40}},
        {"MoveBy",
         at(20, 0),
         [] {
             // The same numbers as MoveTo but added to the start: x goes 20 + 100 * 0.25 = 45 and
             // ends at 120.
             return MoveBy::create(1, {100, 40});
         },
         0.25,
         position,
         {45, 10},
         {120, 40}},
        {"ScaleTo uniform", none, [] { return ScaleTo::create(1, 3); }, 0.5, scale, {2, 2}, {3, 3}},
        {"ScaleTo per axis",
         [](Node& n) { n.setScale(1, 2); },
         [] { return ScaleTo::create(1, 2, 4); },
         0.5,
         scale,
         {1.5f, 3},
         {2, 4}},
        {"ScaleBy uniform",
         [](Node& n) { n.setScale(2); },
         [] { return ScaleBy::create(1, 3); },
         0.5,
         scale,
         {4, 4},
         {6, 6}},
        {"ScaleBy per axis",
         [](Node& n) { n.setScale(2); },
         [] { return ScaleBy::create(1, 2, 0.5f); },
         0.5,
         scale,
         {3, 1.5f},
         {4, 1}},
        {"RotateTo", none, [] { return RotateTo::create(1, 90); }, 0.5, heading, {45}, {90}},
        {"RotateTo forwards across 360",
         [](Node& n) { n.setRotation(350); },
         [] { return RotateTo::create(1, 10); },
         0.25,
         heading,
         {355},
         {10}},
        {"RotateTo backwards across 0",
         [](Node& n) { n.setRotation(10); },
         [] { return RotateTo::create(1, 350); },
         0.25,
         heading,
         {5},
         {350}},
        {"RotateTo across 180",
         [](Node& n) { n.setRotation(170); },
         [] { return RotateTo::create(1, -170); },
         0.25,
         heading,
         {175},
         {190}},
        {"RotateTo 270 goes back a quarter", none, [] { return RotateTo::create(1, 270); }, 0.5, heading, {315}, {270}},
        {"RotateBy more than a turn",
         [](Node& n) { n.setRotation(30); },
         [] { return RotateBy::create(1, 450); },
         0.5,
         rotation,
         {255},
         {480}},
        {"RotateBy counter-clockwise", none, [] { return RotateBy::create(1, -90); }, 0.5, rotation, {-45}, {-90}},
        {"FadeOut", none, [] { return FadeOut::create(1); }, 0.25, opacity, {191}, {0}},
        {"FadeIn", [](Node& n) { n.setOpacity(0); }, [] { return FadeIn::create(1); }, 0.25, opacity, {64}, {255}},
        {"FadeIn from the current opacity",
         [](Node& n) { n.setOpacity(155); },
         [] { return FadeIn::create(1); },
         0.5,
         opacity,
         {205},
         {255}},
        {"FadeTo", none, [] { return FadeTo::create(1, 55); }, 0.5, opacity, {155}, {55}},
        {"TintTo",
         [](Node& n) {
             // Each channel moves on its own line. At a quarter, blue is 100 + 155 * 0.25 =
             // 138.75, which has to round up to 139.
             n.setColor({200, 0, 100});
         },
         [] { return TintTo::create(1, 0, 100, 255); },
         0.25,
         color,
         {150, 25, 139},
         {0, 100, 255}},
        {"DelayTime changes nothing", at(20, 0), [] { return DelayTime::create(1); }, 0.5, position, {20, 0}, {20, 0}},
        // Midpoint of a cubic: (P0 + 3 P1 + 3 P2 + P3) / 8.
        {"BezierBy",
         at(10, 10),
         [relative] { return BezierBy::create(1, relative); },
         0.5,
         position,
         {60, 85},
         {110, 10}},
        // At a quarter: (27 P0 + 27 P1 + 9 P2 + P3) / 64.
        {"BezierBy at a quarter",
         at(10, 10),
         [relative] { return BezierBy::create(1, relative); },
         0.25,
         position,
         {25.625f, 66.25f},
         {110, 10}},
        {"BezierTo",
         at(10, 10),
         [absolute] { return BezierTo::create(1, absolute); },
         0.5,
         position,
         {60, 85},
         {110, 10}},
        {"CardFlip turning away", none, [] { return CardFlip::create(1, 0, 90); }, 0.5, flip, {0.70710678f}, {0}},
        {"CardFlip turning back in", none, [] { return CardFlip::create(1, 270, 90); }, 0.5, flip, {0.70710678f}, {1}},
        {"CardFlip half a turn", none, [] { return CardFlip::create(1, 0, 180); }, 0.5, flip, {0}, {-1}},
        {"EaseIn MoveTo",
         none,
         [] {
             // Time raised to the rate: 0.5 squared is 0.25 of the way.
             return EaseIn(MoveTo::create(1, {100, 0}), 2);
         },
         0.5,
         position,
         {25, 0},
         {100, 0}},
        {"EaseOut MoveTo",
         none,
         [] {
             // Time raised to one over the rate: the square root of 0.5 is 0.7071 of the way.
             return EaseOut(MoveTo::create(1, {100, 0}), 2);
         },
         0.5,
         position,
         {70.710678f, 0},
         {100, 0}},
        {"EaseSineInOut MoveTo",
         none,
         [] {
             // (1 - cos(pi * 0.25)) / 2 is 0.1464 of the way.
             return EaseSineInOut(MoveTo::create(1, {100, 0}));
         },
         0.25,
         position,
         {14.644661f, 0},
         {100, 0}},
        {"EaseExponentialIn MoveTo",
         none,
         [] {
             // 2 to the power 10 * (0.5 - 1) is 1/32, or 3.125 points of 100.
             return EaseExponentialIn(MoveTo::create(1, {100, 0}));
         },
         0.5,
         position,
         {3.125f, 0},
         {100, 0}},
        {"EaseExponentialOut MoveTo",
         none,
         [] {
             // The mirror of the curve above: 1 - 1/32 of the way at half time.
             return EaseExponentialOut(MoveTo::create(1, {100, 0}));
         },
         0.5,
         position,
         {96.875f, 0},
         {100, 0}},
        {"Spawn lasts as long as its longest child",
         none,
         [] {
             // At 0.75 s the move has been over for a quarter of a second and must hold 50, while
             // the scale is at 1 + 2 * 0.75 = 2.5.
             return Spawn::create(MoveBy::create(0.5f, {50, 0}), ScaleTo::create(1, 3));
         },
         0.75,
         [](const Node& n) {
             // Reads one value from each child, as a probe of position or scale alone would see
             // just half of the spawn.
             return std::vector<float>{n.getPositionX(), n.getScaleX()};
         },
         {50, 2.5f},
         {50, 3}},
        {"Sequence",
         none,
         [] {
             return Sequence::create(MoveBy::create(0.5f, {50, 0}), MoveBy::create(0.5f, {0, 50}));
         },
         0.75,
         position,
         {50, 25},
         {50, 50}},
        {"Sequence starts each child from where the previous one left",
         at(10, 0),
         [] {
             // The first child leaves the node at x = 50, and the MoveTo must measure from there
             // and not from where the sequence began. At 0.5 s it is a third of the way through
             // its 0.75 s: x is 50 - 10 / 3 = 46.67 and y is 10.
             return Sequence::create(MoveBy::create(0.25f, {40, 0}), MoveTo::create(0.75f, {40, 30}));
         },
         0.5,
         position,
         {46.666667f, 10},
         {40, 30}},
        {"Repeat",
         none,
         [] {
             // 0.6 s is 2.4 rounds of 0.25 s, so x is 24: each round's MoveBy starts from where
             // the last one ended.
             return Repeat::create(MoveBy::create(0.25f, {10, 0}), 4);
         },
         0.6,
         position,
         {24, 0},
         {40, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        c.init(*n);
        // The action is built here, after the restart, so each case gets a new one with no time
        // already run.
        auto action = n->runAction(c.make());
        // The table holds plain action pointers, while the duration belongs to FiniteTimeAction.
        // For composites this checks the sum, the longest child or the repeat total, each of which
        // comes to 1 s.
        if (auto finite = std::dynamic_pointer_cast<FiniteTimeAction>(action)) {
            EXPECT_FLOAT_EQ(finite->getDuration(), 1.0f);
        }
        dir->advance(c.at);
        EXPECT_TRUE(near(c.probe(*n), c.mid)) << "at " << c.at << " s";
        // A sequence, spawn, repeat or eased action counts as one running action, whatever it
        // holds inside.
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
        // Brings the clock to one frame short of 1 s. With `at` 0.25 that is 15 frames before and
        // 44 now, so the step below is the 60th.
        dir->advance(1 - c.at - 1.0 / 60);
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << "ended a frame early";
        dir->step(kFrame);
        EXPECT_TRUE(near(c.probe(*n), c.end)) << "at the end";
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        // Half a second more with nothing running shows that the final value stays.
        dir->advance(0.5);
        EXPECT_TRUE(near(c.probe(*n), c.end)) << "after the end";
    }
}

// At 50 frames a second the float frame delta is a hair under 0.02 s; the sum of 25 of them must
// still end a 0.5 s action, not leave it one frame more.
TEST_F(ActionTest, EndsInTheFrameThatReachesItsDuration) {
    for (double frameStep : {1.0 / 60, 0.02, 1.0 / 30}) {
        SCOPED_TRACE(frameStep);
        restart();
        int calls = 0;
        n->runAction(MoveBy::create(0.5f, {50, 0}));
        // The callback follows a delay as long as the move, so it must fire in the very frame that
        // ends the delay and not in the next one.
        n->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++calls; })));
        dir->advance(0.5 - frameStep, frameStep);
        EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
        EXPECT_EQ(calls, 0);
        dir->advance(frameStep, frameStep);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        // An exact comparison on purpose: the last step has to land on the target itself, not on a
        // sum of small rounded moves.
        EXPECT_EQ(n->getPositionX(), 50);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(ActionTest, InstantActionsApplyOnTheirFirstStep) {
    // Instants have no middle, so a case has just the probe's value before the first step and
    // after it.
    struct Case {
        const char* name;
        std::function<void(Node&)> init;
        std::function<ActionPtr()> make;
        Probe probe;
        std::vector<float> before;
        std::vector<float> after;
    };
    const Case cases[] = {
        {"Show", [](Node& n) { n.setVisible(false); }, [] { return Show::create(); }, visible, {0}, {1}},
        {"Hide", [](Node&) {}, [] { return Hide::create(); }, visible, {1}, {0}},
        {"Place",
         [](Node& n) { n.setPosition(1, 1); },
         [] {
             return Place::create({5, 6});
         },
         position,
         {1, 1},
         {5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        c.init(*n);
        n->runAction(c.make());
        EXPECT_TRUE(near(c.probe(*n), c.before));
        dir->step(kFrame);
        EXPECT_TRUE(near(c.probe(*n), c.after));
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }

    // Runs 30 frames to show that a callback fires in one of them only. CallFuncN also has to be
    // handed the node it runs on.
    restart();
    int calls = 0;
    std::vector<Node*> seen;
    n->runAction(CallFunc::create([&] { ++calls; }));
    n->runAction(CallFuncN::create([&](Node* target) { seen.push_back(target); }));
    dir->advance(0.5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, (std::vector<Node*>{n.get()}));
}

TEST_F(ActionTest, RemoveSelfTakesTheNodeOffWithOrWithoutCleanup) {
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "with clean-up" : "without clean-up");
        restart();
        // Started before the RemoveSelf, so it takes its step first and the node has moved 1 point
        // when it leaves the scene in the same frame.
        n->runAction(MoveBy::create(1, {60, 0}));
        n->runAction(RemoveSelf::create(cleanup));
        dir->step(kFrame);
        EXPECT_EQ(n->getParent(), nullptr);
        EXPECT_EQ(scene->getChildrenCount(), 0u);
        EXPECT_NEAR(n->getPositionX(), 1, 1e-3);
        // Without clean-up the move stays attached to the node and merely pauses.
        EXPECT_EQ(n->getNumberOfRunningActions(), cleanup ? 0u : 1u);
        // Adding the node back resumes a paused move: 0.25 s is 15 more frames, so x goes from 1
        // to 16. After clean-up there is nothing to resume and x stays 1.
        scene->addChild(n);
        dir->advance(0.25);
        EXPECT_NEAR(n->getPositionX(), cleanup ? 1 : 16, 1e-3);
    }
}

// Whatever the frames, a sequence runs each child to its end in order and fires instants once.
TEST_F(ActionTest, SequenceRunsSkippedChildrenInOrderAndInstantsOnce) {
    struct Plan {
        const char* name;
        std::vector<float> frames;
    };
    // The sequence takes 0.5 s, with boundaries at 0.2, 0.4 and 0.5 s. Each plan adds up to 0.6 s
    // or more, so the sequence has finished whatever the rounding of the sums.
    const Plan plans[] = {
        {"one frame past the end", {1.0f}},
        {"frames of 1/60 s", std::vector<float>(40, kFrame)},
        {"frames landing on the boundaries", {0.2f, 0.2f, 0.1f, 0.1f}},
        {"frames straddling the boundaries", {0.15f, 0.15f, 0.15f, 0.15f}},
    };
    for (const auto& p : plans) {
        SCOPED_TRACE(p.name);
        restart();
        std::vector<std::string> log;
        // Builds a callback that logs its label with the node's position at that moment. The
        // position is what proves the order: in a single 1 s frame, "a" must still see the node at
        // 10,0, after the first move is complete and before the second begins. Rounding keeps
        // float noise out of the text.
        auto mark = [&](const char* what) {
            return CallFunc::create([&log, what, this] {
                log.push_back(std::string(what) + "@" + std::to_string(std::lround(n->getPositionX())) + "," +
                              std::to_string(std::lround(n->getPositionY())));
            });
        };
        // b and c are neighbours with no time between them, so both must fire at the same
        // boundary, in order.
        n->runAction(Sequence::create(MoveBy::create(0.2f, {10, 0}), mark("a"), MoveBy::create(0.2f, {0, 10}),
                                      mark("b"), mark("c"), DelayTime::create(0.1f), mark("d")));
        frames(p.frames);
        EXPECT_EQ(log, (std::vector<std::string>{"a@10,0", "b@10,10", "c@10,10", "d@10,10"}));
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        dir->advance(0.5);
        EXPECT_EQ(log.size(), 4u);
    }

    // A spawn runs an instant child once, however many frames its longer children take.
    restart();
    int spawned = 0;
    // The move gives the spawn 0.5 s of frames in which the instant child could fire again.
    n->runAction(Spawn::create(CallFunc::create([&] { ++spawned; }), MoveBy::create(0.5f, {10, 0})));
    dir->advance(1);
    EXPECT_EQ(spawned, 1);

    // A sequence of instants only has no length: all of it runs in the first step.
    restart();
    std::string order;
    n->runAction(Sequence::create(CallFunc::create([&] { order += "x"; }), CallFunc::create([&] { order += "y"; }),
                                  CallFunc::create([&] { order += "z"; })));
    // The first step must run all three; the second would show any of them firing twice.
    dir->step(kFrame);
    dir->step(kFrame);
    EXPECT_EQ(order, "xyz");
}

TEST_F(ActionTest, RepeatRunsItsActionNTimesWhateverTheFrames) {
    // Four rounds take 0.4 s. The plans cover them in one long frame, in regular short frames, and
    // in six frames of 0.07 s, 0.42 s in all, which do not line up with the rounds, so time left
    // over from one round has to go into the next.
    for (auto plan : {std::vector<float>{1.0f}, std::vector<float>(40, kFrame), std::vector<float>(6, 0.07f)}) {
        SCOPED_TRACE(plan.size());
        restart();
        int calls = 0;
        auto round = Sequence::create(MoveBy::create(0.1f, {1, 0}), CallFunc::create([&] { ++calls; }));
        n->runAction(Repeat::create(round, 4));
        frames(plan);
        EXPECT_NEAR(n->getPositionX(), 4, 1e-3);
        EXPECT_EQ(calls, 4);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }

    restart();
    int calls = 0;
    // A repeated instant has no length at all. The count is read after 30 frames, so this fixes
    // the number of calls and not the frames they fall in.
    n->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 3));
    dir->advance(0.5);
    EXPECT_EQ(calls, 3);
}

// RotateBy 90 per second for ever: the angle is 90 times the time passed, however it is cut up.
TEST_F(ActionTest, RepeatForeverKeepsGoingAndCarriesLeftoverTime) {
    struct Plan {
        const char* name;
        std::vector<float> frames;
        float angle;
    };
    // In the case with two 0.75 s frames, the second frame has 0.25 s to finish the first round
    // and 0.5 s left for the next: 90 + 45 = 135 degrees. Dropping the leftover would give 90.
    const Plan plans[] = {
        {"half seconds", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, 225},
        {"exactly one round", {1.0f}, 90},
        {"frames crossing a round's end", {0.75f, 0.75f}, 135},
        {"frames of 1/60 s", std::vector<float>(150, kFrame), 225},
        {"one frame over several rounds", {2.5f}, 225},
    };
    for (const auto& p : plans) {
        SCOPED_TRACE(p.name);
        restart();
        n->runAction(RepeatForever::create(RotateBy::create(1, 90)));
        frames(p.frames);
        EXPECT_NEAR(n->getRotation(), p.angle, 1e-2);
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    }

    // 0.35 s is three rounds of 0.1 s and half of a fourth. Ending in mid-round keeps rounding
    // errors from changing the count.
    for (auto plan : {std::vector<float>(21, kFrame), std::vector<float>{0.35f}}) {
        SCOPED_TRACE(plan.size() == 1 ? "one 0.35 s frame" : "21 frames of 1/60 s");
        restart();
        int calls = 0;
        auto round = Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; }));
        n->runAction(RepeatForever::create(round));
        frames(plan);
        EXPECT_EQ(calls, 3);
    }
}

TEST_F(ActionTest, TagsAndHandlesStopExactlyWhatTheyName) {
    auto move = n->runAction(MoveBy::create(1, {60, 0}));
    move->setTag(1);
    auto turn = n->runAction(RotateBy::create(1, 60));
    turn->setTag(2);
    auto grow = n->runAction(ScaleTo::create(1, 2));
    // Shares tag 2 with the turn, so the lookups and stops by tag below have two candidates and
    // must pick the one started first.
    grow->setTag(2);
    EXPECT_EQ(n->getNumberOfRunningActions(), 3u);
    EXPECT_EQ(n->getActionByTag(1), move);
    EXPECT_EQ(n->getActionByTag(2), turn) << "the first started of a tag";
    EXPECT_EQ(n->getActionByTag(3), nullptr);

    dir->advance(0.25);
    // Stops one action and not all with the tag: grow carries on and becomes the one found under
    // tag 2. The turn has had 0.25 s at 60 degrees a second and stays at 15.
    n->stopActionByTag(2);
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(n->getActionByTag(2), grow);
    dir->advance(0.25);
    EXPECT_NEAR(n->getRotation(), 15, 1e-3) << "stopped by tag";
    EXPECT_NEAR(n->getScaleX(), 1.5f, 1e-3) << "same tag, still running";

    // Stopped at 0.5 s, so x stays at 30 while the scale goes on to 1.75 at 0.75 s.
    n->stopAction(move);
    EXPECT_EQ(n->getActionByTag(1), nullptr);
    dir->advance(0.25);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
    EXPECT_NEAR(n->getScaleX(), 1.75f, 1e-3);

    n->stopAllActions();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    dir->advance(0.25);
    EXPECT_NEAR(n->getScaleX(), 1.75f, 1e-3);

    // A finished action is gone from the lookups.
    auto done = n->runAction(DelayTime::create(0.1f));
    done->setTag(4);
    dir->advance(0.1);
    EXPECT_EQ(n->getActionByTag(4), nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// The node turns, then runs a sequence whose first callback stops actions, then moves and calls back.
// The victim is started after the sequence, so it is stopped before its first step.
TEST_F(ActionTest, CallbackStopsOtherActionsOfItsNode) {
    struct Case {
        const char* name;
        // Gets the victim's handle as well, though just one of the cases needs it; the others stop
        // by node or by tag.
        std::function<void(Node&, const ActionPtr& move)> stop;
        bool sequenceGoesOn;
        size_t runningAfterStop;  // seen from inside the callback
    };
    // Three actions run: the turn, the sequence and the move. Stopping all leaves 0, including the
    // sequence whose callback is being run at that moment; stopping just the move leaves 2.
    const Case cases[] = {
        {"stopAllActions", [](Node& n, const ActionPtr&) { n.stopAllActions(); }, false, 0},
        {"stopAction on the move", [](Node& n, const ActionPtr& move) { n.stopAction(move); }, true, 2},
        {"stopActionByTag on the move", [](Node& n, const ActionPtr&) { n.stopActionByTag(5); }, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        bool marked = false, victimRan = false;
        // A value that no case expects, so the check fails if the callback did not run.
        size_t running = 99;
        ActionPtr move;
        n->runAction(RotateBy::create(1, 60));
        // Captures move by reference because it is assigned further down. That works since the
        // callback first runs in the step, after the assignment.
        n->runAction(Sequence::create(CallFunc::create([&] {
                                          c.stop(*n, move);
                                          running = n->getNumberOfRunningActions();
                                      }),
                                      CallFunc::create([&] { marked = true; }), DelayTime::create(1)));
        // The callback inside the spawn reveals a first step even if the position were unchanged.
        move = n->runAction(Spawn::create(CallFunc::create([&] { victimRan = true; }), MoveBy::create(1, {60, 0})));
        move->setTag(5);
        dir->step(kFrame);
        EXPECT_EQ(running, c.runningAfterStop);
        dir->advance(0.5);
        EXPECT_EQ(marked, c.sequenceGoesOn);
        EXPECT_EQ(n->getPositionX(), 0) << "stopped before its first step";
        EXPECT_FALSE(victimRan);
        // The turn makes 1 degree in the first frame, before the callback. If it survives, the 30
        // frames of the advance bring it to 31.
        EXPECT_NEAR(n->getRotation(), c.sequenceGoesOn ? 31 : 1, 1e-3);
        // The sequence is still running here because of the 1 s delay at its end.
        EXPECT_EQ(n->getNumberOfRunningActions(), c.sequenceGoesOn ? 2u : 0u);
    }
}

// Counts its stop() calls; shares the counter, as a paused probe may be stopped by a later reset.
class StopProbe : public ActionInterval {
public:
    // The constructor is private, so this calls new directly; make_shared could not reach it.
    static std::shared_ptr<StopProbe> create(float duration, std::shared_ptr<int> stops) {
        return std::shared_ptr<StopProbe>(new StopProbe(duration, std::move(stops)));
    }
    // Calls the base as well, because the test also expects the action to have no target once it
    // is stopped.
    void stop() override {
        ++*_stops;
        ActionInterval::stop();
    }
    // A clone adds to the same counter as its original, so stops of either are counted together.
    ActionPtr clone() const override { return create(_duration, _stops); }

private:
    StopProbe(float duration, std::shared_ptr<int> stops) : ActionInterval(duration), _stops(std::move(stops)) {}
    std::shared_ptr<int> _stops;
};

// Ending an action by any means gives it one stop() (the place to restore what it changed), except
// when its node is being destroyed.
TEST_F(ActionTest, EveryWayOfEndingAnActionCallsStopOnce) {
    struct Case {
        const char* name;
        bool insideSequence;
        std::function<void(const ActionPtr&)> end;
        int stops;
    };
    // The lambdas capture this and not a node, since restart() replaces n before each case and
    // they must act on the current one.
    const Case cases[] = {
        {"finishing", false, [this](const ActionPtr&) { dir->advance(2); }, 1},
        {"stopAction", false, [this](const ActionPtr& a) { n->stopAction(a); }, 1},
        {"stopActionByTag", false, [this](const ActionPtr&) { n->stopActionByTag(3); }, 1},
        {"stopAllActions", false, [this](const ActionPtr&) { n->stopAllActions(); }, 1},
        {"removal with clean-up", false, [this](const ActionPtr&) { n->removeFromParent(true); }, 1},
        {"the running child of a stopped sequence", true, [this](const ActionPtr& a) { n->stopAction(a); }, 1},
        {"removal without clean-up pauses", false, [this](const ActionPtr&) { n->removeFromParent(false); }, 0},
        {"the node being destroyed", false,
         [this](const ActionPtr&) {
             // Taking the node out of the scene and then dropping the fixture's reference leaves
             // neither holding it. n stays null until the next restart().
             n->removeFromParent(false);
             n.reset();
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        auto stops = std::make_shared<int>(0);
        ActionPtr probe = StopProbe::create(1, stops);
        // The probe is the first child and lasts 1 s, so it is the running child at 0.5 s. The
        // probe and the action given to the node are kept apart because only the outer one is
        // tagged and passed to the case.
        ActionPtr run =
            c.insideSequence
                ? ActionPtr(Sequence::create(std::static_pointer_cast<StopProbe>(probe), DelayTime::create(1)))
                : probe;
        n->runAction(run);
        run->setTag(3);
        dir->advance(0.5);
        c.end(run);
        // Gives a second, late stop() time to show up in the count.
        dir->advance(0.1);
        EXPECT_EQ(*stops, c.stops);
        // Where no stop is expected the action may still be attached to its node, so its target is
        // left unchecked.
        if (c.stops) {
            EXPECT_EQ(probe->getTarget(), nullptr);
        }
    }
}

TEST_F(ActionTest, CallbackStoppingItsOwnSequenceByHandleOrTag) {
    for (bool byTag : {false, true}) {
        SCOPED_TRACE(byTag ? "by tag" : "by handle");
        restart();
        bool marked = false;
        std::shared_ptr<Action> self;
        // The callback reads self by reference. It is null until runAction returns, but the
        // callback waits 0.1 s of frame time, so the handle is set before it is used.
        self = n->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                                 if (byTag) {
                                                     n->stopActionByTag(9);
                                                 } else {
                                                     n->stopAction(self);
                                                 }
                                             }),
                                             CallFunc::create([&] { marked = true; }), MoveBy::create(0.1f, {10, 0})));
        self->setTag(9);
        // The whole sequence lasts 0.2 s, so this one frame has enough time left to run everything
        // after the callback. The stop must discard that remainder: neither the mark nor the move
        // may happen.
        dir->step(1);
        EXPECT_FALSE(marked);
        EXPECT_EQ(n->getPositionX(), 0);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, CallbackStopsAnotherNodesActions) {
    for (bool victimFirst : {true, false}) {
        SCOPED_TRACE(victimFirst ? "the other node's action steps first" : "the other node's action steps later");
        restart();
        std::shared_ptr<Node> victim;
        // Captures the victim by reference, as in one of the two orders it is created after this
        // sequence has been started.
        auto stopper = Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { victim->stopAllActions(); }));
        // The order of starting decides which node's action is stepped first within a frame, and
        // so whether the victim gets its step in the frame that stops it.
        if (victimFirst) {
            victim = addNode();
            victim->runAction(MoveBy::create(1, {60, 0}));
            n->runAction(stopper);
        } else {
            n->runAction(stopper);
            victim = addNode();
            victim->runAction(MoveBy::create(1, {60, 0}));
        }
        dir->advance(1);
        // The stop comes in frame 15: before or after the victim's own step in that frame.
        EXPECT_NEAR(victim->getPositionX(), victimFirst ? 15 : 14, 1e-3);
        EXPECT_EQ(victim->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, RemovingNodesInAnyOrderLeavesTheOtherNodesActionsRunning) {
    // Enough nodes that removals from the front, the back and the middle leave many others whose
    // actions must not be skipped or stepped twice.
    constexpr int kNodes = 40;
    struct Case {
        const char* name;
        // The nodes to remove, in the order of removal.
        std::vector<int> order;
        // Removed from a callback during a frame, rather than between frames.
        bool duringAFrame;
    };
    std::vector<int> evens, backwards, scattered;
    for (int i = 0; i < kNodes; i += 2) evens.push_back(i);
    for (int i = kNodes - 1; i >= kNodes / 2; --i) backwards.push_back(i);
    // Picks the 14 multiples of 3 and spreads them out: 0, 3, 6, 9 become 0, 11, 22, 33. As 17 and
    // 40 share no factor, no index comes up twice, which matters because the counts below use
    // order.size().
    for (int i = 0; i < kNodes; ++i)
        if ((i * 7) % 3 == 0) scattered.push_back((i * 17) % kNodes);
    const Case cases[] = {
        {"every other node, first to last", evens, false},
        {"the second half, last to first", backwards, false},
        {"a scattered third", scattered, false},
        {"a scattered third, from a callback", scattered, true},
        {"every node but the last",
         [] {
             std::vector<int> all;
             for (int i = 0; i + 1 < kNodes; ++i) all.push_back(i);
             return all;
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // Counts live actions from outside: each node's second action keeps one copy in its
        // callback, so the use count falls when the action is destroyed and not merely when it
        // stops being stepped.
        const auto token = std::make_shared<int>(0);
        std::vector<std::shared_ptr<Node>> nodes;
        for (int i = 0; i < kNodes; ++i) {
            nodes.push_back(addNode());
            // 60 points a second, and a second action that holds a token until it ends.
            nodes.back()->runAction(MoveBy::create(10, {600, 0}));
            nodes.back()->runAction(Sequence::create(DelayTime::create(10), CallFunc::create([token] {})));
        }
        dir->step(kFrame);
        auto removeThem = [&] {
            for (int i : c.order) nodes[static_cast<std::size_t>(i)]->removeFromParent();
        };
        if (c.duringAFrame) {
            // n was in the scene before the others but starts this action last, so the removal
            // happens while the manager is going through the frame.
            n->runAction(CallFunc::create(removeThem));
            dir->step(kFrame);
        } else {
            removeThem();
        }
        // One for the local token and one per remaining node: with 20 of 40 removed, 21.
        EXPECT_EQ(token.use_count(), static_cast<long>(1 + kNodes - c.order.size()))
            << "a removed node's actions are let go at once";
        // The callback case has already spent one extra step, which is taken off here so that both
        // kinds of case reach 61 frames, and the kept nodes x = 61.
        dir->advance(c.duringAFrame ? 1 - kFrame : 1);
        std::vector<bool> removed(kNodes, false);
        for (int i : c.order) removed[static_cast<std::size_t>(i)] = true;
        std::size_t kept = 0;
        for (int i = 0; i < kNodes; ++i) {
            const auto& node = *nodes[static_cast<std::size_t>(i)];
            if (removed[static_cast<std::size_t>(i)]) {
                EXPECT_EQ(node.getNumberOfRunningActions(), 0u) << i;
                EXPECT_LT(node.getPositionX(), 3) << i << " stopped within its first frames";
            } else {
                ++kept;
                EXPECT_EQ(node.getNumberOfRunningActions(), 2u) << i;
                EXPECT_NEAR(node.getPositionX(), 61, 1e-2) << i;
            }
        }
        // The manager's total covers the whole scene: two actions per kept node, and nothing left
        // over from n or the removed ones.
        EXPECT_EQ(dir->getActionManager()->getNumberOfRunningActions(), 2 * kept);
        // The kept nodes' actions go on to their end, and a node added now runs its own.
        auto late = addNode();
        late->runAction(MoveBy::create(1, {60, 0}));
        // The kept moves have already run about 1 s of their 10, so this takes them past their
        // end, and the late node's 1 s move too.
        dir->advance(10);
        EXPECT_NEAR(late->getPositionX(), 60, 1e-2);
        for (int i = 0; i < kNodes; ++i) {
            if (!removed[static_cast<std::size_t>(i)]) {
                EXPECT_NEAR(nodes[static_cast<std::size_t>(i)]->getPositionX(), 600, 1e-2) << i;
            }
        }
        EXPECT_EQ(dir->getActionManager()->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, ActionStartedDuringAFrameTakesItsFirstStepNextFrame) {
    using Start = std::function<void(Node&)>;
    struct Case {
        const char* name;
        // Arranges for `start` to run during frame 1 and returns the node that gets the action.
        std::function<std::shared_ptr<Node>(Start)> arrange;
    };
    // Copies the target and the function into the callback, which runs in a later step, after the
    // arranging call has returned.
    auto viaCallFunc = [](Node& host, std::shared_ptr<Node> target, Start start) {
        host.runAction(CallFunc::create([target, start] { start(*target); }));
    };
    const Case cases[] = {
        {"same node, from its CallFunc",
         [=, this](Start start) {
             viaCallFunc(*n, n, start);
             return n;
         }},
        {"another node with no actions",
         [=, this](Start start) {
             auto m = addNode();
             viaCallFunc(*n, m, start);
             return m;
         }},
        {"another node already stepped this frame",
         [=, this](Start start) {
             // This node's delay is started before n's callback, so it has been stepped by the
             // time the new action arrives.
             auto m = addNode();
             m->runAction(DelayTime::create(10));
             viaCallFunc(*n, m, start);
             return m;
         }},
        {"another node still to be stepped this frame",
         [=, this](Start start) {
             // Here the callback is started first, so this node is still waiting for its turn when
             // it gets the new action. The move must not be stepped along with the delay.
             auto m = addNode();
             viaCallFunc(*n, m, start);
             m->runAction(DelayTime::create(10));
             return m;
         }},
        {"from a timer",
         [this](Start start) {
             // A raw pointer, because the callback is kept on behalf of the node itself and a
             // shared one could keep that node alive.
             Node* target = n.get();
             n->scheduleOnce([target, start](float) { start(*target); }, 0);
             return n;
         }},
        {"from an update slot",
         [this](Start start) {
             Node* target = n.get();
             // The update callback runs every frame, so a flag limits it to one start. The flag is
             // shared because a lambda's own copies are constant inside its body.
             auto once = std::make_shared<bool>(false);
             n->setUpdateCallback([target, start, once](float) {
                 if (!*once) start(*target);
                 *once = true;
             });
             return n;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        uint64_t startedIn = 0;
        auto target = c.arrange([&](Node& m) {
            // Records the frame of the start, so that the check below proves it happened during
            // frame 1 and not before or after.
            startedIn = dir->getTotalFrames();
            m.runAction(MoveBy::create(1, {60, 0}));
        });
        dir->step(kFrame);
        ASSERT_EQ(startedIn, 1u);
        // Still at 0 after the frame it was started in, and at 1 after the next: the first step is
        // neither taken early nor made up for later.
        EXPECT_EQ(target->getPositionX(), 0);
        dir->step(kFrame);
        EXPECT_NEAR(target->getPositionX(), 1, 1e-3);
    }
}

TEST_F(ActionTest, CloneIsIndependent) {
    int calls = 0;
    auto original = Sequence::create(MoveBy::create(0.5f, {10, 0}), CallFunc::create([&] { ++calls; }));
    auto copy = original->clone();
    auto m = addNode();
    // An offset start shows that the clone measures its move from its own node: halfway it is at
    // 105.
    m->setPosition(100, 0);
    n->runAction(original);
    dir->advance(0.25);
    // Starts 0.25 s after the original, so when the original has ended and made its call, the
    // clone is half done and has not yet called. Both callbacks count in the same variable, which
    // then goes from 1 to 2.
    m->runAction(copy);
    dir->advance(0.25);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3);
    EXPECT_NEAR(m->getPositionX(), 105, 1e-3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(m->getNumberOfRunningActions(), 1u);
    dir->advance(0.25);
    EXPECT_NEAR(m->getPositionX(), 110, 1e-3);
    EXPECT_EQ(calls, 2);

    // A clone of a running action starts afresh, and stopping one leaves the other running.
    restart();
    m = addNode();
    auto move = n->runAction(MoveBy::create(1, {60, 0}));
    dir->advance(0.5);
    // Cloned halfway through. Had the clone kept the elapsed time, it would have finished after
    // the next 0.5 s; instead it is at 30 and still running.
    auto again = m->runAction(move->clone());
    n->stopAction(move);
    dir->advance(0.5);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
    EXPECT_NEAR(m->getPositionX(), 30, 1e-3);
    EXPECT_EQ(m->getNumberOfRunningActions(), 1u);
}

// ---- easing --------------------------------------------------------------------------------------

TEST(EaseTest, CurvesAtQuarterPoints) {
    struct Case {
        const char* name;
        Ease ease;
        float rate;
        float values[5];  // at 0, 0.25, 0.5, 0.75, 1
    };
    // The rate is the exponent of In, Out and InOut. InOut handles each half alone: at 0.25 with
    // rate 3 it gives (2 * 0.25) cubed over 2 = 0.0625, and 0.75 mirrors it as 0.9375.
    // ExponentialIn at 0.25 is 2 to the power -7.5, or 0.0055.
    const Case cases[] = {
        {"Linear", Ease::Linear, 2, {0, 0.25f, 0.5f, 0.75f, 1}},
        {"SineIn", Ease::SineIn, 2, {0, 0.07612047f, 0.29289322f, 0.61731657f, 1}},
        {"SineOut", Ease::SineOut, 2, {0, 0.38268343f, 0.70710678f, 0.92387953f, 1}},
        {"SineInOut", Ease::SineInOut, 2, {0, 0.14644661f, 0.5f, 0.85355339f, 1}},
        {"In rate 2", Ease::In, 2, {0, 0.0625f, 0.25f, 0.5625f, 1}},
        {"In rate 3", Ease::In, 3, {0, 0.015625f, 0.125f, 0.421875f, 1}},
        {"Out rate 2", Ease::Out, 2, {0, 0.5f, 0.70710678f, 0.8660254f, 1}},
        {"InOut rate 2", Ease::InOut, 2, {0, 0.125f, 0.5f, 0.875f, 1}},
        {"InOut rate 3", Ease::InOut, 3, {0, 0.0625f, 0.5f, 0.9375f, 1}},
        {"ExponentialIn", Ease::ExponentialIn, 2, {0, 0.0055242717f, 0.03125f, 0.1767767f, 1}},
        {"ExponentialOut", Ease::ExponentialOut, 2, {0, 0.8232233f, 0.96875f, 0.99447573f, 1}},
        {"ExponentialInOut", Ease::ExponentialInOut, 2, {0, 0.015625f, 0.5f, 0.984375f, 1}},
    };
    const float ts[5] = {0, 0.25f, 0.5f, 0.75f, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(easeValue(c.ease, ts[i], c.rate), c.values[i], 1e-6) << "t=" << ts[i];
        // Exact at both ends, beyond the tolerance above. The plain exponential formula gives 2 to
        // the power -10, about 0.001, at time 0, so these curves need their end points treated
        // apart; otherwise an eased action would not start or finish exactly on its values.
        EXPECT_EQ(easeValue(c.ease, 0, c.rate), 0.0f);
        EXPECT_EQ(easeValue(c.ease, 1, c.rate), 1.0f);
    }
}

}  // namespace
