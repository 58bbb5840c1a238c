// The dealer's sit-and-go against the client's sit-and-go desk model: the wait for a full table,
// the blind levels on the clock, players going out with their places, the prizes, auto play, the
// contest's information and statistics, what a contest refuses, and whole contests of bots played
// to their end with every chip accounted for.
#include <algorithm>
#include <map>
#include <set>

#include "DealtDesk.h"
#include "SngContest.h"

namespace rarov::testserver {
namespace {

namespace GC = GameConstants;
using nlohmann::json;

constexpr std::int64_t kPlayer = 20110042;

// A quick contest: level 1 at 10/20, 1000 chips a seat, the levels as long as asked.
DealerOptions contest(int seats, double levelTime = 600) {
    DealerOptions o;
    o.kind = TableKind::sng();
    o.seats = seats;
    o.smallBlind = 10;
    o.bigBlind = 20;
    o.buyIn = 1000;
    o.levelTime = levelTime;
    o.seed = 7;
    o.botStyle = BotStyle::Mixed;
    o.playerUin = kPlayer;
    return o;
}

// The same contest among bots alone, watched by the player.
DealerOptions botContest(int seats, std::uint64_t seed, double levelTime = 120) {
    DealerOptions o = contest(seats, levelTime);
    o.bots = seats;
    o.dealWithoutPlayer = true;
    o.seed = seed;
    return o;
}

std::vector<json> of(const std::vector<Dealer::Push>& pushes, int cmd) {
    std::vector<json> out;
    for (const auto& p : pushes)
        if (p.cmd == cmd) out.push_back(p.message);
    return out;
}

const json* userOf(const json& push, std::int64_t uin) {
    for (const auto& u : push["users"])
        if (u.value("uin", std::int64_t{0}) == uin) return &u;
    return nullptr;
}

class SngDealerTest : public DealtDesk {
protected:
    cache::SNGDesk& sngDesk() { return dynamic_cast<cache::SNGDesk&>(*desk); }

    bool contestOver() const { return dealer->contest()->over() && displayEndsAt < 0; }

