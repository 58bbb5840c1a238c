// Amounts at the ends of the 64-bit range from a server: the table shows them held at the widest
// amount it writes ("9999.9T") or at 0, computes nothing that wraps, logs each use once and plays
// on. Run under the sanitizer build, any wrap is a failure of its own.
#include <limits>

#include "acts/ActsFixture.h"
#include "cache/desk/Desk.h"
#include "common/ChipMath.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/chip/Chip.h"

namespace rarov::test {
namespace {

constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t k4e18 = 4'000'000'000'000'000'000;
constexpr const char* kWidest = "9999.9T";

class ServerAmountsTest : public ActsFixture {
protected:
    void SetUp() override {
        ActsFixture::SetUp();
        if (HasFatalFailure()) return;
        rt->zt.log.setSink([this](const std::string& block) {
            if (block.find("beyond the chips the table shows") != std::string::npos) held.push_back(block);
        });
    }
    // Cy, who acts first, bets `bet` (`left` behind) and passes the turn to `next`; `pot` is the
    // desk's total and `info` the hand record that comes with it.
    void cyBets(std::int64_t bet, std::int64_t left, std::int64_t next, std::int64_t pot,
                const std::string& info = "min_bet: 100 max_round_chips_delt: 100") {
        betFrom(1003, bet, left, next, pot, info);
    }
    void betFrom(std::int64_t uin, std::int64_t bet, std::int64_t left, std::int64_t next, std::int64_t pot,
                 const std::string& info = "min_bet: 100 max_round_chips_delt: 100") {
        pushMessage(ET::NET_FOLLOW_RESPONSE_EVT, CMD::FOLLOW_RESPONSE_EVT, "EvtUserFollowBet",
                    "next_uin: " + std::to_string(next) + " total_chips: " + std::to_string(pot) +
                        " op_user { uin: " + std::to_string(uin) + " bet_chips: " + std::to_string(bet) +
                        " chips: " + std::to_string(left) + " bet_type: 0 } play_info { " + info + " }");
        advance(1);
    }
    // The log lines of amounts held that mention `part`.
    int heldLines(const std::string& part) const {
        int n = 0;
        for (const auto& l : held) n += l.find(part) != std::string::npos;
        return n;
    }
    std::string betText(std::int64_t uin) const {
        auto seat = seatOf(uin);
        Chip* chip = seat ? seat->getBetChip() : nullptr;
        return chip && chip->getLabel() ? chip->getLabel()->getString() : "";
    }
    // The table is live: it has not asked for a reload and a later bet still lands on its seat.
    void expectLive(std::int64_t uin, std::int64_t next) {
        EXPECT_EQ(reloads, 0);
        const std::int64_t before = stackOf(uin);
        betFrom(uin, 100, 900, next, 1000);
        EXPECT_EQ(stackOf(uin), chips::add(before, 100, "t")) << dump();
    }

    std::vector<std::string> held;
};

// My stack, as the entry and the start push bring it.
class MyStackTest : public ServerAmountsTest {
protected:
    explicit MyStackTest(std::int64_t stack) { players[0].chips = stack; }
};
class MyStackOf4e18 : public MyStackTest {
protected:
    MyStackOf4e18() : MyStackTest(k4e18) {}
};
class MyStackAtTheTop : public MyStackTest {
protected:
    MyStackAtTheTop() : MyStackTest(kTop) {}
};

TEST_F(MyStackOf4e18, MyTurnWithAPotOf4e18ShowsTheWidestAmountAndActs) {
    EXPECT_EQ(chipsAt(mine()), kWidest) << "my seat shows my stack held";
    cyBets(100, 800, kRigUin, k4e18);
    ASSERT_TRUE(view()->isMyselfOperator()) << dump();
    GameMyBtn& p = panel();
    EXPECT_EQ(potText(), "POT: 9999.9T");
    EXPECT_EQ(p.myStack, chips::kMax);
    EXPECT_EQ(p.totalChips, chips::kMax);
    // Pre-flop and unraised: two, three and four blinds, then the pot bet, held at the widest.
    const std::array<std::int64_t, 4> quick = {200, 300, 400, chips::kMax};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(button(GC::QUICK_ADD_CHILD_ONE + i).number, quick[i]);
        EXPECT_TRUE(button(GC::QUICK_ADD_CHILD_ONE + i).bolEnabled);
    }
    EXPECT_EQ(button(GC::OPERATE_FOLLOW).number, 100);
    // Three pot bets are no more than my stack: the track is damped, and from 75 % on it stays at
    // the widest amount, which is my all-in.
    EXPECT_TRUE(p.damped());
    EXPECT_EQ(p.betNumOf(0), 200);
    EXPECT_GT(p.betNumOf(50), p.betNumOf(25));
    EXPECT_EQ(p.betNumOf(75), chips::kMax);
    p.showAddMoneyView();
    p._setProgressBar(100);
    EXPECT_TRUE(p.allInBadge()->isVisible());
    EXPECT_EQ(p.badgeText(), kWidest);
    p._setProgressBar(50);
    EXPECT_EQ(p.helpText().back(), 'T') << p.helpText();
    p.hideAddMoneyView();

