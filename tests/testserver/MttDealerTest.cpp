// The dealer's tournament against the client's tournament desk model: the tournament's numbers,
// the enter push's tournament records, the information and statistics replies in the schema's
// messages, the break, a bust offered a rebuy and bought, the move road to another table, and
// whole tournaments of bots played to their end with every chip accounted for at every step and
// every place given once.
#include <algorithm>
#include <map>
#include <set>

#include "DealtDesk.h"
#include "common/ChipMath.h"

namespace rarov::testserver {
namespace {

namespace GC = GameConstants;
namespace STATUS = GameConstants::MTT_CONTEST_STATUS;
using nlohmann::json;

constexpr std::int64_t kPlayer = 20110042;

// Each test changes only what its story needs. The tests that wait for a bust or a move pass their
// own seed and need a run in which it happens, so changing the seed, the bots' style or the order
// in which cards are drawn can upset them.
DealerOptions tournament(int tables, int seats, std::uint64_t seed = 3) {
    DealerOptions o;
    o.kind = TableKind::mtt();
    o.seats = seats;
    o.seed = seed;
    o.botStyle = BotStyle::Mixed;
    o.playerUin = kPlayer;
    o.mtt.tables = tables;
    o.mtt.startChips = 1000;
    o.mtt.levelTime = 90;
    o.mtt.stopEnrollLevel = 2;
    o.mtt.maxRebuys = 1;
    o.mtt.rebuyGold = 55;
    o.mtt.serviceRate = 10;
    o.mtt.paidPlaces = 3;
    o.mttHandTime = 6;
    return o;
}

class MttDealerTest : public DealtDesk {
protected:
    // The cast is to a reference, so a desk that is not a tournament's throws std::bad_cast here
    // and does not fail later on a null pointer.
    cache::MTTDesk& mttDesk() { return dynamic_cast<cache::MTTDesk&>(*desk); }
    // This needs a tournament already dealt by deal(), because the pointer is used without a
    // check.
    const MttContest& event() const { return *dealer->tournament(); }

    // Every chip of the event is at one of its tables: the starting stacks and what the rebuys
    // and add-ons gave.
    void expectChipsAccountedFor() {
        const auto& cfg = event().config();
        std::int64_t total = dealer->table().totalOnTable();
        for (const auto& d : event().desks()) {
            const PokerTable* t = dealer->tableOf(d.deskId);
            ASSERT_TRUE(t);
            if (t != &dealer->table()) {
                EXPECT_FALSE(t->handRunning());
            }
            for (int s = 0; s < t->seatCount(); ++s) total += t->seat(s).stack;
        }
        // Chips the player has been given but not yet seated with are in no stack, so they are
        // added here. An event of bots alone may have no such client, hence the check for null.
        for (const auto* c : {dealer->client(kPlayer)})
            if (c) total += c->pending;
        // A rebuy counts as one more starting stack: six entrants and one rebuy at 1000 make 1000
        // * (6 + 1) = 7000. Add-ons count at their own size, so one of 1500 would make it 8500.
        EXPECT_EQ(total, cfg.startChips * (event().entrants() + event().rebuys()) + cfg.addonChips * event().addons());
    }

    // Whether the reply of `cmd` fills its message with nothing left over.
    void expectPacks(int cmd, const json& message) {
        // The reply's message is looked up by the number of the request, so callers pass the
        // request's command, not the reply's.
        const std::string* name = serializer->pbAdapter().findPBNameByCmd(PBAdapter::Method::Rsp, cmd);
        ASSERT_TRUE(name) << cmd;
        auto msg = test::shippedSchema().newMessage(*name);
        ASSERT_TRUE(msg);
        EXPECT_TRUE(serializer->packPB(*msg, message)) << cmd << ": " << message.dump();
    }

