// The test server end to end: signed requests in, scripted replies and stamped pushes out, on a
// schema of the test's own so that the messages carry the fields these checks read.
#include "TestServer.h"

#include <gtest/gtest.h>

#include <fstream>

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

// Runs a TcpClient and a TestServer against each other over loopback, with both polled from the
// test's own loop. Requests are packed and signed by a NetSerializer that shares the server's key
// and schema text. Replies come back through the callback given to send(), while pushes arrive
// through the client's event callback and collect in the fixture. Nothing moves unless run() is
// called, so each test sends first, then runs for a while, then checks.
const std::string kSchema =
    std::string(test::kEnvelopeSchemaHead) + R"(message GameEnterDeskReq { optional string password = 1; }
message GameEnterDeskRsp { optional int64 total_chips = 1; }
message DeskUser { optional int64 uin = 1; optional int32 seatid = 2; optional int32 status = 3; optional int64 chips = 4; }
message EvtDeskUserEnter { repeated DeskUser users = 1; optional int64 total_chips = 2; optional string fingerprint = 3; }
message EvtUserExit { optional DeskUser op_user = 1; optional string fingerprint = 2; }
)";

class TestServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetEngine(dir);
        // The temporary stream closes at the end of this statement, so the schema is fully on disk
        // before the import and the server read it.
        std::ofstream(dir.path() / "t.proto") << kSchema;
        {
            auto imported = schema.import(dir.str(), "t.proto");
            ASSERT_TRUE(imported) << imported.error().reason;
        }
        TestServer::Options o;
        o.signKey = "k";
        o.schemaPath = (dir.path() / "t.proto").string();
        // The server reads the director's time, the same clock run() waits on, so both sides agree
        // on how much time has passed.
        o.clock = [] { return eng::Director::getInstance()->getProcessTime(); };
        o.logPath = (dir.path() / "requests.jsonl").string();
        server = std::make_unique<TestServer>(o);
        auto scenario = Scenario::fromFile(RAROV_SOURCE_DIR "/tests/scenarios/enter-room.json");
        ASSERT_TRUE(scenario) << scenario.error().reason;
        server->setScenario(*scenario);
        auto listening = server->listen();
        ASSERT_TRUE(listening) << listening.error().reason;
        NetSerializer::Setup s;
        s.schema = &schema;
        s.signKey = "k";
        serializer = std::make_unique<NetSerializer>(s);
        // The port is asked for only after listen() has succeeded.
        client.setAddress("127.0.0.1", server->port());
        // Registered before start() so that the Open event cannot be missed. Boxes are copied
        // because the tests read them after the callback has returned.
        client.addEventCallback([this](const TcpEvent& ev) {
            if (ev.kind == TcpEvent::Recv) pushes.push_back(*ev.box);
            if (ev.kind == TcpEvent::Open) open = true;
        });
        client.start();
        run(0.1);
        ASSERT_TRUE(open);
    }

    // Takes seconds of director time. Each turn first polls both ends until neither has work, then
    // steps one sixtieth of a second. The limit of 100 rounds keeps a long exchange from holding
    // the clock still.
    void run(double seconds) {
        auto* d = eng::Director::getInstance();
        const double end = d->getProcessTime() + seconds;
        while (d->getProcessTime() < end) {
            for (int i = 0; i < 100 && client.poll() + server->poll() > 0; ++i) {
            }
            d->step(1.0f / 60);
        }
    }

    // The callback keeps a reference to the caller's vector, which must therefore outlive the
    // run() calls that deliver the reply. An event without a box adds nothing, so a failed request
    // shows up as a missing reply.
    void enter(std::vector<Box>& replies) {
        client.send(
            serializer->packBox(8056, {{"password", "4521"}}),
            [&](const TcpEvent& ev) {
                if (ev.box) replies.push_back(*ev.box);
            },
            5);
    }

    // Decodes the push with the client's serializer. The two bracketed texts let a failed
    // comparison show whether the push did not decode or merely lacked the field.
    std::string fingerprintOf(const Box& push) {
        auto reply = test::decodedReply(*serializer, push);
        if (!reply || !reply->model) return "(dropped)";
        return pb::getString(*reply->model, "fingerprint").value_or("(none)");
    }

    test::TempDir dir;
    // Declared before the serializer, which is set up with a pointer to it, so it is destroyed
    // later.
    ProtoSchema schema;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<NetSerializer> serializer;
    TcpClient client;
    std::vector<Box> pushes;
    bool open = false;
};

TEST_F(TestServerTest, RepliesInOrderAndStampsPushesFromItsOwnRecord) {
    std::vector<Box> replies;
    enter(replies);
    run(0.1);
    ASSERT_EQ(replies.size(), 1u);
    // The first enter is refused with 1002 and brings no pushes; the second, below, succeeds and
    // brings both.
    EXPECT_EQ(replies[0].ret, 1002);
    EXPECT_TRUE(pushes.empty());

    enter(replies);
    run(1.5);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[1].ret, 0);
    EXPECT_EQ(replies[1].cmd, 8056u);
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0].cmd, 8057u);
    EXPECT_EQ(pushes[0].seq, 0u);
    // Players are joined by commas and their uin, status and chips by ampersands. The board
    // between the bars is empty for this command, and 300 is the total.
    const std::string enterText = "1001&1030&900,1002&1050&1200||300";
    EXPECT_EQ(fingerprintOf(pushes[0]), TableRecord::md5Hex(enterText) + "#" + enterText);
    // The exit push leaves out the player who left.
    const std::string exitText = "1001&1030&900||300";
    EXPECT_EQ(fingerprintOf(pushes[1]), TableRecord::md5Hex(exitText) + "#" + exitText);

    // The last reply repeats.
    enter(replies);
    run(0.5);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[2].ret, 0);
}

TEST_F(TestServerTest, LogsEveryRequestDecodedAsJsonLines) {
    std::vector<Box> replies;
    enter(replies);
    // The scenario has no reply for 12345, yet the request must still be logged, marked as not
    // scripted.
    client.send(
        serializer->packBox(12345), [](const TcpEvent&) {}, 1);
    run(0.2);
    ASSERT_EQ(server->requests().size(), 2u);
    EXPECT_EQ(server->requests()[0]["request"]["password"], "4521");
    EXPECT_EQ(server->requests()[1]["scripted"], false);

    std::ifstream in(dir.path() / "requests.jsonl");
    std::vector<nlohmann::json> lines;
    // Each line must be a whole JSON object by itself; parse() throws on a broken one, which fails
    // the test.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["cmd"], 8056);
    EXPECT_EQ(lines[0]["signature"], "ok");
    // The log holds the envelope's fields but never its signature.
    EXPECT_FALSE(lines[0]["envelope"].contains("sign"));
}

TEST(TestServerOptionsTest, ListensOnLoopbackOnly) {
    TestServer::Options o;
    // This address means every network interface. Building the server with it is allowed; listen()
    // is what must refuse, with a reason that mentions loopback.
    o.host = "0.0.0.0";
    o.schemaPath = std::string(RAROV_TEST_RES_DIR) + "/rarov_net.proto";
    TestServer server(o);
    auto listening = server.listen();
    ASSERT_FALSE(listening);
    EXPECT_NE(listening.error().reason.find("loopback"), std::string::npos);
}

}  // namespace
}  // namespace rarov::testserver