    // Every chip of the contest is on the table, each seat's as the books have it.
    void expectChipsAccountedFor() {
        const auto& t = dealer->table();
        std::int64_t total = 0;
        for (int s = 0; s < t.seatCount(); ++s) {
            const auto& st = t.seat(s);
            if (!st.occupied()) continue;
            total += st.stack;
            const auto* account = dealer->ledger().account(st.uin);
            ASSERT_TRUE(account) << st.uin;
            EXPECT_EQ(account->chips(), st.stack) << "seat " << s;
        }
        EXPECT_EQ(total, dealer->contest()->entrants() * dealer->contest()->config().startChips);
    }
};

TEST_F(SngDealerTest, TheClientsSitAndGoNumbersReachWhatTheyAskFor) {
    deal(contest(3));
    namespace K = cache::DeskCmdKey;
    using R = TableRequest;
    const std::pair<std::string_view, R> rows[] = {
        {K::startAutoPlayReqCmd, R::AutoPlayOn},
        {K::cancelAutoPlayReqCmd, R::AutoPlayOff},
        {K::queryDeskInfoCmd, R::ContestInfo},
        {K::requestProfitCmd, R::ContestStat},
        {K::exitDeskReqCmd, R::Exit},
        {K::followBetReqCmd, R::Follow},
        {K::giveUpReqCmd, R::GiveUp},
        {K::clientStartGameReqCmd, R::NotifyStart},
        {K::queryDeskCmd, R::QueryDesk},
    };
    for (const auto& [key, request] : rows) {
        const auto number = desk->getReqCmd(key);
        ASSERT_TRUE(number) << key;
        EXPECT_EQ(dealer->kind().commands.requestOf(*number), request) << key << " " << *number;
    }
    EXPECT_EQ(dealer->kind().commands.requestOf(CMD::INPUT), R::Enter);
    EXPECT_FALSE(dealer->kind().commands.cmdOf(R::Straddle)) << "a contest has no straddle";
}

TEST_F(SngDealerTest, TheContestStartsWhenTheTableIsFullAndTellsTheWaitBefore) {
    deal(contest(4));
    const auto entered = send(CMD::INPUT);
    ASSERT_EQ(entered.ret, 0);
    EXPECT_EQ(entered.message["game_type"], GC::GAME_TYPE_UNION_SNG_HALL);
    EXPECT_EQ(dealer->client(kPlayer)->gold, 100000 - 1100) << "the entry and the server's fee";
    ASSERT_TRUE(runUntil([&] { return !of(pushes, CMD::GAME_STAR_EVT).empty(); }, 60));

    // One enter push a newcomer, each with one more seated, none of them started.
    std::vector<int> seated;
    for (const auto& p : pushes) {
        if (p.cmd == CMD::GAME_STAR_EVT) break;
        if (p.cmd != CMD::INPUT_GAME_EVT) continue;
        seated.push_back(p.message["seated_num"]);
        EXPECT_EQ(p.message["seat_limit"], 4);
        EXPECT_EQ(p.message["is_started"], 0);
        EXPECT_EQ(p.message["sng"]["contest_status"], 0);
        EXPECT_EQ(p.message["left_time"], 4 - p.message["seated_num"].get<int>());
    }
    EXPECT_EQ(seated, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(sngDesk().getSeatedNum(), 4);

    const json start = of(pushes, CMD::GAME_STAR_EVT).front();
    EXPECT_EQ(start["sng"]["contest_status"], 1);
    EXPECT_EQ(start["sng"]["level"]["level"], 1);
    EXPECT_EQ(start["sng"]["blind_raise_time"], 600 - 2) << "the clock runs from the full table";
    // Everyone starts with the same stack: what is behind plus what the blinds put in.
    for (const auto& u : start["users"])
        EXPECT_EQ(u["chips"].get<std::int64_t>() + u["round_chips"].get<std::int64_t>(), 1000) << u.dump();
    EXPECT_TRUE(sngDesk().isMatchGameStart());
    EXPECT_EQ(sngDesk().getSmallBlind(), 10);
    EXPECT_EQ(sngDesk().getBigBlind(), 20);
}

TEST_F(SngDealerTest, LeavingBeforeTheStartGivesTheSeatAndTheFeeBack) {
    DealerOptions o = contest(4);
    o.joinGap = 5;
    deal(o);
    Other& second = addClient(20110043);
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    ASSERT_EQ(sendAs(second, CMD::INPUT).ret, 0);
    EXPECT_EQ(sngDesk().getSeatedNum(), 2);
    ASSERT_EQ(sendAs(second, CMD::EXIT).ret, 0);
    EXPECT_EQ(dealer->client(20110043)->gold, 100000);
    EXPECT_FALSE(dealer->table().seatOf(20110043));
    EXPECT_EQ(sngDesk().getSeatedNum(), 1) << "the exit push tells the wait";
    EXPECT_EQ(dealer->contest()->missing(), 3);
}

TEST_F(SngDealerTest, TheBlindsRiseOnTheClockAndTheNextHandPostsThem) {
    deal(contest(4, 30));
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    ASSERT_TRUE(runUntil([&] { return !of(pushes, CMD::CMD_RAISE_BLIND).empty(); }, 200));
    const json raise = of(pushes, CMD::CMD_RAISE_BLIND).front();
    EXPECT_EQ(raise["level"], (json{{"level", 2}, {"small_blind", 15}, {"big_blind", 30}, {"must_spend", 0}}));
    EXPECT_EQ(raise["blind_raise_time"], 30) << "a whole level to the next";
    EXPECT_EQ(sngDesk().getCurrentBlindLevel(), 2);
    EXPECT_EQ(sngDesk().getBigBlind(), 30);
    EXPECT_EQ(sngDesk().getBlindRaiseLeftTime(), 30);

    // The hand that started before the raise plays on; the next one posts the new blinds.
    const std::size_t starts = of(pushes, CMD::GAME_STAR_EVT).size();
    ASSERT_TRUE(runUntil([&] { return of(pushes, CMD::GAME_STAR_EVT).size() > starts; }, now + 100));
    const json start = of(pushes, CMD::GAME_STAR_EVT).back();
    EXPECT_EQ(start["sng"]["level"]["level"], 2);
    EXPECT_GT(start["sng"]["blind_raise_time"].get<int>(), 0);
    EXPECT_LE(start["sng"]["blind_raise_time"].get<int>(), 30);
    for (const auto& u : start["users"]) {
        const auto posted = u["round_chips"].get<std::int64_t>();
        // At most all in for a short stack.
        const std::int64_t had = posted + u["chips"].get<std::int64_t>();
        const std::int64_t blind = u["seatid"] == start["sb_seatid"] ? 15 : u["seatid"] == start["bb_seatid"] ? 30 : 0;
        EXPECT_EQ(posted, std::min(blind, had)) << u.dump();
    }
    EXPECT_EQ(dealer->table().config().bigBlind, 30);
}

TEST_F(SngDealerTest, APlayerWhoLosesItsStackIsOutWithItsPlace) {
    DealerOptions o = contest(5);
    o.botStyle = BotStyle::AllIn;
    deal(o);
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    // The players out after the first hand that put anybody out.
    const auto firstOut = [&] {
        std::vector<json> out;
        for (const auto& r : results) {
            for (const auto& u : r["users"])
                if (u["status"] == GC::USER_STATE_LOSE) out.push_back(u);
            if (!out.empty()) break;
        }
        return out;
    };
    ASSERT_TRUE(runUntil([&] { return !firstOut().empty(); }, 3000));
    // The last places, from fifth up, one each.
    std::set<int> places, expected;
    for (const auto& u : firstOut()) {
        EXPECT_EQ(u["chips"], 0);
        places.insert(u["game_rank"].get<int>());
        expected.insert(6 - static_cast<int>(expected.size()) - 1);
    }
    EXPECT_EQ(places, expected);
    const json out = firstOut().front();
    const std::int64_t uin = out["uin"];
    EXPECT_EQ(sngDesk().getUserRankByUin(uin), out["game_rank"].get<int>());
    EXPECT_TRUE(sngDesk().isMatchUserLose(uin));
    EXPECT_EQ(sngDesk().getMatchUserRankByUin(uin).rank, out["game_rank"].get<int>());

    // The next hand deals around it: no cards, no blind, and it stays listed as out.
    const std::size_t starts = of(pushes, CMD::GAME_STAR_EVT).size();
    ASSERT_TRUE(runUntil([&] { return of(pushes, CMD::GAME_STAR_EVT).size() > starts || contestOver(); }, now + 200));
    if (!contestOver()) {
        const json start = of(pushes, CMD::GAME_STAR_EVT).back();
        const json* listed = userOf(start, uin);
        ASSERT_TRUE(listed);
        EXPECT_EQ((*listed)["status"], GC::USER_STATE_LOSE);
        EXPECT_FALSE(listed->contains("cards"));
        EXPECT_NE((*listed)["seatid"], start["sb_seatid"]);
        EXPECT_NE((*listed)["seatid"], start["bb_seatid"]);
        EXPECT_NE((*listed)["seatid"], start["dealer_seatid"]);
    }
    EXPECT_EQ(failedChecks(), 0u) << describeFailures();
}

TEST_F(SngDealerTest, TheInformationReplyListsThePrizes) {
    deal(contest(6));
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    const auto info = send(CMD::SNG_DESK_INFO_REQ);
    ASSERT_EQ(info.ret, 0);
    EXPECT_EQ(info.message["rank_list"],
              (json::array({{{"rank", 1}, {"reward", 3900}}, {{"rank", 2}, {"reward", 2100}}})));
    EXPECT_EQ(info.message["total_pool"], 6000);
    EXPECT_EQ(info.message["winners_num"], 2);
    EXPECT_EQ(info.message["signed_up_player_num"], 1);
    EXPECT_EQ(info.message["init_chips"], 1000);
    EXPECT_EQ(info.message["raise_interval"], 600);
    // The client's decoding keeps the list, and the room's prize rows give the table's places.
    auto reply = test::shippedSchema().newMessage("rarov.net.proto.SngDeskInfoRsp");
    ASSERT_TRUE(reply);
    ASSERT_TRUE(serializer->packPB(*reply, info.message));
    sngDesk().updateSNGameInfo(reply.get());
    ASSERT_TRUE(sngDesk().getSNGameInfo());
    EXPECT_EQ(sngDesk().getSNGameInfo()->rankReward_list.size(), 2u);
    EXPECT_EQ(sngDesk().getRoomRewardInfo(), (std::vector<std::optional<std::int64_t>>{3900, 2100}));
}

TEST(SngContestTest, PrizesShareThePoolAmongThePaidPlaces) {
    struct Case {
        int seats;
        std::vector<std::int64_t> prizes;
    };
    const Case cases[] = {{2, {2000}}, {3, {3000}}, {4, {2600, 1400}}, {6, {3900, 2100}}, {9, {4500, 2700, 1800}}};
    for (const auto& c : cases) {
        const std::int64_t pool = 1000 * c.seats;
        std::vector<std::int64_t> paid;
        for (int place = 1; place <= c.seats; ++place)
            if (const auto prize = SngContest::prizeOf(place, c.seats, pool)) paid.push_back(prize);
        EXPECT_EQ(paid, c.prizes) << c.seats << " seats";
        EXPECT_EQ(SngContest::prizeOf(0, c.seats, pool), 0);
    }
    // An odd pool: what the shares leave goes to the winner.
    EXPECT_EQ(SngContest::prizeOf(1, 9, 1001) + SngContest::prizeOf(2, 9, 1001) + SngContest::prizeOf(3, 9, 1001),
              1001);
}

TEST(SngContestTest, TwoOutInOneHandPlaceByTheirStacksAndTheLastLeftWins) {
    SngContest::Config c;
    c.seats = 4;
    SngContest k(c);
    for (std::int64_t uin : {1, 2, 3, 4}) k.signUp(uin);
    k.start(0);
    // 3 started the hand with more than 2: 2 places fourth, 3 third.
    auto placed = k.handEnded({{1, 0, 1500, 3500, 0}, {2, 1, 800, 0, 1}, {3, 2, 1200, 0, 1}, {4, 3, 1500, 1500, 0}});
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(k.placeOf(2), 4);
    EXPECT_EQ(k.placeOf(3), 3);
    EXPECT_EQ(k.kills(1), 2);
    EXPECT_FALSE(k.over());
    EXPECT_EQ(k.playing(), 2);
    placed = k.handEnded({{1, 0, 3500, 5000, 0}, {4, 3, 1500, 0, 1}});
    EXPECT_EQ(k.placeOf(4), 2);
    EXPECT_EQ(k.placeOf(1), 1);
    EXPECT_TRUE(k.over());
    EXPECT_EQ(k.playing(), 1);
    EXPECT_TRUE(k.out(4));
    EXPECT_FALSE(k.out(1));
    // Nothing more is given once it is over.
    EXPECT_TRUE(k.handEnded({{1, 0, 5000, 0, 0}}).empty());
}

TEST(SngContestTest, TheLevelsRiseFromTheTablesBlindsWithAntesLater) {
    SngContest::Config c;
    c.smallBlind = 10;
    SngContest k(c);
    const std::pair<std::int64_t, std::int64_t> expected[] = {{10, 0}, {15, 0}, {25, 0}, {50, 0}, {75, 15}, {100, 20}};
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(k.levelOf(n).smallBlind, expected[n - 1].first) << n;
        EXPECT_EQ(k.levelOf(n).bigBlind, 2 * expected[n - 1].first) << n;
        EXPECT_EQ(k.levelOf(n).ante, expected[n - 1].second) << n;
    }
    EXPECT_EQ(k.levelOf(19).smallBlind, 2 * k.levelOf(18).smallBlind) << "past the table each level doubles";
}

TEST_F(SngDealerTest, AutoPlayActsOnThePlayersTurnUntilThePlayerAsksBack) {
    deal(contest(3));
    playing = false;
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    ASSERT_EQ(send(CMD::CMD_SNG_START_AUTOPlAY).ret, 0);
    ASSERT_EQ(of(pushes, CMD::CMD_SNG_AUTOPlAY_NOTIFY).size(), 1u);
    EXPECT_EQ(of(pushes, CMD::CMD_SNG_AUTOPlAY_NOTIFY).front(), (json{{"uin", kPlayer}}));
    EXPECT_TRUE(sngDesk().getSelfAutoPlayState());

    // The server checks or folds for the player, well before the turn's time is up.
    const auto serverActs = [&] {
        std::vector<json> out;
        for (const auto& p : pushes) {
            if (p.cmd != CMD::FOLLOW_RESPONSE_EVT && p.cmd != CMD::GIVEUP_RESPONSE_EVT) continue;
            if (p.message["op_user"]["uin"] == kPlayer) out.push_back(p.message);
        }
        return out;
    };
    ASSERT_TRUE(runUntil([&] { return !serverActs().empty(); }, 200));
    const json act = serverActs().front();
    EXPECT_EQ(act["op_user"]["is_server_op"], 1);
    if (act["op_user"].contains("bet_type")) {
        EXPECT_EQ(act["op_user"]["bet_chips"], 0) << "a check, never a bet";
    }

    ASSERT_EQ(send(CMD::CMD_SNG_EXIT_AUTOPlAY).ret, 0);
    const auto off = of(pushes, CMD::CMD_SNG_EXIT_AUTOPlAY_NOTIFY);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off.front()["uin"], kPlayer);
    EXPECT_TRUE(off.front().contains("player_op_past_time"));
    EXPECT_FALSE(sngDesk().getSelfAutoPlayState());

