// Requests, replies and pushes over a live loopback connection: time-outs (dropped replies
// included), resends, the speed probe, the paused pump, frames that close the connection, and the
// teardown of a link over a connection that stays.
#include "common/CMD.h"
#include "common/GameConstants.h"
#include "eng/Actions.h"
#include "net/GameNetRig.h"

namespace rarov::test {
namespace {

constexpr int kTimeout = GameConstants::NET_WORK_ERROR::TIMEOUT;
constexpr int kEnter = CMD::INPUT;                    // has a request and a response message
constexpr int kBroadcast = CMD::BROADCAST_OTHER_EVT;  // a push with an event

class GameNetRequestTest : public GameNetRig {
protected:
    struct Answer {
        NetReply reply;
        double at = 0;
    };

    // Connects to a server playing `commands` (command number as text -> reply or replies).
    void connect(nlohmann::json commands) {
        commands["101"] = nlohmann::json::object();  // the probe that every open sends
        serve({{"commands", commands}});
        ASSERT_TRUE(connectTo({serverAddress()}));
    }

    void sendEnter(std::vector<Answer>& answers, double timeout = 5, nlohmann::json body = nlohmann::json::object()) {
        NetRequest r;
        r.cmd = kEnter;
        r.timeout = timeout;
        r.body = std::move(body);
        r.callback = [this, &answers](const NetReply& reply) { answers.push_back({reply, now()}); };
        net->send(std::move(r));
    }
};

// Whatever happens to a reply that cannot be used, the request still gets its time-out, once.
struct DroppedReplyCase {
    const char* name;
    nlohmann::json reply;
    int ret;            // what the callback gets
    double answeredAt;  // seconds after the send
};
// Test names show the case, not the record's bytes.
void PrintTo(const DroppedReplyCase& c, std::ostream* os) { *os << c.name; }

class GameNetDroppedReplyTest : public GameNetRequestTest, public ::testing::WithParamInterface<DroppedReplyCase> {};

TEST_P(GameNetDroppedReplyTest, CallbackGetsTheReplyOrTheTimeOutOnce) {
    const DroppedReplyCase c = GetParam();
    connect({{std::to_string(kEnter), c.reply}});
    std::vector<Answer> answers;
    const double sentAt = now();
    sendEnter(answers, 3);
    runFor(6);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].reply.ret, c.ret);
    EXPECT_NEAR(answers[0].at - sentAt, c.answeredAt, 0.05);
    if (c.ret == kTimeout) {
        EXPECT_FALSE(answers[0].reply.cmd);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, GameNetDroppedReplyTest,
    ::testing::Values(DroppedReplyCase{"Good", {{"delay", 0.5}, {"message", nlohmann::json::object()}}, 0, 0.5},
                      DroppedReplyCase{"ServerError", {{"ret", 17}}, 17, 0},
                      DroppedReplyCase{"WrongSignature",
                                       {{"fault", "wrong_signature"}, {"message", nlohmann::json::object()}},
                                       kTimeout,
                                       3},
                      DroppedReplyCase{"EmptyBoxBody", {{"fault", "empty_box_body"}}, kTimeout, 3},
                      DroppedReplyCase{"BodyThatDoesNotParse", {{"fault", "bad_message"}}, kTimeout, 3},
                      DroppedReplyCase{"NoReply", {{"fault", "no_reply"}}, kTimeout, 3},
                      DroppedReplyCase{"TooLate", {{"delay", 4}, {"message", nlohmann::json::object()}}, kTimeout, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameNetRequestTest, WrongSignatureOnAReplyShowsTheCheckToast) {
    connect({{std::to_string(kEnter), {{"fault", "wrong_signature"}, {"message", nlohmann::json::object()}}}});
    std::vector<Answer> answers;
    sendEnter(answers, 1);
    runFor(0.5);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_NE(toasts[0].find(std::to_string(kEnter)), std::string::npos);
}

TEST_F(GameNetRequestTest, RequestWhileDisconnectedTimesOutAtOnce) {
    std::vector<Answer> answers;
    sendEnter(answers, 5);
    runFor(0.1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].reply.ret, kTimeout);
}

TEST_F(GameNetRequestTest, RequestWithoutCommandIsNotSent) {
    connect({});
    int called = 0;
    NetRequest r;
    r.callback = [&](const NetReply&) { ++called; };
    net->send(std::move(r));
    runFor(6);
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(server->requestsFor(0).empty());
}

// The server decodes what the client signed, and refuses a client whose key differs.
TEST_F(GameNetRequestTest, ServerChecksTheClientSignature) {
    connect({{std::to_string(kEnter), {{"message", nlohmann::json::object()}}}});
    std::vector<Answer> answers;
    sendEnter(answers, 2, {{"buyin_limit_multi", 3}, {"password", "4521"}});
    runFor(0.2);
    auto logged = server->requestsFor(kEnter);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0]["signature"], "ok");
    ASSERT_TRUE(logged[0]["request"].is_object());
    EXPECT_EQ(logged[0]["request"].value("buyin_limit_multi", 0), 3);
    EXPECT_EQ(logged[0]["request"].value("password", ""), "4521");
    EXPECT_EQ(logged[0]["envelope"]["extra"], "{\"cmd\":8056}");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].reply.ret, 0);

    // Another link over the same connection, signing with another key; the old one goes first,
    // as a rebuilt load follows its predecessor.
    net.reset();
    net = makeNet("some-other-key");
    answers.clear();
    sendEnter(answers, 2);
    runFor(3);
    logged = server->requestsFor(kEnter);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[1]["signature"], "bad");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].reply.ret, kTimeout);
}

