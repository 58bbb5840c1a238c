// The whole table at nine seats on the manual clock, as the tests drive it (support/ModuleHarness):
// dealt hands against the in-process dealing server played by SoakPlay, and scripted moments of a
// built table. RAROV_BENCH_HANDS shortens the runs of whole hands (1,000 by default).
//
// Each benchmark runs its scenario once and gives its figures as counters (times in µs unless
// named otherwise); the memory figures are best taken in a run of that benchmark alone
// (--benchmark_filter=BM_ResidentMemory), since the others leave their heap behind.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "common/CMD.h"
#include "common/ET.h"
#include "common/SK.h"
#include "eng/Action.h"
#include "eng/KeyValueStore.h"
#include "modules/game/normalgame/components/user/User.h"
#include "modules/global/GlobalController.h"
#include "net/TcpClient.h"
#include "support/ModuleHarness.h"
#include "support/SoakPlay.h"

namespace {

using namespace rarov;
using namespace rarov::test;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

int benchHands() {
    const char* v = std::getenv("RAROV_BENCH_HANDS");
    const int n = v && *v ? std::atoi(v) : 0;
    return n > 0 ? n : 1000;
}

// VmRSS of this process in MB, 0 when unknown.
double residentMB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// The heap blocks in use, in MB: apart from the resident figure, whether memory is held or only
// not given back.
double heapInUseMB() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// The nearest-rank percentile `q` (0..1) of the samples.
double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size())));
    return v[std::min(v.size() - 1, rank > 0 ? rank - 1 : 0)];
}

// False, with the benchmark skipped, when the table could not be opened.
bool opened(benchmark::State& state, const eng::ErrorOr<void>& result) {
    if (!result) state.SkipWithError(result.error().reason.c_str());
    return result.ok();
}

void reportMicros(benchmark::State& state, const std::string& prefix, const std::vector<double>& seconds) {
    state.counters[prefix + "p50_us"] = percentile(seconds, 0.50) * 1e6;
    state.counters[prefix + "p99_us"] = percentile(seconds, 0.99) * 1e6;
    state.counters[prefix + "max_us"] = percentile(seconds, 1.0) * 1e6;
    state.counters[prefix + "samples"] = static_cast<double>(seconds.size());
}

// The module at the dealer's nine-seat table, me seated and playing.
struct DealtTable {
    ModuleHarness h;
    SoakPlay play{h};

    // `timed`: the client's polls and the server's are timed from the table on (the link's
    // callback is in place once connected); the samples grow with the hands.
    eng::ErrorOr<void> open(int hands, bool timed = true) {
        h.setUp();
        ENG_TRY_VOID(play.serveAndLoad(hands));
        ENG_TRY_VOID(play.startAtTable());
        if (timed) {
            h.timeClient();
            h.clearClientTimes();
        }
        return {};
    }
    ~DealtTable() { h.tearDown(); }
};

// CPU per push: the wall time of each push inside the client's poll, from the poll's start (or the
// end of the event before it) to the end of the link's handling: the receipt and decode, the
// dispatch, the model, the self-check and the view's handlers. The server's work and the frames'
// animation ticks are outside it.
void BM_PushCpu9Seats(benchmark::State& state) {
    for (auto _ : state) {
        DealtTable t;
        if (!opened(state, t.open(benchHands()))) return;
        const int played = t.play.play(benchHands());
        const auto& times = t.h.clientTimes();
        reportMicros(state, "push_", times.pushSeconds);
        // The commands that make up most of the pushes, each on its own.
        std::map<int, std::vector<double>> byCmd;
        for (std::size_t i = 0; i < times.pushSeconds.size(); ++i)
            byCmd[times.pushCmds[i]].push_back(times.pushSeconds[i]);
        for (const auto& [cmd, seconds] : byCmd) {
            if (seconds.size() * 50 < times.pushSeconds.size()) continue;
            const std::string name = std::to_string(cmd) + "_";
            state.counters[name + "p50_us"] = percentile(seconds, 0.50) * 1e6;
            state.counters[name + "p99_us"] = percentile(seconds, 0.99) * 1e6;
            state.counters[name + "share"] =
                static_cast<double>(seconds.size()) / static_cast<double>(times.pushSeconds.size());
        }
        state.counters["pushes_elsewhere"] = static_cast<double>(times.pushesElsewhere);
        state.counters["hands"] = played;
    }
}

