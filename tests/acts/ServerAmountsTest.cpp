// Amounts at the ends of the 64-bit range from a server: the table shows them held at the widest
// amount it writes ("9999.9T") or at 0, computes nothing that wraps, logs each use once and plays
// on. Run under the sanitizer build, any wrap is a failure of its own.
#include <limits>

#include "acts/ActsFixture.h"
#include "cache/desk/Desk.h"
#include "common/ChipMath.h"
#include "modules/game/normalgame/components/chip/Chip.h"

namespace rarov::test {
namespace {

constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();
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

}  // namespace
}  // namespace rarov::test
