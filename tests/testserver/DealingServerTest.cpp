// The test server in its dealing mode, on loopback with the shipped schema: the dealer answers
// what the scenario does not script, a reply goes out before the pushes it causes, only the
// connections that entered the table hear it (by the numbers of the table's kind), and every push
// is logged.
#include "TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "common/CMD.h"
#include "eng/Director.h"
#include "net/NetSerializer.h"
#include "net/Pb.h"
#include "net/ProtoSchema.h"
#include "net/TcpClient.h"
#include "support/DecodedReply.h"
#include "support/GameSchema.h"
#include "support/TestRuntime.h"

namespace rarov::testserver {
namespace {

using nlohmann::json;

// The server and the serializer are given the same key; requests packed with another one would not
// match what the server expects.
constexpr const char* kKey = "dealing-server-key";
constexpr std::int64_t kPlayer = 20110042;

// One client connection and what arrived on it, replies and pushes in one list, in order.
struct Link {
    TcpClient client;
    // Both kinds share one list because their order is what the tests check. The pushes are also
    // kept whole beside it, for decoding later.
    std::vector<std::string> arrivals;  // "reply 8056", "push 8057"
    std::vector<Box> pushes;
    bool open = false;
};

// Server and clients live in one thread and move when run() polls them. Between two calls of run()
// or request() nothing arrives, so a test can look at a link's lists without them changing under
// it.
class DealingServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetEngine(dir);
        std::string error;
        schema = test::loadGameSchema(&error);
        ASSERT_TRUE(schema) << error;
        NetSerializer::Setup s;
        // A plain pointer: the fixture keeps the schema alive for as long as the serializer uses
        // it.
        s.schema = schema.get();
        s.signKey = kKey;
        serializer = std::make_unique<NetSerializer>(s);
    }

    // To be called once and before connect(), which needs the server's port. With bots at -1 both
    // other seats are filled and one login can sit; with 1 there is room for two logins. The
    // delays are seconds by command number.
    void serve(const json& scenario = json::object(), int bots = -1, std::map<int, double> delays = {},
               TableKind kind = TableKind::holdem()) {
        TestServer::Options o;
        o.signKey = kKey;
        o.schemaPath = std::string(RAROV_TEST_RES_DIR) + "/rarov_net.proto";
        // The server reads the same clock that run() moves forward, so dealing pauses and reply
        // delays pass in simulated time and not while the test waits.
        o.clock = [] { return eng::Director::getInstance()->getProcessTime(); };
        o.logPath = (dir.path() / "requests.jsonl").string();
        o.pushLogPath = (dir.path() / "pushes.jsonl").string();
        DealerOptions d;
        d.seats = 3;
        d.botStyle = BotStyle::Passive;
        d.playerUin = kPlayer;
        d.bots = bots;
        d.kind = std::move(kind);
        o.deal = d;
        o.delays = std::move(delays);
        server = std::make_unique<TestServer>(o);
        auto parsed = Scenario::fromJson(scenario);
        ASSERT_TRUE(parsed) << parsed.error().reason;
        // Set before listening, so no request can reach the server ahead of its script.
        server->setScenario(*parsed);
        auto listening = server->listen();
        ASSERT_TRUE(listening) << listening.error().reason;
    }

    Link& connect() {
        // Each link is held by pointer. The callback below and the caller both keep a reference to
        // it, and the vector moving its elements as more links are added would otherwise leave
        // them dangling.
        links.push_back(std::make_unique<Link>());
        Link& l = *links.back();
        l.client.setAddress("127.0.0.1", server->port());
        // Registered before the client starts, or the event that sets `open` could be missed.
        l.client.addEventCallback([&l](const TcpEvent& ev) {
            if (ev.kind == TcpEvent::Open) l.open = true;
            if (ev.kind == TcpEvent::Recv) {
                l.arrivals.push_back("push " + std::to_string(ev.box->cmd));
                l.pushes.push_back(*ev.box);
            }
        });
        l.client.start();
        run(0.1);
        EXPECT_TRUE(l.open);
        return l;
    }

