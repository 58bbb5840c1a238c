// Packing a request box and unpacking a reply box, envelope and signature included, for inner
// bodies of 100 B, 4 KB and 64 KB.
#include <benchmark/benchmark.h>

#include <string>

#include "common/CMD.h"
#include "net/NetSerializer.h"
#include "net/ProtoSchema.h"

#ifndef RAROV_BENCH_RES_DIR
#define RAROV_BENCH_RES_DIR "res"
#endif

namespace {

using namespace rarov;

// The schema is declared before the serializer, which keeps a raw pointer to it through Setup, so
// members are destroyed in the order that pointer needs.
struct Wire {
    Wire() {
        // A missing or unreadable schema stops the run here, before a benchmark can time anything.
        if (auto imported = schema.import(RAROV_BENCH_RES_DIR, "rarov_net.proto"); !imported)
            throw std::runtime_error(imported.error().reason);
        NetSerializer::Setup s;
        s.schema = &schema;
        s.signKey = "bench-key";
        s.version = "1.2.0";
        s.channel = "DUVELT_IOS_001";
        // Uid, random, clock and time zone are constants, so runs pack the same values and stay
        // comparable.
        s.uid = [] { return 10086; };
        s.random = [] { return 0.42; };
        s.now = [] { return 1'700'000'000.0; };
        s.timeZone = [] { return 7.0; };
        serializer = std::make_unique<NetSerializer>(s);
    }
    ProtoSchema schema;
    std::unique_ptr<NetSerializer> serializer;
};

// Built on the first call and shared by both benchmarks, which keeps the schema import out of the
// timed loops.
Wire& wire() {
    static Wire w;
    return w;
}

void BM_PackBox(benchmark::State& state) {
    auto& w = wire();
    const nlohmann::json body = {{"content_type", 1}, {"content", std::string(state.range(0), 'x')}};
    for (auto _ : state) {
        Box box = w.serializer->packBox(CMD::CHAT, body);
        benchmark::DoNotOptimize(box.body.data());
    }
    // Counts the content string alone, so throughput is per byte of inner text, without JSON keys,
    // envelope or signature.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_UnpackBox(benchmark::State& state) {
    auto& w = wire();
    auto stats = w.schema.newMessage("rarov.net.proto.PeriodStatRsp");
    // The message type is known only by name at run time, so the field is filled through
    // reflection.
    stats->GetReflection()->SetString(stats.get(), stats->GetDescriptor()->FindFieldByName("uuid"),
                                      std::string(state.range(0), 'y'));
    Box box;
    box.cmd = CMD::PERIOD_STAT;
    // Packed once outside the loop, with the same command as box.cmd, so that only unpacking is
    // timed.
    box.body = w.serializer->packSafeShell(stats->SerializeAsString(), CMD::PERIOD_STAT);
    for (auto _ : state) {
        auto received = w.serializer->unpackBox(box);
        // Points into received, and is null when nothing was unpacked or the result holds another
        // alternative.
        const NetReply* reply = received ? std::get_if<NetReply>(&*received) : nullptr;
        if (!reply || !reply->model) state.SkipWithError("the reply was dropped");
        benchmark::DoNotOptimize(received);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_PackBox)->Arg(100)->Arg(4 * 1024)->Arg(64 * 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnpackBox)->Arg(100)->Arg(4 * 1024)->Arg(64 * 1024)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
