// The TCP client's own promises: a reply callback runs exactly once, a late reply never passes
// for a push, a paused pump holds the time-outs and keeps only the newest pushes, and after
// stop() nothing calls back.
#include "net/TcpClient.h"

#include <poll.h>

#include "net/GameNetRig.h"

namespace rarov::test {
namespace {

class TcpClientTest : public GameNetRig {
protected:
    void SetUp() override {
        GameNetRig::SetUp();
        net.reset();  // the client alone, with a callback of the test's own
        serve({{"commands", {{"8056", {{"delay", 2}, {"message", nlohmann::json::object()}}}}}});
        client->setAddress("127.0.0.1", server->port());
        client->addEventCallback([this](const TcpEvent& ev) {
            events.push_back(ev.kind);
            if (ev.box) pushed.push_back(static_cast<int>(ev.box->cmd));
        });
        client->start();
        ASSERT_TRUE(runUntil([&] { return client->isConnected(); }, 1));
        NetSerializer::Setup s;
        s.schema = &schema;
        s.signKey = kTestSignKey;
        serializer = std::make_unique<NetSerializer>(s);
    }

    void send(double timeout) {
        client->send(
            serializer->packBox(8056), [this](const TcpEvent& ev) { replies.push_back(ev.kind); }, timeout);
    }

    int count(const std::vector<TcpEvent::Kind>& kinds, TcpEvent::Kind k) {
        return static_cast<int>(std::count(kinds.begin(), kinds.end(), k));
    }

    std::unique_ptr<NetSerializer> serializer;
    std::vector<TcpEvent::Kind> events;
    std::vector<int> pushed;
    std::vector<TcpEvent::Kind> replies;
};

TEST_F(TcpClientTest, LateReplyIsDroppedNotPushed) {
    send(1);
    runFor(3);
    EXPECT_EQ(replies, std::vector<TcpEvent::Kind>{TcpEvent::Timeout});
    EXPECT_EQ(count(events, TcpEvent::Recv), 0);
    server->push(148, nlohmann::json::object());
    runFor(0.1);
    EXPECT_EQ(count(events, TcpEvent::Recv), 1) << "a push (seq 0) still reaches the event callback";
}

// A reply that arrived while paused and was cleared away leaves its request waiting for the
// time-out, which counts only the time the pump ran.
TEST_F(TcpClientTest, ClearedReplyStillTimesOutOnTheTimeThePumpRan) {
    send(3);
    runFor(1);
    client->pauseEventPump();
    runFor(2.5);  // the reply (due at 2 s) waits
    client->clearEvents();
    client->resumeEventPump();
    runFor(1.9);
    EXPECT_TRUE(replies.empty()) << "2.9 s of running pump";
    runFor(0.2);
    EXPECT_EQ(replies, std::vector<TcpEvent::Kind>{TcpEvent::Timeout});
}

// Pushes that pile up behind a paused pump are capped; the newest stay, in order.
TEST_F(TcpClientTest, PausedPumpKeepsTheNewestPushes) {
    client->pauseEventPump();
    const int burst = static_cast<int>(TcpClient::kMaxQueuedPushes) + 44;
    for (int i = 0; i < burst; ++i) server->push(20000 + i, nullptr);
    runFor(0.5);
    EXPECT_TRUE(pushed.empty());
    EXPECT_EQ(client->queuedPushCount(), TcpClient::kMaxQueuedPushes);
    client->resumeEventPump();
    runFor(0.1);
    ASSERT_EQ(pushed.size(), TcpClient::kMaxQueuedPushes);
    EXPECT_EQ(pushed.front(), 20044);
    EXPECT_EQ(pushed.back(), 20000 + burst - 1);
    EXPECT_TRUE(std::is_sorted(pushed.begin(), pushed.end()));

    // A running pump takes every push, however many come at once.
    pushed.clear();
    for (int i = 0; i < burst; ++i) server->push(30000 + i, nullptr);
    runFor(0.2);
    EXPECT_EQ(pushed.size(), static_cast<std::size_t>(burst));
}

TEST_F(TcpClientTest, NothingCallsBackAfterStop) {
    send(1);
    server->push(148, nlohmann::json::object());
    client->pauseEventPump();
    runFor(0.2);
    client->stop();
    client->resumeEventPump();
    runFor(3);
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(count(events, TcpEvent::Recv), 0);
    EXPECT_FALSE(client->isRunning());
    EXPECT_FALSE(client->isConnected());
}

// A frame loop that sleeps between frames learns from the client what to wake for: data on the
// open socket while all is quiet, the next frame while a write is under way, and the time-out of a
// reply still waited for.
TEST_F(TcpClientTest, PlansTheLoopsWaitOnItsSocket) {
    runFor(0.1);
    eng::FrameWait quiet;
    client->planWait(quiet);
    EXPECT_EQ(quiet.seconds, eng::FrameWait::kNever);
    ASSERT_EQ(quiet.readable.size(), 1u);

    server->push(148, nlohmann::json::object());
    pollfd watched{quiet.readable[0], POLLIN, 0};
    for (int i = 0; i < 100 && ::poll(&watched, 1, 0) == 0; ++i) {
        server->poll();
        ::poll(&watched, 1, 10);
    }
    EXPECT_TRUE(watched.revents & POLLIN) << "a push makes the watched descriptor readable";
    client->poll();
    EXPECT_EQ(count(events, TcpEvent::Recv), 1);

    send(5);  // answered after 2 s
    eng::FrameWait writing;
    client->planWait(writing);
    EXPECT_TRUE(writing.nextFrame()) << "a write under way";
    runFor(0.5);
    eng::FrameWait waiting;
    client->planWait(waiting);
    EXPECT_NEAR(waiting.seconds, 4.5, 0.05) << "the reply's time-out";
    EXPECT_EQ(waiting.readable.size(), 1u);

    client->disconnect();
    eng::FrameWait closed;
    client->planWait(closed);
    EXPECT_TRUE(closed.nextFrame()) << "the Close event waits to be delivered";
    EXPECT_TRUE(closed.readable.empty());
}

}  // namespace
}  // namespace rarov::test