    int count(int cmd) const {
        return static_cast<int>(
            std::count_if(pushes.begin(), pushes.end(), [&](const auto& p) { return p.cmd == cmd; }));
    }
};

TEST_F(MttDealerTest, TheClientsTournamentNumbersReachWhatTheyAskFor) {
    const auto k = TableKind::mtt();
    EXPECT_EQ(k.gameType, GC::GAME_TYPE_UNION_MTT);
    EXPECT_TRUE(k.tournament());
    struct Row {
        int cmd;
        TableRequest request;
    };
    for (const Row r :
         {Row{CMD::CMD_MTT_ENTER_DESK_REQ, TableRequest::Enter}, Row{CMD::CMD_MTT_EXIT_DESK_REQ, TableRequest::Exit},
          Row{CMD::CMD_MTT_QUERY_PLAYER_DESK_REQ, TableRequest::QueryDesk},
          Row{CMD::CMD_MTT_USER_GIVE_UP_REQ, TableRequest::GiveUp},
          Row{CMD::CMD_MTT_FOLLOW_BET_REQ, TableRequest::Follow},
          Row{CMD::CMD_MTT_SHOW_CARDS_REQ, TableRequest::ShowCards},
          Row{CMD::CMD_MTT_CLIENT_START_GAME_REQ, TableRequest::NotifyStart},
          Row{CMD::CMD_MTT_USE_CALL_TIME_REQ, TableRequest::CallTime},
          Row{CMD::CMD_MTT_GAME_LAST_RECORD, TableRequest::HandRecord},
          Row{CMD::CMD_MTT_SET_SHORTCUT_REQ, TableRequest::SetShortcut},
          Row{CMD::CMD_MTT_START_AUTO_PLAY_REQ, TableRequest::AutoPlayOn},
          Row{CMD::CMD_MTT_CANCEL_AUTO_PLAY_REQ, TableRequest::AutoPlayOff},
          Row{CMD::CMD_MTT_PERIODSTAT_REQ, TableRequest::ContestStat},
          Row{CMD::CMD_MTT_CONTEST_INFO_REQ, TableRequest::ContestInfo},
          Row{CMD::CMD_MTT_REBUY_REQ, TableRequest::Rebuy}, Row{CMD::CMD_MTT_ADDON_REQ, TableRequest::Addon},
          Row{CMD::CMD_MTT_CANCEL_REBUY_REQ, TableRequest::CancelPurchase}})
        EXPECT_EQ(k.commands.requestOf(r.cmd), r.request) << r.cmd;
    // The client's tournament desk model asks by the same numbers.
    deal(tournament(2, 3));
    // Only the numbers from 8600 to 8699 are checked; the desk model's map may hold others, which
    // this loop passes over.
    for (const auto& [key, number] : desk->getReqCmd().entries())
        if (number >= 8600 && number < 8700) {
            EXPECT_TRUE(dealer->handles(number)) << number;
        }
    // The tests go on sending ordinary keys such as FOLLOW; this translation through the desk
    // model's map is what turns them into tournament numbers.
    EXPECT_EQ(numberAtThisTable(CMD::FOLLOW), CMD::CMD_MTT_FOLLOW_BET_REQ);
    EXPECT_EQ(numberAtThisTable(CMD::CMD_NOTIFY_SERVER_START), CMD::CMD_MTT_CLIENT_START_GAME_REQ);
}

TEST_F(MttDealerTest, TheEnterPushCarriesTheEventAndTheRepliesFillTheirMessages) {
    auto o = tournament(3, 6);
    o.mtt.breakAfterLevel = 1;
    deal(o);
    // The entry gives 0 for both the event and the desk, so the event id read from the desk model
    // next has to come from the dealer.
    ASSERT_EQ(send(CMD::INPUT, {{"event_id", 0}, {"desk_id", 0}}).ret, 0);
    EXPECT_EQ(mttDesk().getEventId(), o.mtt.eventId);
    const auto room = mttDesk().getRoomInfo();
    ASSERT_TRUE(room);
    const auto* mttRoom = dynamic_cast<const cache::MttRoomConfig*>(room.get());
    ASSERT_TRUE(mttRoom);
    EXPECT_EQ(mttRoom->raise_interval, 90);
    EXPECT_EQ(mttRoom->rebuy_revive, o.mtt.rebuyRevive);
    EXPECT_EQ(mttRoom->init_chips, 1000);
    EXPECT_EQ(mttRoom->stop_enroll_level, 2);
    EXPECT_EQ(mttRoom->rebuy_gold, 55);
    // The player sits at the last table, with its players and stacks.
    const auto* d = event().desk(dealer->deskId());
    ASSERT_TRUE(d);
    // Tables are numbered from one, so with three tables the last is number 3.
    EXPECT_EQ(d->number, 3);
    EXPECT_TRUE(desk->getSitDownByUin(kPlayer));
    EXPECT_EQ(desk->getUserByUin(kPlayer)->chips, 1000);
    EXPECT_EQ(count(CMD::CMD_MTT_GAME_DESK_NUM_NOTIFY), 1);
    // The event starts a little after the entry.
    runUntil([&] { return event().started(); }, 60);
    ASSERT_TRUE(event().started());
    expectPacks(CMD::CMD_MTT_CONTEST_INFO_REQ, send(CMD::CMD_MTT_CONTEST_INFO_REQ).message);
    // The request is sent again, since the first reply went straight into the packing check. These
    // values hold just after the start: 3 * 6 = 18 players, none out yet.
    const auto info = send(CMD::CMD_MTT_CONTEST_INFO_REQ).message;
    EXPECT_EQ(info["blind_conf_num"], 1);
    EXPECT_EQ(info["winners_num"], 3);
    EXPECT_EQ(info["rank_list"].size(), 3u);
    EXPECT_EQ(info["player_curr_num"], 18);
    expectPacks(CMD::CMD_MTT_PERIODSTAT_REQ, send(CMD::CMD_MTT_PERIODSTAT_REQ).message);
    const auto stat = send(CMD::CMD_MTT_PERIODSTAT_REQ).message;
    EXPECT_EQ(stat["event_data_list"].size(), 18u);
    // The player list covers the whole field, 18 rows, while the desk list covers only the six at
    // the player's own table.
    EXPECT_EQ(stat["desk_data_list"].size(), 6u);
    EXPECT_EQ(stat["total_chips"], 18000);
    EXPECT_TRUE(stat["is_participate_in"].get<bool>());
    // Through the break: the next level is told when it starts, the clock stops, the table rests.
    runUntil([&] { return event().onBreak(); }, 1000);
    ASSERT_TRUE(event().onBreak());
    // The event's break and the table's rest are waited for separately, because the break goes by
    // the event's clock and the rest notice must first reach this table. The limit is a point in
    // time, not a duration, so later waits add to now.
    runUntil([&] { return count(CMD::CMD_MTT_MIDDLE_REST_NTF) > 0; }, now + 60);
    EXPECT_GE(count(CMD::CMD_MTT_STOP_BLIND_TIME_NTF), 1);
    EXPECT_EQ(mttDesk().getStatus(), GC::GAME_STATE_REST);
    // The count is taken only once the table rests; a count taken earlier could miss a hand and
    // blame it on the break.
    const int handsAtBreak = dealer->handsStarted();
    runUntil([&] { return !event().onBreak(); }, now + 120);
    EXPECT_EQ(dealer->handsStarted(), handsAtBreak) << "no hand during the break";
    EXPECT_EQ(event().level().level, 2);
    // The table's blinds are compared only after a new hand has begun, as a hand is what puts the
    // new level on the table.
    runUntil([&] { return dealer->handsStarted() > handsAtBreak; }, now + 120);
    EXPECT_GT(dealer->handsStarted(), handsAtBreak);
    EXPECT_EQ(dealer->table().config().bigBlind, event().levelOf(2).bigBlind);
    EXPECT_EQ(failedChecks(), 0u) << describeFailures();
}

TEST_F(MttDealerTest, ABustStandsThePlayerUpForARebuyThatSeatsItAgainAndChargesThePrice) {
    // Bots that go all in bring a bust soon. The long level and the late stopEnrollLevel keep the
    // event within the rebuy levels while the test waits for it.
    auto o = tournament(2, 3, 1);
    o.botStyle = BotStyle::AllIn;
    o.mtt.levelTime = 3000;
    o.mtt.stopEnrollLevel = 5;
    deal(o);
    allInRate = 1.0;
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    // The gold is noted after the entry, so that the difference measured later is the rebuy's
    // price alone: 55 and 5 of service.
    const std::int64_t gold = dealer->client(kPlayer)->gold;
    // The wait also ends if the player gets a final place, so a run without a rebuy fails at the
    // next check without using up the whole time.
    runUntil([&] { return rebuys > 0 || event().placeOf(kPlayer) > 0; }, 2000);
    ASSERT_EQ(rebuys, 1) << "the player busted and bought back";
    EXPECT_EQ(dealer->client(kPlayer)->gold, gold - chips::purchasePrice(55, 10));
    bool stoodForRebuy = false;
    // Each stand-up of the player overwrites the flag, so the last one decides, and it must be the
    // one that waits for a rebuy.
    for (const auto& p : pushes)
        if (p.cmd == CMD::STAND_UP_RESPONSE_EVT && p.message.value("op_uin", std::int64_t{0}) == kPlayer)
            stoodForRebuy = p.message.value("reason", 0) == GC::STANDUP_EVT_REASON::MTT_WAIT_REBUY;
    EXPECT_TRUE(stoodForRebuy);
    // Seated again with the starting chips, and no rebuy left.
    const auto s = dealer->table().seatOf(kPlayer);
    ASSERT_TRUE(s);
    EXPECT_EQ(dealer->table().seat(*s).stack, 1000);
    EXPECT_TRUE(desk->getSitDownByUin(kPlayer));
    EXPECT_EQ(event().remainRebuys(kPlayer), 0);
    // The only rebuy is spent, so asking again must be refused by its own code and leave the chips
    // as they are for the count that follows.
    EXPECT_EQ(send(CMD::CMD_MTT_REBUY_REQ, {{"event_id", o.mtt.eventId}}).ret, Dealer::NO_REBUY);
    expectChipsAccountedFor();
    EXPECT_EQ(failedChecks(), 0u) << describeFailures();
}

TEST_F(MttDealerTest, ABustAtTheAddOnLevelWaitsForTheAddOnWhichGivesItsChips) {
    auto o = tournament(2, 3, 1);
    o.botStyle = BotStyle::AllIn;
    o.mtt.levelTime = 3000;
    o.mtt.stopEnrollLevel = 0;  // no rebuys: level 1 is the add-on's
    // With 10 per cent of service the add-on costs 200 + 20 = 220. Its 1500 chips differ from the
    // starting 1000, so the stack shows which purchase seated the player.
    o.mtt.addonGold = 200;
    o.mtt.addonChips = 1500;
    deal(o);
    allInRate = 1.0;
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    runUntil([&] { return event().started(); }, 60);
    // Not bust and not below the start: the menu's rebuy is refused, the add-on is open.
    EXPECT_EQ(send(CMD::CMD_MTT_REBUY_REQ, {{"event_id", o.mtt.eventId}}).ret, Dealer::NO_REBUY);
    const std::int64_t gold = dealer->client(kPlayer)->gold;
    runUntil([&] { return rebuys > 0 || event().placeOf(kPlayer) > 0; }, 2000);
    // The fixture's counter takes in an add-on as well: with stopEnrollLevel 0 there is no rebuy
    // it could have counted.
    ASSERT_EQ(rebuys, 1);
    EXPECT_EQ(standUpReason, GC::STANDUP_EVT_REASON::MTT_WAIT_ADDON);
    // Bots may buy add-ons too, so the event's total has only a lower bound, while the player's
    // own allowance must be exactly used up.
    EXPECT_GE(event().addons(), 1);
    EXPECT_EQ(event().remainAddons(kPlayer), 0);
    EXPECT_EQ(dealer->client(kPlayer)->gold, gold - chips::purchasePrice(200, 10));
    const auto s = dealer->table().seatOf(kPlayer);
    ASSERT_TRUE(s);
    EXPECT_EQ(dealer->table().seat(*s).stack, 1500);
    expectChipsAccountedFor();
    EXPECT_EQ(failedChecks(), 0u) << describeFailures();
}

TEST_F(MttDealerTest, AWaitNotAnsweredInTimePutsThePlayerOutWithItsPlace) {
    auto o = tournament(2, 3, 11);
    o.botStyle = BotStyle::AllIn;
    o.mtt.levelTime = 3000;
    o.mtt.stopEnrollLevel = 5;
    // The bust player has 5 to answer, and with buysBack off the fixture sends no purchase, so
    // only the time running out can end the wait.
    o.mtt.rebuyRevive = 5;
    deal(o);
    allInRate = 1.0;
    buysBack = false;
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    runUntil([&] { return event().placeOf(kPlayer) > 0; }, 3000);
    ASSERT_GT(event().placeOf(kPlayer), 0);
    // The rebuy is still unspent: the player went out because the wait ended, not because nothing
    // was left to buy.
    EXPECT_EQ(event().remainRebuys(kPlayer), 1);
    // The client's desk model must show the same place the contest gave, and the player must no
    // longer hold a seat.
    const auto result = mttDesk().getMatchUserRankByUin(kPlayer);
    EXPECT_EQ(result.rank, event().placeOf(kPlayer));
    EXPECT_FALSE(dealer->table().seatOf(kPlayer));
}

TEST_F(MttDealerTest, APlayerMovedGoesByTheMoveRoadToItsNewTableWithItsStack) {
    // Without rebuys each bust is final, so three tables of four thin out until players have to
    // move. The seed has to be one where the player is moved before going out, as the check on
    // moves requires.
    auto o = tournament(3, 4, 1);
    o.botStyle = BotStyle::AllIn;
    o.mtt.maxRebuys = 0;
    o.mtt.levelTime = 3000;
    o.mttHandTime = 1;
    deal(o);
    playing = false;  // the server checks or folds for the player
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    const std::int64_t first = dealer->deskId();
    runUntil([&] { return moves > 0 || event().placeOf(kPlayer) > 0; }, 3000);
    ASSERT_EQ(moves, 1);
    // 8633 MERGE for me, then 8628, then my enter with desk 0 and the new table's enter push.
    std::size_t merge = pushes.size(), sent = pushes.size(), entered = pushes.size();
    // All three positions start at pushes.size(), which means not found, and keep their first
    // match. A missing step therefore fails one of the two order checks below, since a position of
    // size() is not less than another.
    for (std::size_t i = 0; i < pushes.size(); ++i) {
        const auto& p = pushes[i];
        if (p.cmd == CMD::CMD_MTT_USER_OP_NTF && p.message.value("op", 0) == GC::MTT_USER_OP::MERGE &&
            p.message.value("uin", std::int64_t{0}) == kPlayer && merge == pushes.size())
            merge = i;
        if (p.cmd == CMD::CMD_MTT_EVENT_MERGE_TO_MERGE_USER && sent == pushes.size()) sent = i;
        // The enter push counts only after the move notice. The player's first entry sent the same
        // kind of push, and without this condition it would be taken for the arrival at the new
        // table.
        if (p.cmd == CMD::INPUT_GAME_EVT && p.message.value("op_uin", std::int64_t{0}) == kPlayer && i > sent &&
            entered == pushes.size())
            entered = i;
    }
    ASSERT_LT(merge, sent);
    ASSERT_LT(sent, entered);
    // The dealer now follows the new table: its desk id has changed, and the enter push must name
    // that same desk.
    EXPECT_NE(dealer->deskId(), first);
    EXPECT_EQ(pushes[entered].message.value("deskid", std::int64_t{0}), dealer->deskId());
    EXPECT_TRUE(desk->getSitDownByUin(kPlayer));
    EXPECT_EQ(dealer->table().seatOf(kPlayer).has_value(), true);
    expectChipsAccountedFor();
    EXPECT_EQ(failedChecks(), 0u) << describeFailures();
}

TEST_F(MttDealerTest, TheDemoEventBustsThePlayerFirstThenRaisesThroughABreakAndMovesIt) {
    deal(DealerOptions::mttDemo());
    allInRate = 1.0;
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    ASSERT_EQ(dealer->table().seatOf(kPlayer), 3);
    runUntil([&] { return rebuys > 0 || event().placeOf(kPlayer) > 0; }, 600);
    ASSERT_EQ(rebuys, 1) << "the kings lost to the aces and the player bought back";
    // One hand started means the player's bust came in the very first hand.
    EXPECT_EQ(dealer->handsStarted(), 1);
    // Then the server folds for the player, who stays in while the bots go out.
    playing = false;
    ASSERT_EQ(send(CMD::CMD_MTT_START_AUTO_PLAY_REQ).ret, 0);
    int levelAfterBreak = 0;
    // Both waits below call this, because the break may come before the move or after it. The
    // level already reads as the next one during a break, so a final value of 3 means the break
    // followed level 2.
    auto breakSeen = [&] {
        if (event().onBreak()) levelAfterBreak = event().level().level;
    };
    runUntil(
        [&] {
            breakSeen();
            return moves > 0 || event().placeOf(kPlayer) > 0;
        },
        3000);
    EXPECT_EQ(moves, 1) << "moved before going out";
    // The event is followed to its end even after the player is out, so that the final rank and
    // the length of the event can be checked.
    runUntil(
        [&] {
            breakSeen();
            return event().over();
        },
        6000);
    EXPECT_EQ(levelAfterBreak, 3) << "the blinds rose through the break";
    EXPECT_TRUE(event().over());
    // The waits allow up to 6000 only to stop a run that hangs; this check is what keeps the demo
    // short.
    EXPECT_LT(now, 600) << "a few minutes of play";
    EXPECT_GT(mttDesk().getMatchUserRankByUin(kPlayer).rank, 0);
    EXPECT_EQ(failedChecks(), 0u) << describeFailures();
}

// A whole event of bots, watched by nobody: every chip is at a table at every step, and every
// place from the last to the first is given once.
class MttBotsTest : public MttDealerTest {
public:
    // Whether the event dealt hand for hand on its way.
    bool sawHandForHand = false;

