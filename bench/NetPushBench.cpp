// Decoding and dispatching a burst of 1,000 table pushes (each a signed envelope around a
// nine-player enter push): from bytes already received, and end to end over loopback.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "TestServer.h"
#include "common/ET.h"
#include "eng/Director.h"
#include "framework/event/GameEvent.h"
#include "framework/log/Log.h"
#include "net/Net.h"
#include "net/NetSerializer.h"
#include "net/ProtoSchema.h"
#include "net/TcpClient.h"

namespace {

// Measures the client's receive path by running a pre-encoded stream of pushes through a real Net
// and counting the events that come out. Bed writes and imports the schema, wires serializer,
// client and bus into the Net, and counts replies that carry a model. One benchmark splits the
// stream with a BoxDeframer and hands the boxes to onMsg(); the other has a test server send the
// same bytes while one thread polls both ends. Both encode the stream before timing and compare
// the count with kBurst after each round, so a lost push shows as an error, not as a faster
// figure.
constexpr int kBurst = 1000;
constexpr int kEnterPush = 8057;

constexpr const char* kSchema = R"(syntax = "proto2";
package rarov.net.proto;
message SafeShell {
  optional int32 sign_type = 1; optional int32 encrypt_type = 2; optional int64 uid = 3;
  optional int64 random = 4; optional int64 time = 5; optional double time_zone = 6;
  optional string version = 7; optional string channel = 8; optional string extra = 9;
  optional bytes body = 10; optional string sign = 11;
}
message DeskUser {
  optional int64 uin = 1; optional int32 seatid = 2; optional int32 status = 3; optional int64 chips = 4;
  optional string nick = 5; optional int64 round_chips = 6; repeated int32 cards = 7;
}
message EvtDeskUserEnter {
  repeated DeskUser users = 1; optional int64 total_chips = 2; optional string fingerprint = 3;
  repeated int32 share_cards = 4; optional int64 next_uin = 5;
}
)";

struct Bed {
    // Members are destroyed in reverse order, so the schema and the bus, which the Net's services
    // point to, must stay declared above net.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "rarov_bench_net";
    rarov::ProtoSchema schema;
    rarov::GameEvent bus;
    std::shared_ptr<rarov::TcpClient> client = std::make_shared<rarov::TcpClient>();
    std::unique_ptr<rarov::Net> net;
    std::unique_ptr<rarov::testserver::TestServer> server;
    int dispatched = 0;

    Bed() {
        std::filesystem::create_directories(dir);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before import() reads it.
        std::ofstream(dir / "bench.proto") << kSchema;
        if (auto imported = schema.import(dir.string(), "bench.proto"); !imported)
            throw std::runtime_error(imported.error().reason);
        auto* d = eng::Director::getInstance();
        d->reset();
        rarov::Net::Services s;
        s.client = client;
        rarov::NetSerializer::Setup setup;
        setup.schema = &schema;
        // burst() and serverOptions() repeat this key; change all three together.
        setup.signKey = "bench-key";
        s.serializer = std::make_unique<rarov::NetSerializer>(setup);
        s.events = &bus;
        net = std::make_unique<rarov::Net>(std::move(s));
        // The handler captures this, so a Bed has to stay where it was built; its own destructor
        // and its unique_ptr members already rule out moving and copying.
        bus.on<rarov::ET::NET_INPUT_GAME_EVT>([this](const rarov::NetReply& r) {
            if (r.model) ++dispatched;
        });
    }
    ~Bed() {
        net.reset();
        std::filesystem::remove_all(dir);
    }

    // The index shifts the amounts so that the pushes differ: in push 10 the player at seat 3 has
    // 1000 + 10 + 3 = 1013 chips and total_chips is 190. next_uin 100003 is that same player.
    static nlohmann::json push(int i) {
        nlohmann::json users = nlohmann::json::array();
        for (int s = 0; s < 9; ++s)
            users.push_back({{"uin", 100000 + s},
                             {"seatid", s},
                             {"status", 1030},
                             {"chips", 1000 + i + s},
                             {"nick", "player" + std::to_string(s)},
                             {"round_chips", 20},
                             {"cards", {-1, -1}}});
        return {{"users", users},
                {"total_chips", 180 + i},
                {"share_cards", {12, 33, 7}},
                {"next_uin", 100003},
                {"fingerprint", "0123456789abcdef0123456789abcdef#100000&1030&1000"}};
    }