// Whole dealt hands on the manual clock: simulated time over wall time. "x_real_time" holds
// everything (the module, the in-process server and dealer, the bench's own play);
// "x_real_time_module" leaves out the time spent in the server's polls.
void BM_HandReplay(benchmark::State& state) {
    for (auto _ : state) {
        DealtTable t;
        if (!opened(state, t.open(benchHands()))) return;
        const double sim0 = t.h.now();
        const auto wall0 = Clock::now();
        const int played = t.play.play(benchHands());
        const double wall = secondsSince(wall0);
        const double sim = t.h.now() - sim0;
        const double server = t.h.clientTimes().serverSeconds;
        state.counters["hands"] = played;
        state.counters["sim_s_per_hand"] = played ? sim / played : 0;
        state.counters["wall_ms_per_hand"] = played ? wall * 1e3 / played : 0;
        state.counters["x_real_time"] = sim / wall;
        state.counters["x_real_time_module"] = sim / std::max(1e-9, wall - server);
    }
}

// Resident memory after a tenth of the hands and after all of them.
void BM_ResidentMemory(benchmark::State& state) {
    for (auto _ : state) {
        const int hands = benchHands();
        const int early = std::max(1, hands / 10);
        DealtTable t;
        if (!opened(state, t.open(hands, false))) return;
        const int first = t.play.play(early);
        const double rssEarly = residentMB();
        const double heapEarly = heapInUseMB();
        const int rest = t.play.play(hands - early);
        const double rssLate = residentMB();
        state.counters["heap_early_MB"] = heapEarly;
        state.counters["heap_end_MB"] = heapInUseMB();
        state.counters["hands"] = first + rest;
        state.counters["rss_early_MB"] = rssEarly;
        state.counters["early_hands"] = first;
        state.counters["rss_end_MB"] = rssLate;
        state.counters["rss_growth_pct"] = rssEarly > 0 ? (rssLate / rssEarly - 1) * 100 : 0;
    }
}

// Nine seated players, me at seat 0; a stack of 100 chips per seat number plus one.
std::vector<Seated> ninePlayers() {
    std::vector<Seated> players = {{kRigUin, 0, "me", 100}};
    for (int s = 1; s < 9; ++s) players.push_back({1000 + s, s, "P" + std::to_string(s), 100 * (s + 1)});
    return players;
}

// A scripted nine-seat table that goes all in before the flop: nine stacks of different sizes, so
// nine pots.
struct ScriptedTable {
    ModuleHarness h;
    std::vector<Seated> players = ninePlayers();

    // `queryReply` answers the desk queries after the entry (the entry again when none is given).
    eng::ErrorOr<void> open(std::optional<nlohmann::json> queryReply = std::nullopt) {
        h.setUp();
        // The new player's guide would lie over the table, as in the dealt runs.
        h.director->getKeyValueStore()->setBoolForKey(SK::IS_GUIDED, true);
        const nlohmann::json enter = deskJson(kRigUin, players, 9);
        return h.enterTable(players, 9, nlohmann::json::object(), std::nullopt,
                            {{"8061", {{"message", queryReply ? *queryReply : enter}}}});
    }
    ~ScriptedTable() { h.tearDown(); }

    std::int64_t stackOf(std::size_t i) const { return players[i].chips; }
    nlohmann::json handUsers(bool allIn, bool withCards) const {
        nlohmann::json users = nlohmann::json::array();
        for (std::size_t i = 0; i < players.size(); ++i) {
            const auto& p = players[i];
            nlohmann::json u = {{"uin", p.uin},
                                {"nick", p.nick},
                                {"seatid", p.seat},
                                {"status", allIn ? 1040 : 1030},
                                {"chips", allIn ? 0 : p.chips}};
            if (withCards) u["cards"] = {static_cast<int>(2 * i + 4), static_cast<int>(2 * i + 5)};
            users.push_back(u);
        }
        return users;
    }
    nlohmann::json turnedHands() const {
        nlohmann::json users = nlohmann::json::array();
        for (std::size_t i = 0; i < players.size(); ++i)
            users.push_back({{"uin", players[i].uin},
                             {"seatid", players[i].seat},
                             {"cards", {static_cast<int>(2 * i + 4), static_cast<int>(2 * i + 5)}}});
        return users;
    }
    // Pot k holds the k-th level of the all-ins: 100 chips from each stack that reaches it.
    nlohmann::json pots(bool withSettle) const {
        nlohmann::json out = nlohmann::json::array();
        for (std::size_t k = 0; k < players.size(); ++k) {
            const std::int64_t chips = 100 * static_cast<std::int64_t>(players.size() - k);
            nlohmann::json pot = {{"chips", chips}};
            if (withSettle) {
                pot["settle"] = {{{"uin", players[k].uin}, {"chips", chips}}};
            } else {
                nlohmann::json in = nlohmann::json::array();
                for (std::size_t j = k; j < players.size(); ++j) in.push_back(players[j].uin);
                pot["users"] = in;
            }
            out.push_back(pot);
        }
        return out;
    }