    // Plays one event to its end by jumping from each due time to the next, with no real waiting.
    // The flag is cleared on entry because one test calls this for several events.
    void play(DealerOptions o) {
        o.dealWithoutPlayer = true;
        deal(o);
        sawHandForHand = false;
        int steps = 0;
        while (!event().over() && now < 100000) {
            // Nothing due while the event is not over means it would never move again, so that is
            // reported at once.
            const auto due = dealer->nextDue();
            ASSERT_TRUE(due) << "the event stalled at " << now;
            // A due time may already be past; taking the larger of the two keeps the clock from
            // running backwards.
            now = std::max(now, *due);
            dealer->poll(now);
            drain();
            // The chips are summed on every seventh step, so a mismatch may have arisen up to six
            // steps before it is reported.
            if (++steps % 7 == 0) expectChipsAccountedFor();
            sawHandForHand = sawHandForHand || event().stage() == MttContest::Stage::HandForHand;
            // A fatal check inside the helper returns only from the helper, so the loop has to
            // look for failures itself or it would go on and repeat them.
            if (HasFailure()) return;
        }
        ASSERT_TRUE(event().over());
        std::set<int> places;
        // No place may come twice. With as many places as entrants, a lowest of 1 and a highest
        // equal to the field, each place from first to last must have been given.
        for (std::int64_t uin : event().entrantUins()) EXPECT_TRUE(places.insert(event().placeOf(uin)).second) << uin;
        EXPECT_EQ(places.size(), static_cast<std::size_t>(event().entrants()));
        EXPECT_EQ(*places.begin(), 1);
        EXPECT_EQ(*places.rbegin(), event().entrants());
        EXPECT_EQ(event().openDesks(), 1);
        EXPECT_GT(dealer->botHandsPlayed(), 0);
    }
};

TEST_F(MttBotsTest, AWholeEventOfBotsEndsWithEveryChipAndEveryPlaceAccountedFor) {
    auto o = tournament(3, 6, 9);
    o.mtt.levelTime = 60;
    // Level 2 ends 120 after the start, so the break takes 120 to 150 and the chips are also
    // checked across it.
    o.mtt.breakAfterLevel = 2;
    o.mtt.breakTime = 30;
    play(o);
}

TEST_F(MttBotsTest, SoakSeveralEventsOfBotsOfEveryShape) {
    struct Shape {
        int tables;
        int seats;
        std::uint64_t seed;
        BotStyle style;
        int paid;  // 0: the default share of the field
    };
    // The shapes run from two tables of two, where tables break almost at once, to four tables of
    // nine. Only the last one fixes its paid places.
    for (const Shape k :
         {Shape{2, 2, 1, BotStyle::AllIn, 0}, Shape{4, 9, 2, BotStyle::Mixed, 0}, Shape{5, 6, 4, BotStyle::Random, 0},
          Shape{3, 7, 6, BotStyle::Aggressive, 0}, Shape{3, 4, 8, BotStyle::AllIn, 6}}) {
        SCOPED_TRACE(testing::Message() << k.tables << "x" << k.seats << " seed " << k.seed);
        auto o = tournament(k.tables, k.seats, k.seed);
        o.botStyle = k.style;
        o.mtt.levelTime = 45;
        o.mtt.paidPlaces = k.paid;
        play(o);
        // play() can only return from itself on a failure, so the test checks here and does not go
        // on to the next shape.
        if (HasFailure()) return;
        // Six paid of twelve at tables of four: the bubble comes with two tables left.
        if (k.paid == 6) {
            // Seven players are left one place before six are paid, and seven need two tables of
            // four, so the event must have passed through hand for hand. The other shapes are not
            // held to this.
            EXPECT_TRUE(sawHandForHand);
        }
        // The next shape gets a new dealer whose time starts again from 0. Messages kept from the
        // last event, or its late clock, would run into the new one.
        pushes.clear();
        inbox.clear();
        now = 0;
    }
}

}  // namespace
}  // namespace rarov::testserver
