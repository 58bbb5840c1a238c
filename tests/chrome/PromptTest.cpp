// The table prompts as the table raises them: the middle box, its size by the text, its countdown
// and delayed hide, replacing and hiding it, and the top prompt that goes to the marquee.
#include <gtest/gtest.h>

#include "chrome/ChromeFixture.h"
#include "common/SK.h"
#include "eng/KeyValueStore.h"
#include "eng/Label.h"
#include "eng/ui/ImageView.h"
#include "modules/game/normalgame/prompt/PromptController.h"
#include "modules/game/normalgame/prompt/PromptView.h"
#include "modules/global/GlobalView.h"
#include "modules/global/components/Broadcast.h"
#include "res/GameRes.h"

namespace rarov::test {
namespace {

// The cases raise prompts by dispatching the table's events and read the result off the live view,
// so the path from the event to the drawn box is covered, not just the view. SetUp has to seat the
// player first, because prompt() reaches the view through the table's controller. Time moves only
// when a case advances it, which is why texts and visibility can be checked at exact seconds.
class PromptTest : public ChromeFixture {
protected:
    void SetUp() override {
        ChromeFixture::SetUp();
        enterPush(kRigUin, {{kRigUin, 0, "me", 1000, GC::USER_STATE_READY}});
    }
    // Looks the view up afresh on each call and needs it to exist, so the case that removes the
    // view searches the scene by name instead.
    PromptView& prompt() {
        auto c = std::dynamic_pointer_cast<PromptController>(controller()->promptController);
        EXPECT_TRUE(c && c->promptView());
        return *c->promptView();
    }
    void mid(PromptMidArgs args) { rt->zt.event.dispatch<ET::UPDATE_GAME_PROMPT_MID>(args); }
    bool boxShown() { return shows(prompt().panelMid()); }
    std::string boxText() { return prompt().content()->getString(); }
    // A text of words that measures about `times` wrap widths at the measuring size.
    std::string textOfWidths(double times) {
        std::string text;
        auto label = eng::Label::createWithTTF("", prompt().content()->getFontName(), PromptView::kMeasureFontSize);
        // Whole words are added until the target is reached, so the text is never shorter than
        // asked and overshoots by at most one word. The label must use the prompt's own font and
        // measuring size, or the widths would not match the lines the box counts.
        while (label->getContentSize().width < times * prompt().width) {
            text += "wait ";
            label->setString(text);
        }
        return text;
    }
};

TEST_F(PromptTest, TheBoxGrowsByWholeLinesOfTheWrapWidth) {
    // With a wrap width of zero textOfWidths would return an empty text at once and the cases
    // below would measure nothing.
    ASSERT_GT(prompt().width, 0);
    struct Case {
        double widths;
        float height;
    };
    // The height is 80 for each started line: 0.3 widths fit on one line (80), 1.5 need two (160)
    // and 2.3 need three (240). The widths keep clear of whole numbers, so the extra word
    // textOfWidths may add does not tip a text into another line.
    for (const Case c : {Case{0.3, 80}, Case{1.5, 160}, Case{2.3, 240}}) {
        mid({textOfWidths(c.widths)});
        EXPECT_TRUE(boxShown());
        EXPECT_FLOAT_EQ(prompt().background()->getContentSize().height, c.height) << c.widths << " widths";
        EXPECT_FLOAT_EQ(prompt().content()->getContentSize().width, prompt().width);
        EXPECT_FLOAT_EQ(prompt().content()->getContentSize().height, c.height);
        const eng::Vec2 textAt = prompt().content()->getPosition();
        EXPECT_FLOAT_EQ(textAt.y, c.height / 2) << "the text stays centred in the box";
    }
    snapshot("chrome_prompt_mid");
}

TEST_F(PromptTest, TheBoxStandsWhereTheLayoutPutsItOnTheDesignHeight) {
    mid({"Waiting for the room owner to start"});
    // The world position includes the offsets of all parents, so a box placed rightly within a
    // misplaced panel would still fail.
    const float y = worldPosition(*prompt().background()).y;
    EXPECT_GT(y, 500) << "in the middle of the table, not at its bottom edge";
    EXPECT_LT(y, 850);
}

TEST_F(PromptTest, ACountdownShowsMinutesAndSecondsAndHidesTheBoxAtZero) {
    struct Case {
        double seconds;
        const char* shown;
    };
    // 125 s is 2 min 5 s. 3725 s is one hour more and reads the same, because the hour is left
    // out. 360005 s is exactly 100 hours and 5 s, the first range where hours appear. The text is
    // right straight after the event, before any tick.
    for (const Case c : {Case{125, "Paused 02:05"}, Case{3725, "Paused 02:05"}, Case{360005, "Paused 100:00:05"}}) {
        mid({"Paused", c.seconds, true});
        EXPECT_EQ(boxText(), c.shown) << "hours are dropped below 100 of them";
    }
    mid({"Paused", 3.0, true});
    for (const char* t : {"Paused 00:02", "Paused 00:01"}) {
        advance(1.0);
        EXPECT_EQ(boxText(), t);
        EXPECT_TRUE(boxShown());
    }
    // The third tick takes the count from 1 to 0. The text is still updated to 00:00 in that step,
    // and hiding the box leaves its string readable.
    advance(1.0);
    EXPECT_EQ(boxText(), "Paused 00:00");
    EXPECT_FALSE(boxShown()) << "hidden in the step that reaches zero";

    // A start of zero or less must not wait for a first tick: no time is advanced before the
    // check.
    for (double none : {0.0, -4.0}) {
        mid({"Paused", none, true});
        EXPECT_FALSE(boxShown()) << "a countdown from " << none << " hides the box at once";
    }
}

TEST_F(PromptTest, ANewTextReplacesTheBoxAndWhateverWasTimedOnIt) {
    mid({"Break", 3.0, true});
    advance(1.0);
    mid({"Waiting for the room owner to start"});
    EXPECT_EQ(boxText(), "Waiting for the room owner to start") << "the countdown's text is gone at once";
    // The replaced countdown had two seconds left. Waiting five passes its end, so a timer that
    // survived would hide the box or write over the new text.
    advance(5.0);
    EXPECT_TRUE(boxShown()) << "the first countdown never hides the second box";
    EXPECT_EQ(boxText(), "Waiting for the room owner to start");

    // A delay without countdown hides the box; a later call stops that hide.
    mid({"Settling", 2.0});
    advance(1.0);
    mid({"Game paused"});
    // The stopped hide was due one second into this wait, so a box still shown at the end proves
    // it was cancelled.
    advance(2.0);
    EXPECT_TRUE(boxShown());
    mid({"Settling", 2.0});
    advance(2.1);
    EXPECT_FALSE(boxShown()) << "hidden after its delay";

    // Hiding stops a countdown; a later text without delay stays.
    mid({"Break", 5.0, true});
    rt->zt.event.dispatch<ET::HIDE_GAME_PROMPT_MID>();
    EXPECT_FALSE(boxShown());
    mid({"Game paused"});
    // Six seconds go past the five of the hidden countdown, which would otherwise hide the new
    // text as well.
    advance(6.0);
    EXPECT_TRUE(boxShown());
    EXPECT_EQ(boxText(), "Game paused");

    // The top prompt's hide is registered and leaves the middle box alone.
    rt->zt.event.dispatch<ET::HIDE_GAME_PROMPT_TOP>();
    EXPECT_TRUE(boxShown());
}

TEST_F(PromptTest, TheTopPromptGoesToTheMarqueeWithTheSystemAsSender) {
    const std::string boxBefore = boxText();
    rt->zt.event.dispatch<ET::UPDATE_GAME_PROMPT_TOP>(PromptTopArgs{"You were moved to table 3"});
    auto global = globalView();
    ASSERT_TRUE(global);
    // The marquee joins the sender and the content into one string, so both are looked for as
    // parts of it.
    EXPECT_NE(global->getBroadcast().getShownText().find("You were moved to table 3"), std::string::npos)
        << global->getBroadcast().getShownText();
    EXPECT_NE(global->getBroadcast().getShownText().find(text("mergeDeskNick")), std::string::npos);
    EXPECT_EQ(boxText(), boxBefore) << "the table itself draws nothing";

    std::vector<BroadcastModel> relayed;
    // Subscribed after the first prompt, so relayed holds just the two that follow. The first of
    // them gives only its content and gets the defaults, the system nick and 2 times; the second
    // names its own sender and count, and those must be kept.
    rt->zt.event.on<ET::NET_BROADCAST_OTHER_EVT>([&](const BroadcastArgs& b) { relayed.push_back(b.model); });
    rt->zt.event.dispatch<ET::UPDATE_GAME_PROMPT_TOP>(PromptTopArgs{"Hand for hand"});
    rt->zt.event.dispatch<ET::UPDATE_GAME_PROMPT_TOP>(PromptTopArgs{"Final table", "Host", 1, 9.0});
    ASSERT_EQ(relayed.size(), 2u);
    EXPECT_EQ(relayed[0].nick, text("mergeDeskNick"));
    EXPECT_EQ(relayed[0].content, "Hand for hand");
    EXPECT_EQ(relayed[0].times, 2);
    EXPECT_EQ(relayed[1].nick, "Host");
    EXPECT_EQ(relayed[1].times, 1);
}

// The box takes the picture of the table style the player picks, shown or hidden, and keeps the
// size its text gave it.
TEST_F(PromptTest, ATableStyleChangeRestylesTheBox) {
    mid({textOfWidths(1.5)});
    auto box = std::dynamic_pointer_cast<eng::ui::ImageView>(prompt().background());
    ASSERT_TRUE(box);
    const std::string plain = *rt->gameRes->get("img_game_prompt_bg");
    ASSERT_EQ(box->getTextureFile(), plain);
    const eng::Size size = box->getContentSize();
    auto variant = [&](int style) {
        // A missing variant turns into a text no picture file has, so the comparison fails with a
        // readable message.
        return rt->gameRes->get(GameRes::styleVariantKey("img_game_prompt_bg", style)).value_or("(no variant)");
    };
    // The event carries no style, so the setting has to be stored before it is dispatched.
    auto changeTo = [&](int style) {
        rt->keyValueStore->setIntegerForKey(SK::INT_GAME_TABLE_STYLE, style);
        rt->zt.event.dispatch<ET::TABLE_POKER_CHANGE_TABLE>();
    };
    // The default comes in the middle, so the way back to the plain picture is tested as well as
    // the way to a variant. The size is compared each time because a new picture could bring its
    // own size with it.
    for (int style : {GC::GAME_TABLE_STYLE::PURPLE, 2, GC::GAME_TABLE_STYLE::DEFAULT, 1}) {
        SCOPED_TRACE(style);
        changeTo(style);
        const std::string want = style == GC::GAME_TABLE_STYLE::DEFAULT ? plain : variant(style);
        EXPECT_EQ(box->getTextureFile(), want);
        EXPECT_EQ(box->getContentSize().height, size.height);
        EXPECT_EQ(box->getContentSize().width, size.width);
    }
    rt->zt.event.dispatch<ET::HIDE_GAME_PROMPT_MID>();
    changeTo(2);
    EXPECT_EQ(box->getTextureFile(), variant(2)) << "a hidden box follows too";
}

TEST_F(PromptTest, APromptAfterTheViewIsGoneIsIgnored) {
    // The controller is still held here while its view is gone, so the late events must neither
    // touch the old view nor build a new one.
    auto c = controller()->promptController;
    c->removeView();
    rt->zt.event.dispatch<ET::UPDATE_GAME_PROMPT_MID>(PromptMidArgs{"late"});
    rt->zt.event.dispatch<ET::UPDATE_GAME_PROMPT_TOP>(PromptTopArgs{"late"});
    EXPECT_FALSE(findNode(*view(), "PromptView"));
}

}  // namespace
}  // namespace rarov::test