    EXPECT_EQ(heldLines("the pot: 4000000000000000000"), 1);
    const std::size_t lines = held.size();
    // The same figures again on my next turn log nothing more.
    cyBets(100, 700, kRigUin, k4e18);
    EXPECT_EQ(held.size(), lines);

    tapButton(GC::QUICK_ADD_CHILD_FOUR);
    EXPECT_EQ(followChips(), std::vector<std::int64_t>{chips::kMax}) << "the pot bet goes out as the widest amount";
    betFrom(kRigUin, chips::kMax, k4e18 - chips::kMax, 1001, k4e18);
    EXPECT_EQ(chipsAt(mine()), kWidest);
    expectLive(1001, 1002);
}

TEST_F(MyStackAtTheTop, MyTurnWithAPotOfMinusOneCountsThePotAsNone) {
    // Checking is free: with the pot as the server sends it, two pot bets would be -2 chips.
    cyBets(0, 900, kRigUin, -1, "min_bet: 0 max_round_chips_delt: 0");
    ASSERT_TRUE(view()->isMyselfOperator()) << dump();
    GameMyBtn& p = panel();
    EXPECT_EQ(potText(), "POT: 0");
    EXPECT_EQ(heldLines("the pot: -1"), 1);
    EXPECT_EQ(heldLines("my stack: 9223372036854775807"), 1);
    EXPECT_TRUE(shows(GC::OPERATE_LOOK));
    EXPECT_EQ(p.totalChips, chips::kMax);
    EXPECT_EQ(p.minReasBetNum, 200);
    // Over an empty pot the pot bet is nothing, below the minimum, and takes no tap.
    EXPECT_EQ(button(GC::QUICK_ADD_CHILD_FOUR).number, 0);
    EXPECT_FALSE(button(GC::QUICK_ADD_CHILD_FOUR).bolEnabled);
    // Damped at two pot bets of 0: up to 75 % the slider stays at the minimum, then runs on to
    // my whole stack, held at the widest amount.
    ASSERT_TRUE(p.damped());
    for (double at : {0.0, 50.0, 75.0}) EXPECT_EQ(p.betNumOf(at), 200) << at;
    EXPECT_GT(p.betNumOf(90), 200);
    EXPECT_LT(p.betNumOf(99.9), chips::kMax);
    EXPECT_EQ(p.betNumOf(100), chips::kMax);
    p.showAddMoneyView();
    p._setProgressBar(100);
    EXPECT_EQ(p.badgeText(), kWidest);
    p.hideAddMoneyView();

    tapButton(GC::QUICK_ADD_CHILD_TWO);
    EXPECT_EQ(followChips(), std::vector<std::int64_t>{300});
    betFrom(kRigUin, 300, kTop - 300, 1001, 300);
    EXPECT_EQ(chipsAt(mine()), kWidest);
    expectLive(1001, 1002);
}

TEST_F(ServerAmountsTest, ABetAtTheTopThenTwoHundredMoreHoldsTheStackAndThePot) {
    cyBets(kTop, 800, 1003, kTop);
    EXPECT_EQ(stackOf(1003), chips::kMax) << dump();
    EXPECT_EQ(betText(1003), kWidest);
    cyBets(200, 600, 1001, kTop);
    EXPECT_EQ(stackOf(1003), chips::kMax) << "the running sum stops at the widest amount";
    EXPECT_EQ(betText(1003), kWidest);
    EXPECT_EQ(potText(), "POT: 9999.9T");
    EXPECT_EQ(heldLines("a bet: 9223372036854775807"), 1);
    EXPECT_EQ(heldLines("a chip stack: 9999999999999999 + 200"), 1);

    // The street ends: the stack goes into the pot, which shows it held too.
    boardPush({8, 21, 34}, 1001);
    advance(3);
    EXPECT_EQ(potHeaps(), chips::kMax) << dump();
    EXPECT_EQ(stackOf(1003), 0);
    expectLive(1001, 1002);
}

TEST_F(ServerAmountsTest, TheStakeToSitAtAStraddleTableStopsAtTheWidestAmount) {
    auto d = desk();
    d->normalRoomConfig->big_blind = kTop;
    d->must_straddle = 1;
    d->previous_bet = kTop;
    EXPECT_EQ(table::sitStake(*d), chips::kMax);
    d->normalRoomConfig->big_blind = 100;
    d->previous_bet = 20;
    EXPECT_EQ(table::sitStake(*d), 220);
}

}  // namespace
}  // namespace rarov::test
