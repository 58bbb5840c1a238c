// A seat widget as a player sees it: which half of the table it stands in, how it shows a player
// by status, its chip count, and the tap that opens a player card.
#include <gtest/gtest.h>

#include "common/GameConstants.h"
#include "eng/EventDispatcher.h"
#include "game/TableFixture.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;

// Each test pushes a desk entry, or calls the widget directly, and then reads the seat at a place.
// With seat 0 at the bottom, place is seatid + 1, so seatid 1 is read through place(2).
class TableSeatTest : public TableFixture {
protected:
    // Both halves of the touch land on one point with no clock time between them, so a test must
    // advance the clock itself before the next tap that should count.
    void tap(eng::Vec2 at) {
        auto* events = director->getEventDispatcher();
        events->dispatchTouchBegan(at);
        events->dispatchTouchEnded(at);
    }
    // The dialogs the table asks for, by name.
    std::vector<DialogOpenParams>& watchDialogs() {
        // Subscribe before the first tap, and once per test. The returned reference is to the
        // member the handler appends to, so later dialogs show up in it without another call.
        rt->zt.event.on<ET::OPEN_VIEW_DIALOG>([this](const DialogOpenParams& p) { dialogs.push_back(p); });
        return dialogs;
    }
    std::vector<DialogOpenParams> dialogs;
};

TEST_F(TableSeatTest, TheHalfOfTheTablePicksTheCardSlotsAndTheNamePanel) {
    enterPush(kRigUin, {}, 7);
    // The position class of each place at a seven-seat table. Classes 3 and 8 are skipped, so from
    // place 3 on the class is no longer the place number.
    const std::vector<int> classes = {1, 2, 4, 5, 6, 7, 9};
    for (int p = 1; p <= 7; ++p) {
        auto seat = place(p);
        ASSERT_TRUE(seat);
        // The half follows the place, not the class: ceil(7 / 2) = 4, so place 4 with class 5 is
        // left, while place 2 of two seats, also class 5, is right.
        const bool left = p <= 4;
        EXPECT_EQ(seat->hashIndex, classes[static_cast<std::size_t>(p - 1)]) << "place " << p;
        EXPECT_EQ(seat->isLeftHalf(), left) << "place " << p;
        EXPECT_EQ(seat->cardSlot[0]->getName(), left ? "card_1" : "card_3_0") << "place " << p;
        EXPECT_EQ(seat->cardSlot[1]->getName(), left ? "card_2" : "card_4_0") << "place " << p;
        EXPECT_EQ(seat->userNickAndCountry->cur_panel_name->getName(), left ? "panel_name" : "panel_name_0");
    }
    manager().reloadGameView();
    enterPush(kRigUin, {}, 2);
    EXPECT_EQ(place(2)->hashIndex, 5);
    EXPECT_FALSE(place(2)->isLeftHalf()) << "2 > ceil(2 / 2)";
}

struct StatusCase {
    const char* name;
    int status;
    // Without a value the field is left out of the pushed text altogether, rather than sent as
    // zero.
    std::optional<int> occupyStatus;
    std::int64_t nextUin;  // -1: no hand runs
    bool waiting;          // the waiting text instead of the chips
    std::uint8_t opacity;
};

