// One table push applied to the desk model at a full nine-seat table, with the fingerprint
// check the table controller runs after it (the result push has none). The log goes to a sink
// that drops it. Besides the mean, each run reports the median and the 99th percentile of the
// single pushes in microseconds (p50_us, p99_us).
#include <benchmark/benchmark.h>
#include <google/protobuf/text_format.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cache/desk/Desk.h"
#include "common/CMD.h"
#include "net/Pb.h"
#include "net/ProtoSchema.h"
#include "runtime/Runtime.h"

namespace {

using rarov::cache::Desk;
using Message = google::protobuf::Message;
namespace CMD = rarov::CMD;

// Player number i of the table has uin ME + i, so the nine are 1000 to 1008. The messages below
// spell these uins out as digits, so changing this value means changing their text as well.
constexpr std::int64_t ME = 1000;
constexpr int SEATS = 9;

// Made and imported in one go, so the schema outlives the field index it clears when it goes.
rarov::ProtoSchema& schema() {
    // The static is built on the first call only. If the import throws, it stays unbuilt and the
    // next call tries again.
    static const std::unique_ptr<rarov::ProtoSchema> s = [] {
        auto made = std::make_unique<rarov::ProtoSchema>();
        if (auto imported = made->import(RAROV_BENCH_RES_DIR, "rarov_net.proto"); !imported)
            throw std::runtime_error("schema: " + imported.error().reason);
        return made;
    }();
    return *s;
}

// Text that does not fit the schema, such as a misspelt field name, throws here instead of giving
// a half-filled message. Nothing in this program catches it, so the run ends.
std::unique_ptr<Message> message(const std::string& name, const std::string& text) {
    auto msg = schema().newMessage("rarov.net.proto." + name);
    if (!msg || !google::protobuf::TextFormat::ParseFromString(text, msg.get())) {
        throw std::runtime_error("cannot make " + name);
    }
    return msg;
}

// Nine players with a full profile; `skip` leaves one seat out, `firstStatus` changes seat 0.
std::string users(int status, int skip = -1, int firstStatus = 0) {
    std::string out;
    for (int seat = 0; seat < SEATS; ++seat) {
        // A skipped seat leaves the others as they are: their uin, chips and seatid come from the
        // seat number, not from the position in the list. The default -1 matches no seat.
        if (seat == skip) continue;
        const std::int64_t uin = ME + seat;
        const int s = seat == 0 && firstStatus ? firstStatus : status;
        // Multiplying by 4 modulo 9 gives each player a different seatid, out of uin order: 0, 4,
        // 8, 3, 7, 2, 6, 1, 5. Another SEATS must share no factor with 4, or two players would
        // land on one seatid.
        out += "users { uin: " + std::to_string(uin) + " seatid: " + std::to_string((seat * 4) % SEATS) +
               " status: " + std::to_string(s) + " chips: " + std::to_string(10'000 - seat * 37) +
               " gold: 123456 round_chips: 20 nick: 'player " + std::to_string(seat) +
               "' sex: 1 size_blind: 0 beauty: 0 b_rank: 3 checked: 1 occupy_time: 0 occupy_status: 0 openid: 'op" +
               std::to_string(uin) +
               "' auto_play: false in_desk: true game_rank: 0 is_novice: 0 decoration: 2 "
               "vip_days: 30 hiding: 0 portrait: 'https://img.example/" +
               std::to_string(uin) + ".png' is_master: 0 call_time_count: 1 call_time_using: 0 cards: -1 cards: -1 } ";
    }
    return out;
}

const std::string kPlayInfo =
    "play_info { cards: 12 cards: 33 max_hand_cards: 12 max_share_cards: 4 max_cards_formation: 2 min_bet: 20 "
    "max_bet: 9000 dft_improve_bet: 40 round_bet_chips: 20 round_chips: 20 chips: 9980 status: 1030 shortcut: 0 } ";
const std::string kPots = "total_chips_detail { chips: 180 users: 1000 users: 1001 users: 1002 users: 1003 } ";

// Builds the state that every run starts from: player 1000's own entry into a running hand with
// three share cards. Two calls must give equal desks, because sign() takes the digest from one and
// run() checks it against another.
std::shared_ptr<Desk> tableInHand() {
    rarov::cache::DeskContext context;
    context.myUin = [] { return ME; };
    auto desk = Desk::create(context);
    desk->setGameType(50);
    auto enter = message("EvtDeskUserEnter",
                         "op_uin: 1000 status: 1 total_chips: 180 share_cards: 4 share_cards: 8 share_cards: 16 "
                         "seat_limit: 9 conf { normal_room_conf { small_blind: 10 big_blind: 20 } } " +
                             users(1030) + kPlayInfo + kPots);
    desk->updateCacheByInput(*enter);
    return desk;
}

// A push with the way to apply it. cmd selects the fingerprint content, and leaveOut goes to both
// the signing and the check, which have to agree on it.
struct Push {
    std::unique_ptr<Message> msg;
    std::function<void(Desk&, const Message&)> apply;
    int cmd = 0;  // 0: no check
    std::optional<std::int64_t> leaveOut;
};

// Signs the push the way the server would: with the digest of the model it leads to.
void sign(Push& push) {
    if (!push.cmd) return;
    // The push is applied to a desk of its own, so the one that gets measured is still in its
    // starting state when timing begins.
    auto scratch = tableInHand();
    push.apply(*scratch, *push.msg);
    const auto text = Desk::getMD5CheckString(*scratch->getMD5CheckContent(push.cmd, push.leaveOut));
    // The field holds the hex digest, a '#' and then the full text the digest was made from.
    rarov::pb::setString(*push.msg, "fingerprint", Desk::md5Hex(*text) + "#" + *text);
}

void run(benchmark::State& state, std::unique_ptr<Message> msg, std::function<void(Desk&, const Message&)> apply,
         int cmd, std::optional<std::int64_t> leaveOut = std::nullopt) {
    Push push{std::move(msg), std::move(apply), cmd, leaveOut};
    // Signing has to come before the fingerprint is read below, since it is what writes that field
    // into the message.
    sign(push);
    auto desk = tableInHand();
    const auto fingerprint = push.cmd ? rarov::pb::getString(*push.msg, "fingerprint") : std::nullopt;

    std::vector<double> micros;
    // Room for 65,536 samples up front keeps early reallocations out of the loop. The push_back
    // lies outside the sample it stores but inside the mean the library reports.
    micros.reserve(1 << 16);
    bool agreed = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The same push hits the same desk on every pass, so only the first pass starts from the
        // fresh table. The fingerprint describes the model after one push, so repeating a push
        // must leave the checked content unchanged; fixed amounts do this, added ones would not.
        push.apply(*desk, *push.msg);
        // The check stands left of &&, so it still runs and costs its time after an earlier
        // mismatch.
        if (push.cmd) agreed = desk->judgeMD5Checksum(push.cmd, fingerprint, push.leaveOut) && agreed;
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    if (!agreed) state.SkipWithError("the fingerprint did not match");
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) {
        // The index is cut down to a whole number: with 1,000 samples p99 reads index 989 (0.99 *
        // 999 = 989.01). The samples must be sorted first, and without any the result is 0.
        return micros.empty() ? 0.0 : micros[static_cast<std::size_t>(q * (micros.size() - 1))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
}

// The entering uin 2000 is neither the own player nor one of the nine listed.
void BM_Enter(benchmark::State& state) {
    run(
        state,
        message("EvtDeskUserEnter",
                "op_uin: 2000 status: 1 total_chips: 180 share_cards: 4 share_cards: 8 "
                "share_cards: 16 " +
                    users(1030) + kPots),
        [](Desk& d, const Message& m) { d.updateCacheByInput(m); }, CMD::INPUT_GAME_EVT);
}
// The seats follow from users(): dealer 1003 has seatid 3 (3 * 4 % 9), 1001 has 4, 1008 has 5, and
// 1006, next to act, has 6.
void BM_Start(benchmark::State& state) {
    run(
        state,
        message("EvtGameStart",
                "status: 1 total_chips: 30 dealer: 1003 dealer_seatid: 3 sb_seatid: 4 "
                "bb_seatid: 5 next_uin: 1006 straddle { available: 0 } "
                "play_tags { uin: 1001 tag_type: 9 } " +
                    users(1030) + kPlayInfo),
        [](Desk& d, const Message& m) { d.updateCacheByStart(m); }, CMD::GAME_STAR_EVT);
}
// Three updates count as one push here, and the fingerprint is checked once after the last. The
// board grows from three share cards to four.
void BM_Board(benchmark::State& state) {
    run(
        state,
        message("EvtOpenShareCards", "next_uin: 1002 share_cards: 4 share_cards: 8 share_cards: 16 share_cards: 20 " +
                                         kPlayInfo + kPots +
                                         "users { uin: 1000 formations { share_cards_num: 4 cards_formation: 3 } }"),
        [](Desk& d, const Message& m) {
            d.updateByShareCards(m);
            d.updatePlayInfo(rarov::pb::getMessage(m, "play_info"));
            d.updateTotalChipsDetails(m);
        },
        CMD::OPEN_SHARE_CARDS_EVT);
}
// The numbers continue the starting table: 1003 has 10,000 - 3 * 37 = 9,889 chips and bets 40,
// leaving 9,849. Its round chips go from 20 to 60 and the total from 180 to 220.
void BM_Bet(benchmark::State& state) {
    run(
        state,
        message("EvtUserFollowBet",
                "total_chips: 220 next_uin: 1004 op_user { uin: 1003 status: 1030 "
                "chips: 9849 round_chips: 60 bet_chips: 40 bet_type: 4 } " +
                    kPlayInfo),
        [](Desk& d, const Message& m) { d.updateCacheByBet(m); }, CMD::FOLLOW_RESPONSE_EVT);
}
// Player 1004 keeps its 9,852 chips (10,000 - 4 * 37); its status changes from 1030 to 1050.
void BM_Fold(benchmark::State& state) {
    run(
        state,
        message("EvtUserGiveUp",
                "op_uin: 1004 total_chips: 220 next_uin: 1005 op_user { uin: 1004 "
                "status: 1050 chips: 9852 call_time_using: 0 } " +
                    kPlayInfo),
        [](Desk& d, const Message& m) { d.updateCacheByGiveUp(&m); }, CMD::GIVEUP_RESPONSE_EVT);
}
// All nine players are listed, with status 1020 for player 1000 in place of 1030.
void BM_SitDown(benchmark::State& state) {
    run(
        state,
        message("EvtDeskUserSitDown", "op_uin: 1008 next_uin: 1002 " + users(1030, -1, 1020) + kPlayInfo + kPots),
        [](Desk& d, const Message& m) { d.updateCacheBySitDown(m); }, CMD::SIT_DOWN_EVT);
}
// Skipping seat 8 drops uin 1008, the player who stands up, from the list.
void BM_StandUp(benchmark::State& state) {
    run(
        state,
        message("EvtUserStandUp", "op_uin: 1008 next_uin: 1002 total_chips: 180 " + users(1030, 8) + kPlayInfo + kPots),
        [](Desk& d, const Message& m) { d.updateCacheByStandUp(m); }, CMD::STAND_UP_RESPONSE_EVT);
}
// The leaving player 1007 is also passed as leaveOut, for the signing as well as the check.
void BM_Exit(benchmark::State& state) {
    run(
        state,
        message("EvtUserExit",
                "total_chips: 180 next_uin: 1002 prompt: '' op_user { uin: 1007 status: 1000 "
                "chips: 0 gold: 5 } " +
                    kPlayInfo + kPots),
        [](Desk& d, const Message& m) { d.updateUserByExit(m); }, CMD::EXIT_RESPONSE_EVT, 1007);
}
// Command 0 makes sign() return at once and run() pass over the check, so only the three calls are
// timed. The settling flag is set again before each result is applied.
void BM_Result(benchmark::State& state) {
    run(
        state,
        message("EvtGameOver",
                "winners: 1000 winners: 1003 result { chips: 180 settle { uin: 1000 chips: 90 } "
                "settle { uin: 1003 chips: 90 } } net_profits { uin: 1000 chips: 70 } "
                "multi_user_cards { uin: 1000 formations { share_cards_num: 5 "
                "cards_formation: 4 } } " +
                    users(1030) + kPlayInfo),
        [](Desk& d, const Message& m) {
            d.setIsGameOverSettling(true);
            d.updateCacheByOver(m);
            d.updateCardsFormation(m, "multi_user_cards");
        },
        0);
}

// Another player's entry listing the nine players and `range(0)` more behind them, whom no seat
// holds.
void BM_EnterCrowd(benchmark::State& state) {
    // The message is completed before run() starts, so building the crowd is not timed. The added
    // uins start at 5,000,000, clear of the nine, while their seatids repeat 0 to 8 and so collide
    // with taken seats.
    auto msg = message("EvtDeskUserEnter", "op_uin: 2000 status: 1 total_chips: 180 seat_limit: 9 " + users(1030));
    for (int i = 0; i < state.range(0); ++i) {
        auto* u = rarov::pb::addMessage(*msg, "users");
        rarov::pb::setInt(*u, "uin", 5'000'000 + i);
        rarov::pb::setInt(*u, "seatid", i % SEATS);
        rarov::pb::setInt(*u, "status", 1030);
        rarov::pb::setInt(*u, "chips", 1000);
        rarov::pb::setString(*u, "nick", "stranger");
    }
    run(
        state, std::move(msg), [](Desk& d, const Message& m) { d.updateCacheByInput(m); }, CMD::INPUT_GAME_EVT);
}

BENCHMARK(BM_Enter)->Unit(benchmark::kMicrosecond);
// The lists hold 1,009 and 100,009 users, which shows how the cost grows with entries that have no
// seat.
BENCHMARK(BM_EnterCrowd)->Arg(1'000)->Arg(100'000)->ArgName("more")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Start)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Board)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SitDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StandUp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Exit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Result)->Unit(benchmark::kMicrosecond);

}  // namespace

// The log sink is replaced before any benchmark runs, so log output does not end up in the
// timings. An unknown flag ends the program with 1 before anything is measured.
int main(int argc, char** argv) {
    // One runtime for every run, for its log; its own start-up lines still reach the console.
    rarov::Runtime rt{rarov::HostServices{}};
    rt.zt.log.setSink([](const std::string&) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
