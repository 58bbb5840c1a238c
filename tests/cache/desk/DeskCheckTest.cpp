/*
 * Checks two parts of the desk model: the check text it builds to compare with the server's
 * fingerprint, and the pushes it partly holds back while a finished hand is on display. Each
 * fixture pushes a starting table in SetUp; a test then sends further pushes through the update
 * methods and reads the desk back through its getters, checkText or the captured log. Two separate
 * flags are involved: setIsGameSettling makes fingerprint checks pass, while setIsGameOverSettling
 * decides whether known players, pots and totals are kept.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "cache/desk/Desk.h"
#include "cache/desk/DeskFixture.h"
#include "common/CMD.h"

using namespace rarov;
using cache::Desk;
using test::fingerprintOf;
using test::user;

namespace {

// ---- the fingerprint ---------------------------------------------------------------------------

// Three players, listed by the server out of seat order, a three-card board and 300 in the pot.
class FingerprintTest : public test::DeskFixture {
protected:
    // The base SetUp must run first, since it creates the runtime and the desk that the push is
    // applied to.
    void SetUp() override {
        DeskFixture::SetUp();
        auto enter = push("EvtDeskUserEnter",
                          "op_uin: 1001 status: 1 total_chips: 300 "
                          "share_cards: 12 share_cards: 33 share_cards: 7 " +
                              user(1003, 5, 1030, 500) + user(1001, 0, 1030, 900) + user(1002, 3, 1050, 1200));
        desk->updateCacheByInput(*enter);
    }
    // Each player is written as uin&status&chips, ordered by seat (0, 3, 5) and joined by commas.
    // The board and the total follow, each after a bar; here the board part stays empty although
    // three cards lie on the table.
    static constexpr const char* kEnterText = "1001&1030&900,1002&1050&1200,1003&1030&500||300";
    // The same players and total, with the board cards joined by '&' in the order they were
    // pushed.
    static constexpr const char* kBetText = "1001&1030&900,1002&1050&1200,1003&1030&500|12&33&7|300";
};

TEST_F(FingerprintTest, TheExampleTextAndItsDigest) {
    // Leaving 1003 out gives the two players, the board and the total of the example.
    const std::string example = "1001&1030&900,1002&1050&1200|12&33&7|300";
    // Leaving a player out removes the record only; the total stays 300.
    EXPECT_EQ(checkText(CMD::FOLLOW_RESPONSE_EVT, 1003), example);
    // A fixed digest pins the algorithm and its lower-case hex form. Most other tests compute both
    // sides with md5Hex and would not notice a change in it.
    EXPECT_EQ(Desk::md5Hex(example), "74a48a029d9df4cd38bcae98c1a43897");
    // A fingerprint is the digest, a '#', then the text it was made from.
    EXPECT_TRUE(desk->judgeMD5Checksum(CMD::FOLLOW_RESPONSE_EVT, "74a48a029d9df4cd38bcae98c1a43897#" + example, 1003));
}

// The command picks the content: the first five take players and total, the next three add the
// board, and the last two fill no part, which leaves just the two bars.
TEST_F(FingerprintTest, ContentByCommand) {
    const std::pair<int, std::string> cases[] = {
        {CMD::INPUT_GAME_EVT, kEnterText},
        {CMD::GAME_STAR_EVT, kEnterText},
        {CMD::SIT_DOWN_EVT, kEnterText},
        {CMD::STAND_UP_RESPONSE_EVT, kEnterText},
        {CMD::EXIT_RESPONSE_EVT, kEnterText},
        {CMD::OPEN_SHARE_CARDS_EVT, kBetText},
        {CMD::FOLLOW_RESPONSE_EVT, kBetText},
        {CMD::GIVEUP_RESPONSE_EVT, kBetText},
        {CMD::RESULT_EVT, "||"},
        {CMD::CMD_OMAHA_GAME_FOLLOW_BET, "||"},
    };
    // The command number is printed on failure, because the loop sets no trace.
    for (const auto& [cmd, text] : cases) EXPECT_EQ(checkText(cmd), text) << cmd;
    EXPECT_EQ(checkText(CMD::EXIT_RESPONSE_EVT, 1002), "1001&1030&900,1003&1030&500||300");
}

TEST_F(FingerprintTest, JudgingFingerprints) {
    // Only the digest is upper-cased; the text joined to it later stays as it was, so the case
    // tests the digest comparison alone.
    std::string upper = Desk::md5Hex(kBetText);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    // The fingerprint and the left-out uin are optional, so a case can tell a missing fingerprint
    // from an empty one; both pass.
    struct Case {
        const char* name;
        int cmd;
        std::optional<std::string> fingerprint;
        std::optional<std::int64_t> leaveOut;
        bool passes;
    };
    // The digest decides and the text after '#' is there for the log: a garbled text with the
    // right digest passes, while 901 chips instead of 900 changes the digest and fails.
    const Case cases[] = {
        {"the same text", CMD::FOLLOW_RESPONSE_EVT, fingerprintOf(kBetText), std::nullopt, true},
        {"a changed chip count", CMD::FOLLOW_RESPONSE_EVT,
         fingerprintOf("1001&1030&901,1002&1050&1200,1003&1030&500|12&33&7|300"), std::nullopt, false},
        {"no '#': the digest decides alone", CMD::FOLLOW_RESPONSE_EVT, Desk::md5Hex(kBetText), std::nullopt, true},
        {"no '#' and another digest", CMD::FOLLOW_RESPONSE_EVT, Desk::md5Hex("x"), std::nullopt, false},
        {"the server's text differs but its digest matches", CMD::FOLLOW_RESPONSE_EVT,
         Desk::md5Hex(kBetText) + "#garbled", std::nullopt, true},
        {"an empty fingerprint", CMD::FOLLOW_RESPONSE_EVT, std::string(), std::nullopt, true},
        {"no fingerprint", CMD::FOLLOW_RESPONSE_EVT, std::nullopt, std::nullopt, true},
        {"an upper-case digest", CMD::FOLLOW_RESPONSE_EVT, upper + "#" + kBetText, std::nullopt, true},
        {"an enter push ignores the board", CMD::INPUT_GAME_EVT, fingerprintOf(kEnterText), std::nullopt, true},
        {"a bet push checks it", CMD::FOLLOW_RESPONSE_EVT, fingerprintOf(kEnterText), std::nullopt, false},
        {"the exit check leaves the leaver out", CMD::EXIT_RESPONSE_EVT,
         fingerprintOf("1001&1030&900,1002&1050&1200||300"), 1003, true},
        {"the leaver still counts when not left out", CMD::EXIT_RESPONSE_EVT,
         fingerprintOf("1001&1030&900,1002&1050&1200||300"), std::nullopt, false},
        {"an unknown command checks nothing", CMD::RESULT_EVT, fingerprintOf("||"), std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without clearing, the block logged by an earlier failing case would be found again for a
        // passing one.
        printed.clear();
        EXPECT_EQ(desk->judgeMD5Checksum(c.cmd, c.fingerprint, c.leaveOut), c.passes);
        EXPECT_EQ(logged("[MD5 CHECK FAILED]"), !c.passes);
    }
}

TEST_F(FingerprintTest, AMismatchLogsBothDigestsAndBothTexts) {
    const std::string server = "1001&1030&900|12&33&7|300";
    EXPECT_FALSE(desk->judgeMD5Checksum(CMD::FOLLOW_RESPONSE_EVT, fingerprintOf(server)));
    // The digests come as server then client, but the texts as client then server. The command is
    // printed as its number, 8067 for a follow bet.
    EXPECT_TRUE(logged("[MD5 CHECK FAILED] cmd=8067, server=" + Desk::md5Hex(server) +
                       ", client=" + Desk::md5Hex(kBetText) + ", client=" + kBetText + ", server=" + server + "\n"));
}

// Every table push is checked, so a check that passes writes one debug line and one that fails
// one error block: the log of a game is not flooded with errors.
TEST_F(FingerprintTest, APassingCheckLogsAtDebugAndAFailingOneOnceAtError) {
    // Counts log blocks that carry the level tag, not lines, so a mismatch block of any length
    // counts once.
    auto count = [this](const char* level) {
        return std::count_if(printed.begin(), printed.end(), [&](const std::string& b) {
            return b.find(std::string("[") + level + "]") != std::string::npos;
        });
    };
    struct Case {
        const char* name;
        std::optional<std::string> fingerprint;
        bool settling;
        long errors, debugs;
    } cases[] = {
        {"the same text", fingerprintOf(kBetText), false, 0, 1},
        {"no fingerprint", std::nullopt, false, 0, 1},
        {"the settlement display", fingerprintOf("x"), true, 0, 1},
        {"a mismatch", fingerprintOf("x"), false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The desk is shared by the cases, so the flag is set in each round; otherwise the
        // settlement case would make the mismatch after it pass.
        desk->setIsGameSettling(c.settling);
        printed.clear();
        desk->judgeMD5Checksum(CMD::FOLLOW_RESPONSE_EVT, c.fingerprint);
        EXPECT_EQ(count("ERROR"), c.errors);
        EXPECT_EQ(count("DEBUG"), c.debugs);
        // The total must match too, so a block at some other level also fails the case.
        EXPECT_EQ(printed.size(), static_cast<std::size_t>(c.errors + c.debugs));
    }
}

TEST_F(FingerprintTest, TheSettlementDisplayPassesEveryCheck) {
    desk->setIsGameSettling(true);
    // This text matches no state of the table, so the flag alone lets it pass. The same call fails
    // once the flag is off.
    EXPECT_TRUE(desk->judgeMD5Checksum(CMD::FOLLOW_RESPONSE_EVT, fingerprintOf("0&0&0||")));
    EXPECT_FALSE(logged("[MD5 CHECK FAILED]"));
    desk->setIsGameSettling(false);
    EXPECT_FALSE(desk->judgeMD5Checksum(CMD::FOLLOW_RESPONSE_EVT, fingerprintOf("0&0&0||")));
}

// Passing would let every later push through until a whole list came: the check fails, with a
// warning of its own rather than the mismatch block.
TEST_F(FingerprintTest, AModelThatCannotWriteItsTextDoesNotPass) {
    // A listed record without a status, then one without a seat to sort by.
    auto noStatus =
        push("EvtGameStart", "total_chips: 300 users { uin: 1001 seatid: 0 chips: 900 } " + user(1002, 3, 1050, 1200));
    desk->updateCacheByStart(*noStatus);
    EXPECT_EQ(checkText(CMD::GAME_STAR_EVT), "<none>");
    printed.clear();
    EXPECT_FALSE(desk->judgeMD5Checksum(CMD::GAME_STAR_EVT, fingerprintOf("anything")));
    EXPECT_TRUE(logged("no complete check text"));
    EXPECT_FALSE(logged("[MD5 CHECK FAILED]"));
    EXPECT_TRUE(desk->judgeMD5Checksum(CMD::GAME_STAR_EVT, std::nullopt))
        << "a push without a fingerprint asks nothing";

    // The record is spelled out by hand because user() always writes a seat.
    auto noSeat = push("EvtGameStart",
                       "total_chips: 300 users { uin: 1001 status: 1030 chips: 900 } " + user(1002, 3, 1050, 1200));
    desk->updateCacheByStart(*noSeat);
    EXPECT_EQ(checkText(CMD::GAME_STAR_EVT), "<none>");
    EXPECT_FALSE(desk->judgeMD5Checksum(CMD::GAME_STAR_EVT, fingerprintOf("anything")));
    EXPECT_EQ(checkText(CMD::GAME_STAR_EVT, 1002), "1001&1030&900||300") << "one player needs no seat order";

    // Without a total the last part stays empty.
    auto noTotal = push("EvtGameStart", user(1001, 0, 1030, 900));
    // The desk held a total of 300 until now, so the empty last part shows that a start push
    // without a total clears the old one.
    desk->updateCacheByStart(*noTotal);
    EXPECT_EQ(checkText(CMD::GAME_STAR_EVT), "1001&1030&900||");
}

TEST_F(FingerprintTest, EqualSeatsAreOrderedByUin) {
    auto start = push("EvtGameStart",
                      "total_chips: 0 " + user(1009, 2, 1030, 1) + user(1004, 2, 1030, 2) + user(1001, 7, 1030, 3));
    desk->updateCacheByStart(*start);
    // 1004 and 1009 share seat 2 and go by uin, although the server listed 1009 first. 1001 has
    // the lowest uin but sits on seat 7, so it comes last. A total of 0 is written as 0, unlike a
    // missing one.
    EXPECT_EQ(checkText(CMD::GAME_STAR_EVT), "1004&1030&2,1009&1030&1,1001&1030&3||0");
}

// ---- the settling rule -------------------------------------------------------------------------

// The hand is over: 1001 won with 12 and 33, 1002 folded; the display runs while others come and go.
class SettlingTest : public test::DeskFixture {
protected:
    // Leaves the display flag on, so a test that wants a desk without the display must switch it
    // off itself.
    void SetUp() override {
        DeskFixture::SetUp();
        auto enter =
            push("EvtDeskUserEnter", "op_uin: 1001 status: 1 " + user(1001, 0, 1030, 1000) + user(1002, 3, 1030, 1000));
        desk->updateCacheByInput(*enter);
        desk->setIsGameOverSettling(true);
        // After this push 1001 has 1300 chips and the cards 12 and 33, 1002 has 700 chips and
        // status 1050, and the first pot is 600. The push gives no total.
        auto over = push("EvtGameOver", "result { chips: 600 } " +
                                            user(1001, 0, 1030, 1300, "round_chips: 0 cards: 12 cards: 33") +
                                            user(1002, 3, 1050, 700,
                                                 "round_chips: 40 cards: -1 cards: -1 "
                                                 "multi_cards { max_cards: 1 max_cards: 2 max_cards_formation: 4 }"));
        desk->updateCacheByOver(*over);
    }
    // Compares one player with the expected values, whether they were kept or newly taken. A null
    // roundChips means that the field must be absent.
    void expectKept(std::int64_t uin, int status, std::int64_t chips, std::optional<std::int64_t> roundChips,
                    const cache::Cards& cards) {
        SCOPED_TRACE(uin);
        auto u = desk->getUserWithUinInAll(uin);
        // A failure here ends this helper only; the calling test goes on.
        ASSERT_TRUE(u);
        EXPECT_EQ(u->status, status);
        EXPECT_EQ(u->chips, chips);
        EXPECT_EQ(u->round_chips, roundChips);
        EXPECT_EQ(u->cards, cards);
    }
    // Gives each round of a loop the finished hand again. TearDown comes first because gtest has
    // already run SetUp for the test, and the last SetUp is paired with gtest's own TearDown.
    void restart() {
        TearDown();
        SetUp();
    }
    // Gives -1 for a pot without chips, which cannot be mistaken for the 600 of the result or the
    // 20 of the later pushes.
    std::int64_t firstPot() { return desk->getTotalChipsDetails()->at(0)->chips.value_or(-1); }

    // What every push below tells about the three players, once the display is over.
    static std::string laterUsers() {
        // Differs from the result in the values checked: 1001 goes from 1300 to 1290 chips, and
        // 1002 comes without cards, so taking its record empties the hand. 1003 is new to the
        // desk.
        return user(1001, 0, 1020, 1290, "round_chips: 10 cards: 1 cards: 2") +
               user(1002, 3, 1020, 690, "round_chips: 10") + user(1003, 5, 1020, 400, "cards: 9 cards: 10");
    }
};

TEST_F(SettlingTest, AnotherPlayersEnterKeepsTheKnownPlayersOnlyDuringTheDisplay) {
    for (bool settling : {true, false}) {
        SCOPED_TRACE(settling ? "settling" : "not settling");
        restart();
        desk->setIsGameOverSettling(settling);
        auto enter = push("EvtDeskUserEnter",
                          "op_uin: 1003 status: 0 total_chips: 20 total_chips_detail { chips: 20 } " + laterUsers());
        desk->updateCacheByInput(*enter);
        EXPECT_EQ(desk->getTotalChips(), 20) << "the desk fields are copied either way";
        EXPECT_EQ(desk->getStatus(), 0);
        // 1003 was unknown before this push, so there is nothing to keep and the record is taken
        // in both rounds. It has no round_chips, hence the null.
        expectKept(1003, 1020, 400, std::nullopt, {9, 10});
        if (settling) {
            expectKept(1001, 1030, 1300, 0, {12, 33});
            expectKept(1002, 1050, 700, 40, {-1, -1});
            EXPECT_EQ(firstPot(), 600) << "the pots stay as the result built them";
        } else {
            expectKept(1001, 1020, 1290, 10, {1, 2});
            expectKept(1002, 1020, 690, 10, {});
            EXPECT_EQ(firstPot(), 20);
        }
        EXPECT_TRUE(desk->getUserWithUinInAll(1002)->multi_cards.empty()) << "an enter push empties the runs";
    }
}

TEST_F(SettlingTest, MyOwnEnterIsNeverHeldBack) {
    // The op_uin is the fixture's own player, so the whole list is taken although SetUp left the
    // flag on.
    auto enter = push("EvtDeskUserEnter", "op_uin: 1001 status: 0 total_chips_detail { chips: 20 } " + laterUsers());
    desk->updateCacheByInput(*enter);
    expectKept(1002, 1020, 690, 10, {});
    EXPECT_EQ(firstPot(), 20);
}

TEST_F(SettlingTest, ASitDownKeepsOthersAndTheirRunHandTypesButSeatsTheNewcomer) {
    for (bool settling : {true, false}) {
        SCOPED_TRACE(settling ? "settling" : "not settling");
        restart();
        desk->setIsGameOverSettling(settling);
        auto sit = push("EvtDeskUserSitDown", "op_uin: 1003 total_chips_detail { chips: 20 } " + laterUsers());
        desk->updateCacheBySitDown(*sit);
        expectKept(1003, 1020, 400, std::nullopt, {9, 10});
        const auto& runs = desk->getUserWithUinInAll(1002)->multi_cards;
        if (settling) {
            expectKept(1001, 1030, 1300, 0, {12, 33});
            expectKept(1002, 1050, 700, 40, {-1, -1});
            // The next two lines index the first run, so the count has to hold before they are
            // reached.
            ASSERT_EQ(runs.size(), 1u);
            EXPECT_EQ(runs[0].max_cards_formation, 4);
            // The result gave this run the cards 1 and 2. Only the hand type survives the
            // sit-down.
            EXPECT_TRUE(runs[0].max_cards.empty());
            EXPECT_EQ(firstPot(), 600);
        } else {
            expectKept(1001, 1020, 1290, 10, {1, 2});
            EXPECT_TRUE(runs.empty());
            EXPECT_EQ(firstPot(), 20);
        }
    }
}

TEST_F(SettlingTest, AStandUpKeepsTheTotalOnlyDuringTheDisplay) {
    for (bool settling : {true, false}) {
        SCOPED_TRACE(settling ? "settling" : "not settling");
        restart();
        // Set by hand because the result push carried no total; 600 can then be told apart from
        // the 0 in the push below.
        desk->total_chips = 600;
        desk->setIsGameOverSettling(settling);
        auto stand = push("EvtUserStandUp", "op_uin: 1002 total_chips: 0 total_chips_detail { chips: 20 } " +
                                                user(1001, 0, 1020, 1290, "cards: 1 cards: 2"));
        desk->updateCacheByStandUp(*stand);
        EXPECT_EQ(desk->getTotalChips(), settling ? 600 : 0);
        EXPECT_EQ(firstPot(), 600) << "a desk between hands keeps its pots";
        // The inner parentheses keep the preprocessor from splitting the macro argument at the
        // commas inside the braces.
        EXPECT_EQ(desk->getUserWithUinInAll(1001)->cards, (settling ? cache::Cards{12, 33} : cache::Cards{1, 2}));
        // The player who stood up loses the seat in both rounds; the display holds back records,
        // not this.
        EXPECT_FALSE(desk->getSitDownByUin(1002));
    }
}

TEST_F(SettlingTest, AnExitKeepsTheTotalAndThePotsDuringTheDisplay) {
    for (bool settling : {true, false}) {
        SCOPED_TRACE(settling ? "settling" : "not settling");
        restart();
        desk->total_chips = 600;
        desk->setIsGameOverSettling(settling);
        // An exit push carries one op_user record for the leaver and no users list, so 1001 is
        // left untouched in both rounds.
        auto exit = push("EvtUserExit",
                         "total_chips: 0 prompt: 'bye' total_chips_detail { chips: 20 } "
                         "op_user { uin: 1002 status: 1000 chips: 0 gold: 9 }");
        desk->updateUserByExit(*exit);
        EXPECT_EQ(desk->getTotalChips(), settling ? 600 : 0);
        // Unlike a stand-up, an exit outside the display does replace the pots.
        EXPECT_EQ(firstPot(), settling ? 600 : 20);
        EXPECT_EQ(desk->getPrompt(), "bye");
        EXPECT_TRUE(desk->getSitDownByUin(1002)) << "the view removes the leaver later";
        // The leaver's own record is updated even during the display.
        EXPECT_EQ(desk->getUserByUin(1002)->gold, 9);
        // The kept total goes into the check text as well: 600 during the display, the pushed 0
        // otherwise.
        EXPECT_EQ(checkText(CMD::EXIT_RESPONSE_EVT, 1002), settling ? "1001&1030&1300||600" : "1001&1030&1300||0");
    }
}

// SetUp left the display flag on, yet a start and a bet are applied in full, because they belong
// to the next hand.
TEST_F(SettlingTest, HandPushesIgnoreTheFlag) {
    auto start = push("EvtGameStart", "status: 1 total_chips: 15 " + laterUsers());
    desk->updateCacheByStart(*start);
    expectKept(1001, 1020, 1290, 10, {1, 2});
    auto bet =
        push("EvtUserFollowBet", "total_chips: 25 op_user { uin: 1002 status: 1030 chips: 680 round_chips: 20 }");
    desk->updateCacheByBet(*bet);
    // The start gave 1002 status 1020, 690 chips and 10 in the round; the bet's op_user record
    // then replaces these with 1030, 680 and 20.
    expectKept(1002, 1030, 680, 20, {});
    EXPECT_EQ(desk->getTotalChips(), 25);
}

}  // namespace