    // Back in its own hands: the player's next turn waits for it.
    playing = true;
    const std::size_t before = serverActs().size();
    ASSERT_TRUE(runUntil([&] { return serverActs().size() > before; }, now + 300));
    EXPECT_EQ(serverActs().back()["op_user"]["is_server_op"], 0);
}

TEST_F(SngDealerTest, ATurnThatTimesOutPutsThePlayerInAutoPlay) {
    deal(contest(3));
    playing = false;
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    ASSERT_TRUE(runUntil([&] { return !of(pushes, CMD::CMD_SNG_AUTOPlAY_NOTIFY).empty(); }, 300));
    EXPECT_EQ(of(pushes, CMD::CMD_SNG_AUTOPlAY_NOTIFY).front()["uin"], kPlayer);
    EXPECT_TRUE(dealer->contest()->autoPlay(kPlayer));
    EXPECT_TRUE(sngDesk().getSelfAutoPlayState());
}

TEST_F(SngDealerTest, APlayerWhoLeavesMidContestKeepsItsSeatAndTheServerPlaysForIt) {
    deal(contest(3, 60));
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    ASSERT_TRUE(runUntil([&] { return dealer->handsFinished() >= 1 && displayEndsAt < 0; }, 200));
    playing = false;
    const auto left = send(CMD::EXIT);
    ASSERT_EQ(left.ret, 0);
    EXPECT_EQ(left.message["is_contest_over"], 0);
    EXPECT_EQ(of(pushes, CMD::CMD_SNG_AUTOPlAY_NOTIFY).back(), (json{{"uin", kPlayer}}));
    EXPECT_TRUE(dealer->table().seatOf(kPlayer));
    EXPECT_TRUE(dealer->contest()->autoPlay(kPlayer));
    // Nobody watches, and the contest still plays to its end, the player's place among the rest.
    ASSERT_TRUE(runUntil([&] { return dealer->contest()->over(); }, 1e5));
    EXPECT_GT(dealer->contest()->placeOf(kPlayer), 0);
}

TEST_F(SngDealerTest, AContestRefusesSeatsStandUpsAndChips) {
    deal(contest(3));
    playing = false;
    Other& watcher = addClient(20110044);
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    ASSERT_TRUE(runUntil([&] { return dealer->contest()->started(); }, 60));
    ASSERT_EQ(sendAs(watcher, CMD::INPUT, {{"just_view", 1}, {"view_openid", "99"}}).ret, 0);
    EXPECT_FALSE(dealer->table().seatOf(20110044)) << "a running contest takes nobody more";
    EXPECT_EQ(dealer->client(20110044)->viewUin, 0) << "nobody of the contest has that uin";

    struct Case {
        const char* name;
        bool mine;
        int cmd;
        json body;
        int ret;
    };
    const Case cases[] = {
        {"sitting down",
         false,
         CMD::CMD_GAME_USER_SIT_DOWN,
         {{"seat_id", 0}, {"carry_chips", 2000}},
         Dealer::CONTEST_REFUSES},
        {"standing up", true, CMD::STAND_UP, json::object(), Dealer::CONTEST_REFUSES},
        {"buying chips", true, CMD::EXCAHNGE_CHIPS, {{"exchange_chips", 500}}, Dealer::CONTEST_REFUSES},
        {"what a buy may add", true, CMD::CMD_GET_SUPPLY_CHIPS_INFO, json::object(), Dealer::CONTEST_REFUSES},
        {"auto play for a spectator", false, CMD::CMD_SNG_START_AUTOPlAY, json::object(), Dealer::NOT_IN_CONTEST},
    };
    for (const Case& c : cases) {
        const auto before = pushes.size();
        const auto stack = dealer->table().seat(*dealer->table().seatOf(kPlayer)).stack;
        const auto reply = c.mine ? send(c.cmd, c.body) : sendAs(watcher, c.cmd, c.body);
        EXPECT_EQ(reply.ret, c.ret) << c.name;
        EXPECT_EQ(pushes.size(), before) << c.name << ": a refused request moves nothing";
        EXPECT_EQ(dealer->table().seat(*dealer->table().seatOf(kPlayer)).stack, stack) << c.name;
    }
    EXPECT_EQ(dealer->client(kPlayer)->gold, 100000 - 1100);
}

TEST_F(SngDealerTest, EnteringWithoutTheFeeIsRefusedAndASpectatorFollowsThePlayerItNames) {
    DealerOptions o = contest(3);
    o.playerGold = 1099;
    deal(o);
    EXPECT_EQ(send(CMD::INPUT).ret, Dealer::NOT_ENOUGH_GOLD);
    EXPECT_FALSE(dealer->playerAtTable());
    EXPECT_TRUE(pushes.empty());

    // Watching costs nothing; the seat followed must be one of the contest's.
    ASSERT_EQ(send(CMD::INPUT, {{"just_view", 1}, {"view_openid", std::to_string(kPlayer + 5)}}).ret, 0);
    EXPECT_EQ(dealer->client(kPlayer)->gold, 1099);
    ASSERT_TRUE(runUntil([&] { return dealer->contest()->entrants() == 3; }, 60));
    const std::int64_t bot = dealer->table().seat(1).uin;
    ASSERT_EQ(send(CMD::INPUT, {{"just_view", 1}, {"view_openid", std::to_string(bot)}}).ret, 0);
    EXPECT_EQ(pushes.back().message["view_uin"], bot);
    EXPECT_EQ(sngDesk().getViewUin(), bot);
}

// Plays one contest of bots to its end with the player watching; the checks that every contest
// must pass, after every hand and at the end.
class SngContestPlayTest : public SngDealerTest {
protected:
    // The number of hands it took.
    int playContest(DealerOptions o) {
        deal(o);
        playing = false;
        EXPECT_EQ(send(CMD::INPUT, {{"just_view", 1}}).ret, 0);
        std::size_t seen = 0;
        EXPECT_TRUE(runUntil(
            [&] {
                // After every hand: the chips all there, as the books have them.
                if (results.size() > seen) {
                    seen = results.size();
                    expectChipsAccountedFor();
                }
                return contestOver();
            },
            1e6));
        checkStarts();
        checkEnd();
        return dealer->handsFinished();
    }

