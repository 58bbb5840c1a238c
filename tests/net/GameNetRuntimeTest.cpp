// The link inside the runtime: a rebuilt runtime takes the connection over as it is, while what
// the old load asked for (reply callbacks, timers) goes with it; the host's end stops the client.
#include <gtest/gtest.h>

#include "RarovApi/ErrorTrap.h"
#include "RarovApi/RarovMain.h"
#include "TestServer.h"
#include "eng/Director.h"
#include "eng/Scheduler.h"
#include "net/Net.h"
#include "net/TcpClient.h"
#include "runtime/ProcessState.h"
#include "runtime/Runtime.h"
#include "support/TestRuntime.h"

namespace rarov::test {
namespace {

// The fixture runs a real server on the loopback address and builds the runtime from a fake host.
// The client comes from processTcpClient(), outside the Runtime object, which is why a test can
// drop rt, load again and still find the same connection.
class GameNetRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetEngine(dir);
        testserver::TestServer::Options o;
        o.signKey = "runtime-key";
        o.schemaPath = std::string(RAROV_TEST_RES_DIR) + "/rarov_net.proto";
        // The server tells time by the director's clock, so the 1 s delay of command 8056 passes
        // as run() steps frames, however fast the test itself goes.
        o.clock = [] { return eng::Director::getInstance()->getProcessTime(); };
        server = std::make_unique<testserver::TestServer>(o);
        auto s = testserver::Scenario::fromJson(
            {{"commands",
              {{"101", nlohmann::json::object()}, {"8056", {{"delay", 1}, {"message", nlohmann::json::object()}}}}}});
        ASSERT_TRUE(s) << s.error().reason;
        server->setScenario(*s);
        auto listening = server->listen();
        ASSERT_TRUE(listening) << listening.error().reason;
        host = makeHost({{"ip", {{{"ip", "127.0.0.1"}, {"port", server->port()}}}}}, {{"signKey", "runtime-key"}});
    }
    void TearDown() override {
        // The runtime goes first: its teardown cancels scheduler entries and reply callbacks, and
        // these live in the state that the lines below reset.
        rt.reset();
        ErrorTrap::uninstall();
        ProcessState::reset();
        eng::Director::getInstance()->reset();
    }

    // Drives both ends on one thread. Before each frame it polls client and server until neither
    // has work, at most 100 rounds, then steps 1/60 s; run(0.2) is therefore about 12 frames.
    void run(double seconds) {
        auto* d = eng::Director::getInstance();
        const double end = d->getProcessTime() + seconds;
        while (d->getProcessTime() < end) {
            for (int i = 0; i < 100 && processTcpClient()->poll() + server->poll() > 0; ++i) {
            }
            d->step(1.0f / 60);
        }
    }

    // The callback holds a reference to rets, so the vector must live until no reply can come any
    // more.
    void enter(std::vector<int>& rets) {
        NetRequest r;
        r.cmd = 8056;
        r.callback = [&rets](const NetReply& reply) { rets.push_back(reply.ret); };
        rt->gameNet->send(std::move(r));
    }

    TempDir dir;
    TestHost host;
    std::unique_ptr<testserver::TestServer> server;
    std::unique_ptr<Runtime> rt;
};

TEST_F(GameNetRuntimeTest, RebuiltRuntimeTakesTheConnectionOver) {
    rt = RarovMain::load(host.services());
    ASSERT_TRUE(rt->gameNet);
    EXPECT_EQ(&rt->gameNet->client(), processTcpClient().get());
    rt->gameNet->start(host.platform->getVokHost());
    run(0.2);
    ASSERT_TRUE(rt->gameNet->isConnected());

    std::vector<int> oldRets;
    enter(oldRets);
    // Long enough for the request to reach the server, too short for its reply, which is still
    // owed when the runtime goes.
    run(0.1);
    auto* scheduler = eng::Director::getInstance()->getScheduler();
    const std::size_t entries = scheduler->getEntryCount();
    rt.reset();
    EXPECT_LT(scheduler->getEntryCount(), entries) << "the probe and the link's entries are cancelled";
    EXPECT_EQ(processTcpClient()->pendingReplyCount(), 0u);

    rt = RarovMain::load(host.services());
    EXPECT_TRUE(rt->gameNet->isConnected());
    std::vector<int> newRets;
    enter(newRets);
    // Two seconds cover both replies. The old one falls due first and must reach nobody; the new
    // one must arrive once, with ret 0.
    run(2);
    EXPECT_TRUE(oldRets.empty());
    EXPECT_EQ(newRets, std::vector<int>{0});
    EXPECT_EQ(server->acceptedCount(), 1u);
    EXPECT_EQ(server->requestsFor(8056).size(), 2u);
}

TEST_F(GameNetRuntimeTest, HostEndStopsTheClient) {
    rt = RarovMain::load(host.services());
    rt->gameNet->start(host.platform->getVokHost());
    run(0.2);
    ASSERT_TRUE(rt->gameNet->isConnected());
    ASSERT_TRUE(host.platform->context.stopNet);
    host.platform->context.stopNet();
    run(3);
    EXPECT_FALSE(processTcpClient()->isRunning());
    EXPECT_EQ(server->openConnections(), 0u);
    EXPECT_EQ(server->acceptedCount(), 1u) << "a stopped link does not reconnect";
}

}  // namespace
}  // namespace rarov::test
