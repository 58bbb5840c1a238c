// The straddle offer as a dialog: mine asks with the amount and the seconds left, takes no stray
// tap and answers once; another seat's only says so and goes on a tap; both go when the seconds
// are up, answering nothing.
#include <gtest/gtest.h>

#include "dialogs/DialogRig.h"
#include "modules/game/normalgame/dialog/StraddleDialog.h"

namespace rarov::test {
namespace {

class StraddleDialogTest : public DialogRig {
protected:
    void SetUp() override {
        DialogRig::SetUp();
        enter();
        // The bus keeps one handler per id, so registering after enter() leaves this one in place.
        // The answers gather in order over the whole test: 0 for pass, 1 for straddle.
        rt->zt.event.on<ET::SET_STRADDLE_REQ>([this](const SetStraddleReqArgs& a) { answers.push_back(a.straddle); });
    }
    // An `available` of 1 makes the offer mine and 0 makes it another seat's, which also turns the
    // second field from 0 to 1. 1500 is the amount the text is searched for.
    void offer(int available, int seconds = 4) {
        open("straddle", StraddleDialogData{available, available ? 0 : 1, 0, 1500, seconds});
        runFor(0.2);
    }
    std::vector<int> answers;
};

TEST_F(StraddleDialogTest, MyOfferAsksWithTheAmountAndAnswersOnce) {
    offer(1);
    auto d = dialog<StraddleDialog>("straddle");
    ASSERT_TRUE(d) << dumpDialogs();
    EXPECT_NE(d->content()->getString().find("1500"), std::string::npos) << d->content()->getString();
    EXPECT_EQ(d->secondsLeft()->getString(), "4");
    tapAt(kOutside);
    EXPECT_TRUE(dialog("straddle")) << "a stray tap does not answer";
    EXPECT_TRUE(answers.empty());
    tap(d->passButton());
    EXPECT_EQ(answers, std::vector<int>{0});
    EXPECT_FALSE(dialog("straddle"));

    offer(1);
    // The first offer closed on its pass, so the pointer has to be fetched again for the new
    // dialog.
    d = dialog<StraddleDialog>("straddle");
    ASSERT_TRUE(d);
    tap(d->straddleButton());
    EXPECT_EQ(answers, (std::vector<int>{0, 1}));
}

TEST_F(StraddleDialogTest, AnotherSeatsOfferOnlySaysSoAndGoesOnATap) {
    offer(0);
    auto d = dialog<StraddleDialog>("straddle");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->content()->getString(), text("straddle_wait_other"));
    EXPECT_FALSE(shows(d->straddleButton()));
    EXPECT_FALSE(shows(d->passButton()));
    tapAt(kOutside);
    EXPECT_FALSE(dialog("straddle"));
    EXPECT_TRUE(answers.empty());
}

TEST_F(StraddleDialogTest, TheOfferGoesWhenItsSecondsAreUp) {
    for (int available : {1, 0}) {
        SCOPED_TRACE(available);
        // offer() itself runs 0.2 seconds, so the checks below fall at 1.2, 2.2 and 3.2 seconds,
        // clear of the exact change of a second: 2 left, then 1, then gone.
        offer(available, 3);
        auto d = dialog<StraddleDialog>("straddle");
        ASSERT_TRUE(d);
        runFor(1.0);
        EXPECT_EQ(d->secondsLeft()->getString(), "2");
        runFor(1.0);
        EXPECT_EQ(d->secondsLeft()->getString(), "1");
        runFor(1.0);
        EXPECT_FALSE(dialog("straddle"));
    }
    // Stands after the loop, so it covers my offer and the other seat's alike.
    EXPECT_TRUE(answers.empty()) << "the time answers nothing";
}

}  // namespace
}  // namespace rarov::test