    // The start and everyone's all-in, then the bets settle on the table.
    void dealAndGoAllIn() {
        h.push(CMD::GAME_STAR_EVT, {{"status", 1},
                                    {"dealer_seatid", 0},
                                    {"next_uin", players[3].uin},
                                    {"total_chips", 0},
                                    // The last hand's board goes.
                                    {"share_cards", nlohmann::json::array()},
                                    {"users", handUsers(false, false)},
                                    {"play_info", {{"cards", {40, 45}}}},
                                    {"fingerprint", "auto"}});
        h.runFor(3);
        std::int64_t total = 0;
        for (std::size_t n = 0; n < players.size(); ++n) {
            const std::size_t i = (3 + n) % players.size();
            total += stackOf(i);
            const bool last = n + 1 == players.size();
            h.push(CMD::FOLLOW_RESPONSE_EVT, {{"next_uin", last ? -1 : players[(i + 1) % players.size()].uin},
                                              {"total_chips", total},
                                              {"op_user",
                                               {{"uin", players[i].uin},
                                                {"bet_chips", stackOf(i)},
                                                {"chips", 0},
                                                {"round_chips", stackOf(i)},
                                                {"status", 1040},
                                                {"bet_type", 6}}},
                                              {"fingerprint", "auto"}});
            h.runFor(0.3);
        }
        h.runFor(1.5);
    }
    // The flop with every hand turned, and at once the result paying the nine pots.
    void flopAndPayout() {
        h.server->push(CMD::OPEN_SHARE_CARDS_EVT, {{"next_uin", -1},
                                                   {"share_cards", {30, 31, 32}},
                                                   {"reverse_show_cards_order", 1},
                                                   {"total_chips_detail", pots(false)},
                                                   {"users", turnedHands()},
                                                   {"play_info", {{"cards", {40, 45}}}},
                                                   {"fingerprint", "auto"}});
        nlohmann::json winners = nlohmann::json::array(), net = nlohmann::json::array();
        nlohmann::json users = handUsers(true, true);
        for (std::size_t k = 0; k < players.size(); ++k) {
            const std::int64_t won = 100 * static_cast<std::int64_t>(players.size() - k);
            winners.push_back(players[k].uin);
            users[k]["chips"] = won;
            net.push_back({{"uin", players[k].uin}, {"chips", won - stackOf(k)}});
        }
        h.server->push(CMD::RESULT_EVT, {{"next_uin", 0},
                                         {"winners", winners},
                                         {"result", pots(true)},
                                         {"users", users},
                                         {"net_profits", net},
                                         {"fingerprint", "auto"}});
        h.settle();
    }
};

// Logic per frame at the heaviest moment: the bets' collection, the flop's flip and the payout of
// nine pots started in one frame, then `director->step(dt)` alone timed on every frame (no
// renderer: no drawing) while they run; both ends' socket work between frames is left out.
void BM_HeaviestFrame9Pots(benchmark::State& state) {
    for (auto _ : state) {
        ScriptedTable t;
        if (!opened(state, t.open())) return;
        const std::size_t queriesBefore = t.h.requests(CMD::QUERY_DESK_ON_SHOW);
        std::vector<double> frames;
        std::size_t peakActions = 0;
        const int hands = static_cast<int>(state.range(0));
        for (int hand = 0; hand < hands; ++hand) {
            t.dealAndGoAllIn();
            t.flopAndPayout();
            for (int f = 0; f < 6 * 60; ++f) {
                const auto t0 = Clock::now();
                t.h.director->step(ModuleHarness::kFrame);
                frames.push_back(secondsSince(t0));
                peakActions = std::max(peakActions, t.h.director->getActionManager()->getNumberOfRunningActions());
                t.h.settle();
            }
            t.h.runFor(10);
        }
        reportMicros(state, "frame_", frames);
        state.counters["peak_actions"] = static_cast<double>(peakActions);
        state.counters["desk_queries"] = static_cast<double>(t.h.requests(CMD::QUERY_DESK_ON_SHOW) - queriesBefore);
    }
}