    // Gives the decoded reply, or nothing if none came in time. A refusal is a reply too: it has a
    // code in ret and no model.
    std::optional<NetReply> request(Link& l, int cmd, const json& body = json::object()) {
        std::optional<NetReply> got;
        l.client.send(
            serializer->packBox(cmd, body),
            [&](const TcpEvent& ev) {
                // An event without a box brings no answer, so the result stays empty and the
                // caller's assertion reports it.
                if (!ev.box) return;
                l.arrivals.push_back("reply " + std::to_string(ev.box->cmd));
                got = test::decodedReply(*serializer, *ev.box);
            },
            5);
        // 400 steps of a sixtieth are about 6.7 seconds, longer than the 5 given to the send. The
        // callback writes to a local variable, so the wait has to outlast the time in which it may
        // still be called.
        for (int i = 0; i < 400 && !got; ++i) run(1.0 / 60);
        return got;
    }

    void run(double seconds) {
        auto* d = eng::Director::getInstance();
        const double end = d->getProcessTime() + seconds;
        while (d->getProcessTime() < end) {
            // Polls until neither side has anything to do, so a request and its reply can pass
            // within one step of the clock. The bound of 100 lets time go on even if the traffic
            // never dries up.
            for (int i = 0; i < 100; ++i) {
                std::size_t n = server->poll();
                for (auto& l : links) n += l->client.poll();
                if (n == 0) break;
            }
            d->step(1.0f / 60);
        }
    }

    std::vector<json> lines(const char* file) const {
        std::ifstream in(dir.path() / file);
        std::vector<json> out;
        // One JSON value a line. A line that doesn't parse throws and fails the test.
        for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
        return out;
    }

    // The order matters, as members are destroyed from the last to the first: the clients go
    // before the server, the serializer before the schema it points to, and the directory with the
    // logs after all that may write there.
    test::TempDir dir;
    std::unique_ptr<ProtoSchema> schema;
    std::unique_ptr<NetSerializer> serializer;
    std::unique_ptr<TestServer> server;
    std::vector<std::unique_ptr<Link>> links;
};

TEST_F(DealingServerTest, TheTableHearsItsPushesAfterTheReplies) {
    serve();
    Link& player = connect();
    // Connects but never enters the table. It is there to show that an open connection alone gets
    // no pushes.
    Link& other = connect();

    auto login = request(player, CMD::CMD_VOK_USER_REG, {{"openid", "20110042"}});
    ASSERT_TRUE(login && login->model);
    EXPECT_EQ(pb::getInt(*login->model, "uin"), kPlayer);
    EXPECT_GT(pb::size(*login->model, "error_list"), 10) << "the texts of the dealer's codes";

    auto entered = request(player, CMD::INPUT);
    ASSERT_TRUE(entered && entered->model);
    EXPECT_EQ(pb::getInt(*entered->model, "game_type"), 50);
    auto sat = request(player, CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 0}, {"carry_chips", 2000}});
    ASSERT_TRUE(sat);
    EXPECT_EQ(sat->ret, 0);
    run(5);

    // The enter push follows the enter reply, the sit push the sit reply; the hand starts later.
    const std::vector<std::string> opening(player.arrivals.begin(), player.arrivals.begin() + 6);
    // Login, enter and sit down with the pushes they cause, then the start of the hand. The
    // comparison stops at six arrivals because what follows depends on how the bots play.
    EXPECT_EQ(opening, (std::vector<std::string>{"reply 19", "reply 8056", "push 8057", "reply 8011", "push 8007",
                                                 "push 8095"}));
    // Index 2 is the start push: the enter push and the sit push came before it.
    auto start = test::decodedReply(*serializer, player.pushes[2]);
    ASSERT_TRUE(start && start->model);
    EXPECT_EQ(pb::size(*start->model, "users"), 3);
    EXPECT_NE(pb::getString(*start->model, "fingerprint").value_or("").find('#'), std::string::npos);
    EXPECT_TRUE(other.pushes.empty()) << "a connection that did not enter hears nothing of the table";

    // A refused request gets its code and no body.
    auto refused = request(player, CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 1}, {"carry_chips", 2000}});
    ASSERT_TRUE(refused);
    // Seat 1 belongs to a bot, but the player's own seat is looked at first, so this code comes
    // and not the one for a taken seat.
    EXPECT_EQ(refused->ret, Dealer::ALREADY_SEATED);
    EXPECT_FALSE(refused->model);

    // Both logs: the requests as today, the pushes beside them.
    const auto requests = lines("requests.jsonl");
    // Login, enter, sit down and the refused second try: a refused request is logged like the
    // others. Index 1 below is therefore the request to enter.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1]["cmd"], CMD::INPUT);
    EXPECT_EQ(requests[1]["dealt"], true);
    const auto pushed = lines("pushes.jsonl");
    // The counts can be equal because one connection is listening. The other one got nothing, so
    // each line of the log belongs to a push the player received.
    ASSERT_EQ(pushed.size(), player.pushes.size());
    ASSERT_EQ(server->pushes().size(), pushed.size());
    EXPECT_EQ(pushed[0]["push"], CMD::INPUT_GAME_EVT);
    EXPECT_EQ(pushed[0]["message"]["op_uin"], kPlayer);
}

