// The open step of an offer after the bets' detail: the table view runs it once for each seat's
// bets reaching the pot, and the decision opens once: one panel, one countdown.
#include <gtest/gtest.h>

#include "game/HandFixture.h"
#include "modules/game/normalgame/riskcontrol/RiskController.h"
#include "modules/game/normalgame/riskcontrol/RiskView.h"
#include "modules/game/normalgame/riskcontrol/components/RiskConstant.h"

namespace rarov::test {
namespace {

class RiskOpenOnceTest : public HandFixture {
protected:
    std::shared_ptr<RiskView> risk() const {
        auto r = std::dynamic_pointer_cast<RiskController>(controller()->riskController);
        return r ? r->riskView() : nullptr;
    }
};

TEST_F(RiskOpenOnceTest, EachFlyingBetRunsTheStepAndTheDecisionOpensOnce) {
    startPush();
    advance(4);
    betPush(1001, 100, 1400, 1002, 0, "status: 1040");
    betPush(1002, 100, 1700, kRigUin, 0, "status: 1040");
    advance(1);
    pushMessage(ET::TOTALCHIPS_DETAIL_NOTIFY, CMD::CMD_TOTALCHIPS_DETAIL_NOTIFY, "EvtTotalChipsDetail",
                "total_chips_detail { chips: 350 }");
    pushMessage(
        ET::INRSURANCE_ORDER_INFO, CMD::CMD_INRSURANCE_ORDER_INFO, "EvtInsuranceOrderInfo",
        "order_id: 9 ahead_uid: " + std::to_string(kRigUin) +
            " risk_type: 0 delay_time: 15 pot_chips_list: 350 "
            "users { uin: 1001 seatid: 1 cards: 8 cards: 9 } users { uin: 1002 seatid: 2 cards: 20 cards: 21 }");
    std::shared_ptr<RiskLayer> first;
    for (int k = 0; k < 240 && !first; ++k) {
        advance(1.0 / 60);
        first = risk()->layer(RiskConstant::RiskMain);
    }
    ASSERT_TRUE(first) << dump();
    advance(1.5);
    EXPECT_EQ(risk()->layer(RiskConstant::RiskMain), first) << "the second bet's arrival opened nothing again";
    EXPECT_EQ(risk()->countdownLeft(), 14) << "one countdown, started at the first opening";
}

}  // namespace
}  // namespace rarov::test
