// The table's self-check on a dealt hand: a table of mismatches between what the table shows and
// the desk model, each with the codes it reports, whether it is fatal and what is repaired; the
// view's reload on a fatal result, a list that stops at its first fatal kind, and the one upload.
#include <gtest/gtest.h>

#include "modules/game/normalgame/components/chip/TotalChipsLabel.h"

#include <functional>

#include "common/GameConstants.h"
#include "game/HandFixture.h"
#include "modules/game/normalgame/components/GameUICheck.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;

// Each test starts from one state: a pot of 150, the board 8, 21, 34 and no reload yet. From there
// it spoils either the desk model or the view. The using declarations make the fixture's helpers
// public, because the lambdas in kChecks are not members and reach them through a reference.
class UICheckTest : public HandFixture {
public:
    void SetUp() override {
        HandFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this test
        // the pushes below would run on a table that was not built.
        if (HasFatalFailure()) return;
        // The hook keeps each uploaded text, so a test can count the uploads as well as read them.
        rt->uploadError = [this](const std::string& text) { uploads.push_back(text); };
        startPush("total_chips: 150");
        advance(6);
        boardPush({8, 21, 34}, 1003);
        advance(4);
        // Both pushes need clock time before the view shows them. The cases compare against
        // exactly these cards, so a half-dealt board must stop the test here and not turn up as a
        // mismatch.
        ASSERT_EQ(board().getValue(), (std::vector<int>{8, 21, 34}));
        ASSERT_EQ(reloads, 0) << "the hand itself checks clean";
    }
    // The cast to a reference throws std::bad_cast when the view holds another kind of check, so a
    // wrong type cannot be mistaken for an empty error list.
    GameUICheck& check() const { return dynamic_cast<GameUICheck&>(*view()->uiCheck()); }
    // The codes keep the order of the error list. The cases compare the whole vector, so an extra
    // code fails a case just as a missing one does.
    std::vector<int> codes() const {
        std::vector<int> out;
        for (const auto& e : check().errors()) out.push_back(e.error_code);
        return out;
    }
    using HandFixture::board;
    using HandFixture::desk;
    using HandFixture::mine;
    using HandFixture::seatOf;
    using HandFixture::view;
    std::vector<std::string> uploads;
};

// One row of the table: spoil runs first, then a single check of the given kind. An empty list of
// codes means that nothing is reported, which covers both a match and a silent repair.
struct CheckCase {
    std::string name;
    int kind;
    std::function<void(UICheckTest&)> spoil;
    std::vector<int> codes;
    bool fatal;
    std::function<void(UICheckTest&)> repaired;
};

class UICheckCases : public UICheckTest, public ::testing::WithParamInterface<CheckCase> {};

// The case calls checkUI itself and not the view's doUICheck, so the return value is the verdict
// on one kind alone. What the view does with that verdict is left to the two tests at the end.
TEST_P(UICheckCases, FindsReportsAndRepairs) {
    const CheckCase& c = GetParam();
    c.spoil(*this);
    const bool fatal = check().checkUI(c.kind);
    EXPECT_EQ(codes(), c.codes);
    EXPECT_EQ(fatal, c.fatal);
    // A row without a repair to look at passes nullptr. An empty std::function throws when it is
    // called, hence the test before the call.
    if (c.repaired) c.repaired(*this);
}

