/*
 * Checks what becomes of an exception thrown by a timer, action, update slot or touch listener
 * while the director runs. The tests add nodes with throwing callbacks to a fresh scene, then
 * drive them through Director::step or the event dispatcher. With an error handler set, the
 * message goes to it and the frame carries on; without one, the exception leaves step. The handler
 * is global state, so TearDown clears it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "eng/Actions.h"
#include "eng/CallbackGuard.h"
#include "eng/Director.h"
#include "eng/EventDispatcher.h"

using namespace eng;

namespace {

class CallbackGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = Director::getInstance();
        dir->reset();
        scene = Scene::create();
        dir->runWithScene(scene);
    }
    void TearDown() override {
        // The handlers capture locals of the test body, which are gone by now, so the handler is
        // cleared before reset takes the scene down.
        setCallbackErrorHandler(nullptr);
        dir->reset();
    }
    Director* dir = nullptr;
    std::shared_ptr<Scene> scene;
};

// One failing callback of each kind is reported once, and everything else in the frame and in
// the frames after it still runs.
TEST_F(CallbackGuardTest, AFailingCallbackIsReportedAndTheFrameGoesOn) {
    std::vector<std::string> reports;
    setCallbackErrorHandler([&](const std::string& what) { reports.push_back(what); });

    auto n = Node::create();
    n->setContentSize({100, 100});
    scene->addChild(n);
    int after = 0;
    n->scheduleOnce([](float) { throw std::runtime_error("timer"); }, 0);
    n->scheduleOnce([&](float) { ++after; }, 0);
    n->runAction(Sequence::create(CallFunc::create([] { throw std::runtime_error("action"); }),
                                  CallFunc::create([&] { ++after; })));
    n->setUpdateCallback([&](float) {
        static bool once = true;
        if (once) {
            once = false;
            throw std::runtime_error("slot");
        }
        ++after;
    });
    auto touch = EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [](Touch&) -> bool { throw std::runtime_error("touch"); };
    dir->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, n.get());

    dir->step(1.0f / 60);
    dir->getEventDispatcher()->dispatchTouchBegan({10, 10});
    dir->getEventDispatcher()->dispatchTouchEnded({10, 10});
    dir->step(1.0f / 60);

    // The order shows that one frame runs actions, then update slots, then timers; the touch comes
    // from the dispatch after the first step.
    EXPECT_EQ(reports, (std::vector<std::string>{"action", "slot", "timer", "touch"}));
    EXPECT_EQ(after, 3) << "the second timer, the rest of the sequence and the next slot call";
}

TEST_F(CallbackGuardTest, WithoutAHandlerTheFailureReachesTheCaller) {
    auto n = Node::create();
    scene->addChild(n);
    n->scheduleOnce([](float) { throw std::logic_error("programming error"); }, 0);
    EXPECT_THROW(dir->step(1.0f / 60), std::logic_error);
}

TEST_F(CallbackGuardTest, AHandlerThatFailsDoesNotRecurse) {
    int calls = 0;
    setCallbackErrorHandler([&](const std::string&) {
        ++calls;
        reportCallbackError("from inside the handler");
        throw std::runtime_error("the handler fails too");
    });
    auto n = Node::create();
    scene->addChild(n);
    n->scheduleOnce([](float) { throw std::runtime_error("timer"); }, 0);
    EXPECT_NO_THROW(dir->step(1.0f / 60));
    // One call means that the nested report did not enter the handler again and that the handler's
    // own exception was swallowed.
    EXPECT_EQ(calls, 1);
}

}  // namespace
