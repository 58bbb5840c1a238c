// The server link against the test server on loopback, with time on the engine's manual clock:
// each step moves the clock one frame and then lets both ends do their socket work until neither
// has anything left, so real sockets and hand-driven time stay in step.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <asio.hpp>

#include "TestServer.h"
#include "common/ET.h"
#include "common/EventArgs.h"
#include "eng/Director.h"
#include "eng/Node.h"
#include "eng/Scheduler.h"
#include "framework/event/GameEvent.h"
#include "net/Net.h"
#include "net/NetSerializer.h"
#include "net/ProtoSchema.h"
#include "net/TcpClient.h"
#include "res/GameTxt.h"
#include "support/TestRuntime.h"

namespace rarov::test {

inline constexpr const char* kTestSignKey = "loopback-signing-key";

// The rig's schema import and the test server read this same file, so both ends encode against one
// set of messages.
inline std::string schemaPath() { return std::string(RAROV_TEST_RES_DIR) + "/rarov_net.proto"; }

// A loopback port that refuses: bound once to find a free one, then closed.
inline int refusingPort() {
    asio::io_context io;
    asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    int port = a.local_endpoint().port();
    // Nothing holds the port from here on, so a test can later pass it to serve() and turn a
    // refusing address into one that accepts.
    a.close();
    return port;
}

// SetUp builds the engine, host and event recorders, then a client and a link, but no server: a
// test that needs one calls serve(). Tests advance time through step(), runFor() or runUntil(),
// and read the outcome from the recorders or from the link itself.
class GameNetRig : public ::testing::Test {
protected:
    // Tests see an event only on a frame boundary, so their usual tolerance of 0.05 s spans three
    // frames.
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        resetEngine(dir);
        director = eng::Director::getInstance();
        if (withScene()) {
            scene = eng::Scene::create();
            director->runWithScene(scene);
        }
        host = makeHost(hostSettings());
        {
            // A failed import ends SetUp here, leaving client and net null.
            auto imported = schema.import(RAROV_TEST_RES_DIR, "rarov_net.proto");
            ASSERT_TRUE(imported) << imported.error().reason;
        }
        txt.load("en");
        bus.on<ET::GLOBAL_TOAST>([this](const ToastArgs& t) { toasts.push_back(t.txt); });
        bus.on<ET::GLOBAL_WAIT_EVENT>([this](const WaitArgs& w) { waits.push_back(w.method); });
        bus.on<ET::LOGIN_NET_GOTO_LOGIN>([this] { ++opens; });
        client = std::make_shared<TcpClient>();
        net = makeNet(kTestSignKey);
    }

    void TearDown() override {
        // The link goes first, while the scheduler holding its timers and the services it points
        // to still exist.
        net.reset();
        client.reset();
        server.reset();
        director->reset();
    }

    virtual nlohmann::json hostSettings() { return {{"reObtainIP", "never"}}; }
    virtual bool withScene() { return true; }

    // Each link shares the rig's client, so a second one takes over the open connection; destroy
    // the old link before making it. The link keeps raw pointers into the rig and must not outlive
    // it.
    std::unique_ptr<Net> makeNet(const std::string& signKey) {
        Net::Services s;
        s.client = client;
        NetSerializer::Setup setup;
        setup.schema = &schema;
        setup.signKey = signKey;
        setup.version = "450";
        setup.channel = "desktop";
        setup.now = [] { return eng::Director::getInstance()->getWallTime(); };
        s.serializer = std::make_unique<NetSerializer>(setup);
        s.events = &bus;
        s.platform = host.platform.get();
        s.txt = &txt;
        return std::make_unique<Net>(std::move(s));
    }

    // A server on a free port (or the one given) playing `scenario`.
    testserver::TestServer& serve(const nlohmann::json& scenario, int port = 0) {
        testserver::TestServer::Options o;
        o.port = port;
        o.signKey = kTestSignKey;
        o.schemaPath = schemaPath();
        // Server delays run on the stepped clock too: a 0.5 s delay passes in about 30 frames,
        // however long they really take.
        o.clock = [] { return eng::Director::getInstance()->getProcessTime(); };
        server = std::make_unique<testserver::TestServer>(o);
        auto parsed = testserver::Scenario::fromJson(scenario);
        EXPECT_TRUE(parsed) << parsed.error().reason;
        // A bad scenario is recorded as a failure and the server still starts, because a fatal
        // assertion cannot be used in a function that returns a value.
        if (parsed) server->setScenario(*parsed);
        auto listening = server->listen();
        EXPECT_TRUE(listening) << listening.error().reason;
        return *server;
    }

    ServerAddress serverAddress() const { return {"127.0.0.1", server->port()}; }

    void settle() {
        // One end's output is the other's input, so passes repeat until both report no work; the
        // cap ends an exchange that never goes quiet.
        for (int i = 0; i < 1000; ++i) {
            std::size_t n = client->poll();
            if (server) n += server->poll();
            if (n == 0) return;
        }
    }

    void step(float dt = kFrame) {
        // Delivers what the test sent since the last step before the clock moves; the second call
        // delivers what the frame itself sent.
        settle();
        director->step(dt);
        settle();
    }

    double now() const { return director->getProcessTime(); }

    // Rounds up to whole frames: 0.1 s takes 6. The small margin keeps a rounding error in the
    // summed clock from adding another.
    void runFor(double seconds, float dt = kFrame) {
        const double end = now() + seconds;
        while (now() < end - 1e-9) step(dt);
    }

    // Steps until `done`, failing after `maxSeconds` of engine time or 20 s of real time.
    bool runUntil(const std::function<bool()>& done, double maxSeconds = 30, float dt = kFrame) {
        const auto wallEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const double end = now() + maxSeconds;
        // The condition is tested before the limits, so one already true costs no frame, and one
        // met on the last frame still counts.
        while (!done()) {
            if (now() > end || std::chrono::steady_clock::now() > wallEnd) return false;
            step(dt);
        }
        return true;
    }

    bool connectTo(const std::vector<ServerAddress>& list) {
        net->start(list);
        // The count of opens is not reset here, so after an earlier open only isConnected()
        // decides.
        return runUntil([&] { return net->isConnected() && opens > 0; }, 10);
    }

    std::size_t hostNotices(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& notice : host.platform->notices())
            if (notice.name == name) ++n;
        return n;
    }

    TempDir dir;
    eng::Director* director = nullptr;
    std::shared_ptr<eng::Scene> scene;
    TestHost host;
    ProtoSchema schema;
    GameTxt txt;
    GameEvent bus;
    std::shared_ptr<TcpClient> client;
    std::unique_ptr<testserver::TestServer> server;
    // Declared below the services it points to, since members are destroyed in reverse order.
    std::unique_ptr<Net> net;
    std::vector<std::string> toasts;
    std::vector<WaitMethod> waits;
    int opens = 0;
};

}  // namespace rarov::test
