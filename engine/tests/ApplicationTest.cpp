// The frame loop's one clock: paced frames follow real time, headless ones too; unpaced frames
// run back to back and carry the engine's wall and process clocks with them.
#include "eng/Application.h"

#include <gtest/gtest.h>

#include <chrono>

#include "eng/Director.h"
#include "support/TestSupport.h"

using namespace eng;

namespace {

class ApplicationTest : public test::FreshDirectorFixture {
protected:
    struct Run {
        int frames = 0;
        double stepped = 0;       // the frames' steps, added up
        double real = 0;          // seconds of real time the run took
        double processClock = 0;  // how far the engine's process clock moved
        double wallClock = 0;
    };
    Run run(bool paced, long frames) {
        AppConfig config;
        config.headless = true;
        config.width = 64;
        config.height = 64;
        config.paced = paced;
        Application app;
        EXPECT_TRUE(app.init(config)) << app.lastError();
        Run r;
        app.setFrameFunction([&](float dt) {
            ++r.frames;
            r.stepped += dt;
            Director::getInstance()->step(dt);
        });
        Director* d = Director::getInstance();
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
    const Run r = run(true, 18);
    EXPECT_EQ(r.frames, 18);
    EXPECT_GE(r.real, 17.0 / 60 - 0.01) << "18 frames at 60 a second";
    EXPECT_NEAR(r.stepped, r.real, 0.1) << "each step is the time its frame took";
}

TEST_F(ApplicationTest, UnpacedFramesAreTheClock) {
    const Run r = run(false, 600);
    EXPECT_EQ(r.frames, 600);
    EXPECT_NEAR(r.stepped, 10.0, 1e-3);
    EXPECT_NEAR(r.processClock, 10.0, 1e-3) << "the process clock moves with the frames";
    EXPECT_NEAR(r.wallClock, 10.0, 1e-3) << "so does the wall clock";
    EXPECT_LT(r.real, 5.0) << "ten seconds of frames without waiting for them";
}

}  // namespace
