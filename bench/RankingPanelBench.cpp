// The tournament ranking panel at event size: a statistics store holding 10,000 ranked players,
// nine at this table and 50 spectators, as the tournament statistics reply leaves it.
// BM_RankingPanelBuild times building the panel (its layout read, its first refresh drawn);
// BM_RankingPanelRefresh one refresh of a built panel, as after each statistics push;
// BM_RankingPanelScroll one jump of the list to another place, the rows in view re-filled. Each
// reports the median and the worst single run in milliseconds (p50_ms, max_ms); the frame budget
// they are held to is 16 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "cache/Cache.h"
#include "eng/ui/ScrollView.h"
#include "modules/game/mttgame/vokcomponents/MTTProfitInDesk.h"
#include "net/Pb.h"
#include "net/ProtoSchema.h"
#include "support/ModuleHarness.h"

namespace {

using namespace rarov;
using namespace rarov::test;
using Clock = std::chrono::steady_clock;

constexpr int kRanked = 10000;

void fillPlayer(pb::Message& row, std::int64_t uin, int rank) {
    pb::setInt(row, "uin", uin);
    pb::setString(row, "nick", "player" + std::to_string(uin));
    pb::setInt(row, "rank", rank);
    pb::setInt(row, "remain_chips", 20000 + uin % 977);
    pb::setInt(row, "kill_num", uin % 5);
    pb::setDouble(row, "bb_num", 40.5);
    pb::setString(row, "openid", "o" + std::to_string(uin));
}

// A loaded module whose statistics store holds the event.
struct Event {
    ModuleHarness h;
    ProtoSchema schema;

    bool open(benchmark::State& state) {
        h.setUp();
        h.load();
        if (auto imported = schema.import(RAROV_BENCH_RES_DIR, "rarov_net.proto"); !imported) {
            state.SkipWithError(imported.error().reason.c_str());
            return false;
        }
        auto m = schema.newMessage("rarov.net.proto.MttPeriodStatRsp");
        if (!m) {
            state.SkipWithError("no message MttPeriodStatRsp in the schema");
            return false;
        }
        for (const char* f : {"average_left_chips", "signed_up_player_num", "playing_player_num", "total_chips",
                              "reward_chips", "rank", "rebuy_times", "addon_times", "current_jackpot", "running_time"})
            pb::setInt(*m, f, 1234);
        pb::setBool(*m, "is_participate_in", true);
        for (int i = 0; i < 9; ++i) fillPlayer(*pb::addMessage(*m, "desk_data_list"), 100 + i, i + 1);
        for (int i = 0; i < kRanked; ++i) fillPlayer(*pb::addMessage(*m, "event_data_list"), 1000 + i, i + 1);
        for (int i = 0; i < 50; ++i) {
            pb::Message* v = pb::addMessage(*m, "viewer_list");
            pb::setInt(*v, "uin", 500000 + i);
            pb::setString(*v, "nick", "viewer" + std::to_string(i));
            pb::setBool(*v, "is_online", i % 3 != 0);
        }
        h.rt->cache->profit.updateWitMTTData(m.get());
        return true;
    }
    ~Event() { h.tearDown(); }
};

void report(benchmark::State& state, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
}

template <class Fn>
double timedMs(Fn&& fn) {
    const auto t0 = Clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void BM_RankingPanelBuild(benchmark::State& state) {
    Event event;
    if (!event.open(state)) return;
    std::vector<double> ms;
    for (auto _ : state) {
        std::shared_ptr<MTTProfitInDesk> panel;
        ms.push_back(timedMs([&] { panel = MTTProfitInDesk::make(); }));
        if (!panel || panel->rankNum != kRanked) {
            state.SkipWithError("the panel could not be built with the whole ranking");
            return;
        }
        state.PauseTiming();
        panel.reset();
        state.ResumeTiming();
    }
    report(state, ms);
}
BENCHMARK(BM_RankingPanelBuild)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_RankingPanelRefresh(benchmark::State& state) {
    Event event;
    if (!event.open(state)) return;
    auto panel = MTTProfitInDesk::make();
    if (!panel || panel->rankNum != kRanked) {
        state.SkipWithError("the panel could not be built with the whole ranking");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) ms.push_back(timedMs([&] { panel->updateWithData(); }));
    report(state, ms);
}
BENCHMARK(BM_RankingPanelRefresh)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_RankingPanelScroll(benchmark::State& state) {
    Event event;
    if (!event.open(state)) return;
    auto panel = MTTProfitInDesk::make();
    if (!panel || panel->rankNum != kRanked) {
        state.SkipWithError("the panel could not be built with the whole ranking");
        return;
    }
    std::vector<double> ms;
    int step = 0;
    for (auto _ : state) {
        const float percent = static_cast<float>((step++ * 37) % 101);
        ms.push_back(timedMs([&] { panel->list()->jumpToPercentVertical(percent); }));
    }
    report(state, ms);
}
BENCHMARK(BM_RankingPanelScroll)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
