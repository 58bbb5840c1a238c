// The module as a host runs it in one process, against the test server: started, sent to the
// background, ended and started again. Every new load's link opens, logs in and enters, whatever
// the last load left behind in the process's connection.
#include <gtest/gtest.h>

#include "RarovApi/RarovApi.h"
#include "support/ModuleRig.h"

namespace rarov::test {
namespace {

class RarovApiLinkTest : public ModuleRig {
protected:
    void TearDown() override {
        RarovApi::end();
        RarovApi::pump(0);
        ModuleRig::TearDown();
    }

    // Starts a load as the host does and lets a stand-in table take the desk.
    void startModule() {
        platform = std::make_shared<RigPlatform>(hostSettings(nlohmann::json::object()));
        host = {platform, std::make_shared<DesktopNative>(nlohmann::json{{"signKey", kModuleSignKey}})};
        std::string error;
        ASSERT_TRUE(RarovApi::start(host.services(), &error)) << error;
        Runtime& load = Runtime::current();
        load.zt.log.setSink([](const std::string&) {});
        load.moduleManager->registerGameEntry(50, [] { return std::make_shared<FakeGameEntry>(); });
    }

    // One frame as the host pumps it.
    void pump() {
        settle();
        RarovApi::pump(kFrame);
        settle();
    }
    bool pumpUntil(const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            pump();
        }
        return done();
    }
    bool atTable() {
        Runtime* load = Runtime::peek();
        return load && load->cache && load->cache->desk;
    }
};

TEST_F(RarovApiLinkTest, AModuleEndedInTheBackgroundLogsInWhenStartedAgain) {
    serve(scenario({{"19", loginReply()}, {"8056", enterReply()}}));
    startModule();
    ASSERT_TRUE(pumpUntil([&] { return atTable(); }, 20));
    ASSERT_EQ(requests(19), 1u);

    host.native->reportApplicationAction("hide");
    pump();
    ASSERT_TRUE(processTcpClient()->isEventPumpPaused()) << "the background paused the link";
    RarovApi::end();
    pump();
    ASSERT_FALSE(RarovApi::isRunning());

    startModule();
    EXPECT_TRUE(pumpUntil([&] { return requests(19) == 2; }, 10)) << "the new link's open came through";
    EXPECT_TRUE(pumpUntil([&] { return atTable(); }, 10));
    EXPECT_EQ(requests(8056), 2u);
}

}  // namespace
}  // namespace rarov::test
