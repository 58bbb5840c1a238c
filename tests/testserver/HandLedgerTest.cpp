// The dealing table's books: record pages as each player may see them, favourites, the hand
// counters and the room statistics after buy-ins, wins, losses and departures.
#include "HandLedger.h"

#include <gtest/gtest.h>

#include "Cards.h"
#include "HandEvaluator.h"
#include "common/GameConstants.h"

namespace rarov::testserver {
namespace {

namespace GC = GameConstants;
using nlohmann::json;

constexpr std::int64_t kDesk = 4521;
constexpr std::int64_t kAnn = 101, kBen = 102, kCid = 103, kDot = 104, kEve = 105;
constexpr std::int64_t kWatcher = 999;

using testcards::cards;

HandLedger::Seat seat(std::int64_t uin, int s, std::vector<int> cards, std::int64_t put, std::int64_t won) {
    HandLedger::Seat st;
    st.uin = uin;
    st.nick = "p" + std::to_string(uin);
    st.seat = s;
    st.cards = std::move(cards);
    st.put = put;
    st.won = won;
    return st;
}

// Hand 1, to the river: Ann folds, Ben folds (and shows a card afterwards), Cid and Dot show
// down and Dot wins. Hand 2: everybody folds to Cid, whose cards stay in its hand. Ann sits out.
class HandLedgerTest : public ::testing::Test {
protected:
    void SetUp() override {
        HandLedger::Hand h;
        h.started = 10;
        h.ended = 40;
        h.board = cards("2h 7d 9c Js Kd");
        h.seats = {seat(kAnn, 0, cards("3c 4c"), 10, 0), seat(kBen, 1, cards("Ah Qs"), 20, 0),
                   seat(kCid, 2, cards("9h 9s"), 200, 0), seat(kDot, 3, cards("Kh Kc"), 200, 430)};
        h.seats[0].folded = h.seats[1].folded = true;
        h.seats[2].showdown = h.seats[3].showdown = true;
        for (auto& s : h.seats) s.formation = formationOf(s.cards, h.board);
        h.pot = 430;
        ledger.record(h);
        ledger.showCards(kBen, cards("Qs 2c"));  // only a card it held counts

        HandLedger::Hand g;
        g.started = 50;
        g.ended = 60;
        g.seats = {seat(kBen, 1, cards("5d 6d"), 10, 0), seat(kCid, 2, cards("Ac Ad"), 60, 80),
                   seat(kDot, 3, cards("8h 8d"), 10, 0)};
        g.seats[0].folded = g.seats[2].folded = true;
        g.board = cards("Th Tc 3s");
        for (auto& s : g.seats) s.formation = formationOf(s.cards, g.board);
        g.pot = 80;
        ledger.record(g);
    }

    static int formationOf(std::vector<int> cards, const std::vector<int>& board) {
        cards.insert(cards.end(), board.begin(), board.end());
        return static_cast<int>(evaluate(cards).category);
    }

    static const json& rowOf(const json& page, std::int64_t uin) {
        for (const auto& r : page["record_list"])
            if (r["uin"] == uin) return r;
        static const json none;
        ADD_FAILURE() << "no row of " << uin;
        return none;
    }