    // The blinds of every hand: from players still in, heads-up the button's the small one.
    void checkStarts() {
        for (const auto& start : of(pushes, CMD::GAME_STAR_EVT)) {
            int dealt = 0;
            for (const auto& u : start["users"]) {
                const bool in = u.contains("cards");
                dealt += in;
                if (u["seatid"] == start["sb_seatid"] || u["seatid"] == start["bb_seatid"]) {
                    EXPECT_TRUE(in) << "a blind from a player out: " << start.dump();
                    EXPECT_NE(u["status"], GC::USER_STATE_LOSE);
                }
            }
            ASSERT_GE(dealt, 2);
            // Heads-up the button posts the small blind; otherwise the seat after it does.
            EXPECT_EQ(dealt == 2, start["dealer_seatid"] == start["sb_seatid"]) << start.dump();
            const std::int64_t bb = start["sng"]["level"]["big_blind"];
            const std::int64_t sb = start["sng"]["level"]["small_blind"];
            for (const auto& u : start["users"]) {
                const std::int64_t posted = u["round_chips"], behind = u["chips"];
                // A short blind goes all in for what it has.
                const std::int64_t blind = u["seatid"] == start["bb_seatid"]   ? bb
                                           : u["seatid"] == start["sb_seatid"] ? sb
                                                                               : 0;
                EXPECT_TRUE(posted == blind || (behind == 0 && posted < blind)) << u.dump();
            }
        }
    }

