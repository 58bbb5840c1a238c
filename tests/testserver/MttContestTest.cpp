// The tournament apart from the tables: levels from the client's schedules, the break with its
// standing clock, the rebuy and add-on windows and their price, places and prizes, the stages,
// and which players move when tables are balanced or broken.
#include "MttContest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

#include "cache/BlindLevelConf.h"
#include "common/ChipMath.h"
#include "common/GameConstants.h"

namespace rarov::testserver {
namespace {

namespace STATUS = GameConstants::MTT_CONTEST_STATUS;

// Most tests start from this event and change a field or two. With no break and a start at 0, the
// second level begins at 60, the third at 120 and the fourth at 180. Three tables of six hold 18
// players, so seating uins(18) fills them all.
MttContest::Config small(int tables = 3, int seats = 6) {
    MttContest::Config c;
    c.tables = tables;
    c.seats = seats;
    c.levelTime = 60;
    c.startChips = 1000;
    c.stopEnrollLevel = 2;
    c.maxRebuys = 1;
    c.maxAddons = 1;
    c.rebuyGold = 55;
    c.addonGold = 100;
    c.serviceRate = 10;
    c.paidPlaces = 3;
    return c;
}

// Players are told apart by consecutive numbers, so uins(18) is 100 to 117 and a test can name an
// entrant, or the last one left, without asking the contest.
std::vector<std::int64_t> uins(int n, std::int64_t from = 100) {
    std::vector<std::int64_t> v(static_cast<std::size_t>(n));
    std::iota(v.begin(), v.end(), from);
    return v;
}

// Closed tables are skipped, so a position in the result matches a position in desks() only while
// no table has been broken.
std::vector<int> sizes(const MttContest& c) {
    std::vector<int> out;
    for (const auto& d : c.desks())
        if (d.open) out.push_back(static_cast<int>(d.players.size()));
    return out;
}

TEST(MttContest, LevelsComeFromTheClientsScheduleAndHoldPastItsEnd) {
    for (int conf : {1, 2}) {
        auto cfg = small();
        cfg.blindConf = conf;
        MttContest c(cfg);
        const auto& rows = *cache::blindLevelConfList(conf);
        for (const auto& row : rows) {
            const auto l = c.levelOf(row.level);
            EXPECT_EQ(l.smallBlind, row.small_blind) << conf << " level " << row.level;
            EXPECT_EQ(l.bigBlind, row.big_blind);
            EXPECT_EQ(l.ante, row.previous_bet);
        }
        // Asking five levels beyond the schedule must still give blinds: the last row's big blind
        // stays in force however long the event runs.
        const auto past = c.levelOf(static_cast<int>(rows.size()) + 5);
        EXPECT_EQ(past.bigBlind, rows.back().big_blind);
    }
    auto bad = small();
    // A schedule number the contest does not know is refused in the constructor, so no contest can
    // exist without levels to look up.
    bad.blindConf = 3;
    EXPECT_THROW(MttContest{bad}, std::invalid_argument);
}

TEST(MttContest, TheBreakAnnouncesTheNextLevelAndStandsItsClock) {
    // The timeline from a start at 100: level 1 until 160, level 2 until 220, the break until 250,
    // level 3 until 310. The break's 30 is added between levels and takes nothing from level 3's
    // 60.
    auto cfg = small();
    cfg.breakAfterLevel = 2;
    cfg.breakTime = 30;
    MttContest c(cfg);
    c.seat(uins(18));
    c.start(100);
    EXPECT_EQ(c.raiseLeft(100), 60);
    EXPECT_EQ(c.tick(159), MttContest::Tick::None);
    EXPECT_EQ(c.tick(160), MttContest::Tick::Raise);
    EXPECT_EQ(c.level().level, 2);
    EXPECT_EQ(c.tick(220), MttContest::Tick::BreakStarts);
    EXPECT_TRUE(c.onBreak());
    // The level already reads 3 when the break starts, which is why the tick that ends the break
    // returns BreakEnds and no Raise.
    EXPECT_EQ(c.level().level, 3);
    // The clock stands at the whole level while the break runs.
    EXPECT_EQ(c.raiseLeft(225), 60);
    EXPECT_EQ(c.raiseLeft(245), 60);
    // The break has a countdown of its own: 220 + 30 - 240 = 10, while the level's clock stands.
    EXPECT_EQ(c.breakLeft(240), 10);
    EXPECT_EQ(c.tick(250), MttContest::Tick::BreakEnds);
    EXPECT_FALSE(c.onBreak());
    EXPECT_EQ(c.raiseLeft(250), 60);
    EXPECT_EQ(c.tick(310), MttContest::Tick::Raise);
    EXPECT_EQ(c.level().level, 4);
}

TEST(MttContest, RebuysWhileBelowTheStartUpToTheLastLevelThenOneAddOn) {
    MttContest c(small());
    c.seat(uins(18));
    c.start(0);
    // The price is the gold and the service on top, rounded down: 55 + 5.
    EXPECT_EQ(c.rebuyPrice(), 60);
    EXPECT_EQ(c.rebuyPrice(), chips::purchasePrice(55, 10));
    EXPECT_EQ(c.addonPrice(), 110);
    struct Case {
        std::int64_t chips;
        bool may;
    };
    for (const Case k : {Case{999, true}, Case{1000, false}, Case{0, true}})
        EXPECT_EQ(c.mayRebuy(100, k.chips), k.may) << k.chips;
    EXPECT_FALSE(c.mayRebuy(999999, 0)) << "not an entrant";
    EXPECT_FALSE(c.mayAddon(100)) << "the add-on comes after the rebuys";
    // This uses up the single rebuy that maxRebuys allows, so player 100 is refused even with no
    // chips, while 101 can still buy at level 2.
    c.rebought(100);
    EXPECT_EQ(c.remainRebuys(100), 0);
    EXPECT_FALSE(c.mayRebuy(100, 0));
    // The ticks must come in order, since each one raises the level by one and the purchase
    // windows follow the level: rebuys through stopEnrollLevel 2, the add-on at level 3 alone,
    // nothing from level 4.
    c.tick(60);  // level 2: still the rebuys'
    EXPECT_TRUE(c.mayRebuy(101, 0));
    c.tick(120);  // level 3: the add-on's
    EXPECT_FALSE(c.mayRebuy(101, 0));
    EXPECT_TRUE(c.mayAddon(101));
    c.addedOn(101);
    EXPECT_FALSE(c.mayAddon(101));
    EXPECT_TRUE(c.mayAddon(102));
    c.tick(180);  // level 4: no purchases
    EXPECT_FALSE(c.mayAddon(102));
    // The pool grows by the gold of the rebuy and the add-on, 55 and 100, not by the 60 and 110
    // the players pay; the service stays out of the prizes.
    EXPECT_EQ(c.pool(), 18 * 1000 + 55 + 100);
}

TEST(MttContest, PricesAddTheServiceRoundedDown) {
    struct Case {
        std::int64_t gold;
        double rate;
        std::int64_t price;
    };
    // 99 at 1 per cent owes 0.99 of service, which rounds down to nothing, so the price stays 99.
    // The rate may be a fraction: 12.5 per cent of 1000 adds 125.
    for (const Case k :
         {Case{55, 10, 60}, Case{100, 0, 100}, Case{0, 10, 0}, Case{99, 1, 99}, Case{1000, 12.5, 1125}}) {
        auto conf = small(3, 6);
        conf.rebuyGold = conf.addonGold = k.gold;
        conf.serviceRate = k.rate;
        const MttContest c(conf);
        EXPECT_EQ(c.rebuyPrice(), k.price) << k.gold << " at " << k.rate;
        EXPECT_EQ(c.addonPrice(), k.price) << k.gold << " at " << k.rate;
    }
}

TEST(MttContest, PlacesGoDownToOneOnceEachWithTheMoneyAndTheEnd) {
    MttContest c(small(3, 6));
    c.seat(uins(18));
    c.start(0);
    std::set<int> places;
    std::int64_t paid = 0;
    int money = 0;
    // Only 17 players are put out, 100 to 116, yet 18 places must come back: the last elimination
    // also places the winner. The four values are the player, the seat, the stack and who knocked
    // it out.
    for (std::int64_t uin = 100; uin < 117; ++uin) {
        for (const auto& p : c.eliminate({{uin, 0, 500, 117}})) {
            EXPECT_TRUE(places.insert(p.place).second) << p.place;
            paid += p.prize;
        }
        // This is asked after each elimination and must be true just once in the whole event, so
        // the arrival in the money can be announced a single time.
        money += c.takeMoneyReached() ? 1 : 0;
        // Four left with three paid places is the bubble, one elimination short of the money.
        if (c.playing() == 4) {
            EXPECT_EQ(c.stage(), MttContest::Stage::HandForHand);
        }
        if (c.playing() <= 3 && !c.over()) {
            EXPECT_TRUE(c.inTheMoney());
            EXPECT_TRUE(c.purchasesLost());
        }
    }
    EXPECT_TRUE(c.over());
    EXPECT_EQ(c.status(), STATUS::EVENT_STATUS_END);
    EXPECT_EQ(money, 1);
    EXPECT_EQ(places.size(), 18u);
    EXPECT_EQ(*places.begin(), 1);
    EXPECT_EQ(*places.rbegin(), 18);
    EXPECT_EQ(c.placeOf(117), 1);
    EXPECT_EQ(c.kills(117), 17);
    // The paid places share the pool to the chip.
    EXPECT_EQ(paid, c.pool());
    EXPECT_GT(c.prizeOf(1), c.prizeOf(2));
    EXPECT_GT(c.prizeOf(2), c.prizeOf(3));
    EXPECT_EQ(c.prizeOf(4), 0);
}

TEST(MttContest, TwoOutInOneHandPlaceByTheirStacksThenSeats) {
    MttContest c(small(1, 6));
    c.seat(uins(6));
    c.start(0);
    // Three of six go out together and share places 6, 5 and 4. Players 101 and 102 both had 300,
    // so the higher seat, 4 against 2, takes the worse place; 100 with 800 takes the best.
    const auto placed = c.eliminate({{100, 1, 800, 0}, {101, 2, 300, 0}, {102, 4, 300, 0}});
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].uin, 102);  // the smaller stack, the higher seat
    EXPECT_EQ(placed[0].place, 6);
    EXPECT_EQ(placed[1].uin, 101);
    EXPECT_EQ(placed[2].uin, 100);
    EXPECT_EQ(placed[2].place, 4);
}