// The table is built before any fixture exists, so the lambdas capture nothing and work on the
// test they are handed. Repairs go from the model to the view: a model card set to 50 ends up on
// the board, and a pot label set to 100 returns to 150.
const CheckCase kChecks[] = {
    {"AllMatch", GC::CHECKUI_USERS, [](UICheckTest&) {}, {}, false, nullptr},
    {"BoardShortOfACard",
     GC::CHECKUI_SHARE_CARDS,
     [](UICheckTest& t) { t.desk()->getShareCards().push_back(10); },
     {GameUICheck::ERRCODE_SHARECARDS_NUM},
     false,
     [](UICheckTest& t) {
         // The model holds four cards against the three shown, which gives the code for the number
         // and not the one for the values. The repair adds the fourth card to the board.
         EXPECT_EQ(t.board().getValue(), (std::vector<int>{8, 21, 34, 10}));
     }},
    {"BoardCardDiffers",
     GC::CHECKUI_SHARE_CARDS,
     [](UICheckTest& t) { t.desk()->getShareCards()[1] = 50; },
     {GameUICheck::ERRCODE_SHARECARDS_VALUE},
     false,
     [](UICheckTest& t) {
         EXPECT_EQ(t.board().getValue(), (std::vector<int>{8, 50, 34}));
     }},
    {"BoardWithTwoRunsComparesSevenCards",
     GC::CHECKUI_SHARE_CARDS,
     [](UICheckTest& t) {
         t.desk()->getShareCards() = {8, 21, 34};
         t.desk()->getMultiCards() = {{14, 30}, {44, 52}};
         // The view is first brought level with the model: three shared cards and two runs of two
         // make seven. Only then does the model's last card change from 52 to 11, so the one
         // difference lies in the seventh place.
         t.view()->deskCards()->setValue(std::vector<int>{8, 21, 34}, t.desk()->getMultiCards());
         t.desk()->getMultiCards()[1].card2 = 11;
     },
     {GameUICheck::ERRCODE_SHARECARDS_VALUE},
     false,
     [](UICheckTest& t) {
         EXPECT_EQ(t.board().getValue(), (std::vector<int>{8, 21, 34, 14, 30, 44, 11}));
     }},
    {"PotLabelDiffers",
     GC::CHECKUI_CHIPS,
     [](UICheckTest& t) { t.view()->potLabel()->setValue(100); },
     {GameUICheck::ERRCODE_TOTALCHIPS_VALUE},
     false,
     [](UICheckTest& t) { EXPECT_EQ(t.view()->potLabel()->getValue(), 150); }},
    {"ALeaverStillShown",
     GC::CHECKUI_USERS,
     [](UICheckTest& t) {
         // Borrows the first hidden seat and shows it under a uin that the model does not know. If
         // every seat were already visible nothing would be spoiled, and the case would fail for
         // want of its code.
         for (const auto& seat : t.view()->rightUsers())
             if (!seat->isVisible()) {
                 seat->show();
                 seat->uin = 4242;
                 break;
             }
     },
     {GameUICheck::ERRCODE_MORE_USERS},
     false,
     [](UICheckTest& t) {
         // The seat may be hidden or given to someone else; only a visible seat that still carries
         // 4242 is wrong.
         for (const auto& seat : t.view()->rightUsers()) EXPECT_FALSE(seat->isVisible() && seat->uin == 4242);
     }},
    {"ASeatedPlayerNotShown",
     GC::CHECKUI_USERS,
     [](UICheckTest& t) { t.seatOf(1001)->node()->setVisible(false); },
     {GameUICheck::ERRCODE_LESS_USERS},
     true,
     nullptr},
    {"AShownPlayerAtAnotherSeat",
     GC::CHECKUI_USERS,
     [](UICheckTest& t) { t.seatOf(1001)->seatid = SeatId(5); },
     {GameUICheck::ERRCODE_USER_SEATS},
     true,
     nullptr},
    {"MySeatHidden",
     GC::CHECKUI_USERS,
     [](UICheckTest& t) { t.mine()->node()->setVisible(false); },
     {GameUICheck::ERRCODE_MYSELF_WRONG},
     true,
     nullptr},
    {"MySeatAtAnotherSeat",
     GC::CHECKUI_USERS,
     [](UICheckTest& t) { t.mine()->seatid = SeatId(3); },
     {GameUICheck::ERRCODE_MYSELF_SEAT},
     true,
     nullptr},
    {"ARingOnAPlayerWhoseTurnItIsNot",
     GC::CHECKUI_USERS,
     [](UICheckTest& t) { t.seatOf(1002)->addTimer(); },
     {GameUICheck::ERRCODE_CURRENT_OP},
     false,
     [](UICheckTest& t) { EXPECT_FALSE(t.seatOf(1002)->existTimer()); }},
    {"MyCardsInTheOtherOrderPass",
     GC::CHECKUI_HANDCARDS,
     [](UICheckTest& t) {
         // The same two cards in reverse order give no code, so the comparison does not depend on
         // the order. The next case changes one card to 46 and is reported.
         t.desk()->getPlayInfo()->cards = {45, 40};
     },
     {},
     false,
     nullptr},
    {"MyCardsDiffer",
     GC::CHECKUI_HANDCARDS,
     [](UICheckTest& t) {
         t.desk()->getPlayInfo()->cards = {40, 46};
     },
     {GameUICheck::ERRCODE_HANDCARDS_VALUES},
     false,
     nullptr},
    {"MyHiddenCardIsRepairedSilently",
     GC::CHECKUI_HANDCARDS,
     [](UICheckTest& t) { t.mine()->cards->getCard(2)->setVisible(false); },
     {},
     false,
     [](UICheckTest& t) { EXPECT_TRUE(t.mine()->cards->getCard(2)->isVisible()); }},
    {"MyFoldedHandIsStillChecked",
     GC::CHECKUI_HANDCARDS,
     [](UICheckTest& t) {
         // The wrong card 46 is what proves that the check ran: a skipped hand would report
         // nothing.
         t.desk()->getUserByUin(kRigUin)->status = GC::USER_STATE_GIVEUP;
         t.desk()->getPlayInfo()->cards = {40, 46};
     },
     {GameUICheck::ERRCODE_HANDCARDS_VALUES},
     false,
     nullptr},
    {"MyAwayHandIsNotChecked",
     GC::CHECKUI_HANDCARDS,
     [](UICheckTest& t) {
         t.desk()->getUserByUin(kRigUin)->status = GC::USER_STATE_OCCUPY_LEAVE;
         // An incomplete hand in the model is a fatal code when it is checked, as the case with
         // the single card 40 shows. No code here therefore means that the hand was skipped.
         t.desk()->getPlayInfo()->cards.clear();
     },
     {},
     false,
     nullptr},
    {"TheModelLacksMyCards",
     GC::CHECKUI_HANDCARDS,
     [](UICheckTest& t) { t.desk()->getPlayInfo()->cards = {40}; },
     {GameUICheck::ERRCODE_HANDCARDS_DATA},
     true,
     nullptr},
    {"OutsideAHandOnlyTheSeatsAreChecked",
     GC::CHECKUI_SHARE_CARDS,
     [](UICheckTest& t) {
         t.desk()->status = 0;
         // The same extra card is reported during a hand. With the desk's status at 0 it goes
         // unreported.
         t.desk()->getShareCards().push_back(10);
     },
     {},
     false,
     nullptr},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Mismatches, UICheckCases, ::testing::ValuesIn(kChecks),
                         [](const auto& info) { return info.param.name; });