    void checkEnd() {
        const int seats = dealer->options().seats;
        // Places 1 to N, each once; the winner has every chip.
        std::multiset<int> places;
        for (const auto& u : results.back()["users"]) {
            places.insert(u["game_rank"].get<int>());
            const bool won = u["game_rank"] == 1;
            EXPECT_EQ(u["chips"], won ? seats * 1000 : 0);
            EXPECT_EQ(u["status"] == GC::USER_STATE_LOSE, !won);
        }
        std::multiset<int> expected;
        for (int p = 1; p <= seats; ++p) expected.insert(p);
        EXPECT_EQ(places, expected);
        // Only the last result ends the contest, and the notice follows it.
        for (std::size_t i = 0; i + 1 < results.size(); ++i) EXPECT_EQ(results[i]["is_contest_over"], 0);
        EXPECT_EQ(results.back()["is_contest_over"], 1);
        ASSERT_FALSE(pushes.empty());
        const auto over = std::find_if(pushes.begin(), pushes.end(),
                                       [](const auto& p) { return p.cmd == CMD::CMD_SNG_CONTEST_OVER_NOTIFY; });
        ASSERT_NE(over, pushes.end());
        EXPECT_EQ(over->message, (json{{"reason", 1}}));
        EXPECT_TRUE(std::none_of(over, pushes.end(), [](const auto& p) { return p.cmd == CMD::GAME_STAR_EVT; }));
        EXPECT_TRUE(sngDesk().isMatchGameOver());
        EXPECT_EQ(failedChecks(), 0u) << describeFailures();
        // Nothing is left running.
        ASSERT_TRUE(runUntil([&] { return !dealer->nextDue(); }, now + 2 * dealer->options().levelTime));
    }
};

TEST_F(SngContestPlayTest, ABotContestPlaysToItsEndWithEveryChipAccountedFor) {
    EXPECT_GT(playContest(botContest(6, 3)), 5);
    // The statistics at the end: the winner first, then the places.
    const auto stat = send(CMD::CMD_SNG_PERIOD_STAT_REQ);
    ASSERT_EQ(stat.ret, 0);
    ASSERT_EQ(stat.message["desk_data_list"].size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(stat.message["desk_data_list"][i]["rank"], i + 1);
    EXPECT_EQ(stat.message["desk_data_list"][0]["remain_chips"], 6000);
    EXPECT_EQ(stat.message["playing_player_num"], 1);
    EXPECT_EQ(stat.message["signed_up_player_num"], 6);
    EXPECT_EQ(stat.message["round_count"], dealer->handsFinished());
    int kills = 0;
    for (const auto& row : stat.message["desk_data_list"]) kills += row["kill_num"].get<int>();
    EXPECT_EQ(kills, 5) << "every player out was put out by somebody";
    auto reply = test::shippedSchema().newMessage("rarov.net.proto.SngPeriodStatRsp");
    ASSERT_TRUE(reply);
    EXPECT_TRUE(serializer->packPB(*reply, stat.message)) << "the schema has every field";
    // Leaving now says the contest is over.
    const auto exit = send(CMD::EXIT);
    EXPECT_EQ(exit.ret, 0);
    EXPECT_EQ(exit.message["is_contest_over"], 1);
}

TEST_F(SngContestPlayTest, HeadsUpFromTheStartAndAShortLevelClock) { playContest(botContest(2, 5, 20)); }

// Contests back to back, a few hundred hands in all: each one ends, and nothing of it is left
// behind (the checks of every contest above).
TEST_F(SngContestPlayTest, ContestsAfterContestsStayFlat) {
    int hands = 0;
    for (std::uint64_t seed = 1; hands < 300 && seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        hands += playContest(botContest(seed % 2 ? 9 : 6, seed, 90));
        if (HasFatalFailure()) return;
        // The next contest on a fresh table and a fresh model.
        now = 0;
        pushes.clear();
        results.clear();
        checks.clear();
        received.clear();
        entered = false;
        actAt = displayEndsAt = -1;
    }
    EXPECT_GE(hands, 300);
}

}  // namespace
}  // namespace rarov::testserver