TEST(MttContest, TablesBalanceOnePlayerAtATimeAndBreakTheSmallestWhenTheFieldFitsOnFewer) {
    MttContest c(small(3, 6));
    c.seat(uins(18));
    c.start(0);
    EXPECT_EQ(sizes(c), (std::vector<int>{6, 6, 6}));
    // balance() asks two questions: whether a table may take part now, and whether a player may be
    // moved. This answer serves for both.
    auto all = [](std::int64_t) { return true; };
    // Three out at the first table: one player comes over from another.
    c.eliminate({{100, 0, 1, 0}, {103, 0, 2, 0}, {106, 0, 3, 0}});
    EXPECT_EQ(sizes(c), (std::vector<int>{3, 6, 6}));
    // Fifteen players on three tables make five each, so each full table gives one player to the
    // table of three.
    const auto moves = c.balance(all, all);
    ASSERT_EQ(moves.size(), 2u);
    for (const auto& m : moves) EXPECT_EQ(m.to, c.desks()[0].deskId);
    EXPECT_EQ(sizes(c), (std::vector<int>{5, 5, 5}));
    // Two out at the second table: the third is busy with a hand, so the first gives.
    const std::int64_t busy = c.desks()[2].deskId;
    c.eliminate({{110, 0, 1, 0}, {113, 0, 2, 0}});
    auto notBusy = [&](std::int64_t d) { return d != busy; };
    const auto fromIdle = c.balance(notBusy, all);
    ASSERT_EQ(fromIdle.size(), 1u);
    EXPECT_EQ(fromIdle[0].from, c.desks()[0].deskId);
    EXPECT_EQ(sizes(c), (std::vector<int>{4, 4, 5}));
    // Down to twelve: the table with the fewest breaks, its players to the others.
    std::vector<std::int64_t> left;
    for (const auto& d : c.desks())
        for (auto u : d.players) left.push_back(u);
    // Thirteen are left here, so the loop puts out one, and it comes from the first table. That
    // leaves 3, 4 and 5, and the table of three is the one to break.
    for (std::size_t i = 0; left.size() - i > 12; ++i) c.eliminate({{left[i], 0, 1, 0}});
    EXPECT_EQ(c.playing(), 12);
    EXPECT_EQ(c.desksNeeded(), 2);
    c.balance(all, all);
    EXPECT_EQ(c.openDesks(), 2);
    EXPECT_EQ(sizes(c), (std::vector<int>{6, 6}));
    // Down to six: one table, the final one.
    left.clear();
    for (const auto& d : c.desks())
        for (auto u : d.players) left.push_back(u);
    for (std::size_t i = 0; i < 6; ++i) c.eliminate({{left[i], 0, 1, 0}});
    // Six players on two tables are not yet a final table: the stage changes only when balance()
    // has closed the other table.
    EXPECT_NE(c.stage(), MttContest::Stage::FinalTable);
    c.balance(all, all);
    EXPECT_EQ(c.openDesks(), 1);
    EXPECT_EQ(c.stage(), MttContest::Stage::FinalTable);
    EXPECT_EQ(c.status(), STATUS::EVENT_STATUS_FINAL);
}

