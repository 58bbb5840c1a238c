// The tournament result dialog: my place and prize from the server's result record (the opener's
// place is not read), the cup, number, font and suffix by place and winner mark, the words as sent,
// the place and suffix as one centred line, and the buttons while the event goes on and after it.
#include <gtest/gtest.h>

#include "eng/ui/Button.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Text.h"
#include "eng/ui/TextBMFont.h"
#include "modules/game/mttgame/dialog/MttSettle.h"
#include "mtt/MttDialogRig.h"
#include "res/GameRes.h"

namespace rarov::test {
namespace {

// The name under which the dialog is opened, its widgets are looked up and it is removed again.
constexpr const char* kDlg = "mtt_settle";

// Stores a result at the desk first and then opens the dialog, since the place, the words and the
// choice of buttons come from that stored record.
class MttSettleTest : public MttDialogRig {
protected:
    void SetUp() override {
        MttDialogRig::SetUp();
        if (HasFatalFailure()) return;
        mttEnter(table(0, GameConstants::USER_STATE_LOSE), "init_chips: 1000", "contest_status: 3");
    }
    // The final-result notice for me as the desk stores it.
    void result(int rank, int winner, bool eventOver = false, const std::string& desc = "You won 500 gold") {
        // The record carries my uin, which is what makes it my result. The description goes
        // between single quotes unescaped, so it must not hold a quote.
        auto msg =
            serverMessage("EvtMttFinalResult",
                          "event_id: " + std::to_string(kEventId) + " is_event_over: " + (eventOver ? "1" : "0") +
                              " result { uin: " + std::to_string(kRigUin) + " rank: " + std::to_string(rank) +
                              " is_winner: " + std::to_string(winner) + " desc: '" + desc + "' }");
        // A text that does not parse ends only this helper; the calling test goes on and then
        // fails on the missing result.
        ASSERT_TRUE(msg);
        mtt()->updateFinalResult(*msg);
    }
    // No test stores 99 as a place, so a dialog that took the opener's rank would fail the check
    // of rank().
    std::shared_ptr<MttSettle> openSettle(int openerRank = 99) {
        open(kDlg, SngSettleData{openerRank});
        return dialog<MttSettle>(kDlg);
    }
    std::string picture(const char* name) const {
        auto image = widget<eng::ui::ImageView>(kDlg, name);
        return image ? image->getTextureFile() : "(none)";
    }
    // Turns a resource key into its file. An unknown key gives "?" and a missing picture "(none)",
    // so two failures can never compare as equal.
    std::string res(const char* key) const { return rt->gameRes->get(key).value_or("?"); }
};

// One row of the place table: the result sent and what the dialog must make of it. The cup, suffix
// and font are resource keys, which the test resolves through res().
struct PlaceCase {
    const char* name;
    int rank;
    int winner;
    SngSettle::Outcome outcome;
    const char* cup;
    const char* suffix;  // empty: the first-place badge, no number
    const char* font;
};
// Lets gtest print the case by its name instead of dumping the bytes of the struct.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class MttSettlePlaceTest : public MttSettleTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(MttSettlePlaceTest, CupNumberAndSuffixByPlaceAndWinnerMark) {
    const PlaceCase& c = GetParam();
    result(c.rank, c.winner);
    auto settle = openSettle();
    ASSERT_TRUE(settle) << dump();
    EXPECT_TRUE(settle->isModal());
    EXPECT_EQ(settle->rank(), c.rank) << "the desk's place, not the opener's";
    EXPECT_EQ(settle->outcome(), c.outcome);
    EXPECT_EQ(picture("img_cup"), res(c.cup));
    // The first-place badge replaces both number and suffix, so exactly one of the two forms may
    // be visible.
    const bool badge = std::string(c.suffix).empty();
    EXPECT_EQ(visible(kDlg, "img_rank"), badge);
    EXPECT_EQ(visible(kDlg, "suffix"), !badge);
    EXPECT_EQ(settle->placeNumber()->isVisible(), !badge);
    // The pictures and the number are checked only while they are shown; under the badge their
    // content does not matter.
    if (!badge) {
        EXPECT_EQ(picture("suffix"), res(c.suffix));
        EXPECT_EQ(settle->placeNumber()->getString(), std::to_string(c.rank));
        EXPECT_EQ(settle->placeNumber()->getFntFile(), res(c.font));
    }
    EXPECT_EQ(textOf(kDlg, "lbl_desc"), "You won 500 gold");
    EXPECT_EQ(widget<eng::ui::Text>(kDlg, "lbl_desc")->getTextColor(), eng::Color4B(169, 180, 186, 255))
        << "the layout's colour";
    snapshot(std::string("mtt_settle_") + c.name);
}

// The winning look needs both a place from 1 to 3 and the winner mark: place 12 with the mark and
// place 1 without it both end as Out. Place 12 also takes "th", although it ends in 2. The last
// argument names each test after its case, so the names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Places, MttSettlePlaceTest,
                         ::testing::Values(PlaceCase{"FirstWinner", 1, 1, SngSettle::Outcome::Champion,
                                                     "sng_settle_win", "", ""},
                                           PlaceCase{"SecondWinner", 2, 1, SngSettle::Outcome::Paid, "sng_settle_win",
                                                     "settle_nd_win", "settle_font_win"},
                                           PlaceCase{"ThirdWinner", 3, 1, SngSettle::Outcome::Paid, "sng_settle_win",
                                                     "settle_rd_win", "settle_font_win"},
                                           PlaceCase{"TwelfthWinner", 12, 1, SngSettle::Outcome::Out, "sng_settle_lose",
                                                     "settle_th_lose", "settle_font_lose"},
                                           PlaceCase{"FirstNotWinner", 1, 0, SngSettle::Outcome::Out, "sng_settle_lose",
                                                     "settle_st_lose", "settle_font_lose"},
                                           PlaceCase{"SecondNotWinner", 2, 0, SngSettle::Outcome::Out,
                                                     "sng_settle_lose", "settle_nd_lose", "settle_font_lose"},
                                           PlaceCase{"ThirdNotWinner", 3, 0, SngSettle::Outcome::Out, "sng_settle_lose",
                                                     "settle_rd_lose", "settle_font_lose"},
                                           PlaceCase{"TwelfthNotWinner", 12, 0, SngSettle::Outcome::Out,
                                                     "sng_settle_lose", "settle_th_lose", "settle_font_lose"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MttSettleTest, ThePlaceAndItsSuffixAreOneCentredLine) {
    // One, two and three digits give numbers of different widths, and place 2 uses the winner font
    // while the others use the losing one.
    for (int rank : {2, 12, 128}) {
        SCOPED_TRACE(rank);
        result(rank, rank == 2 ? 1 : 0);
        auto settle = openSettle();
        ASSERT_TRUE(settle);
        auto number = settle->placeNumber();
        auto suffix = widget(kDlg, "suffix");
        auto holder = widget(kDlg, "content_bg");
        // The edges are worked out from the anchor, so the check does not depend on how the dialog
        // anchors either part.
        const float numberLeft = number->getPositionX() - number->getAnchorPoint().x * number->getContentSize().width;
        const float numberRight = numberLeft + number->getContentSize().width;
        const float suffixLeft = suffix->getPositionX() - suffix->getAnchorPoint().x * suffix->getContentSize().width;
        const float suffixRight = suffixLeft + suffix->getContentSize().width;
        // A number without glyphs would have no width and could pass the checks below without
        // showing anything.
        EXPECT_GT(number->getContentSize().width, 0);
        EXPECT_FLOAT_EQ(numberRight, suffixLeft) << "the suffix right behind the number, not over it";
        // Equal margins mean that the left edge plus the right edge give the holder's width: in a
        // holder of 600, a line from 250 to 350 is centred.
        EXPECT_FLOAT_EQ(numberLeft + suffixRight, holder->getContentSize().width) << "centred on the holder";
        // Both parts must also stand on the same bottom edge.
        EXPECT_FLOAT_EQ(number->getPositionY() - number->getAnchorPoint().y * number->getContentSize().height,
                        suffix->getPositionY() - suffix->getAnchorPoint().y * suffix->getContentSize().height);
        // Removed before the next round, so that the next opening builds a dialog from the new
        // result.
        rt->zt.event.dispatch<ET::REMOVE_VIEW_DIALOG>(RemoveDialogArgs{kDlg});
    }
}

// Stay only closes the dialog: no exit request is sent and the desk is not marked as left by the
// player.
TEST_F(MttSettleTest, WhileTheEventGoesOnStayKeepsMeAtTheTable) {
    result(12, 0);
    ASSERT_TRUE(openSettle());
    EXPECT_TRUE(visible(kDlg, "btn_cancel"));
    EXPECT_TRUE(visible(kDlg, "btn_ok"));
    EXPECT_FALSE(visible(kDlg, "btn_comfirm"));
    EXPECT_EQ(shownText(*widget(kDlg, "btn_cancel")), "Leave");
    EXPECT_EQ(shownText(*widget(kDlg, "btn_ok")), "Stay");
    tapAt({375, 1320});
    EXPECT_TRUE(dialog(kDlg)) << "modal: a tap beside it does nothing";
    tap(*widget(kDlg, "btn_ok"));
    EXPECT_FALSE(dialog(kDlg));
    EXPECT_EQ(net->count(CMD::CMD_MTT_EXIT_DESK_REQ), 0u);
    EXPECT_FALSE(desk()->getIsSelfExit());
    EXPECT_TRUE(view()->getParent()) << "the table stays";
}

TEST_F(MttSettleTest, LeaveSendsTheExit) {
    result(12, 0);
    ASSERT_TRUE(openSettle());
    tap(*widget(kDlg, "btn_cancel"));
    EXPECT_FALSE(dialog(kDlg));
    // Leaving does two things, marking the exit as the player's own and sending one request, and
    // both are checked.
    EXPECT_TRUE(desk()->getIsSelfExit());
    EXPECT_EQ(net->count(CMD::CMD_MTT_EXIT_DESK_REQ), 1u);
}

TEST_F(MttSettleTest, WhenTheEventIsOverOnlyConfirmWhichLeaves) {
    // The third argument sets is_event_over, which swaps the two buttons for the single one.
    result(1, 1, true);
    ASSERT_TRUE(openSettle());
    EXPECT_TRUE(visible(kDlg, "btn_comfirm"));
    EXPECT_FALSE(visible(kDlg, "btn_cancel"));
    EXPECT_FALSE(visible(kDlg, "btn_ok"));
    EXPECT_EQ(shownText(*widget(kDlg, "btn_comfirm")), "Confirm");
    snapshot("mtt_settle_event_over");
    tap(*widget(kDlg, "btn_comfirm"));
    EXPECT_FALSE(dialog(kDlg));
    EXPECT_TRUE(desk()->getIsSelfExit());
    // Confirm takes the same way out as Leave, with the same mark and a single request.
    EXPECT_EQ(net->count(CMD::CMD_MTT_EXIT_DESK_REQ), 1u);
}

TEST_F(MttSettleTest, TheServersWordsAreShownAsSentAndCutWhenTooLong) {
    result(5, 1, false, "Ticket: Sunday Main Event");
    ASSERT_TRUE(openSettle());
    EXPECT_EQ(textOf(kDlg, "lbl_desc"), "Ticket: Sunday Main Event");
    rt->zt.event.dispatch<ET::REMOVE_VIEW_DIALOG>(RemoveDialogArgs{kDlg});
    result(5, 1, false, std::string(500, 'x'));
    ASSERT_TRUE(openSettle());
    // The expected text comes from the same cut and the dialog's own limit, so the test still
    // holds when the limit changes.
    EXPECT_EQ(textOf(kDlg, "lbl_desc"), Util::cutText(std::string(500, 'x'), MttSettle::kMaxDescChars));
}

// No result is stored here. The opener's 3 must not fill in for it: the rank stays -1, and neither
// the number with its suffix nor the badge appears.
TEST_F(MttSettleTest, WithoutMyRecordNoNumberIsShown) {
    auto settle = openSettle(3);
    ASSERT_TRUE(settle);
    EXPECT_EQ(settle->rank(), -1);
    EXPECT_FALSE(settle->placeNumber()->isVisible());
    EXPECT_FALSE(visible(kDlg, "suffix"));
    EXPECT_FALSE(visible(kDlg, "img_rank"));
    EXPECT_EQ(textOf(kDlg, "lbl_desc"), "");
}

}  // namespace
}  // namespace rarov::test