TEST_F(DealingServerTest, TheScenarioStillAnswersWhatItScripts) {
    // Command 19 is the login. Entering isn't scripted, so the two requests below are answered
    // from different sources on the same connection.
    serve({{"commands", {{"19", {{"message", {{"uin", 777}, {"nick", "scripted"}}}}}}}});
    Link& player = connect();
    auto login = request(player, CMD::CMD_VOK_USER_REG);
    ASSERT_TRUE(login && login->model);
    EXPECT_EQ(pb::getInt(*login->model, "uin"), 777);
    auto entered = request(player, CMD::INPUT);
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->ret, 0) << "the table command still goes to the dealer";
}

// The cards of each player in a start push, by uin.
std::map<std::int64_t, std::vector<std::int64_t>> cardsIn(const pb::Message& start) {
    std::map<std::int64_t, std::vector<std::int64_t>> out;
    // A user without a uin is filed under 0, where the lookups by player don't find it.
    for (const auto* u : pb::repeated(start, "users"))
        out[pb::getInt(*u, "uin").value_or(0)] = pb::repeatedInts(*u, "cards");
    return out;
}

TEST_F(DealingServerTest, TwoLoginsPlayOneTableAndAThirdWatches) {
    // One bot in three seats leaves two for the logins. It sits at seat 1, which is why the
    // players below take 0 and 2.
    serve(json::object(), 1);
    Link& first = connect();
    Link& second = connect();
    Link& watcher = connect();
    // The second connection logs in first, on purpose: who a client is has to follow from its
    // openid and not from the order of the logins.
    auto login = request(second, CMD::CMD_VOK_USER_REG, {{"openid", "20110043"}});
    ASSERT_TRUE(login && login->model);
    EXPECT_EQ(pb::getInt(*login->model, "uin"), 20110043);
    ASSERT_TRUE(request(first, CMD::CMD_VOK_USER_REG, {{"openid", "20110042"}}));
    ASSERT_TRUE(request(watcher, CMD::CMD_VOK_USER_REG, {{"openid", "20110044"}}));

    ASSERT_EQ(request(first, CMD::INPUT)->ret, 0);
    ASSERT_EQ(request(second, CMD::INPUT)->ret, 0);
    ASSERT_EQ(request(first, CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 0}, {"carry_chips", 2000}})->ret, 0);
    ASSERT_EQ(request(second, CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 2}, {"carry_chips", 2000}})->ret, 0);
    // The watcher enters without sitting down, and does so before the hand starts, as it needs to
    // get the start push as well.
    ASSERT_EQ(request(watcher, CMD::INPUT)->ret, 0);
    run(3);

    // Each connection got the start push of the hand, with its own cards only.
    auto startOf = [&](Link& l) -> std::optional<NetReply> {
        for (const Box& b : l.pushes)
            if (b.cmd == CMD::GAME_STAR_EVT) return test::decodedReply(*serializer, b);
        return std::nullopt;
    };
    const auto a = startOf(first), b = startOf(second), w = startOf(watcher);
    ASSERT_TRUE(a && a->model && b && b->model && w && w->model);
    const auto seenByA = cardsIn(*a->model), seenByB = cardsIn(*b->model), seenByW = cardsIn(*w->model);
    // How the start push shows a hand the receiver may not see: the player stays listed, with two
    // cards of -1.
    const std::vector<std::int64_t> down{-1, -1};
    ASSERT_EQ(seenByA.size(), 3u);
    EXPECT_NE(seenByA.at(kPlayer), down);
    EXPECT_EQ(seenByA.at(20110043), down);
    EXPECT_EQ(seenByB.at(kPlayer), down);
    EXPECT_NE(seenByB.at(20110043), down);
    // Rules out that both players see real cards but the same ones, which the two checks before it
    // would let through.
    EXPECT_NE(seenByB.at(20110043), seenByA.at(kPlayer));
    EXPECT_EQ(seenByW.at(kPlayer), down);
    EXPECT_EQ(seenByW.at(20110043), down);
    const auto* infoA = pb::getMessage(*a->model, "play_info");
    const auto* infoW = pb::getMessage(*w->model, "play_info");
    ASSERT_TRUE(infoA && infoW);
    EXPECT_EQ(pb::size(*infoA, "cards"), 2);
    // The message for the watcher still contains play_info, as asserted above, but with no cards
    // in it.
    EXPECT_EQ(pb::size(*infoW, "cards"), 0);
    // The same fingerprint reaches all three.
    EXPECT_EQ(pb::getString(*a->model, "fingerprint"), pb::getString(*b->model, "fingerprint"));
    // The cards differ from one receiver to the next while this text is the same, so it can't
    // depend on whose view the push was made for.
    EXPECT_EQ(pb::getString(*a->model, "fingerprint"), pb::getString(*w->model, "fingerprint"));

    // A request of one client is answered to it alone and moves nothing at the table.
    const std::size_t before = watcher.pushes.size();
    ASSERT_TRUE(request(first, CMD::CMD_STAT_POP_CONFIRM_FOLD_REQ));
    EXPECT_EQ(watcher.pushes.size(), before);
    EXPECT_EQ(std::count(second.arrivals.begin(), second.arrivals.end(), "reply 8045"), 0);
    EXPECT_EQ(std::count(first.arrivals.begin(), first.arrivals.end(), "reply 8045"), 1);
}

