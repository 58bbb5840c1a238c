// What keeps the fingerprint check on: it is skipped only while the result display of a hand in
// play runs, so a result that ends no hand, or a display that is over, lets no push that
// disagrees with the model through; and a notice that leaves a field out does not take the
// model's value, which the check text needs.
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

// The server's fingerprint of the model's check text.
std::string fingerprintOf(const std::string& text) { return cache::Desk::md5Hex(text) + "#" + text; }

TEST_F(TableResyncTest, AnAwayNoticeWithoutAStatusKeepsItAndTheNextPushIsChecked) {
    startPush();
    advance(6);
    pushMessage(ET::OCCUPY_SEAT_NOTIFY, CMD::CMD_OCCUPY_SEAT_NOTIFY, "EvtOccupySeat",
                "action: 1 reason: 0 occupy_status: 2 seat_id: 1 op_uin: 1001");
    auto ann = desk()->getUserByUin(1001);
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->status, 1030);
    EXPECT_EQ(ann->occupy_status, 2);
    EXPECT_EQ(view()->getUser(SeatId(1))->status, 1030);

    // Cy calls, with the fingerprint of the table the model holds and with another.
    const std::string held =
        "20110042&1030&2000,1001&1030&1500,1002&1030&1800,1003&1030&800,1004&1020&1200,1005&1020&700||";
    const std::pair<std::string, int> cases[] = {{fingerprintOf(held), 0}, {"0123abcd#forged", 1}};
    for (const auto& [fingerprint, reloaded] : cases) {
        SCOPED_TRACE(fingerprint);
        reloads = 0;
        pushMessage(ET::NET_FOLLOW_RESPONSE_EVT, CMD::FOLLOW_RESPONSE_EVT, "EvtUserFollowBet",
                    "next_uin: 1001 fingerprint: '" + fingerprint +
                        "' op_user { uin: 1003 bet_chips: 100 chips: 800 status: 1030 bet_type: 0 }");
        EXPECT_EQ(reloads, reloaded);
    }
}

}  // namespace
}  // namespace rarov::test
