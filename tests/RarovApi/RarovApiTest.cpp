#include <gtest/gtest.h>

#include "RarovApi/ProcessState.h"
#include "RarovApi/RarovApi.h"
#include "common/ET.h"
#include "eng/Director.h"
#include "support/TestRuntime.h"

using namespace rarov;

namespace {

class RarovApiTest : public ::testing::Test {
protected:
    void SetUp() override { test::resetEngine(writable); }
    void TearDown() override {
        RarovApi::end();
        RarovApi::pump(0);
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
    for (int i = 0; i < 60; ++i) RarovApi::pump(1.0f / 60);
    EXPECT_EQ(ticks, 2) << "pumping runs the engine's frames";

    first->zt.event.addEvent(ET::NET_INPUT_REQ, [](const std::any&) -> std::any { return 1; });
    RarovApi::end();
    EXPECT_EQ(first->zt.event.size(), 0u) << "the end function empties the bus at once";
    EXPECT_EQ(Runtime::peek(), first) << "the load stays until the frame is over";
    RarovApi::pump(1.0f / 60);
    EXPECT_EQ(Runtime::peek(), nullptr);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), nullptr) << "the scene is gone";
    EXPECT_FALSE(RarovApi::isRunning());

    ASSERT_TRUE(RarovApi::start(host.services(), &error)) << error;
    EXPECT_NE(Runtime::peek(), nullptr);
}

TEST_F(RarovApiTest, AFailingConfigurationIsReportedAndLeavesTheModuleDown) {
    std::filesystem::create_directories(writable.path() / "rarov_net.proto" / "in-the-way");
    std::string error;
    EXPECT_FALSE(RarovApi::start(test::makeHost().services(), &error));
    EXPECT_NE(error.find("schema"), std::string::npos) << error;
    EXPECT_FALSE(RarovApi::isRunning());
    EXPECT_EQ(Runtime::peek(), nullptr);
}

}  // namespace
