/*
 * Drives the module through the calls a host makes: start, a pump for each frame, end, and a
 * restart asked for from within. Ending or restarting does not destroy the load on the spot; that
 * happens in a pump once its frame is over, so the tests pump before they look at the result. The
 * engine, the process state and the login hook belong to the process and not to a load, which is
 * why the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RarovApi/RarovApi.h"
#include "RarovApi/RarovMain.h"
#include "common/ET.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Scheduler.h"
#include "eng/Texture.h"
#include "runtime/ProcessState.h"
#include "support/TestRuntime.h"

using namespace rarov;

namespace {

class RarovApiTest : public ::testing::Test {
protected:
    void SetUp() override { test::resetEngine(writable); }
    void TearDown() override {
        // Ending leaves the load standing until a pump, so the pump of zero seconds takes it down
        // while the process state and the director are still in place.
        RarovApi::end();
        RarovApi::pump(0);
        // The hook can hold references to a finished test's locals, so it must not reach the next
        // start.
        RarovMain::setLoginHook(nullptr);
        ProcessState::reset();
        eng::Director::getInstance()->reset();
    }
    test::TempDir writable;
};

// A host starts the module, pumps it, and ends it; the load goes between frames and a new start
// builds a fresh one.
TEST_F(RarovApiTest, StartPumpAndEnd) {
    auto host = test::makeHost();
    std::string error;
    ASSERT_TRUE(RarovApi::start(host.services(), &error)) << error;
    EXPECT_TRUE(RarovApi::isRunning());
    EXPECT_FALSE(RarovApi::start(host.services(), &error)) << "one load at a time";
    Runtime* first = Runtime::peek();
    ASSERT_NE(first, nullptr);

    auto scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, 0.5f);
    // Sixty frames of 1/60 s add up to one second, so the 0.5 s timer fires twice.
    for (int i = 0; i < 60; ++i) RarovApi::pump(1.0f / 60);
    EXPECT_EQ(ticks, 2) << "pumping runs the engine's frames";

    first->zt.event.addEvent(ET::NET_INPUT_REQ, [](const std::any&) -> std::any { return 1; });
    RarovApi::end();
    EXPECT_EQ(first->zt.event.size(), 0u) << "the end function empties the bus at once";
    // Only the address is compared here. After the next pump the runtime is destroyed and `first`
    // must not be read through.
    EXPECT_EQ(Runtime::peek(), first) << "the load stays until the frame is over";
    RarovApi::pump(1.0f / 60);
    EXPECT_EQ(Runtime::peek(), nullptr);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), nullptr) << "the scene is gone";
    EXPECT_FALSE(RarovApi::isRunning());

    ASSERT_TRUE(RarovApi::start(host.services(), &error)) << error;
    EXPECT_NE(Runtime::peek(), nullptr);
}

// A node that notes how many loads had been started when it left the scene.
class ExitProbe : public eng::Node {
public:
    explicit ExitProbe(const std::size_t& loads) : _loads(loads) {}
    void onExit() override {
        loadsAtExit = _loads;
        eng::Node::onExit();
    }
    std::optional<std::size_t> loadsAtExit;

private:
    // A reference, so that onExit reads the count of that moment; the counter has to outlive the
    // probe.
    const std::size_t& _loads;
};

// A restart asked for inside a callback: the load is rebuilt after that frame; nothing of the old
// load runs afterwards, while the process state and what the engine finds afresh carry over.
TEST_F(RarovApiTest, ARestartRebuildsTheLoadBetweenFramesAndLeavesNothingOfTheOldOneRunning) {
    std::size_t loads = 0;
    int oldTimers = 0, oldActions = 0;
    std::shared_ptr<ExitProbe> probe;
    RarovMain::setLoginHook([&](Runtime& rt) {
        rt.enterScene = [&] {
            ++loads;
            auto scene = eng::Scene::create();
            eng::Director::getInstance()->runWithScene(scene);
            // The second load adds no timers or actions, so whatever the counters gain later can
            // come only from the first.
            if (loads > 1) return;
            probe = std::make_shared<ExitProbe>(loads);
            scene->addChild(probe);
            probe->runAction(eng::RepeatForever::create(
                eng::Sequence::create(eng::DelayTime::create(0.1f), eng::CallFunc::create([&] { ++oldActions; }))));
            // Guarded by nothing that goes: only the teardown of the load may stop them.
            Util::runOnce(2, [&] { ++oldTimers; }, {});
            Util::newTimer(
                0.5f, 100, [&](float, int) { ++oldTimers; }, [] {}, {});
            // Due before the 0.5 s and 2 s timers above, so oldTimers has to stay 0 throughout,
            // while the 0.1 s action may already have run.
            Util::runOnce(0.2f, [] { Runtime::current().restart(); }, {});
        };
    });
    auto* d = eng::Director::getInstance();
    auto* files = d->getFileUtils();
    ASSERT_TRUE(RarovApi::start(test::makeHost().services()));
    ASSERT_EQ(loads, 1u);
    const auto memoryLine = ProcessState::get().SCHEDULER_COLLECT;
    ASSERT_TRUE(memoryLine);
    ASSERT_NE(d->getTextureCache()->addImage("res/ui/hotupdate/hot_update_bg.png"), nullptr);
    // A miss is remembered until the paths are looked up afresh.
    EXPECT_EQ(files->fullPathForFilename("late.txt"), "");
    std::filesystem::create_directories(writable.path() / "update");
    std::ofstream(writable.path() / "update" / "late.txt") << "updated";

    // Twelve frames cover the 0.2 s of the restart timer, and the loop stops as soon as the second
    // load enters its scene.
    for (int i = 0; i < 12 && loads == 1; ++i) RarovApi::pump(1.0f / 60);
    ASSERT_EQ(loads, 2u) << "rebuilt after the frame that asked";
    ASSERT_TRUE(probe->loadsAtExit);
    EXPECT_EQ(*probe->loadsAtExit, 1u) << "the old scene left before the new load was built";
    EXPECT_EQ(d->getTextureCache()->size(), 0u);
    EXPECT_NE(files->fullPathForFilename("late.txt"), "");

    // The old action could run before the restart, so its count is taken here; five more seconds
    // would bring out any old timer or action still alive.
    const int actionsThen = oldActions;
    for (int i = 0; i < 5 * 60; ++i) RarovApi::pump(1.0f / 60);
    EXPECT_EQ(oldTimers, 0) << "the old load's timers went with it";
    EXPECT_EQ(oldActions, actionsThen);
    EXPECT_EQ(loads, 2u) << "one restart";
    EXPECT_EQ(ProcessState::get().SCHEDULER_COLLECT, memoryLine);
    EXPECT_TRUE(d->getScheduler()->isScheduled(*memoryLine)) << "the memory line outlives the load";
    EXPECT_TRUE(RarovApi::isRunning());
}

TEST_F(RarovApiTest, AFailingConfigurationIsReportedAndLeavesTheModuleDown) {
    // A folder that is not empty occupies the path of the schema copy, so start-up cannot write
    // the file there.
    std::filesystem::create_directories(writable.path() / "rarov_net.proto" / "in-the-way");
    std::string error;
    EXPECT_FALSE(RarovApi::start(test::makeHost().services(), &error));
    EXPECT_NE(error.find("schema"), std::string::npos) << error;
    EXPECT_FALSE(RarovApi::isRunning());
    EXPECT_EQ(Runtime::peek(), nullptr);
}

}  // namespace
