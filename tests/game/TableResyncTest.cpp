// The fingerprint check around the end of a hand: it is skipped only while the result display of
// a hand in play runs, so a result that ends no hand, or a display that is over, lets no push
// that disagrees with the model through.
#include <gtest/gtest.h>

#include "game/HandFixture.h"

namespace rarov::test {
namespace {

class TableResyncTest : public HandFixture {
protected:
    void SetUp() override {
        HandFixture::SetUp();
        if (HasFatalFailure()) return;
        rt->zt.event.on<ET::NOTIFY_SERVER_START>([this] { ++endReports; });
    }
    void resultPush() {
        pushMessage(ET::NET_RESULT_EVT, CMD::RESULT_EVT, "EvtGameOver",
                    "winners: 1001 result { chips: 250 settle { uin: 1001 chips: 250 } } " + handUsersText(players));
    }
    // Ed stands up, with a fingerprint the model cannot agree with.
    void forgedStandUp() {
        std::vector<HandPlayer> staying(players.begin(), players.end() - 1);
        pushMessage(ET::NET_STAND_UP_RESPONSE_EVT, CMD::STAND_UP_RESPONSE_EVT, "EvtUserStandUp",
                    "op_uin: 1005 fingerprint: '0123abcd#forged' " + handUsersText(staying));
    }
    // Ed's seat still shows him.
    bool edShown() const {
        auto seat = view()->getUser(SeatId(5));
        return seat && seat->isVisible() && seat->getUin() == 1005;
    }
    int endReports = 0;
};

struct SettlingCase {
    const char* name;
    bool dealt;        // a start push came before the result
    bool displayOver;  // the result display has cleared the table
    bool displayRuns;  // after the result
    bool checked;      // the forged push is caught
};

void PrintTo(const SettlingCase& c, std::ostream* os) { *os << c.name; }

class SettlingWindowTest : public TableResyncTest, public ::testing::WithParamInterface<SettlingCase> {};

TEST_P(SettlingWindowTest, AForgedPushIsCaughtOutsideTheDisplayOfAHandInPlay) {
    const SettlingCase& c = GetParam();
    if (c.dealt) {
        startPush();
        advance(6);
    }
    resultPush();
    EXPECT_EQ(desk()->getIsMyGameSettling(), c.displayRuns) << dump();
    if (c.displayOver) {
        for (int i = 0; i < 200 && endReports == 0; ++i) advance(0.1);
        ASSERT_EQ(endReports, 1) << "the display ended";
    } else {
        advance(0.5);
    }
    ASSERT_EQ(reloads, 0);
    forgedStandUp();
    EXPECT_EQ(reloads, c.checked ? 1 : 0);
    EXPECT_EQ(edShown(), c.checked) << "a caught push is not drawn" << dump();
}

INSTANTIATE_TEST_SUITE_P(Moments, SettlingWindowTest,
                         ::testing::Values(
                             // The display holds the hand's values while players come and go.
                             SettlingCase{"WhileTheDisplayOfADealtHandRuns", true, false, true, false},
                             SettlingCase{"AfterTheDisplayClearedTheTable", true, true, true, true},
                             // A result that ends no hand is refused: no display, no window.
                             SettlingCase{"AfterAResultBeforeAnyStart", false, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rarov::test
