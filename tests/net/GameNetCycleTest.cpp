// The address cycle: three tries per address with 2-second pauses after failures, the try count
// after an open, the host asked when every address has failed, and reconnection after a close.
#include "net/GameNetRig.h"

namespace rarov::test {
namespace {

class GameNetCycleTest : public GameNetRig {
protected:
    struct Try {
        int port;
        double at;
    };
    // Records each try (its port and time) while stepping.
    std::vector<Try> watchTries(const std::function<bool()>& until, double maxSeconds) {
        std::vector<Try> tries;
        int seen = net->connectTryTimes;
        auto record = [&] {
            if (net->connectTryTimes != seen) {
                seen = net->connectTryTimes;
                tries.push_back({net->currPort.value_or(0), now()});
            }
            return until();
        };
        EXPECT_TRUE(runUntil(record, maxSeconds));
        return tries;
    }
};

TEST_F(GameNetCycleTest, ThreeRefusingAddressesGetThreeTriesEachThenTheHostIsAsked) {
    const std::vector<ServerAddress> list = {
        {"127.0.0.1", refusingPort()}, {"127.0.0.1", refusingPort()}, {"127.0.0.1", refusingPort()}};
    net->start(list);
    std::vector<Try> tries = {{net->currPort.value_or(0), now()}};
    auto more = watchTries([&] { return hostNotices("requestVokReObtainIP") > 0; }, 30);
    tries.insert(tries.end(), more.begin(), more.end());

    ASSERT_EQ(tries.size(), 9u);
    for (std::size_t i = 0; i < tries.size(); ++i) {
        EXPECT_EQ(tries[i].port, list[i / 3].port) << "try " << i + 1;
        if (i > 0) {
            EXPECT_NEAR(tries[i].at - tries[i - 1].at, 2.0, 0.05) << "pause before try " << i + 1;
        }
    }
    // The host is asked once the ninth try has failed and its pause has passed.
    EXPECT_TRUE(net->isReqReObtainIPing);
    EXPECT_EQ(hostNotices("requestVokReObtainIP"), 1u);
    EXPECT_FALSE(net->connect());
}

// Two errors within the 2-second pause give one retry, not two.
TEST_F(GameNetCycleTest, ErrorsWhileARetryIsPendingChangeNothing) {
    net->start({{"127.0.0.1", refusingPort()}, {"127.0.0.1", refusingPort()}});
    ASSERT_TRUE(runUntil([&] { return net->reconnectTimerId.has_value(); }, 1));
    const double failedAt = now();
    runFor(1.0);
    net->onConnectError();
    net->onConnectError();
    runFor(0.9);
    EXPECT_EQ(net->connectTryTimes, 1);
    ASSERT_TRUE(runUntil([&] { return net->connectTryTimes == 2; }, 1));
    EXPECT_NEAR(now() - failedAt, 2.0, 0.05);
    // The second try fails too, and its own pause follows: no try in between.
    runFor(1.5);
    EXPECT_EQ(net->connectTryTimes, 2);
}

struct OpenCloseCase {
    const char* name;
    int addresses;
    int servingAddress;   // 1-based: the one that accepts
    int openOnTry;        // the try of the cycle that opens
    int nextAddress;      // 1-based address of the try after the close; 0: the host is asked
    bool reportsAddress;  // the host is told of the working address
};
// Test names show the case, not the record's bytes.
void PrintTo(const OpenCloseCase& c, std::ostream* os) { *os << c.name; }

class GameNetOpenCloseTest : public GameNetCycleTest, public ::testing::WithParamInterface<OpenCloseCase> {};

TEST_P(GameNetOpenCloseTest, TryAfterACloseFollowsTheCountOfTheOpen) {
    const OpenCloseCase c = GetParam();
    std::vector<ServerAddress> list;
    for (int i = 0; i < c.addresses; ++i) list.push_back({"127.0.0.1", refusingPort()});
    const int servingPort = list[c.servingAddress - 1].port;

    const nlohmann::json scenario = {{"commands", {{"101", {{"delay", 0}}}}}};
    if (c.openOnTry == 1) {
        serve(scenario, servingPort);
        net->start(list);
    } else {
        net->start(list);
        // Fail every try before the opening one, then listen in the pause before it.
        ASSERT_TRUE(runUntil([&] { return net->connectTryTimes == c.openOnTry - 1 && net->reconnectTimerId; }, 30));
        serve(scenario, servingPort);
    }
    ASSERT_TRUE(runUntil([&] { return net->isConnected() && opens == 1; }, 3));
    EXPECT_EQ(net->currPort, servingPort);
    EXPECT_EQ(net->connectTryTimes % 3, 0) << "the count is rounded down to a whole address";
    EXPECT_EQ(hostNotices("updateVokHostAndPort"), c.reportsAddress ? 1u : 0u);

    runFor(3);  // a connection that lived a while: the next try is not held back
    const int countBefore = net->connectTryTimes;
    server->closeAll();
    // A try that reaches the server opens at once and rounds the count back: count the second open too.
    ASSERT_TRUE(
        runUntil([&] { return net->connectTryTimes != countBefore || opens == 2 || net->isReqReObtainIPing; }, 0.2));
    if (c.nextAddress == 0) {
        EXPECT_TRUE(net->isReqReObtainIPing);
        EXPECT_EQ(hostNotices("requestVokReObtainIP"), 1u);
    } else {
        EXPECT_EQ(net->currPort, list[c.nextAddress - 1].port);
    }
    EXPECT_FALSE(waits.empty());
    EXPECT_EQ(waits.back(), WaitMethod::Show);
}

INSTANTIATE_TEST_SUITE_P(Cases, GameNetOpenCloseTest,
                         ::testing::Values(OpenCloseCase{"SecondTryOfAddress2StaysOnAddress2", 2, 2, 5, 2, true},
                                           OpenCloseCase{"ThirdTryOfAddress1MovesToAddress2", 2, 1, 3, 2, false},
                                           OpenCloseCase{"ThirdTryOfTheLastAddressAsksTheHost", 2, 2, 6, 0, true},
                                           OpenCloseCase{"FirstTryOfAddress1StaysOnAddress1", 2, 1, 1, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A server that accepts and drops at once must not spin the loop: the next try waits 2 s.
TEST_F(GameNetCycleTest, ConnectionClosedRightAfterOpeningWaitsBeforeTheNextTry) {
    serve({{"onConnect", {{{"after", 0}, {"close", true}}}}});
    net->start({serverAddress()});
    runFor(6.5);
    EXPECT_GE(server->acceptedCount(), 3u);
    EXPECT_LE(server->acceptedCount(), 4u);
}

// The host's answer is handled on the scheduler: no game scene is needed.
struct AnswerCase {
    const char* name;
    const char* mode;  // the desktop host: "refresh" answers 0, "fail" answers -1
    bool hostHasAddresses;
    bool expectIpChange;
    bool expectServerStop;
    bool expectNewCycle;
};
// Test names show the case, not the record's bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class GameNetAnswerTest : public GameNetCycleTest, public ::testing::WithParamInterface<AnswerCase> {
protected:
    nlohmann::json hostSettings() override {
        nlohmann::json hosts = nlohmann::json::array();
        if (GetParam().hostHasAddresses) hosts.push_back({{"ip", "127.0.0.1"}, {"port", refusingPort()}});
        return {{"reObtainIP", GetParam().mode}, {"reObtainHosts", hosts}};
    }
    bool withScene() override { return false; }
};

TEST_P(GameNetAnswerTest, AnswerIsHandledWithoutAScene) {
    const AnswerCase c = GetParam();
    ASSERT_EQ(director->getRunningScene(), nullptr);
    int ipChanges = 0, stopTips = 0;
    bus.on<ET::LOGIN_NET_IP_CHANGE>([&] { ++ipChanges; });
    bus.on<ET::GAME_SERVER_STOPING_TIP>([&] { ++stopTips; });

    const std::vector<ServerAddress> list = {{"127.0.0.1", refusingPort()}};
    net->start(list);
    ASSERT_TRUE(runUntil([&] { return hostNotices("requestVokReObtainIP") == 1; }, 10));
    const int triesAtAsk = net->connectTryTimes;
    runFor(2.5);

    EXPECT_FALSE(net->isReqReObtainIPing);
    EXPECT_EQ(ipChanges, c.expectIpChange ? 1 : 0);
    EXPECT_EQ(stopTips, c.expectServerStop ? 1 : 0);
    EXPECT_EQ(hostNotices("notifyVokError"), c.expectServerStop ? 1u : 0u);
    if (c.expectServerStop) {
        EXPECT_EQ(toasts.size(), 1u);
    }
    if (c.expectNewCycle) {
        EXPECT_EQ(triesAtAsk, 3);
        EXPECT_LT(net->connectTryTimes, 3) << "a new cycle starts at the first address";
        EXPECT_EQ(net->addressList, list);
    } else {
        EXPECT_EQ(net->connectTryTimes, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, GameNetAnswerTest,
                         ::testing::Values(AnswerCase{"NewAddresses", "refresh", true, true, false, false},
                                           AnswerCase{"NoAddressesMeansTheServerStops", "refresh", false, false, true,
                                                      false},
                                           AnswerCase{"FailureStartsTheCycleAgain", "fail", true, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rarov::test
