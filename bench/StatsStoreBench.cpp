// The statistics and hand-record stores at tournament size: a statistics reply with 10,000 ranked
// players, and a hand-record store of 1,000 pages. Messages are built from the shipped schema
// before timing; each figure is the store's own work on a decoded message (plus the debug log
// line of a record page, formatted into a sink that drops it).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cache/Profit.h"
#include "cache/Record.h"
#include "net/Pb.h"
#include "net/ProtoSchema.h"
#include "runtime/Runtime.h"

namespace {

using namespace rarov;

// Times the Profit and Record stores by feeding them protobuf messages filled field by field from
// the imported schema, then reading the results back. The schema and the quiet runtime are created
// on first use and shared by the benchmarks for the life of the process. Builders make the replies
// before each timed loop, and the stores receive plain pointers to them, so the replies stay owned
// by the benchmark. Record pages follow one numbering that the lookups rely on: page index n holds
// hand 90000 + n, starting at 1.
ProtoSchema& schema() {
    // The object is allocated once and not deleted, so no destructor runs at exit while messages
    // might still refer to it. If the import throws, the static stays unset and the next call
    // tries again.
    static ProtoSchema* s = [] {
        auto* p = new ProtoSchema();
        if (auto imported = p->import(RAROV_BENCH_RES_DIR, "rarov_net.proto"); !imported)
            throw std::runtime_error(imported.error().reason);
        return p;
    }();
    return *s;
}

// Takes the short name and adds the package. An unknown name throws, so callers can dereference
// the result without a check.
std::unique_ptr<pb::Message> newMessage(const char* name) {
    auto m = schema().newMessage(std::string("rarov.net.proto.") + name);
    if (!m) throw std::runtime_error(std::string("no message ") + name);
    return m;
}

// The log of a live runtime, with its lines dropped.
Runtime& quietRuntime() {
    // Benchmarks call this for its effect and ignore the result: the sink must be replaced before
    // a store logs, or the timing would include writing the lines out.
    static Runtime* rt = [] {
        auto* r = new Runtime(HostServices{});
        r->zt.log.setSink([](const std::string&) {});
        return r;
    }();
    return *rt;
}

// Values derive from the uin, so rows vary but repeat from run to run: uin 1000 gives 20000 + 23 =
// 20023 chips, 0 kills and sex 1; uin 1001 gives 20024, 1 and 2.
void fillMatchPlayer(pb::Message& row, std::int64_t uin, int rank) {
    pb::setInt(row, "uin", uin);
    pb::setString(row, "nick", "player" + std::to_string(uin));
    pb::setInt(row, "rank", rank);
    pb::setInt(row, "remain_chips", 20000 + uin % 977);
    pb::setInt(row, "kill_num", uin % 5);
    pb::setDouble(row, "bb_num", 40.5);
    pb::setString(row, "openid", "o" + std::to_string(uin));
    pb::setInt(row, "sex", 1 + uin % 2);
}

// The three lists use separate uin ranges: the table has 100 to 108, ranked players start at 1000
// and viewers at 500000. Even with 100,000 ranked players the last is 100999, so no uin appears
// twice.
std::unique_ptr<pb::Message> tournamentReply(int rankedPlayers) {
    auto m = newMessage("MttPeriodStatRsp");
    for (const char* f :
         {"round_count", "average_time", "average_left_chips", "signed_up_player_num", "playing_player_num",
          "total_chips", "reward_chips", "rank", "rebuy_times", "addon_times", "current_jackpot", "running_time"})
        pb::setInt(*m, f, 1234);
    pb::setBool(*m, "is_participate_in", true);
    for (int i = 0; i < 9; ++i) fillMatchPlayer(*pb::addMessage(*m, "desk_data_list"), 100 + i, i + 1);
    for (int i = 0; i < rankedPlayers; ++i) fillMatchPlayer(*pb::addMessage(*m, "event_data_list"), 1000 + i, i + 1);
    for (int i = 0; i < 50; ++i) {
        pb::Message* v = pb::addMessage(*m, "viewer_list");
        pb::setInt(*v, "uin", 500000 + i);
        pb::setString(*v, "nick", "viewer");
        // Every third viewer is offline, from the first on: 17 of the 50, leaving 33 online.
        pb::setBool(*v, "is_online", i % 3 != 0);
    }
    return m;
}

void BM_TournamentStatisticsUpdate(benchmark::State& state) {
    quietRuntime();
    const auto msg = tournamentReply(static_cast<int>(state.range(0)));
    Profit profit;
    for (auto _ : state) {
        // The same store takes the same message each round, so after the first round the figure is
        // for updating a store that is already full.
        profit.updateWitMTTData(msg.get());
        benchmark::DoNotOptimize(profit.getMTTRankList().data());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Runs with 100, 1,000, 10,000 and 100,000 players and fits the times to a linear cost, so a step
// that grows faster than the list shows up as a poor fit.
BENCHMARK(BM_TournamentStatisticsUpdate)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// What a ranking panel does with the store on each refresh: walk every ranked row.
void BM_TournamentRankingRead(benchmark::State& state) {
    quietRuntime();
    const auto msg = tournamentReply(10000);
    Profit profit;
    // Filled once outside the loop, so the timing covers just the walk over the rows.
    profit.updateWitMTTData(msg.get());
    for (auto _ : state) {
        std::int64_t chips = 0;
        // A row without remain_chips counts as 0.
        for (const auto& row : profit.getMTTRankList()) chips += row.remain_chips.value_or(0);
        benchmark::DoNotOptimize(chips);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TournamentRankingRead)->Unit(benchmark::kMicrosecond);

// One recorded hand of a full table: nine players with cards, a board and a second run.
std::unique_ptr<pb::Message> recordReply(std::int64_t handId) {
    auto m = newMessage("MyPlayRecordListRsp");
    pb::setInt(*m, "hand_id", handId);
    pb::setInt(*m, "op_uin", 7);
    // Alternates with the hand number: 90001 gives 1, 90002 gives 0.
    pb::setInt(*m, "risk_deal", handId % 2);
    for (int p = 0; p < 9; ++p) {
        pb::Message* row = pb::addMessage(*m, "record_list");
        pb::setInt(*row, "uin", 100 + p);
        pb::setString(*row, "nick", "player");
        pb::setString(*row, "openid", "o" + std::to_string(p));
        // Results run from -4000 to 4000 in steps of 1000 and add up to zero over the nine
        // players.
        pb::setInt(*row, "chips", (p - 4) * 1000);
        pb::setInt(*row, "win_chips", p * 100);
        pb::setInt(*row, "tag_type", p % 6);
        // Player p holds cards 4p and 4p + 1, so the highest is 33 for p = 8. That stays clear of
        // the board's 40 to 44 and the second run's 45 and 46.
        for (int c : {p * 4, p * 4 + 1}) pb::addInt(*row, "hold_cards", c);
        for (int c : {40, 41, 42, 43, 44}) pb::addInt(*row, "share_cards", c);
        pb::Message* run = pb::addMessage(*row, "multi_share_cards");
        for (int c : {45, 46}) pb::addInt(*run, "share_card", c);
    }
    return m;
}

std::vector<std::unique_ptr<pb::Message>> recordReplies(int n) {
    std::vector<std::unique_ptr<pb::Message>> out;
    out.reserve(static_cast<std::size_t>(n));
    // Counting from 1 gives hands 90001 to 90000 + n, in step with the page indexes filledRecord()
    // assigns.
    for (int i = 1; i <= n; ++i) out.push_back(recordReply(90000 + i));
    return out;
}

// Stores replies[i] in the desk list under index i + 1, so replies[4], hand 90005, becomes page 5.
Record filledRecord(const std::vector<std::unique_ptr<pb::Message>>& replies) {
    Record record;
    for (std::size_t i = 0; i < replies.size(); ++i)
        record.updateWithData(replies[i].get(), false, Record::deskRecordType, static_cast<std::int64_t>(i + 1));
    return record;
}

// Filling a store page by page, the store made and dropped with each round.
void BM_RecordStorePages(benchmark::State& state) {
    quietRuntime();
    const auto replies = recordReplies(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The record is local to the round, so its destruction is timed along with the filling.
        Record record = filledRecord(replies);
        benchmark::DoNotOptimize(record.getDataByIndex(1, Record::deskRecordType));
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecordStorePages)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

constexpr int kPages = 1000;

void BM_RecordLookupByIndex(benchmark::State& state) {
    quietRuntime();
    const auto replies = recordReplies(kPages);
    Record record = filledRecord(replies);
    // A fixed seed repeats the same sequence of lookups on each run of a build. Drawing the number
    // is inside the timed loop, so its small cost is part of the figure.
    std::mt19937 rng(1);
    std::uniform_int_distribution<std::int64_t> pick(1, kPages);
    for (auto _ : state) benchmark::DoNotOptimize(record.getDataByIndex(pick(rng), Record::deskRecordType));
}
BENCHMARK(BM_RecordLookupByIndex);

void BM_RecordLookupByHandId(benchmark::State& state) {
    quietRuntime();
    const auto replies = recordReplies(kPages);
    Record record = filledRecord(replies);
    std::mt19937 rng(2);
    // Both bounds are included, so the picks are exactly the stored hands and a miss is not
    // measured.
    std::uniform_int_distribution<std::int64_t> pick(90001, 90000 + kPages);
    for (auto _ : state) benchmark::DoNotOptimize(record.getPageByIdAndType(pick(rng), Record::deskRecordType));
}
BENCHMARK(BM_RecordLookupByHandId);

// A reply for a page the store already holds: logged, then dropped for the cached page.
void BM_RecordCachedPageOffered(benchmark::State& state) {
    quietRuntime();
    const auto replies = recordReplies(kPages);
    Record record = filledRecord(replies);
    std::int64_t index = 0;
    for (auto _ : state) {
        // Cycles through 1 to kPages: 0 becomes 1, 999 becomes 1000, and 1000 wraps to 1. The
        // index therefore always names a held page, which is why one reply can be offered for all
        // of them.
        index = index % kPages + 1;
        benchmark::DoNotOptimize(record.updateWithData(replies[0].get(), true, Record::deskRecordType, index));
    }
}
BENCHMARK(BM_RecordCachedPageOffered)->Unit(benchmark::kMicrosecond);

// A favourite reply against a store of 1,000 pages in each list.
void BM_RecordFavouriteReply(benchmark::State& state) {
    quietRuntime();
    const auto replies = recordReplies(kPages);
    Record record = filledRecord(replies);
    // filledRecord() has filled the desk list; this puts the same hands in my list too, so each
    // hand in the loop is present in both.
    for (std::size_t i = 0; i < replies.size(); ++i)
        record.updateWithData(replies[i].get(), false, Record::myRecordType, static_cast<std::int64_t>(i + 1));
    auto reply = newMessage("HandsCardCollectRsp");
    pb::setInt(*reply, "collect_count", 3);
    pb::setInt(*reply, "collect_limit", 50);
    pb::setBool(*reply, "is_collected", true);
    std::int64_t hand = 0;
    for (auto _ : state) {
        // One reply serves for all hands because the hand is passed as a separate argument,
        // cycling through 90001 to 91000.
        hand = hand % kPages + 1;
        benchmark::DoNotOptimize(record.updateWithOperCollect(reply.get(), 90000 + hand));
    }
}
BENCHMARK(BM_RecordFavouriteReply);

}  // namespace

// Stands outside the unnamed namespace because it defines main(), which must be at global scope.
BENCHMARK_MAIN();