// The resync: a nine-player desk query reply applied to a built table. Timed: the client's poll
// in which the reply arrives (its receipt, decode and handling: the table view rebuilt and the
// model filled from the reply); the server's answering is left out.
void BM_Resync9Players(benchmark::State& state) {
    ScriptedTable t;
    if (!opened(state, t.open())) return;
    auto client = processTcpClient();
    std::vector<double> samples;
    for (auto _ : state) {
        // A rebuilt table is a new view.
        const auto before = t.h.view();
        t.h.rt->moduleManager->global->queryDesk();
        double took = 0;
        const auto giveUp = Clock::now() + std::chrono::seconds(5);
        while (t.h.view() == before && Clock::now() < giveUp) {
            t.h.server->poll();
            const auto t0 = Clock::now();
            client->poll();
            took = secondsSince(t0);
        }
        if (t.h.view() == before) {
            state.SkipWithError("the desk query was not answered");
            return;
        }
        state.SetIterationTime(took);
        samples.push_back(took);
        t.h.step();
    }
    auto view = t.h.view();
    int shown = 0;
    if (view)
        for (const auto& seat : view->rightUsers()) shown += seat->isVisible() ? 1 : 0;
    // My own seat is drawn apart from the eight others.
    const bool mine = view && view->myselfWidget() && view->myselfWidget()->isVisible();
    if (!t.h.controller() || !t.h.controller()->desk_init_success || shown + (mine ? 1 : 0) != 9) {
        const std::string why = "the table was not rebuilt with nine players (" + std::to_string(shown) + " shown)";
        state.SkipWithError(why.c_str());
    }
    reportMicros(state, "resync_", samples);
}

// Polls both ends until `done` holds, for at most 60 s of wall time; answers whether it held.
bool settleUntil(ModuleHarness& h, const std::function<bool()>& done) {
    const auto giveUp = Clock::now() + std::chrono::seconds(60);
    while (!done() && Clock::now() < giveUp) h.settle();
    return done();
}

// The client's poll that brings the rebuilt table after a desk query, in seconds; negative when
// no rebuilt table came.
double timedResync(ScriptedTable& t) {
    auto client = processTcpClient();
    const auto before = t.h.view();
    t.h.rt->moduleManager->global->queryDesk();
    double took = 0;
    const auto giveUp = Clock::now() + std::chrono::seconds(60);
    while (t.h.view() == before && Clock::now() < giveUp) {
        t.h.server->poll();
        const auto t0 = Clock::now();
        client->poll();
        took += secondsSince(t0);
    }
    return t.h.view() == before ? -1 : took;
}

// The players a table holds and how many it shows, after a push beyond its seats.
void reportTableHeld(benchmark::State& state, ScriptedTable& t) {
    int shown = 0;
    if (auto view = t.h.view()) {
        for (const auto& seat : view->rightUsers()) shown += seat->isVisible() ? 1 : 0;
        if (view->myselfWidget() && view->myselfWidget()->isVisible()) ++shown;
    }
    state.counters["listed_after"] = t.h.desk() ? t.h.desk()->getUserNumber() : -1;
    state.counters["seats_shown"] = shown;
    if (!t.h.controller() || !t.h.controller()->desk_init_success) state.SkipWithError("the table is not live");
}

// The nine players and `extra` more behind them that no seat holds.
nlohmann::json crowdDesk(std::int64_t op, const std::vector<Seated>& players, int extra) {
    nlohmann::json desk = deskJson(op, players, 9);
    for (int i = 0; i < extra; ++i)
        desk["users"].push_back({{"uin", 5'000'000 + i}, {"seatid", i % 9}, {"chips", 1000}, {"status", 1030}});
    return desk;
}