// A box that answers no request is a push only with return code 0; only a bad signature shows
// the player a toast.
struct PushCase {
    const char* name;
    int ret;
    testserver::Fault fault;
    int dispatched;
    bool toast;
};
// Test names show the case, not the record's bytes.
void PrintTo(const PushCase& c, std::ostream* os) { *os << c.name; }

class GameNetPushTest : public GameNetRequestTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(GameNetPushTest, PushIsDispatchedOnlyWhenItIsSound) {
    const PushCase c = GetParam();
    connect({});
    std::vector<BroadcastArgs> dispatched;
    bus.on<ET::NET_BROADCAST_OTHER_EVT>([&](const BroadcastArgs& b) { dispatched.push_back(b); });
    server->push(kBroadcast, {{"nick", "Ann"}, {"content", "tables open"}}, c.ret, c.fault);
    runFor(0.2);
    ASSERT_EQ(dispatched.size(), static_cast<std::size_t>(c.dispatched));
    if (!dispatched.empty()) {
        EXPECT_EQ(dispatched[0].model.nick, "Ann");
        EXPECT_EQ(dispatched[0].model.content, "tables open");
    }
    EXPECT_EQ(toasts, c.toast ? std::vector<std::string>{txt.get("net_serializer_sign_error").value_or("") + "148"}
                              : std::vector<std::string>{});
    EXPECT_TRUE(net->isConnected());
}

