// The frame loop's one clock: paced frames follow real time, headless ones too, and the loop
// sleeps through what is still until the next timer; unpaced frames run back to back and carry the
// engine's wall and process clocks with them.
#include "eng/Application.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/FrameWait.h"
#include "eng/Scheduler.h"
#include "support/TestSupport.h"

using namespace eng;

namespace {

// Runs one Application per call and measures that run on several clocks, so a test can compare the
// frames' steps with real time and with the Director's own clocks.
class ApplicationTest : public test::FreshDirectorFixture {
protected:
    struct Run {
        // Counts calls of the frame function. A paced loop that sleeps makes fewer calls than the
        // frames asked for.
        int frames = 0;
        double stepped = 0;       // the frames' steps, added up
        double real = 0;          // seconds of real time the run took
        double processClock = 0;  // how far the engine's process clock moved
        double wallClock = 0;
    };
    // setup runs after init() and before the clocks are read, so whatever it starts is in place
    // for the first frame and its own cost is not part of real.
    Run run(bool paced, long frames, const std::function<void()>& setup = {}) {
        AppConfig config;
        config.headless = true;
        config.width = 64;
        config.height = 64;
        config.paced = paced;
        Application app;
        EXPECT_TRUE(app.init(config)) << app.lastError();
        if (setup) setup();
        Run r;
        // The frame function steps the Director itself. Without that call the actions, timers and
        // clocks under test would stand still.
        app.setFrameFunction([&](float dt) {
            ++r.frames;
            r.stepped += dt;
            Director::getInstance()->step(dt);
        });
        Director* d = Director::getInstance();
        // Only differences are reported, so it does not matter where the two clocks stand after
        // init().
        const double process0 = d->getProcessTime(), wall0 = d->getWallTime();
        const auto start = std::chrono::steady_clock::now();
        app.run(frames);
        r.real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        r.processClock = d->getProcessTime() - process0;
        r.wallClock = d->getWallTime() - wall0;
        return r;
    }
};

TEST_F(ApplicationTest, HeadlessFramesArePacedToRealTime) {
    auto moving = [] {
        auto scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        auto node = Node::create();
        scene->addChild(node);
        // The move lasts 5 s and the run about 0.3 s, so something moves in every frame and the
        // loop has no still stretch to sleep through.
        node->runAction(MoveBy::create(5, Vec2(100, 0)));
    };
    const Run r = run(true, 18, moving);
    // The lower bound allows for a busy machine, where late frames make the count fall short of
    // 18.
    EXPECT_GE(r.frames, 12) << "18 frames at 60 a second while something moves";
    EXPECT_LE(r.frames, 18);
    // 18 frames have 17 gaps between them, hence 17 / 60 = 0.283 s, less 10 ms of tolerance.
    EXPECT_GE(r.real, 17.0 / 60 - 0.01);
    EXPECT_NEAR(r.stepped, r.real, 0.1) << "each step is the time since the last";
}

TEST_F(ApplicationTest, APacedLoopSleepsThroughStillFramesAndWakesForTheTimer) {
    std::chrono::steady_clock::time_point fired;
    std::chrono::steady_clock::time_point begun;
    const Run still = run(true, 24, [&] {
        begun = std::chrono::steady_clock::now();
        // The 0.15 s delay falls well inside the 0.4 s run. If the timer never fired, fired would
        // keep its default value and the lower bound on at would fail.
        Director::getInstance()->getScheduler()->scheduleOnce([&](float) { fired = std::chrono::steady_clock::now(); },
                                                              nullptr, 0.15f, false);
    });
    EXPECT_GE(still.real, 23.0 / 60 - 0.01) << "the 24 frames are 0.4 s of the run's time, stepped or not";
    EXPECT_LE(still.frames, 4) << "the first frame, the timer's, and little else";
    const double at = std::chrono::duration<double>(fired - begun).count();
    // The first frame's fixed step runs the clock 1/60 s ahead of real time.
    EXPECT_GE(at, 0.15 - 1.0 / 60 - 0.005);
    EXPECT_LT(at, 0.25) << "the timer fires on time although the loop slept";
}

// Data on a socket that a slot watches ends the loop's sleep at once, headless or in a window.
TEST_F(ApplicationTest, DataOnAWatchedSocketWakesTheSleepingLoop) {
    using Clock = std::chrono::steady_clock;
    for (bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "in a window");
        // Each round ends the Director with end(), so the next one has to begin from a fresh one.
        restart();
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        AppConfig config;
        config.headless = headless;
        config.width = 64;
        config.height = 64;
        Application app;
        // A window may not be available where the tests run. GTEST_SKIP leaves the test at once,
        // so both socket ends are closed before it.
        if (!app.init(config)) {
            ::close(fds[0]);
            ::close(fds[1]);
            GTEST_SKIP() << app.lastError();
        }
        // got keeps its default value until the byte is read, which is how the assert after the
        // run tells that it never came.
        Clock::time_point sent, got;
        int token = 0;
        // The address of token is the key under which the slot is scheduled and later removed. The
        // last argument names the descriptor whose data should end the sleep.
        dir->getScheduler()->scheduleUpdate(
            &token,
            [&](float) {
                char c;
                // Frames also run before the byte is there, so the read must not block. It then
                // returns -1 and the slot waits for the next frame.
                if (::recv(fds[0], &c, 1, MSG_DONTWAIT) != 1) return;
                got = Clock::now();
                dir->end();
            },
            false, {}, [&](FrameWait& w) { w.wakeOnReadable(fds[0]); });
        std::thread writer([&] {
            // The delay gives the loop time to run its first frames and fall asleep before the
            // byte arrives.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            sent = Clock::now();
            (void)!::write(fds[1], "x", 1);
        });
        const auto start = Clock::now();
        // 180 frames are 3 s at 60 a second, a limit for the case that nothing wakes the loop.
        // Normally end() stops the run much earlier.
        app.run(180);
        // The join comes before sent is read and before the sockets are closed, since the writer
        // thread uses both.
        writer.join();
        // The slot refers to locals of this round, so it must be gone before they are.
        dir->getScheduler()->unscheduleUpdate(&token);
        ::close(fds[0]);
        ::close(fds[1]);
        ASSERT_NE(got, Clock::time_point{}) << "the byte was never read";
        EXPECT_LT(std::chrono::duration<double>(got - sent).count(), 0.05) << "within a frame or so of its coming";
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.0) << "the run ended with it";
    }
}

TEST_F(ApplicationTest, UnpacedFramesAreTheClock) {
    // 600 frames of 1/60 s make 10 s, which the steps and both engine clocks must show whatever
    // the real time was.
    const Run r = run(false, 600);
    EXPECT_EQ(r.frames, 600);
    EXPECT_NEAR(r.stepped, 10.0, 1e-3);
    EXPECT_NEAR(r.processClock, 10.0, 1e-3) << "the process clock moves with the frames";
    EXPECT_NEAR(r.wallClock, 10.0, 1e-3) << "so does the wall clock";
    EXPECT_LT(r.real, 5.0) << "ten seconds of frames without waiting for them";
}

}  // namespace