TEST_F(DealingServerTest, AChatLineIsEchoedToTheSenderAfterItsReplyAndToTheOthers) {
    serve(json::object(), 1);
    Link& first = connect();
    Link& second = connect();
    ASSERT_TRUE(request(first, CMD::CMD_VOK_USER_REG, {{"openid", "20110042"}}));
    ASSERT_TRUE(request(second, CMD::CMD_VOK_USER_REG, {{"openid", "20110043"}}));
    ASSERT_EQ(request(first, CMD::INPUT)->ret, 0);
    ASSERT_EQ(request(second, CMD::INPUT)->ret, 0);
    // Drops what entering brought, so the lists below hold the chat alone. Nobody has sat down and
    // there is a single bot, so no hand is running that could mix in pushes of its own.
    first.arrivals.clear();
    second.arrivals.clear();
    first.pushes.clear();

    auto said = request(first, CMD::CHAT, {{"content_type", 2}, {"content", "hello"}});
    ASSERT_TRUE(said);
    EXPECT_EQ(said->ret, 0);
    // request() returns as soon as the sender has its reply. The other connection may need a
    // little longer to get its copy.
    run(0.2);
    // The sender's reply, then its own line: the module shows the line only when the echo comes.
    EXPECT_EQ(first.arrivals, (std::vector<std::string>{"reply 8070", "push 8071"}));
    EXPECT_EQ(second.arrivals, (std::vector<std::string>{"push 8071"}));
    auto echo = test::decodedReply(*serializer, first.pushes.at(0));
    ASSERT_TRUE(echo && echo->model);
    EXPECT_EQ(pb::getInt(*echo->model, "op_uin"), kPlayer);
    EXPECT_EQ(pb::getString(*echo->model, "content"), "hello");
    EXPECT_EQ(pb::getString(*echo->model, "nick"), "desktop");
}

