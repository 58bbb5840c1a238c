/*
 * Checks countdown rings, node timers, label effects, touch blocking, frame lookup and pop effects
 * by moving the director's clock by hand and reading the nodes afterwards. The tests hang their
 * nodes under one host node in a running scene, and Display attaches its work to those nodes, so
 * timed changes appear once advance() is called. State that must hold at once is read before the
 * first advance. Callbacks count into locals of the test, which shows how often each one ran.
 */
#include "common/Display.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "RarovApi/RarovMain.h"
#include "common/Util.h"
#include "eng/Director.h"
#include "eng/EventDispatcher.h"
#include "eng/FileUtils.h"
#include "res/GameRes.h"
#include "support/TestRuntime.h"

using namespace rarov;

namespace {

class DisplayTest : public ::testing::Test {
protected:
    // The engine is reset before the Runtime is loaded, and one frame runs with the new scene
    // before the host node is added. The empty sink keeps log lines out of the test's output.
    void SetUp() override {
        test::resetEngine(dir);
        rt = RarovMain::load(test::makeHost().services());
        rt->zt.log.setSink([](const std::string&) {});
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        eng::Director::getInstance()->advance(1.0 / 60);
        host = eng::Node::create();
        scene->addChild(host);
    }
    // The test's hold on the nodes is dropped first, then the director is reset. The Runtime goes
    // last, so it still exists while the scene is taken down.
    void TearDown() override {
        scene.reset();
        host.reset();
        eng::Director::getInstance()->reset();
        rt.reset();
    }
    static void advance(double s) { eng::Director::getInstance()->advance(s); }
    static bool same(eng::Color3B a, eng::Color3B b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

    // Declared first and therefore destroyed last, so the folder outlives the Runtime that uses
    // it.
    test::TempDir dir;
    std::unique_ptr<Runtime> rt;
    std::shared_ptr<eng::Scene> scene;
    std::shared_ptr<eng::Node> host;
};

TEST_F(DisplayTest, CountdownRunsGreenYellowRedAndEndsOnce) {
    int ends = 0;
    int ticks = 0;
    CountDownOptions o;
    o.bolOut = true;
    o.bolInner = true;
    o.bolText = true;
    auto h = Display::get().addCountDown(
        host.get(), 12, 1, [&](float, float) { ++ticks; }, [&] { ++ends; }, o);
    ASSERT_TRUE(h);
    // The parts are found by tag and cast to their expected types. A missing part or a wrong type
    // gives null, which the assertion below catches before any use.
    auto* outer = dynamic_cast<eng::ProgressTimer*>(h->getChildByTag(CountDownHolder::kOuterTag).get());
    auto* inner = dynamic_cast<eng::ProgressTimer*>(h->getChildByTag(CountDownHolder::kInnerTag).get());
    auto* number = dynamic_cast<eng::Label*>(h->getChildByTag(CountDownHolder::kTextTag).get());
    ASSERT_TRUE(outer && inner && number);
    EXPECT_TRUE(outer->isReverseDirection());
    EXPECT_EQ(outer->getType(), eng::ProgressTimer::Type::Radial);
    EXPECT_FLOAT_EQ(outer->getPercentage(), 100);
    EXPECT_EQ(inner->getOpacity(), 155);
    EXPECT_GT(h->getRadian(), 0);

    advance(1.0 / 60);
    // After one frame about 11.98 s are left, and the label shows 11: whole seconds, not rounded
    // up.
    EXPECT_EQ(number->getString(), "11");
    const auto start = h->getCurrentColor();
    EXPECT_GE(start.g, 250);
    EXPECT_LE(start.r, 5);

    // One frame has already passed, so this brings the total to 6 s. At half time both red and
    // green are high, which is yellow, and the outer ring stands at 50.
    advance(6 - 1.0 / 60);
    const auto mid = h->getCurrentColor();
    EXPECT_GE(mid.r, 250);
    EXPECT_GE(mid.g, 250);
    EXPECT_NEAR(outer->getPercentage(), 50, 1);
    // Without the running flag the inner ring keeps its start value.
    EXPECT_FLOAT_EQ(inner->getPercentage(), 100);
    EXPECT_EQ(ends, 0);

    // The total is now 11.9 s: the label already reads 0, but the end callback must wait until the
    // time has run out.
    advance(5.9);
    EXPECT_EQ(number->getString(), "0");
    EXPECT_EQ(ends, 0);
    // The first frame past 12 s ends it.
    advance(0.1 + 1.0 / 60);
    EXPECT_GE(h->getCurrentColor().r, 250);
    EXPECT_LE(h->getCurrentColor().g, 5);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(h->isEnd);
    // The count is kept so that the next two seconds can prove that neither the tick nor the end
    // callback runs after the end.
    const int ticksAtEnd = ticks;
    advance(2);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(ticks, ticksAtEnd);
}

TEST_F(DisplayTest, CountdownResetRearmsAndZeroFullTimeEndsNextFrame) {
    int ends = 0;
    CountDownOptions o;
    o.bolOut = true;
    auto h = Display::get().addCountDown(
        host.get(), 1, 1, nullptr, [&] { ++ends; }, o);
    advance(1.5);
    ASSERT_EQ(ends, 1);

    // The new time is cut to whole seconds, 3.7 to 3, and becomes both the remaining and the full
    // time. It also clears isEnd, so the end callback can run again.
    h->resetRemainTime(3.7);
    EXPECT_FALSE(h->isEnd);
    EXPECT_FLOAT_EQ(h->remaining(), 3);
    EXPECT_FLOAT_EQ(h->fullTime(), 3);
    // 2.5 s is short of the new 3 s; one more second passes it and gives the second end.
    advance(2.5);
    EXPECT_EQ(ends, 1);
    advance(1);
    EXPECT_EQ(ends, 2);

    h->resetRemainTime(0);
    // A reset to zero leaves a full time of 1, so the percentage has something to divide by. The
    // countdown still ends at the next frame, which shows that the remaining time decides.
    EXPECT_FLOAT_EQ(h->fullTime(), 1);
    advance(1.0 / 60);
    EXPECT_EQ(ends, 3);
}

TEST_F(DisplayTest, CountdownPercentWithNonPositiveFullTime) {
    // A full time of zero or less counts as 1: with 0, half a second is 50 percent, and with -3,
    // one second is 100. A negative remaining time gives 0 and not a negative percentage.
    struct Case {
        float full, t, percent;
    } cases[] = {{12, 6, 50}, {12, -1, 0}, {0, 0.5f, 50}, {-3, 1, 100}};
    for (const auto& c : cases) {
        CountDownOptions o;
        o.defaultTime = c.full;
        o.bolOut = true;
        auto h = Display::get().addCountDown(host.get(), 1, 1, nullptr, nullptr, o);
        EXPECT_FLOAT_EQ(h->percent(c.t), c.percent) << c.full << " " << c.t;
        Display::get().removeCountDown(host.get(), h.get());
    }
}

TEST_F(DisplayTest, CountdownNotTextColorKeepsNumberColourAndRemoveStopsIt) {
    CountDownOptions o;
    o.bolOut = true;
    o.bolText = true;
    o.notTextColor = true;
    o.timeUnit = "S";
    auto h = Display::get().addCountDown(host.get(), 10, 1, nullptr, nullptr, o);
    auto number = h->getChildByTag(CountDownHolder::kTextTag);
    auto outer = h->getChildByTag(CountDownHolder::kOuterTag);
    advance(5);
    // The ring has changed colour by half time while the number is still white, so notTextColor
    // holds back the number alone.
    EXPECT_TRUE(same(number->getColor(), {255, 255, 255}));
    EXPECT_FALSE(same(outer->getColor(), {255, 255, 255}));
    EXPECT_EQ(dynamic_cast<eng::Label*>(number.get())->getString(), "4S");

    Display::get().removeCountDown(host.get(), h.get());
    // The test still holds the holder, so its missing parent can be read. The host's update
    // callback must go too, or the host would keep being called on each frame.
    EXPECT_EQ(h->getParent(), nullptr);
    EXPECT_FALSE(host->hasUpdateCallback());
}

TEST_F(DisplayTest, LabelWaitingActionCyclesDots) {
    auto label = eng::Label::createWithTTF("", *rt->gameRes->get("font1"), 24);
    host->addChild(label);
    Display::get().labelWaitingAction(label.get(), "Wait");
    // Sampled in the middle of each phase: 0.3, 0.3, 0.3 and 0.5 s.
    struct Case {
        double at;
        const char* text;
    } cases[] = {{0.15, "Wait"}, {0.45, "Wait."}, {0.75, "Wait.."}, {1.15, "Wait..."}, {1.55, "Wait"}};
    double now = 0;
    for (const auto& c : cases) {
        // The table gives times from the start, while advance() takes a step, so the time already
        // passed is taken off.
        advance(c.at - now);
        now = c.at;
        EXPECT_EQ(label->getString(), c.text) << c.at;
    }

    // With the last argument true, the running cycle is stopped and the text is written plainly.
    // The wait that follows lasts one whole cycle, so any dots would have had time to appear.
    Display::get().labelWaitingAction(label.get(), "Hi", true);
    advance(1.4);
    EXPECT_EQ(label->getString(), "Hi");
    EXPECT_EQ(label->getNumberOfRunningActions(), 0u);
}

TEST_F(DisplayTest, ResetLabelSizeShrinksToWidth) {
    auto label = eng::Label::createWithTTF(std::string(40, 'W'), *rt->gameRes->get("font1"), 24);
    const float wide = label->getContentSize().width;
    ASSERT_GT(wide, 100);
    // The limit is set from the measured width, so the label must shrink whatever font is loaded.
    const float max = wide * 0.76f;
    Display::get().resetLabelSize(label.get(), max);
    EXPECT_LE(label->getContentSize().width, max);
    EXPECT_LT(label->getFontSize(), 24);
    // One point larger would not fit, so it did not shrink more than needed.
    auto check = eng::Label::createWithTTF(label->getString(), label->getFontName(), label->getFontSize() + 1);
    EXPECT_GT(check->getContentSize().width, max);

    auto narrow = eng::Label::createWithTTF("ab", *rt->gameRes->get("font1"), 24);
    // A label that already fits keeps its size; it is not enlarged to fill the width.
    Display::get().resetLabelSize(narrow.get(), 1000);
    EXPECT_FLOAT_EQ(narrow->getFontSize(), 24);

    // Cannot fit: stops at the lowest size instead of looping.
    Display::get().resetLabelSize(label.get(), 0);
    EXPECT_GE(label->getFontSize(), Display::kMinFontSize);
}

TEST_F(DisplayTest, CloseTouchSwallowsTouchesWhileShown) {
    int below = 0;
    auto listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](eng::Touch&) {
        ++below;
        return true;
    };
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(listener, host.get());