// An entry push of another player and a desk reply, each with the nine players and 100,000 more,
// at the built nine-seat table. Timed: the client's polls that handle each (receipt, decode, the
// model and the view; the server's work is left out). The table must be live after each, with
// its nine players.
void BM_CrowdEntry100k(benchmark::State& state) {
    for (auto _ : state) {
        ScriptedTable t;
        if (!opened(state, t.open(crowdDesk(kRigUin, t.players, 100'000)))) return;
        t.h.timeClient();
        t.h.clearClientTimes();
        t.h.server->push(CMD::INPUT_GAME_EVT, crowdDesk(t.players[8].uin, t.players, 100'000));
        settleUntil(t.h, [&] { return !t.h.clientTimes().pushSeconds.empty(); });
        double entry = 0;
        for (std::size_t i = 0; i < t.h.clientTimes().pushSeconds.size(); ++i)
            if (t.h.clientTimes().pushCmds[i] == CMD::INPUT_GAME_EVT) entry += t.h.clientTimes().pushSeconds[i];
        state.counters["entry_ms"] = entry * 1e3;
        const double reply = timedResync(t);
        if (reply < 0) {
            state.SkipWithError("the desk query was not answered");
            return;
        }
        state.counters["desk_reply_ms"] = reply * 1e3;
        t.h.runFor(1);
        reportTableHeld(state, t);
    }
}

// A burst of chats from the seated players at the built table (args: how many, bytes of each
// text), then the table's reload by a desk query. Timed: the client's polls that handle the
// chats, and the reload (the poll that brings the rebuilt table). Also the bubbles on the table
// after the burst, the chat log's rows, and the resident memory and the heap in use before and
// after.
void BM_ChatBurst(benchmark::State& state) {
    for (auto _ : state) {
        ScriptedTable t;
        if (!opened(state, t.open())) return;
        const int chats = static_cast<int>(state.range(0));
        const std::string filler(static_cast<std::size_t>(state.range(1)), 'w');
        const double rss0 = residentMB();
        const double heap0 = heapInUseMB();
        t.h.timeClient();
        t.h.clearClientTimes();
        const std::string last = "chat " + std::to_string(chats - 1);
        for (int i = 0; i < chats; ++i)
            t.h.server->push(CMD::CHAT_NOTICE_EVT, {{"op_uin", t.players[1 + i % 8].uin},
                                                    {"nick", "n"},
                                                    {"content_type", 2},
                                                    {"content", "chat " + std::to_string(i) + filler}});
        const bool all = settleUntil(t.h, [&] {
            const auto& log = t.h.rt->cache->chat;
            const auto* text = log.empty() ? nullptr : std::get_if<std::string>(&log.back().content);
            return text && text->rfind(last, 0) == 0;
        });
        if (!all) {
            state.SkipWithError("the burst did not arrive");
            return;
        }
        double burst = 0;
        for (double s : t.h.clientTimes().pushSeconds) burst += s;
        int bubbles = 0;
        for (const auto& n : t.h.view()->getChildren()) bubbles += n->getName() == "chatBubble" ? 1 : 0;
        state.counters["burst_ms"] = burst * 1e3;
        reportMicros(state, "chat_", t.h.clientTimes().pushSeconds);
        state.counters["bubbles"] = bubbles;
        state.counters["log_rows"] = static_cast<double>(t.h.rt->cache->chat.size());
        state.counters["rss_before_MB"] = rss0;
        state.counters["rss_after_MB"] = residentMB();
        state.counters["heap_before_MB"] = heap0;
        state.counters["heap_after_MB"] = heapInUseMB();
        const double reload = timedResync(t);
        if (reload < 0) {
            state.SkipWithError("the desk query was not answered");
            return;
        }
        state.counters["reload_ms"] = reload * 1e3;
        t.h.runFor(1);
        reportTableHeld(state, t);
    }
}

}  // namespace

BENCHMARK(BM_CrowdEntry100k)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ChatBurst)
    ->Args({10'000, 0})
    ->Args({3'000, 10'000})
    ->ArgNames({"chats", "bytes"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_ResidentMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_PushCpu9Seats)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_HandReplay)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_HeaviestFrame9Pots)->Arg(10)->ArgName("hands")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Resync9Players)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