TEST_F(TableSeatTest, APlayerIsShownByStatus) {
    // The cases share one table with no reload between them, so each also shows that the look
    // before it is undone: the third must bring back the chips and full opacity after the dimmed
    // waiting text of the second.
    const std::vector<StatusCase> cases = {
        {"ready between hands: chips, dimmed", GC::USER_STATE_READY, std::nullopt, -1, false, 120},
        {"ready while a hand runs: waiting, dimmed", GC::USER_STATE_READY, std::nullopt, 1002, true, 120},
        {"in the hand", GC::USER_STATE_INGAME, std::nullopt, 1002, false, 255},
        {"folded: only dimmed", GC::USER_STATE_GIVEUP, std::nullopt, 1002, false, 120},
        {"away with the seat kept: dimmed", GC::USER_STATE_OCCUPY_LEAVE, GC::OCCUPY_STATUS::OCCUPY_ING, -1, false, 120},
        {"away, the seat not yet kept: as it is", GC::USER_STATE_OCCUPY_LEAVE, GC::OCCUPY_STATUS::OCCUPY_APPLYING, -1,
         false, 255},
        {"standing", GC::USER_STATE_STAND, std::nullopt, -1, false, 255},
    };
    for (const auto& c : cases) {
        const std::string occupy =
            c.occupyStatus ? " occupy_status: " + std::to_string(*c.occupyStatus) : std::string();
        pushMessage(ET::NET_INPUT_GAME_EVT, CMD::INPUT_GAME_EVT, "EvtDeskUserEnter",
                    "op_uin: " + std::to_string(kRigUin) + " seat_limit: 6 next_uin: " + std::to_string(c.nextUin) +
                        " users { uin: 1001 seatid: 1 nick: 'ann' chips: 1500 status: " + std::to_string(c.status) +
                        occupy + " }");
        auto seat = place(2);
        ASSERT_TRUE(seat->isVisible()) << c.name << dump();
        EXPECT_EQ(seat->lblWaiting->isVisible(), c.waiting) << c.name;
        EXPECT_EQ(seat->lblMoney->isVisible(), !c.waiting) << c.name;
        if (c.waiting) {
            EXPECT_EQ(seat->lblWaiting->getString(), text("string_game_waiting"));
        }
        // Checked in the waiting case too: the hidden chip label still carries the current amount.
        EXPECT_EQ(seat->lblMoney->getString(), "1500") << c.name;
        EXPECT_EQ(seat->lblMoney->getOpacity(), c.opacity) << c.name;
        EXPECT_EQ(seat->_headImg->getOpacity(), c.opacity) << c.name;
        EXPECT_EQ(seat->userNickAndCountry->label()->getOpacity(), c.opacity) << c.name;
    }
}

TEST_F(TableSeatTest, TheMoneyPlateWidensForALongAmountAndStaysWide) {
    enterPush(kRigUin, {{1001, 1, "ann", 1500}}, 6);
    auto seat = place(2);
    const float plain = seat->imgGoldBg->getContentSize().width;
    // The largest 64-bit amount, to outgrow the plate that 1500 left at its plain width.
    seat->updateMoneyLable(std::int64_t{9223372036854775807});
    const float wide = seat->imgGoldBg->getContentSize().width;
    EXPECT_GT(wide, plain) << seat->lblMoney->getString();
    // The plate is the text's width plus 30, which leaves 15 on each side of the centred amount.
    EXPECT_NEAR(wide, seat->lblMoney->getContentSize().width + 30, 0.5);
    EXPECT_NEAR(seat->lblMoney->getPositionX(), wide / 2, 0.5) << "the amount stays centred on the plate";
    // A text shorter than the first 1500 must not shrink the plate again.
    seat->updateMoneyLable(std::int64_t{5});
    EXPECT_EQ(seat->imgGoldBg->getContentSize().width, wide);
    EXPECT_EQ(seat->lblMoney->getString(), "5");
}

TEST_F(TableSeatTest, ATapOnASeatOpensThePlayerCardByName) {
    auto& opened = watchDialogs();
    pushMessage(ET::NET_INPUT_GAME_EVT, CMD::INPUT_GAME_EVT, "EvtDeskUserEnter",
                "op_uin: " + std::to_string(kRigUin) + " seat_limit: 6 " + "users { uin: " + std::to_string(kRigUin) +
                    " seatid: 0 nick: 'me' openid: 'o-me' chips: 9 status: 1020 } "
                    "users { uin: 1001 seatid: 1 nick: 'ann' openid: 'o-ann' chips: 9 status: 1020 }");
    tap(place(2)->getCenPos());
    ASSERT_EQ(opened.size(), 1u) << dump();
    EXPECT_EQ(opened[0].name, "othergamer");
    // The pointer form of any_cast gives null for another payload type, so a mismatch fails the
    // assertion below instead of throwing.
    const auto* data = std::any_cast<PlayerCardData>(&opened[0].data);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->uin, 1001);
    EXPECT_EQ(data->openid, "o-ann");

    tap(place(2)->getCenPos());
    EXPECT_EQ(opened.size(), 1u) << "a second tap within 0.02 s opens nothing";
    // Past the 0.02 s window, which would otherwise swallow the tap on my own seat.
    advance(0.05);
    tap(view()->myInitselfWidget()->getCenPos());
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].name, "mygamer");

    // Waiting first makes the empty place the only reason that no card opens; the same holds for
    // the audit desk below.
    advance(0.05);
    tap(place(3)->getCenPos());
    EXPECT_EQ(opened.size(), 2u) << "an empty place opens no card";

    // Set straight on the model with no push, so the seat that opened a card earlier must read the
    // flag at the tap.
    desk()->is_audit = 1;
    advance(0.05);
    tap(place(2)->getCenPos());
    EXPECT_EQ(opened.size(), 2u) << "no player cards on an audit desk";
}

}  // namespace
}  // namespace rarov::test