// Two mismatches are planted and the fatal kind stands first in the list. A check of the chips
// would have set the label back to 150, so a label still at 100 shows that the list ended early.
TEST_F(UICheckTest, AFatalMismatchReloadsTheTableAndEndsTheListThere) {
    seatOf(1001)->node()->setVisible(false);
    view()->potLabel()->setValue(100);
    EXPECT_TRUE(view()->doUICheck({GC::CHECKUI_USERS, GC::CHECKUI_CHIPS}, "test"));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(view()->potLabel()->getValue(), 100) << "the pot label was never checked";
    // With the check switched off the call returns false and adds no reload.
    view()->setUiCheckEnabled(false);
    EXPECT_FALSE(view()->doUICheck({GC::CHECKUI_USERS}, "test"));
    EXPECT_EQ(reloads, 1);
}

// The ring on 1002 is an error that is not fatal, and the emptied hand is a fatal one. Both kinds
// are checked, yet only the second is uploaded; the call still returns true although the table is
// not reloaded.
TEST_F(UICheckTest, OnlyTheMissingHandInTheModelIsUploadedOnce) {
    desk()->getPlayInfo()->cards.clear();
    seatOf(1002)->addTimer();
    EXPECT_TRUE(view()->doUICheck({GC::CHECKUI_USERS, GC::CHECKUI_HANDCARDS}, "test"));
    EXPECT_EQ(reloads, 0) << "my seat reloads the table for a hand it does not know";
    ASSERT_EQ(uploads.size(), 1u);
    // The head is compared byte for byte, its description and closing line break included, so a
    // change to the wording of the report has to be made here too.
    const std::string head = "[UICheck ERROR] code=2002, fatal_error=true, description:用户本人的手牌的缓存数据不全\n";
    EXPECT_EQ(uploads[0].substr(0, head.size()), head);
    EXPECT_GT(uploads[0].size(), head.size()) << "the call stack follows";
}

}  // namespace
}  // namespace rarov::test