TEST(MttContest, APlayerWhoMayNotMoveStaysAndTheBreakWaitsForIt) {
    MttContest c(small(2, 6));
    c.seat(uins(12));
    c.start(0);
    // Seven out of the second table's six and the first: the field fits on one table.
    const auto second = c.desks()[1].players;
    // The list was copied because each elimination changes the desk's own. Five out here and one
    // at the first table leave 12 - 6 = 6 players, five and one, which fit on one table of six.
    for (std::size_t i = 0; i < 5; ++i) c.eliminate({{second[i], 0, 1, 0}});
    c.eliminate({{c.desks()[0].players[0], 0, 1, 0}});
    EXPECT_EQ(c.desksNeeded(), 1);
    auto all = [](std::int64_t) { return true; };
    const std::int64_t waiting = c.desks()[1].players[0];
    auto notWaiting = [&](std::int64_t u) { return u != waiting; };
    // The one player to be moved may not move, so nothing moves at all and the table stays open
    // until a later call allows it.
    EXPECT_TRUE(c.balance(all, notWaiting).empty());
    EXPECT_EQ(c.openDesks(), 2);
    const auto moves = c.balance(all, all);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].uin, waiting);
    EXPECT_EQ(c.openDesks(), 1);
}

}  // namespace
}  // namespace rarov::testserver