TEST_F(DealingServerTest, ACommandGivenADelayIsAnsweredThatLate) {
    // The delay is given to one command alone; the request to sit down below shows that the rest
    // of the table isn't slowed by it.
    serve(json::object(), -1, {{CMD::CMD_STAT_POP_CONFIRM_FOLD_REQ, 1.5}});
    Link& player = connect();
    ASSERT_EQ(request(player, CMD::INPUT)->ret, 0);
    auto* d = eng::Director::getInstance();
    double asked = d->getProcessTime();
    ASSERT_TRUE(request(player, CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 0}, {"carry_chips", 2000}}));
    EXPECT_LT(d->getProcessTime() - asked, 0.5) << "other commands are answered at once";
    asked = d->getProcessTime();
    auto late = request(player, CMD::CMD_STAT_POP_CONFIRM_FOLD_REQ);
    ASSERT_TRUE(late && late->model);
    EXPECT_GE(d->getProcessTime() - asked, 1.5);
    // The upper bound matters as well: 1.5 seconds and a few steps of polling stay well under 2,
    // so the delay is applied once and not twice.
    EXPECT_LT(d->getProcessTime() - asked, 2.0);
    EXPECT_EQ(pb::getInt(*late->model, "confirm_fold_flag"), 0);
    EXPECT_EQ(server->requestsFor(CMD::CMD_STAT_POP_CONFIRM_FOLD_REQ).at(0)["delay"], 1.5);
}

TEST_F(DealingServerTest, AnOmahaTableTalksByTheOmahaNumbers) {
    serve(json::object(), -1, {}, TableKind::omaha());
    Link& player = connect();
    auto entered = request(player, CMD::CMD_OMAHA_USER_ENTER_DESK);
    ASSERT_TRUE(entered && entered->model);
    // 52 here, where the hold'em table of the first test answers 50. It shows that the kind given
    // to serve() reached the dealer.
    EXPECT_EQ(pb::getInt(*entered->model, "game_type"), 52);
    auto sat = request(player, CMD::CMD_OMAHA_GAME_USER_SIT_DOWN, {{"seat_id", 0}, {"carry_chips", 2000}});
    ASSERT_TRUE(sat);
    EXPECT_EQ(sat->ret, 0);
    run(5);
    // The start push has the same number as at a hold'em table, although entering, sitting down
    // and leaving go by their own.
    const auto start = std::find_if(player.pushes.begin(), player.pushes.end(),
                                    [](const Box& b) { return b.cmd == CMD::GAME_STAR_EVT; });
    ASSERT_NE(start, player.pushes.end()) << "the hand started";
    auto decoded = test::decodedReply(*serializer, *start);
    ASSERT_TRUE(decoded && decoded->model);
    const auto* info = pb::getMessage(*decoded->model, "play_info");
    ASSERT_TRUE(info);
    EXPECT_EQ(pb::size(*info, "cards"), 4);

    // Leaving by the Omaha number ends the pushes to the connection.
    auto left = request(player, CMD::CMD_OMAHA_GAME_EXIT_DESK);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->ret, 0);
    // Counted after the reply to leaving. The hand was under way, so ten more seconds give the
    // table time to send further pushes if the connection were still on its list.
    const auto heard = player.pushes.size();
    run(10);
    EXPECT_EQ(player.pushes.size(), heard);
}

}  // namespace
}  // namespace rarov::testserver