    auto blocker = eng::Node::create();
    // The blocker is drawn above the host, so its listener gets the touch first. The two listeners
    // must be in this order for the test to mean anything.
    scene->addChild(blocker, 100);
    Display::get().closeTouch(blocker.get());
    dispatcher->dispatchTouchBegan({10, 10});
    dispatcher->dispatchTouchEnded({10, 10});
    EXPECT_EQ(below, 0);

    // The test still holds the blocker, so it is leaving the scene, not being destroyed, that lets
    // the touch through again.
    blocker->removeFromParent();
    dispatcher->dispatchTouchBegan({10, 10});
    dispatcher->dispatchTouchEnded({10, 10});
    EXPECT_EQ(below, 1);
}

TEST_F(DisplayTest, NewFramesWithMissingNameGivesNothing) {
    EXPECT_FALSE(Display::get().newFrames("no_such_frame_%02d.png", 1, 3).has_value());
    EXPECT_EQ(Display::get().getFrame("no_such_frame.png"), nullptr);
    EXPECT_EQ(Display::get().getCircleHead(std::nullopt), nullptr);
    // Asking for no frames is not a failure: it gives an empty list, while a missing name gives no
    // list at all.
    auto empty = Display::get().newFrames("no_such_frame_%02d.png", 1, 0);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

TEST_F(DisplayTest, LocalTimerTicksThenEnds) {
    std::vector<int> seen;
    int starts = 0, ends = 0;
    // With a count of 3 and a period of 1 s, the ticks come at 1, 2 and 3 s and pass the number
    // still to come: 2, 1, 0. The end callback follows one period after the last tick, so it is
    // absent at 3.5 s and present at 4.5 s.
    Display::get().addLocalTimer(
        host.get(), 3, 1, 0, [&](eng::Node*, int n) { seen.push_back(n); }, [&](eng::Node*) { ++ends; },
        [&](eng::Node*) { ++starts; });
    advance(3.5);
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 0);
    advance(1);
    EXPECT_EQ(ends, 1);
    advance(3);
    EXPECT_EQ(seen.size(), 3u) << "no tick after the end";

    int forever = 0;
    // A count of 0 means no end. After the start delay of 1 s the ticks fall at 1.5, 2, 2.5 and 3
    // s, which makes four by 3.25 s.
    auto a = Display::get().addLocalTimer(
        host.get(), 0, 0.5f, 1, [&](eng::Node*, int) { ++forever; }, nullptr, nullptr);
    advance(3.25);
    EXPECT_EQ(forever, 4);
    Display::get().removeLocalTimer(host.get(), a);
    advance(3);
    EXPECT_EQ(forever, 4) << "the ticks stop with the handle";
}

// A timer without a count ticks until the handle it returned is removed, whichever part of it
// (start delay, start callback, ticks) is running when that happens.
TEST_F(DisplayTest, RemovingAnEndlessLocalTimerStopsItsTicks) {
    // The period is 0.5 s in all cases. Without a delay, ticks at 0.5 and 1 s give two by 1.25 s.
    // With a delay of 1 s they move to 1.5 and 2 s, again two by 2.25 s.
    struct Case {
        const char* name;
        float startDelay;
        bool withStart;
        double removeAt;
        int ticksAtRemoval;
    } cases[] = {
        {"no lead-in", 0, false, 1.25, 2},
        {"a start callback", 0, true, 1.25, 2},
        {"a start delay and callback, removed while ticking", 1, true, 2.25, 2},
        {"removed during the start delay", 2, true, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each case means that the action count at the end covers this timer alone.
        auto node = eng::Node::create();
        host->addChild(node);
        int ticks = 0, starts = 0;
        auto timer = Display::get().addLocalTimer(
            node.get(), 0, 0.5f, c.startDelay, [&](eng::Node*, int) { ++ticks; }, nullptr,
            c.withStart ? std::function<void(eng::Node*)>([&](eng::Node*) { ++starts; }) : nullptr);
        ASSERT_TRUE(timer);
        advance(c.removeAt);
        EXPECT_EQ(ticks, c.ticksAtRemoval);
        Display::get().removeLocalTimer(node.get(), timer);
        advance(5);
        EXPECT_EQ(ticks, c.ticksAtRemoval) << "ticks after removal";
        // The start callback runs when the delay is over, so a timer removed during its delay must
        // never call it.
        EXPECT_EQ(starts, c.withStart && c.removeAt >= c.startDelay ? 1 : 0);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        node->removeFromParent();
    }
}

TEST_F(DisplayTest, ACountdownWithoutItsOuterRingHasRadiusZero) {
    // No outer ring asked for.
    CountDownOptions inner;
    inner.bolInner = true;
    auto h = Display::get().addCountDown(host.get(), 5, 1, nullptr, nullptr, inner);
    ASSERT_TRUE(h);
    EXPECT_FLOAT_EQ(h->getRadian(), 0);
    Display::get().removeCountDown(host.get(), h.get());

    // An outer ring whose picture an update broke: the countdown still runs.
    std::filesystem::create_directories(dir.path() / "update/ui/playgame");
    std::ofstream(dir.path() / "update/ui/playgame/game_user_timer.png") << "not a picture";
    auto* files = eng::Director::getInstance()->getFileUtils();
    // The update folder is searched first, so the broken file is found in place of the good one
    // with the same name.
    files->addSearchPath((dir.path() / "update").string(), true);
    int ends = 0;
    CountDownOptions outer;
    outer.bolOut = true;
    h = Display::get().addCountDown(
        host.get(), 1, 1, nullptr, [&] { ++ends; }, outer);
    ASSERT_TRUE(h);
    EXPECT_FLOAT_EQ(h->getRadian(), 0);
    advance(1.5);
    EXPECT_EQ(ends, 1);
}

TEST_F(DisplayTest, PopActionsEndInPlaceAndCallBack) {
    // The three effects run one after another on this node, so each starts from the state that the
    // last one left.
    auto view = eng::Node::create();
    host->addChild(view);
    eng::Node* got = nullptr;
    Display::get().popAction({view.get(), 0.2f, [&](eng::Node* v) { got = v; }});
    // The node is made transparent inside the call, before any frame, so it cannot flash at full
    // strength first.
    EXPECT_EQ(view->getOpacity(), 0);
    advance(0.5);
    EXPECT_EQ(got, view.get());
    EXPECT_EQ(view->getOpacity(), 255);
    EXPECT_FLOAT_EQ(view->getScale(), 1);

    // Cleared before each effect, so a callback left over from the last one cannot pass the check.
    got = nullptr;
    Display::get().backAction({view.get(), 0.2f, [&](eng::Node* v) { got = v; }});
    advance(0.3);
    EXPECT_EQ(got, view.get());
    // backAction() leaves the node in place but shrunk and transparent; it does not restore it for
    // a later use.
    EXPECT_FLOAT_EQ(view->getScale(), 0);
    EXPECT_EQ(view->getOpacity(), 0);

    got = nullptr;
    Display::get().showScalePop({view.get(), 0.2f, [&](eng::Node* v) { got = v; }});
    EXPECT_FLOAT_EQ(view->getScale(), 0);
    advance(0.5);
    EXPECT_EQ(got, view.get());
    EXPECT_FLOAT_EQ(view->getScale(), 1);
}

}  // namespace