INSTANTIATE_TEST_SUITE_P(Pushes, GameNetPushTest,
                         ::testing::Values(PushCase{"Sound", 0, testserver::Fault::None, 1, false},
                                           PushCase{"NonZeroReturnCode", 3, testserver::Fault::None, 0, false},
                                           PushCase{"WrongSignature", 0, testserver::Fault::WrongSignature, 0, true},
                                           PushCase{"EmptyBoxBody", 0, testserver::Fault::EmptyBoxBody, 0, false},
                                           PushCase{"BodyThatDoesNotParse", 0, testserver::Fault::BadMessage, 0,
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A frame the client cannot read closes the connection, and the cycle opens a new one.
struct BadFrameCase {
    const char* name;
    std::function<void(testserver::TestServer&)> send;
};
// Test names show the case, not the record's bytes.
void PrintTo(const BadFrameCase& c, std::ostream* os) { *os << c.name; }

class GameNetBadFrameTest : public GameNetRequestTest, public ::testing::WithParamInterface<BadFrameCase> {};

TEST_P(GameNetBadFrameTest, FrameClosesTheConnection) {
    connect({});
    int dispatched = 0;
    bus.on<ET::NET_BROADCAST_OTHER_EVT>([&](const BroadcastArgs&) { ++dispatched; });
    runFor(3);
    GetParam().send(*server);
    ASSERT_TRUE(runUntil([&] { return opens == 2; }, 1));
    EXPECT_EQ(server->acceptedCount(), 2u);
    EXPECT_EQ(dispatched, 0);
}

std::string lengthOnly(std::uint32_t length) {
    Box b;
    std::string bytes = encodeBox(b);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((length >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Frames, GameNetBadFrameTest,
                         ::testing::Values(BadFrameCase{"OverTheLimit",
                                                        [](testserver::TestServer& s) {
                                                            s.push(kBroadcast, nlohmann::json::object(), 0,
                                                                   testserver::Fault::OversizedFrame);
                                                        }},
                                           BadFrameCase{"ShorterThanItsHeader",
                                                        [](testserver::TestServer& s) { s.sendRaw(lengthOnly(3)); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A close drops what was in flight and what was waiting to be resent.
TEST_F(GameNetRequestTest, CloseDropsInFlightCallbacksAndPendingResends) {
    connect({{std::to_string(kEnter), {{"fault", "no_reply"}}}});
    std::vector<Answer> answers;
    sendEnter(answers, 5);
    int resent = 0;
    net->startResend(kEnter, [&] { ++resent; });
    step();
    ASSERT_EQ(resent, 1);
    net->startResend(kEnter, [&] { ++resent; });  // within 5 s: waits 5 s
    runFor(3);
    server->closeAll();
    runFor(8);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(resent, 1);
    EXPECT_TRUE(net->resendCmdList.empty());
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.back(), WaitMethod::Show);
}

// A scripted run of startResend for one command: when each retry runs, and which show the toast.
TEST_F(GameNetRequestTest, ResendRunsAtOnceOrWaitsFiveSeconds) {
    struct Call {
        double at;
        double runsAt;  // negative: never (cancelled by a later call)
        bool toast;
    };
    const std::vector<Call> calls = {
        {0.0, 0.0, true},    // first: next frame, with the toast
        {1.0, -1, false},    // within 5 s: waits, and is cancelled by the next call
        {3.0, 8.0, false},   // cancels the waiting one and waits another 5 s
        {10.0, 10.0, true},  // 5 s or more after the last immediate run: at once again
    };
    std::vector<double> ranAt(calls.size(), -1);
    const double t0 = now();
    std::size_t next = 0;
    while (now() - t0 < 14) {
        if (next < calls.size() && now() - t0 >= calls[next].at - 1e-9) {
            const std::size_t i = next++;
            const std::size_t toastsBefore = toasts.size();
            net->startResend(kEnter, [&, i] { ranAt[i] = now() - t0; });
            EXPECT_EQ(toasts.size() - toastsBefore, calls[i].toast ? 1u : 0u) << "call " << i;
        }
        step();
    }
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].runsAt < 0) {
            EXPECT_LT(ranAt[i], 0) << "call " << i;
        } else {
            EXPECT_NEAR(ranAt[i], calls[i].runsAt, 0.05) << "call " << i;
        }
    }
}

class GameNetNoSceneTest : public GameNetRequestTest {
protected:
    bool withScene() override { return false; }
};

TEST_F(GameNetNoSceneTest, ResendWithoutASceneIsNotScheduled) {
    int resent = 0;
    net->startResend(kEnter, [&] { ++resent; });
    runFor(6);
    EXPECT_EQ(resent, 0);
}

struct ProbeCase {
    const char* name;
    nlohmann::json reply;
    double reading;
};
// Test names show the case, not the record's bytes.
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class GameNetProbeTest : public GameNetRequestTest, public ::testing::WithParamInterface<ProbeCase> {};

// The probe reads the reply time on the monotonic clock: 0 while out, then the time it took.
TEST_P(GameNetProbeTest, ProbeReadsTheReplyTime) {
    serve({{"commands", {{"101", GetParam().reply}}}});
    ASSERT_TRUE(connectTo({serverAddress()}));
    EXPECT_EQ(net->getSpeedTestTime(), 0);
    runFor(0.1);
    EXPECT_EQ(net->getSpeedTestTime(), 0) << "a probe is out";
    runFor(6);
    EXPECT_NEAR(net->getSpeedTestTime(), GetParam().reading, 0.05);
    // The next probe goes 10 s after the first.
    runFor(4);
    EXPECT_EQ(server->requestsFor(101).size(), 2u);
    net->disconnect();
    step();
    EXPECT_EQ(net->getSpeedTestTime(), 0) << "a close stops the probe";
}

INSTANTIATE_TEST_SUITE_P(Probes, GameNetProbeTest,
                         ::testing::Values(ProbeCase{"DelayedReply", {{"delay", 0.2}}, 0.2},
                                           ProbeCase{"NoReply", {{"fault", "no_reply"}}, 5.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// What arrives while the pump is paused waits; clean() drops it before the pump resumes.
class GameNetPauseTest : public GameNetRequestTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GameNetPauseTest, CleanWhilePausedDropsWhatArrived) {
    const bool cleanBeforeResume = GetParam();
    connect({{std::to_string(kEnter), {{"delay", 0.5}, {"message", nlohmann::json::object()}}}});
    int pushes = 0;
    bus.on<ET::NET_BROADCAST_OTHER_EVT>([&](const BroadcastArgs&) { ++pushes; });
    std::vector<Answer> answers;
    sendEnter(answers, 5);
    net->pause();
    server->push(kBroadcast, nlohmann::json::object());
    runFor(1);
    EXPECT_EQ(pushes, 0);
    EXPECT_TRUE(answers.empty());
    if (cleanBeforeResume) net->clean();
    net->resume();
    runFor(6);
    EXPECT_EQ(pushes, cleanBeforeResume ? 0 : 1);
    EXPECT_EQ(answers.size(), cleanBeforeResume ? 0u : 1u);
    if (!answers.empty()) {
        EXPECT_EQ(answers[0].reply.ret, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Resume, GameNetPauseTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "CleanThenResume" : "ResumeOnly"; });

// Nothing goes out or times out in the background: a paused pump holds the speed probe and the
// time-out of a request whose reply was dropped, and both go on from where they were.
TEST_F(GameNetRequestTest, PausedPumpHoldsTheProbeAndTheTimeOuts) {
    connect({{std::to_string(kEnter), {{"fault", "wrong_signature"}, {"message", nlohmann::json::object()}}}});
    std::vector<Answer> answers;
    sendEnter(answers, 3);
    runFor(0.5);  // the reply came and was dropped: 2.5 s of the time-out are left
    const std::size_t probes = server->requestsFor(101).size();
    net->pause();
    runFor(25);
    EXPECT_TRUE(answers.empty()) << "no time-out in the background";
    EXPECT_EQ(server->requestsFor(101).size(), probes) << "no probe in the background";
    net->resume();
    runFor(2.4);
    EXPECT_TRUE(answers.empty());
    runFor(0.2);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].reply.ret, kTimeout);
    runFor(10);
    EXPECT_EQ(server->requestsFor(101).size(), probes + 1) << "the probe goes on every 10 s";
}

// A resend whose time comes in the background waits for the resume; the way back from the
// background (clean, then resume) drops it like everything else of that time.
TEST_P(GameNetPauseTest, AResendDueWhilePausedWaitsForTheResume) {
    const bool cleanBeforeResume = GetParam();
    connect({});
    int runs = 0;
    net->startResend(kEnter, [&] { ++runs; });
    step();
    ASSERT_EQ(runs, 1) << "the first resend goes at once";
    net->startResend(kEnter, [&] { ++runs; });  // within 5 s: it waits 5 s
    net->pause();
    runFor(6);
    EXPECT_EQ(runs, 1) << "nothing goes out in the background";
    if (cleanBeforeResume) net->clean();
    net->resume();
    step();
    EXPECT_EQ(runs, cleanBeforeResume ? 1 : 2);
    runFor(6);
    EXPECT_EQ(runs, cleanBeforeResume ? 1 : 2);
}

// A new load over the same connection: the old link's callbacks and timers are gone, the
// connection is not.
TEST_F(GameNetRequestTest, TeardownKeepsTheConnectionAndDropsTheRest) {
    connect({{std::to_string(kEnter), {{"delay", 1}, {"message", nlohmann::json::object()}}}});
    std::vector<Answer> answers;
    sendEnter(answers, 5);
    net->onConnectError();  // a retry pending
    ASSERT_TRUE(net->reconnectTimerId);
    const std::size_t entriesWithLink = director->getScheduler()->getEntryCount();
    net.reset();
    EXPECT_LT(director->getScheduler()->getEntryCount(), entriesWithLink);
    EXPECT_EQ(client->pendingReplyCount(), 0u);
    runFor(6);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(server->acceptedCount(), 1u);

    net = makeNet(kTestSignKey);
    EXPECT_TRUE(net->isConnected());
    sendEnter(answers, 5);
    runFor(1.5);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].reply.ret, 0);
}

}  // namespace
}  // namespace rarov::test
