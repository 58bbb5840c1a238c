// Why no insurance is needed on a street: the server's reason waits in the desk model until the
// board has turned its third card, then its toast shows; the board push's own results toast at
// the card they belong to. Pushes reach the table's handlers as the server link dispatches them.
#include <gtest/gtest.h>

#include "common/EventArgs.h"
#include "game/HandFixture.h"

namespace rarov::test {
namespace {

class RiskNoNeedTest : public HandFixture {
protected:
    void SetUp() override {
        HandFixture::SetUp();
        rt->zt.event.on<ET::GLOBAL_TOAST>([this](const ToastArgs& t) { toasts.push_back({t.txt, now()}); });
        startPush();
        advance(6);
    }
    struct Seen {
        std::string text;
        double at;
    };
    std::vector<Seen> toasts;
};

TEST_F(RiskNoNeedTest, AStoredReasonShowsOnceTheBoardHasTurnedItsThirdCard) {
    pushMessage(ET::NO_NEED_BUY_INSURANCE_NOTIFY, CMD::CMD_NO_NEED_BUY_INSURANCE_NOTIFY, "EvtNoNeedBuyInsurance",
                "type: 2");
    EXPECT_EQ(desk()->getNoNeedToBuyInsuranceType(), 2);
    advance(1);
    EXPECT_TRUE(toasts.empty()) << "nothing is shown on the notice itself";
    const double pushed = now();
    boardPush({20, 24, 28}, 1003);
    advance(4);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, text("risk_noneedbuyinsurance2")) << "the river's text for that reason";
    EXPECT_GT(toasts[0].at - pushed, 0.8) << "shown 0.8 s after the third card turned";
    EXPECT_FALSE(desk()->getNoNeedToBuyInsuranceType()) << "the reason is used once";
    EXPECT_TRUE(view()->isNotifyNoNeedBuyInsurance());
}

TEST_F(RiskNoNeedTest, TheBoardsOwnTurnResultToastsAtTheThirdCard) {
    boardPush({20, 24, 28}, 1003, "risk_result_turn_round: 1");
    advance(4);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, text("risk_noneedbuyinsurance1"));
}

TEST_F(RiskNoNeedTest, AStreetWithoutAResultToastsNothing) {
    boardPush({20, 24, 28}, 1003);
    advance(4);
    EXPECT_TRUE(toasts.empty());
}

}  // namespace
}  // namespace rarov::test