    // 1,000 framed pushes, signed as the server signs them.
    std::string burst() {
        rarov::NetSerializer::Setup setup;
        setup.schema = &schema;
        setup.signKey = "bench-key";
        rarov::NetSerializer signer(setup);
        // The message type is looked up by command, so the name registered for kEnterPush must be
        // one that kSchema defines.
        const std::string* name = signer.pbAdapter().findPBNameByCmd(rarov::PBAdapter::Method::Rsp, kEnterPush);
        std::string stream;
        for (int i = 0; i < kBurst; ++i) {
            auto msg = schema.newMessage(*name);
            signer.packPB(*msg, push(i));
            rarov::Box box;
            box.cmd = kEnterPush;
            // Encoding goes from the inside out: the push is serialized, wrapped in the signed
            // envelope, then framed. Frames are appended back to back, which leaves the reader to
            // find their boundaries.
            box.body = signer.packSafeShell(msg->SerializeAsString(), kEnterPush);
            stream += rarov::encodeBox(box);
        }
        return stream;
    }

    rarov::testserver::TestServer::Options serverOptions() const {
        rarov::testserver::TestServer::Options o;
        o.signKey = "bench-key";
        // The file lasts as long as the Bed, so the Bed is declared before a server that uses
        // these options.
        o.schemaPath = (dir / "bench.proto").string();
        return o;
    }
};

// From the bytes of 1,000 framed pushes to 1,000 handled events.
void BM_DecodeAndDispatchPushBurst(benchmark::State& state) {
    Bed bed;
    const std::string stream = bed.burst();
    std::vector<rarov::Box> boxes;
    boxes.reserve(kBurst);
    for (auto _ : state) {
        bed.dispatched = 0;
        // clear() keeps the reserved capacity, so later rounds don't pay for growing the vector.
        boxes.clear();
        // A new deframer each round starts with no bytes left from the last one.
        rarov::BoxDeframer deframer;
        deframer.feed(stream.data(), stream.size(), boxes);
        for (const auto& b : boxes) bed.net->onMsg(b);
        if (bed.dispatched != kBurst) state.SkipWithError("not every push was dispatched");
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
}

// The test server writes 1,000 framed pushes to loopback at once; the client pumps until all are
// handled (the server's own encoding is left out).
void BM_PushBurstOverLoopback(benchmark::State& state) {
    Bed bed;
    rarov::testserver::TestServer server(bed.serverOptions());
    if (auto listening = server.listen(); !listening) {
        state.SkipWithError(listening.error().reason.c_str());
        return;
    }
    bed.net->start({{"127.0.0.1", server.port()}});
    // Connecting needs both ends polled from this thread; the bound of 1,000 rounds keeps a failed
    // connection from hanging the run.
    for (int i = 0; i < 1000 && !bed.client->isConnected(); ++i) {
        server.poll();
        bed.client->poll();
    }
    // A TCP connect can complete on the client before the listening side accepts it, so the server
    // gets one more turn before anything is sent.
    server.poll();
    const std::string stream = bed.burst();
    for (auto _ : state) {
        bed.dispatched = 0;
        server.sendRaw(stream);
        // The guard ends the wait after a million rounds if pushes are missing, and the check
        // below then reports it.
        for (int guard = 0; bed.dispatched < kBurst && guard < 1'000'000; ++guard) {
            server.poll();
            bed.client->poll();
        }
        if (bed.dispatched != kBurst) state.SkipWithError("not every push arrived");
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}

}  // namespace

BENCHMARK(BM_DecodeAndDispatchPushBurst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PushBurstOverLoopback)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