    HandLedger ledger{kDesk};
};

// What each viewer sees of each player's hole cards: its own always, the showdown to everybody,
// a card shown by request to everybody, nothing else; a hand type only where all its cards show.
TEST_F(HandLedgerTest, APageShowsOnlyTheCardsTheViewerMaySee) {
    struct Case {
        int hand;
        std::int64_t viewer, row;
        std::vector<int> hold, shown;
        int tag;
        bool formation;
    };
    const Case cases[] = {
        // Ann folded and showed nothing.
        {1, kAnn, kAnn, cards("3c 4c"), {}, GC::PLAY_TAG_TYPE::GIVEUP, true},
        {1, kCid, kAnn, {}, {}, GC::PLAY_TAG_TYPE::GIVEUP, false},
        {1, kWatcher, kAnn, {}, {}, GC::PLAY_TAG_TYPE::GIVEUP, false},
        // Ben folded and showed his queen afterwards: the queen to all, the ace to himself.
        {1, kBen, kBen, cards("Ah Qs"), cards("Qs"), GC::PLAY_TAG_TYPE::SHOWCARDS, true},
        {1, kAnn, kBen, {}, cards("Qs"), GC::PLAY_TAG_TYPE::SHOWCARDS, false},
        // The showdown is face up for everybody, spectators too.
        {1, kWatcher, kCid, cards("9h 9s"), cards("9h 9s"), GC::PLAY_TAG_TYPE::SHOWDOWN, true},
        {1, kAnn, kDot, cards("Kh Kc"), cards("Kh Kc"), GC::PLAY_TAG_TYPE::SHOWDOWN, true},
        // Cid took hand 2 uncontested: his aces stay his.
        {2, kCid, kCid, cards("Ac Ad"), {}, GC::PLAY_TAG_TYPE::BURIED, true},
        {2, kBen, kCid, {}, {}, GC::PLAY_TAG_TYPE::BURIED, false},
        {2, kWatcher, kDot, {}, {}, GC::PLAY_TAG_TYPE::GIVEUP, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("hand " + std::to_string(k.hand) + ", " + std::to_string(k.row) + " seen by " +
                     std::to_string(k.viewer));
        const auto a = ledger.page(k.viewer, k.hand, HandLedger::kDeskHands);
        ASSERT_EQ(a.ret, 0);
        const json& r = rowOf(a.message, k.row);
        EXPECT_EQ(r["hold_cards"].get<std::vector<int>>(), k.hold);
        EXPECT_EQ(r["show_cards"].get<std::vector<int>>(), k.shown);
        EXPECT_EQ(r["tag_type"], k.tag);
        const auto* st = &ledger.hand(k.hand)->seats[0];
        for (const auto& s : ledger.hand(k.hand)->seats)
            if (s.uin == k.row) st = &s;
        EXPECT_EQ(r["max_cards_formation"].get<int>(), k.formation ? st->formation : -1);
        EXPECT_EQ(a.message["op_uin"], k.viewer);
    }
}

TEST_F(HandLedgerTest, APageTellsTheBoardAndEachResult) {
    const auto a = ledger.page(kWatcher, 1, HandLedger::kDeskHands);
    ASSERT_EQ(a.ret, 0);
    const json& page = a.message;
    ASSERT_EQ(page["record_list"].size(), 4u);
    EXPECT_EQ(page["hand_id"], ledger.handIdOf(1));
    EXPECT_EQ(page["is_collected"], false);
    EXPECT_EQ(page["risk_deal"], 0);
    EXPECT_FALSE(page.contains("rest_cards")) << "the undealt board is nobody's to see";
    std::int64_t net = 0;
    for (const auto& r : page["record_list"]) {
        EXPECT_EQ(r["share_cards"].get<std::vector<int>>(), cards("2h 7d 9c Js Kd"));
        EXPECT_TRUE(r["multi_share_cards"].empty());
        net += r["chips"].get<std::int64_t>();
    }
    EXPECT_EQ(net, 0) << "what the losers put in, the winner took";
    EXPECT_EQ(rowOf(page, kDot)["win_chips"], 430);
    EXPECT_EQ(rowOf(page, kDot)["chips"], 230);
    EXPECT_EQ(rowOf(page, kCid)["chips"], -200);
    EXPECT_EQ(rowOf(page, kAnn)["nick"], "p101");
    EXPECT_EQ(rowOf(page, kAnn)["openid"], "101");
}

// The table's list counts every hand; a player's own list only the hands it was dealt into, and
// page n of it is the n-th of those. Pages past either end are refused.
TEST_F(HandLedgerTest, PagesCountTheirOwnListAndRefuseWhatIsNotThere) {
    struct Case {
        std::int64_t viewer, index, type;
        int ret;
        int hand;  // the table's hand shown
    };
    const Case cases[] = {
        {kAnn, 1, HandLedger::kDeskHands, 0, 1},
        {kAnn, 2, HandLedger::kDeskHands, 0, 2},
        {kAnn, 3, HandLedger::kDeskHands, HandLedger::NO_SUCH_PAGE, 0},
        {kAnn, 0, HandLedger::kDeskHands, HandLedger::NO_SUCH_PAGE, 0},
        {kAnn, -1, HandLedger::kDeskHands, HandLedger::NO_SUCH_PAGE, 0},
        {kAnn, 1, HandLedger::kMyHands, 0, 1},
        {kAnn, 2, HandLedger::kMyHands, HandLedger::NO_SUCH_PAGE, 0},
        {kBen, 2, HandLedger::kMyHands, 0, 2},
        {kWatcher, 1, HandLedger::kMyHands, HandLedger::NO_SUCH_PAGE, 0},
        {kWatcher, 1, 2, HandLedger::NO_SUCH_PAGE, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.viewer) + " page " + std::to_string(k.index) + " of list " +
                     std::to_string(k.type));
        const auto a = ledger.page(k.viewer, k.index, k.type);
        EXPECT_EQ(a.ret, k.ret);
        if (k.ret == 0) {
            EXPECT_EQ(a.message["hand_id"], ledger.handIdOf(k.hand));
        }
    }
    EXPECT_NE(ledger.handIdOf(1), ledger.handIdOf(2));
    EXPECT_EQ(ledger.handsIndex(kAnn), json({{"desk_id", kDesk}, {"hands_index", 2}, {"my_hands_count", 1}}));
    EXPECT_EQ(ledger.handsIndex(kCid)["my_hands_count"], 2);
    EXPECT_EQ(ledger.handsIndex(kWatcher)["my_hands_count"], 0);
}

// A board run twice after the flop: the shared flop and each run's turn and river; four hole
// cards go through whole.
TEST_F(HandLedgerTest, ABoardRunTwiceAndFourHoleCards) {
    HandLedger::Hand h;
    h.board = cards("2h 7d 9c");
    h.runs = {cards("Js Kd"), cards("3s 4s")};
    h.seats = {seat(kAnn, 0, cards("Ah As Kc Qd"), 500, 250), seat(kBen, 1, cards("8h 8s 6c 5d"), 500, 750)};
    for (auto& s : h.seats) s.showdown = true;
    ledger.record(h);
    const auto a = ledger.page(kEve, 3, HandLedger::kDeskHands);
    ASSERT_EQ(a.ret, 0);
    const json& r = rowOf(a.message, kAnn);
    EXPECT_EQ(r["hold_cards"].get<std::vector<int>>(), cards("Ah As Kc Qd"));
    EXPECT_EQ(r["share_cards"].get<std::vector<int>>(), cards("2h 7d 9c"));
    ASSERT_EQ(r["multi_share_cards"].size(), 2u);
    EXPECT_EQ(r["multi_share_cards"][1]["share_card"].get<std::vector<int>>(), cards("3s 4s"));
}

TEST_F(HandLedgerTest, FavouritesArePerPlayerAndBounded) {
    const std::int64_t first = ledger.handIdOf(1);
    auto a = ledger.collect(kAnn, first, true);
    ASSERT_EQ(a.ret, 0);
    EXPECT_EQ(a.message, json({{"desk_id", kDesk},
                               {"collect_count", 1},
                               {"collect_limit", HandLedger::kCollectLimit},
                               {"is_collected", true}}));
    EXPECT_EQ(ledger.page(kAnn, 1, HandLedger::kDeskHands).message["is_collected"], true);
    EXPECT_EQ(ledger.page(kAnn, 1, HandLedger::kMyHands).message["is_collected"], true);
    EXPECT_EQ(ledger.page(kBen, 1, HandLedger::kDeskHands).message["is_collected"], false);
    // Marking twice keeps one mark; a spectator may mark a hand of the table.
    EXPECT_EQ(ledger.collect(kAnn, first, true).message["collect_count"], 1);
    EXPECT_EQ(ledger.collect(kWatcher, ledger.handIdOf(2), true).ret, 0);
    EXPECT_EQ(ledger.deskCounters(kAnn)["collect_count"], 1);

    a = ledger.collect(kAnn, first, false);
    EXPECT_EQ(a.message["is_collected"], false);
    EXPECT_EQ(a.message["collect_count"], 0);
    EXPECT_EQ(ledger.page(kAnn, 1, HandLedger::kDeskHands).message["is_collected"], false);

    EXPECT_EQ(ledger.collect(kAnn, ledger.handIdOf(3), true).ret, HandLedger::NO_SUCH_HAND);
    EXPECT_EQ(ledger.collect(kAnn, 0, true).ret, HandLedger::NO_SUCH_HAND);

    // Up to the limit, and no further.
    HandLedger many{kDesk};
    for (int i = 0; i <= HandLedger::kCollectLimit; ++i) {
        HandLedger::Hand h;
        h.seats = {seat(kAnn, 0, cards("2h 3h"), 10, 10)};
        many.record(h);
    }
    for (int i = 1; i <= HandLedger::kCollectLimit; ++i) ASSERT_EQ(many.collect(kAnn, many.handIdOf(i), true).ret, 0);
    EXPECT_EQ(many.collect(kAnn, many.handIdOf(HandLedger::kCollectLimit + 1), true).ret, HandLedger::FAVOURITES_FULL);
    EXPECT_EQ(many.collect(kAnn, many.handIdOf(1), false).ret, 0);
    EXPECT_EQ(many.collect(kAnn, many.handIdOf(HandLedger::kCollectLimit + 1), true).ret, 0);
}

// The statistics after players buy in, win, lose, stand, leave and watch.
TEST(HandLedgerStatisticsTest, TheBooksFollowBuyInsHandsAndDepartures) {
    HandLedger ledger{kDesk};
    ledger.entered(kAnn, "Ann");
    ledger.boughtIn(kAnn, "Ann", 1000);
    ledger.sat(kAnn, "Ann");
    ledger.boughtIn(kBen, "Ben", 1000);
    ledger.sat(kBen, "Ben");
    ledger.boughtIn(kCid, "Cid", 2000);
    ledger.sat(kCid, "Cid");
    ledger.entered(kWatcher, "Wat");
    ledger.entered(kEve, "Eve");
    const std::string before = ledger.statistics(7200)["uuid"];

    HandLedger::Hand h;
    h.started = 0;
    h.ended = 30;
    h.seats = {seat(kAnn, 0, cards("2h 3h"), 300, 0), seat(kBen, 1, cards("4h 5h"), 300, 700),
               seat(kCid, 2, cards("6h 7h"), 100, 0)};
    h.pot = 700;
    ledger.record(h);
    // Ann buys more and loses again; Ben leaves with his winnings; Cid stands and watches.
    ledger.boughtIn(kAnn, "Ann", 500);
    HandLedger::Hand g;
    g.started = 40;
    g.ended = 50;
    g.seats = {seat(kAnn, 0, cards("2s 3s"), 1200, 0), seat(kBen, 1, cards("4s 5s"), 1200, 2400)};
    g.pot = 2400;
    ledger.record(g);
    ledger.left(kBen);
    ledger.stoodUp(kCid);
    ledger.online(kWatcher, false);
    ledger.left(kEve);  // came, watched, bought nothing

    const json s = ledger.statistics(6000);
    EXPECT_NE(s["uuid"], before);
    EXPECT_EQ(s["round_count"], 2);
    EXPECT_EQ(s["average_time"], 20);
    EXPECT_EQ(s["average_pot_chips"], 1550);
    EXPECT_EQ(s["remain_time"], 6000);
    // Ben's departure settled him; Eve, who bought nothing, was not.
    ASSERT_EQ(s["s_data_list"].size(), 1u);
    EXPECT_EQ(s["s_data_list"][0]["uin"], kBen);
    EXPECT_EQ(s["s_data_list"][0]["settlement_chips"], 2600);
    EXPECT_EQ(s["s_data_list"][0]["win_chips"], 1600);
    EXPECT_EQ(s["s_data_list"][0]["nick_index"], "");

    struct Want {
        std::int64_t uin, buyIn, result;
        int justView, status, rank;
        std::int64_t remain;
    };
    const Want want[] = {
        {kAnn, 1500, -1500, 0, 1, 3, 0},    // seated, every chip lost
        {kWatcher, 0, 0, 1, 0, 0, 0},       // a spectator off line
        {kBen, 1000, 1600, 2, 0, 1, 0},     // left with his chips
        {kCid, 2000, -100, 1, 1, 2, 1900},  // watching beside his chips
    };
    std::map<std::int64_t, json> rows;
    for (const auto& r : s["data_list"]) rows[r["uin"].get<std::int64_t>()] = r;
    EXPECT_EQ(rows.size(), 4u) << "a visitor who bought nothing and left is not in the books";
    for (const Want& w : want) {
        SCOPED_TRACE(w.uin);
        ASSERT_TRUE(rows.count(w.uin));
        const json& r = rows[w.uin];
        EXPECT_EQ(r["exchange_chips"], w.buyIn);
        EXPECT_EQ(r["win_chips"], w.result);
        EXPECT_EQ(r["just_view"], w.justView);
        EXPECT_EQ(r["status"], w.status);
        EXPECT_EQ(r["rank"], w.rank);
        EXPECT_EQ(r["remain_chips"], w.remain);
        EXPECT_EQ(r["is_insurance"], false);
        EXPECT_EQ(r["openid"], std::to_string(w.uin));
    }
    EXPECT_EQ(rows[kBen]["nick"], "Ben");

    // Coming back: the old books carry on.
    ledger.entered(kBen, "Ben");
    ledger.boughtIn(kBen, "Ben", 1000);
    ledger.sat(kBen, "Ben");
    const auto ben = *ledger.account(kBen);
    EXPECT_EQ(ben.buyIn, 2000);
    EXPECT_EQ(ben.result, 1600);
    EXPECT_EQ(ben.chips(), 1000);

    // Settled twice, each settlement is numbered and counts only its own stay.
    HandLedger::Hand k;
    k.seats = {seat(kBen, 1, cards("4d 5d"), 300, 0), seat(kCid, 2, cards("6d 7d"), 300, 600)};
    ledger.sat(kCid, "Cid");
    ledger.record(k);
    ledger.left(kBen);
    ledger.left(kBen);  // gone already: no second settlement
    const json again = ledger.statistics(5000)["s_data_list"];
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0]["nick_index"], "1");
    EXPECT_EQ(again[1]["nick_index"], "2");
    EXPECT_EQ(again[1]["settlement_chips"], 700);
    EXPECT_EQ(again[1]["win_chips"], -300);
}

}  // namespace
}  // namespace rarov::testserver
