// The kinds of table the dealing server serves: every request number of a kind asks for one
// thing, the enter reply gives the kind's game type, and the table deals the kind's hole cards.
#include "TableKind.h"

#include <gtest/gtest.h>

#include <set>

#include "Dealer.h"
#include "common/CMD.h"

namespace rarov::testserver {
namespace {

using nlohmann::json;

// Checks what a table kind holds (name, game type, hole-card count and command map), first as
// plain values and then through the code that uses them. A Dealer takes its request numbers and
// game type from the kind in its options, while a PokerTable gets its card count from the variant
// in its config.
TEST(TableKindTest, TheOrdinaryTableIsHoldemOfGameTypeFiftyWithTwoCards) {
    const TableKind k = TableKind::holdem();
    EXPECT_EQ(k.name, "holdem");
    EXPECT_EQ(k.gameType, 50);
    EXPECT_EQ(k.holeCards(), 2);
    EXPECT_EQ(k.commands.requestOf(CMD::INPUT), TableRequest::Enter);
    EXPECT_EQ(k.commands.requestOf(CMD::FOLLOW), TableRequest::Follow);
    EXPECT_EQ(k.commands.cmdOf(TableRequest::Straddle), CMD::CMD_SET_STRUDDLE);
    EXPECT_FALSE(k.commands.handles(CMD::CMD_OMAHA_GAME_FOLLOW_BET));
    // No number asks for two things, and no request has two numbers.
    std::set<int> cmds;
    std::set<TableRequest> requests;
    for (const auto& [cmd, request] : k.commands.rows()) {
        // insert() reports false for a value already in the set, so a repeat fails here and prints
        // the number that was doubled.
        EXPECT_TRUE(cmds.insert(cmd).second) << cmd;
        EXPECT_TRUE(requests.insert(request).second) << tableRequestName(request);
    }
}

TEST(TableKindTest, NamesGiveTheirKinds) {
    for (const auto& name : tableKindNames()) {
        const auto k = tableKindFromName(name);
        // Must stop the test on an empty result, because the next line dereferences k.
        ASSERT_TRUE(k) << name;
        EXPECT_EQ(k->name, name);
    }
    EXPECT_FALSE(tableKindFromName("stud"));
}

TEST(TableKindTest, ARowGivesARequestAnotherNumber) {
    CommandMap m{{8056, TableRequest::Enter}, {8066, TableRequest::Follow}};
    // Moves Enter rather than adding a second row: 8056 is dropped, 9000 takes its place, and the
    // map still has two rows.
    m.set(9000, TableRequest::Enter);
    EXPECT_FALSE(m.handles(8056));
    EXPECT_EQ(m.requestOf(9000), TableRequest::Enter);
    EXPECT_EQ(m.cmdOf(TableRequest::Follow), 8066);
    EXPECT_EQ(m.rows().size(), 2u);
}

TEST(TableKindTest, TheDealerAnswersByItsKindsNumbers) {
    DealerOptions o;
    o.seats = 3;
    o.kind.name = "renumbered";
    o.kind.gameType = 99;
    // Changed before the Dealer is built from these options; afterwards the default Enter number,
    // CMD::INPUT, is no longer handled.
    o.kind.commands.set(9056, TableRequest::Enter);
    Dealer dealer(o);
    EXPECT_TRUE(dealer.handles(9056));
    EXPECT_FALSE(dealer.handles(CMD::INPUT));
    const auto entered = dealer.request(0, 9056, json::object());
    EXPECT_EQ(entered.ret, 0);
    EXPECT_EQ(entered.message["game_type"], 99);
    EXPECT_TRUE(dealer.playerAtTable());
}

TEST(TableKindTest, TheTableDealsTheKindsHoleCards) {
    PokerTable::Config c;
    c.seats = 3;
    c.variant = Variant::Omaha;
    PokerTable t(c);
    t.sit(0, 1, "a", 1000);
    t.sit(1, 2, "b", 1000);
    std::vector<int> deck;
    // An unshuffled deck is enough, since only the number of cards per seat is checked.
    for (int code = card::kFirst; code <= card::kLast; ++code) deck.push_back(code);
    ASSERT_TRUE(t.startHand(deck));
    EXPECT_EQ(t.seat(0).cards.size(), 4u);
    EXPECT_EQ(t.seat(1).cards.size(), 4u);
    // Seat 2 exists in the three-seat config but nobody sat there, so it gets no cards.
    EXPECT_TRUE(t.seat(2).cards.empty());
}

}  // namespace
}  // namespace rarov::testserver
