// The dealer's hand evaluator: known hands of every category, the order of close hands (kickers,
// ties, the wheel, the board playing), and the category counts over every five-card hand; for
// Omaha, known hands under the rule of two hole cards and three board cards, and close hands.
#include "HandEvaluator.h"

#include <gtest/gtest.h>

#include "Cards.h"

#include <array>
#include <map>

namespace rarov::testserver {
namespace {

using testcards::cards;

// Joins card names with single spaces, keeping the order given, so the best cards of a result can
// be compared as exact text with the tables below. An empty vector gives an empty string.
std::string names(const std::vector<int>& codes) {
    std::string out;
    // The parentheses matter: without them the addition would belong to the second branch only,
    // the empty first branch would be taken each time, and the result would stay empty. With them
    // the codes 53 and 55 give "As Ad".
    for (int c : codes) out += (out.empty() ? "" : " ") + card::name(c);
    return out;
}

TEST(CardCodeTest, CodesFollowTheWire) {
    // rank = code / 4 + 1, suit = code % 4 (0 hearts, 1 spades, 2 clubs, 3 diamonds).
    EXPECT_EQ(card::parse("2h"), 4);
    // 7 / 4 + 1 = 2 and 7 % 4 = 3, the deuce of diamonds.
    EXPECT_EQ(card::parse("2d"), 7);
    // The ace ranks above the king: 53 / 4 + 1 = 14, and 53 % 4 = 1 is spades.
    EXPECT_EQ(card::parse("As"), 53);
    EXPECT_EQ(card::parse("Ad"), 55);
    EXPECT_EQ(card::name(33), "9s");
    // A failed parse is told apart by a false result, not by a special code. Rank 1 is refused
    // because the ace has rank 14 even when it plays low in the wheel.
    EXPECT_FALSE(card::parse("1h"));
    EXPECT_FALSE(card::parse("Ax"));
    // Code 3 would be rank 3 / 4 + 1 = 1, below the deuce, so the evaluator must reject it instead
    // of ranking it.
    EXPECT_THROW(evaluate(std::vector<int>{3}), std::invalid_argument);
    EXPECT_THROW(evaluate(cards("Ah Ah")), std::invalid_argument);
}

// One row of the table: two to seven cards in, the expected category and cards out.
struct Known {
    const char* hand;
    HandCategory category;
    const char* best;  // the five cards, in ranking order
};

TEST(HandEvaluatorTest, KnownHandsOfEveryCategory) {
    const Known cases[] = {
        {"Ah Kh Qh Jh Th 2c 3d", HandCategory::RoyalFlush, "Ah Kh Qh Jh Th"},
        {"9s 8s 7s 6s 5s Ks Kd", HandCategory::StraightFlush, "9s 8s 7s 6s 5s"},
        {"5d 4d 3d 2d Ad Kd Qd", HandCategory::StraightFlush, "5d 4d 3d 2d Ad"},  // the steel wheel beats the flush
        {"7c 7d 7h 7s Kd 2c 3c", HandCategory::Quads, "7c 7d 7h 7s Kd"},
        {"7c 7d 7h 7s 2d 2c 2h", HandCategory::Quads, "7c 7d 7h 7s 2d"},
        {"Tc Td Th 4s 4d 9c 9h", HandCategory::FullHouse, "Tc Td Th 9c 9h"},
        {"Tc Td Th 4s 4d 4c 9h", HandCategory::FullHouse, "Tc Td Th 4s 4d"},  // two trips: the lower makes the pair
        {"Ac Jc 8c 4c 2c 3c Kd", HandCategory::Flush, "Ac Jc 8c 4c 3c"},
        {"9h 8d 7s 6c 5h 4d Ah", HandCategory::Straight, "9h 8d 7s 6c 5h"},
        {"Ah 2d 3s 4c 5h Kd Kc", HandCategory::Straight, "5h 4c 3s 2d Ah"},  // the wheel beats a pair
        {"Ah Kd Qs Jc Th 2d 2c", HandCategory::Straight, "Ah Kd Qs Jc Th"},
        {"Qh Qd Qs 9c 4h 3d 2c", HandCategory::Trips, "Qh Qd Qs 9c 4h"},
        {"Jh Jd 5s 5c Ah 5d 2c", HandCategory::FullHouse, "5s 5c 5d Jh Jd"},
        {"Jh Jd 5s 5c 3h 3d Kc", HandCategory::TwoPairs, "Jh Jd 5s 5c Kc"},  // the third pair is no kicker
        {"Jh Jd 5s 5c 3h 3d 2c", HandCategory::TwoPairs, "Jh Jd 5s 5c 3h"},
        {"8h 8d As Kc 7h 3d 2c", HandCategory::Pair, "8h 8d As Kc 7h"},
        {"Ah Qd 9s 7c 5h 3d 2c", HandCategory::HighCard, "Ah Qd 9s 7c 5h"},
        // Fewer than five cards: what the dealer tells a player before the flop.
        {"Ah Ad", HandCategory::Pair, "Ah Ad"},
        {"Kh 7d", HandCategory::HighCard, "Kh 7d"},
        {"Kh Qh Jh Th", HandCategory::HighCard, "Kh Qh Jh Th"},
    };
    for (const Known& k : cases) {
        const HandValue v = evaluate(cards(k.hand));
        EXPECT_EQ(v.category, k.category) << k.hand;
        // The text comparison checks order and suits too. Among cards of equal rank the expected
        // ones come in input order: quads of sevens with "2d 2c 2h" take 2d as the kicker. A
        // change that sorts equal ranks by suit would fail here even with the right category.
        EXPECT_EQ(names(v.best), k.best) << k.hand;
    }
}

// Two hands against one board: which is higher, or a tie.
struct Duel {
    const char* name;
    const char* board;
    // Two hole cards a player in the hold'em duels, four in the Omaha ones.
    const char* first;
    const char* second;
    int winner;  // 1, 2, or 0 for a split
};

// Only the order of the scores is checked, not their values, so the scoring may change as long as
// category comes first, then the ranks in playing order, and hands that split get equal scores.
TEST(HandEvaluatorTest, CloseHandsAreOrderedByTheirKickers) {
    const Duel cases[] = {
        {"a higher pair", "2c 7d 9h Js 4c", "9s 3d", "Jc 3h", 2},
        {"the same pair, the kicker decides", "Kc 7d 9h 2s 4c", "Kd Qh", "Kh Jd", 1},
        {"the same pair, the fifth card decides", "Kc Kd 9h 3s 2c", "Ah 6d", "As 5h", 1},
        {"the same five cards: a sixth does not play", "Kc Kd 9h 6s 3c", "Ah 5d", "As 4h", 0},
        {"the board plays for both", "Ah Kd Qs Jc Th", "2c 3d", "4h 5s", 0},
        {"a flush on the board plays for both", "2h 5h 8h Jh Kh", "3c 4d", "6s 7c", 0},
        {"a higher card beats the board's flush", "2h 5h 8h Jh Kh", "Ah 3c", "Qh 4d", 1},
        {"two pairs, the second pair decides", "Kc Kd 8h 3s 2c", "8s 4d", "3h Ad", 1},
        {"two pairs, the kicker decides", "Kc Kd 8h 8s 2c", "Ah 3d", "Qh 3c", 1},
        {"two pairs counterfeited by the board", "Kc Kd 8h 8s Qc", "3h 3d", "Ad 2c", 2},
        {"the wheel loses to a six-high straight", "3c 4d 5h 9s Kc", "Ah 2d", "6h 2s", 2},
        {"the wheel ties the wheel", "3c 4d 5h 9s Kc", "Ah 2d", "As 2h", 0},
        {"trips: the kickers", "7c 7d 2h 9s Jc", "7h Ad", "7s Kd", 1},
        {"full houses: the trips first", "9c 9d 4h 4s Kc", "9h 2d", "4d Kh", 1},
        {"full houses: then the pair", "Tc Td Th 3s 2c", "3h 3d", "2h 2d", 1},
        {"quads on the board: the kicker", "6c 6d 6h 6s 2c", "Ah 3d", "Kh Qd", 1},
        {"quads on the board with an ace out: a split", "6c 6d 6h 6s Ac", "Kh 3d", "Qh Jd", 0},
        {"straight flushes: the higher", "6h 7h 8h 9h 2c", "Th 3c", "5h 3d", 1},
        {"flushes: the fifth card", "Ah 9h 7h 2h 4c", "5h 3c", "3h 5c", 1},
        {"a royal flush beats a king-high straight flush", "Qs Js Ts 2c 3d", "As Ks", "Ks 9s", 1},
    };
    for (const Duel& d : cases) {
        // The space keeps the last board card apart from the first hole card. Each player's seven
        // cards are evaluated on their own, so the duplicate check does not reach across players;
        // the royal flush row relies on this, as both hands hold Ks.
        auto a = cards(std::string(d.board) + " " + d.first);
        auto b = cards(std::string(d.board) + " " + d.second);
        const auto va = evaluate(a), vb = evaluate(b);
        // Equal scores give 0, so suits must not enter the score: the wheel made with Ah 2d has to
        // equal the one made with As 2h.
        const int winner = va.score > vb.score ? 1 : vb.score > va.score ? 2 : 0;
        EXPECT_EQ(winner, d.winner) << d.name << ": " << names(va.best) << " against " << names(vb.best);
    }
}

// Hole cards and board stay in separate fields because the result depends on where a card comes
// from; joined into one list, the row with the royal flush on the board would be a royal flush
// instead of ace high.
struct OmahaKnown {
    const char* name;
    const char* hole;
    const char* board;
    HandCategory category;
    const char* best;
};

// Four hole cards and a full board allow 6 pairs times 10 triples, 60 hands. In the first row each
// of them holds two of 2c 3d 4s 5c, so the best is 5c 4s with Ah Kh Qh.
TEST(OmahaEvaluatorTest, TwoHoleCardsAndThreeBoardCardsMakeTheHand) {
    const OmahaKnown cases[] = {
        {"a royal flush on the board does not play", "2c 3d 4s 5c", "Ah Kh Qh Jh Th", HandCategory::HighCard,
         "Ah Kh Qh 5c 4s"},
        {"four hearts in the hand and two on the board are no flush", "Ah Kh 7h 2h", "Qh 9h 3c 4d 8s",
         HandCategory::HighCard, "Ah Kh Qh 9h 8s"},
        {"two hearts in the hand and three on the board are", "Ah Kh 2h 5c", "Qh 9h 3h 4d 8s", HandCategory::Flush,
         "Ah Kh Qh 9h 3h"},
        {"five hearts on the board and none in the hand: the straight plays", "Jc Tc 2d 3s", "Ah Kh Qh 7h 6h",
         HandCategory::Straight, "Ah Kh Qh Jc Tc"},
        {"a straight on the board does not play", "Ah Ad Kc Ks", "5c 6d 7h 8s 9c", HandCategory::Pair,
         "Ah Ad 9c 8s 7h"},
        {"quads on the board play as trips", "Ah Qd 7c 8c", "Kc Kd Kh Ks 2c", HandCategory::Trips, "Kc Kd Kh Ah Qd"},
        {"trips in the hand play as a pair", "7h 7d 7s 2c", "Kd Qc 4h 9s 3d", HandCategory::Pair, "7h 7d Kd Qc 9s"},
        {"the wheel of two hole cards and three board cards", "Ah 2d Kc Ks", "3c 4h 5s 9d Jc", HandCategory::Straight,
         "5s 4h 3c 2d Ah"},
        {"a full house of a hole pair and board trips", "Ah Ad 7c 8c", "Kc Kd Ks 5h 2c", HandCategory::FullHouse,
         "Kc Kd Ks Ah Ad"},
        {"before the flop, the best two hole cards", "Ah 7c Ad 2s", "", HandCategory::Pair, "Ah Ad"},
        {"before the flop, high cards", "Kh 7d 2c 3s", "", HandCategory::HighCard, "Kh 7d"},
    };
    for (const OmahaKnown& k : cases) {
        const HandValue v = evaluateOmaha(cards(k.hole), cards(k.board));
        EXPECT_EQ(v.category, k.category) << k.name;
        EXPECT_EQ(names(v.best), k.best) << k.name;
        // The entry point that takes the variant must agree with the direct Omaha call, or the
        // same cards would rank differently depending on the caller.
        EXPECT_EQ(bestHand(Variant::Omaha, cards(k.hole), cards(k.board)).score, v.score) << k.name;
    }
    // Ah appears once in the hand and once on the board, so the duplicate has to be looked for
    // across both lists.
    EXPECT_THROW(evaluateOmaha(cards("Ah Kh 2c 3c"), cards("Ah 4d 5s")), std::invalid_argument);
    // One hole card cannot supply the required two, so this is refused even though four cards are
    // present in all.
    EXPECT_THROW(evaluateOmaha(cards("Ah"), cards("Kh 4d 5s")), std::invalid_argument);
}

// Here a tie must survive different unused hole cards. In the second row both players make a pair
// of kings with queen, jack and seven, and the spare threes and nines must leave no trace in the
// score.
TEST(OmahaEvaluatorTest, CloseHandsAndSplits) {
    const Duel cases[] = {
        {"the same straight from different hands: a split", "As Kd Qh 7c 2s", "Jc Tc 3h 3d", "Jd Td 5h 6h", 0},
        {"the same two and three though the other hole cards differ: a split", "Kc Qd 7h 4s 2c", "Kd Jh 3s 3d",
         "Kh Js 9c 9h", 0},
        {"the wheel beats two pairs", "Ah Ad 7c 5s 2h", "Kc Qc 3d 4d", "Kd Jd 3h 3c", 1},
        {"the kicker comes from the hand", "Ah 9d 7c 4s 2h", "Ac Kc 3d 3h", "Ad Qd 5h 6h", 1},
        {"a flush on the board plays for nobody: the higher pair wins", "2h 5h 8h Jh Kh", "Ac Ad 3c 4d", "Qs Qc 6s 7c",
         1},
        {"one heart in the hand makes no flush with the board's four, two do", "2h 5h 8h Jh 3c", "Ah Kc Kd 4s",
         "Qh Th 6c 7c", 2},
    };
    for (const Duel& d : cases) {
        // Hole cards go first and the board second; swapping them would apply the rule of two and
        // three to the wrong lists.
        const auto va = evaluateOmaha(cards(d.first), cards(d.board));
        const auto vb = evaluateOmaha(cards(d.second), cards(d.board));
        const int winner = va.score > vb.score ? 1 : vb.score > va.score ? 2 : 0;
        EXPECT_EQ(winner, d.winner) << d.name << ": " << names(va.best) << " against " << names(vb.best);
    }
}

TEST(HandEvaluatorTest, EveryFiveCardHandCountsInItsCategory) {
    // A category seen for the first time starts at zero.
    std::map<HandCategory, long> counts;
    std::array<int, 5> h{};
    // Each index starts one above the one before it, so the codes strictly rise: every set of five
    // comes up once, in one order, and no hand holds a duplicate that would make the evaluator
    // throw.
    for (h[0] = card::kFirst; h[0] <= card::kLast; ++h[0])
        for (h[1] = h[0] + 1; h[1] <= card::kLast; ++h[1])
            for (h[2] = h[1] + 1; h[2] <= card::kLast; ++h[2])
                for (h[3] = h[2] + 1; h[3] <= card::kLast; ++h[3])
                    for (h[4] = h[3] + 1; h[4] <= card::kLast; ++h[4]) ++counts[evaluate(h).category];
    // The counts add up to 2598960, the number of five-card hands from 52 cards. Categories do not
    // overlap: of the 5148 one-suit hands, 40 are straights, which leaves 5108 flushes, and those
    // 40 split into 36 straight flushes and 4 royal flushes.
    const std::map<HandCategory, long> expected = {
        {HandCategory::HighCard, 1302540}, {HandCategory::Pair, 1098240},   {HandCategory::TwoPairs, 123552},
        {HandCategory::Trips, 54912},      {HandCategory::Straight, 10200}, {HandCategory::Flush, 5108},
        {HandCategory::FullHouse, 3744},   {HandCategory::Quads, 624},      {HandCategory::StraightFlush, 36},
        {HandCategory::RoyalFlush, 4},
    };
    // Comparing whole maps also catches a category that never came up or one that is not expected.
    EXPECT_EQ(counts, expected);
}

}  // namespace
}  // namespace rarov::testserver
