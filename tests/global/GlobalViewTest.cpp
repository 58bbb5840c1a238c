// The global layer: the wait, the touch blocker, the new-player guide and the broadcast marquee.
#include <gtest/gtest.h>

#include "common/GameConstants.h"
#include "common/SK.h"
#include "eng/KeyValueStore.h"
#include "eng/Label.h"
#include "eng/ui/RichText.h"
#include "global/OverlayFixture.h"
#include "modules/game/normalgame/vokcomponents/TablePokerManager.h"
#include "modules/global/GlobalView.h"
#include "modules/global/components/Broadcast.h"
#include "modules/global/components/GuideView.h"
#include "res/GameRes.h"
#include "res/GameTxt.h"

using namespace rarov;

namespace {

// Drives a real GlobalView inside a running scene and checks what a player would see and touch:
// the wait, the touch blocker, the guide and the marquee. Each case acts through the layer's
// public calls, moves the manual clock with advance or frame, then reads the node tree, the stored
// settings or the marquee's state. Time passes only when a case moves it, so the durations and the
// order of calls decide the result. BroadcastTest adds message building and pass timing on top of
// the same set-up.
class GlobalViewTest : public test::OverlayFixture {
protected:
    // The base must run first: the scene that takes the layer exists only after it.
    void SetUp() override {
        OverlayFixture::SetUp();
        view = GlobalView::create();
        scene->addChild(view, view->getLocalZOrder());
    }
    // The layer is let go while the director and the runtime still exist, since the base tears
    // both down.
    void TearDown() override {
        view.reset();
        OverlayFixture::TearDown();
    }
    // Two different markers tell a missing wait from a wait whose label has not been made yet; the
    // first case below relies on seeing the second one.
    std::string waitText() const {
        auto wait = view->getChildByTag(GlobalView::kWaitTag);
        if (!wait) return "<no wait>";
        auto label = wait->findDescendant<eng::Label>("lbl_wait_text");
        return label ? label->getString() : "<no text>";
    }
    // Falls back to the key itself when the table has no entry, so a lookup never throws.
    std::string txt(const char* key) const { return rt->gameTxt->get(key).value_or(key); }
    eng::Vec2 centre() const {
        auto s = director()->getWinSize();
        return {s.width / 2, s.height / 2};
    }

    std::shared_ptr<GlobalView> view;
};

// ---- Wait ---------------------------------------------------------------------------------------

TEST_F(GlobalViewTest, TheWaitShowsItsTextOneFrameLater) {
    struct Case {
        std::optional<std::string> given;
        // With no text given, the wait shows the table's login007 entry; a given text is shown
        // unchanged.
        std::string shown;
    } cases[] = {{std::nullopt, txt("login007")}, {"Entering the table", "Entering the table"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        view->showFullWait(c.given);
        auto wait = view->getChildByTag(GlobalView::kWaitTag);
        ASSERT_NE(wait, nullptr);
        EXPECT_EQ(wait->getLocalZOrder(), GlobalView::kWaitZOrder);
        // The wait node is there as soon as the call returns, but its label is not; frames have to
        // run before the text can be read.
        EXPECT_EQ(waitText(), "<no text>");
        frame();
        frame();
        EXPECT_EQ(waitText(), c.shown);
        view->hideFullWait();
        EXPECT_FALSE(view->isFullWaitShown());
    }
}

// The text hangs under the spinner, centred and wrapped to 90 % of the width, and a toast over
// the wait (the reconnecting notice comes with it) leaves it readable.
TEST_F(GlobalViewTest, TheWaitTextHangsUnderTheSpinnerClearOfAToast) {
    // The positions below hold only for this window size: 375 is half of 750, and 675 is 90 % of
    // it.
    ASSERT_EQ(director()->getWinSize(), eng::Size(750, 1334));
    view->showFullWait("Entering the table");
    view->showToast(ToastArgs{"Connecting..."});
    advance(0.6);
    auto label = view->getChildByTag(GlobalView::kWaitTag)->findDescendant<eng::Label>("lbl_wait_text");
    ASSERT_NE(label, nullptr);
    // The anchor is the middle of the top edge, so wrapped lines grow downwards, away from the
    // spinner.
    EXPECT_EQ(label->getAnchorPoint(), eng::Vec2(0.5f, 1.0f));
    EXPECT_NEAR(label->getPositionX(), 375, 0.01);
    EXPECT_NEAR(label->getPositionY(), 658.72, 0.01);
    EXPECT_NEAR(label->getDimensions().width, 675, 0.01);

    // Turns a node's own corners into a rectangle in world space, so that two nodes with different
    // parents can be compared. The min and abs keep the size positive even if a parent flips an
    // axis.
    auto world = [](const eng::Node& n) {
        const eng::Size s = n.getContentSize();
        const eng::Vec2 a = n.convertToWorldSpace({0, 0}), b = n.convertToWorldSpace({s.width, s.height});
        return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    };
    ASSERT_EQ(view->toastState().tbToastBG.size(), 1u);
    // The toast state holds its pictures weakly, so the pointer must be locked and checked before
    // use.
    auto toast = view->toastState().tbToastBG[0].lock();
    ASSERT_NE(toast, nullptr);
    const eng::Rect text = world(*label), picture = world(*toast);
    EXPECT_LT(text.getMaxY(), picture.getMinY()) << "the text's top lies under the toast";
}

TEST_F(GlobalViewTest, ASecondShowKeepsTheFirstWaitAndItsText) {
    view->showFullWait("first");
    // A show while a wait is up changes nothing: neither a second node nor the new text appears.
    view->showFullWait("second");
    advance(0.1);
    EXPECT_EQ(waitText(), "first");
    int waits = 0;
    for (const auto& c : view->getChildren()) waits += c->getTag() == GlobalView::kWaitTag;
    EXPECT_EQ(waits, 1);
    // A new text takes a hide and a show.
    view->hideFullWait();
    // The second hide finds no wait and must do no harm; it also must not upset the show that
    // follows.
    view->hideFullWait();
    view->showFullWait("second");
    advance(0.1);
    EXPECT_EQ(waitText(), "second");
}

TEST_F(GlobalViewTest, TheWaitTakesEveryTouchAndFollowsTheTableStyle) {
    auto below = addTouchCounter();
    tap(centre());
    EXPECT_EQ(*below, 1);
    view->showFullWait();
    advance(0.1);
    // Both the middle and a corner are tapped, so a blocker that covers only the spinner would let
    // the count rise to 2.
    tap(centre());
    tap({5, 5});
    EXPECT_EQ(*below, 1);

    auto panel = view->getChildByTag(GlobalView::kWaitTag)->findDescendantByName("pan_bg");
    // The wait's background is registered with the table style manager under its picture key,
    // which is how it can follow a change of style.
    const auto& list = view->getTablePokerManager().getWidgetList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].widget.lock(), panel);
    EXPECT_EQ(std::get<std::string>(list[0].res_key), "game_bg_portrait");

    view->hideFullWait();
    tap(centre());
    EXPECT_EQ(*below, 2);
}

TEST_F(GlobalViewTest, TheTouchBlockerIsOneLayerThatTakesEveryTouch) {
    auto below = addTouchCounter();
    const size_t before = view->getChildrenCount();
    view->showTransparentLoading();
    // Shows are not counted: two of them add one child, and a single remove takes it away.
    view->showTransparentLoading();
    EXPECT_EQ(view->getChildrenCount(), before + 1);
    tap(centre());
    EXPECT_EQ(*below, 0);
    view->removeTransparentLoading();
    EXPECT_FALSE(view->isTransparentLoadingShown());
    EXPECT_EQ(view->getChildrenCount(), before);
    tap(centre());
    EXPECT_EQ(*below, 1);
}

// ---- Guide --------------------------------------------------------------------------------------

TEST_F(GlobalViewTest, TheGuideComesOnce3Point5SecondsLaterAndStepsThroughItsPictures) {
    auto* store = director()->getKeyValueStore();
    ASSERT_FALSE(store->getBoolForKey(SK::IS_GUIDED, false));
    view->showNewPlayerGuide();
    // Both calls fall within the delay, and they must lead to one guide.
    view->showNewPlayerGuide();
    advance(3.4);
    EXPECT_EQ(view->getChildByTag(GlobalView::kGuideTag), nullptr);
    // 3.4 s is just short of the 3.5 s delay, and 0.2 s more brings the clock to 3.6 s, just past
    // it.
    advance(0.2);
    auto guide = std::dynamic_pointer_cast<GuideView>(view->getChildByTag(GlobalView::kGuideTag));
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->getLocalZOrder(), GlobalView::kGuideZOrder);
    EXPECT_TRUE(store->getBoolForKey(SK::IS_GUIDED, false));
    // The flag is set when the guide appears, not when it is finished, and it is already written
    // out, so closing the app halfway keeps it.
    EXPECT_FALSE(store->hasPendingChanges());

    auto below = addTouchCounter();
    for (int step = 1; step <= GuideView::TOTAL_STEP; ++step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(guide->getStep(), step);
        for (int k = 1; k <= GuideView::TOTAL_STEP; ++k) {
            ASSERT_NE(guide->getPicture(k), nullptr);
            // Exactly one picture is visible at each step; the others exist but stay hidden.
            EXPECT_EQ(guide->getPicture(k)->isVisible(), k == step);
        }
        // Each tap moves one step on, and the tap on the last picture takes the guide off its
        // parent. None of them, the closing one included, reaches the counter below.
        tap(centre());
    }
    EXPECT_EQ(guide->getParent(), nullptr);
    EXPECT_EQ(*below, 0);

    // Once per layer: a later call schedules nothing.
    view->showNewPlayerGuide();
    advance(4);
    EXPECT_EQ(view->getChildByTag(GlobalView::kGuideTag), nullptr);
}

TEST_F(GlobalViewTest, RemovingAGuideOnScreenAllowsANewSchedule) {
    // Nothing on screen: the schedule stays.
    view->showNewPlayerGuide();
    view->removeNewPlayerGuide();
    advance(3.6);
    ASSERT_NE(view->getChildByTag(GlobalView::kGuideTag), nullptr);

    view->removeNewPlayerGuide();
    EXPECT_EQ(view->getChildByTag(GlobalView::kGuideTag), nullptr);
    // The first guide has already stored IS_GUIDED, yet a new one is scheduled: the explicit
    // removal, not the stored flag, decides here. Tapping through to the end does not reopen the
    // way like this.
    view->showNewPlayerGuide();
    advance(3.6);
    EXPECT_NE(view->getChildByTag(GlobalView::kGuideTag), nullptr);
}

// ---- Broadcast ----------------------------------------------------------------------------------

class BroadcastTest : public GlobalViewTest {
protected:
    Broadcast& marquee() { return view->getBroadcast(); }
    // Leaving out the level gives an ordinary player message, shown with its nick and crossing
    // twice.
    static BroadcastArgs message(std::string nick, std::string content, std::optional<int> level = std::nullopt) {
        return BroadcastArgs{BroadcastModel{std::move(nick), std::move(content), level}};
    }
    // Seconds one pass of the entry shown now takes.
    float passTime() {
        const float w =
            eng::Label::createWithTTF(marquee().getShownText(), rt->gameRes->get("font2").value(), Broadcast::kFontSize)
                ->getContentSize()
                .width;
        return (marquee().getTxtRoot()->getContentSize().width + w) / Broadcast::kSpeed;
    }
    std::vector<std::string> waitingNicks() {
        std::vector<std::string> out;
        for (const auto& e : marquee().getWaiting()) out.push_back(e.nick.value_or(""));
        return out;
    }
};

TEST_F(BroadcastTest, OrdinaryMessagesGoBeforeClubMessagesAndKeepTheirOrder) {
    // With nothing on show this entry starts at once and never joins the queue; the later ones
    // have to wait behind it.
    view->enterBroadcast(message("shown", "now"));
    ASSERT_TRUE(marquee().isShowing());
    const std::string club = txt("club_broadcast");
    view->enterBroadcast(message("n1", "x"));
    view->enterClubBroadcast(message("ignored", "c1"));
    view->enterBroadcast(message("n2", "x"));
    view->enterClubBroadcast(message("ignored", "c2"));
    view->enterBroadcast(message("n3", "x"));
    // Sent as n1, c1, n2, c2, n3: an ordinary message goes in ahead of the club ones already
    // waiting, and both groups keep their order. The nick passed with a club message is replaced
    // by the table's club text.
    EXPECT_EQ(waitingNicks(), (std::vector<std::string>{"n1", "n2", "n3", club, club}));
    EXPECT_EQ(marquee().getWaiting()[3].content, "c1");
    EXPECT_EQ(marquee().getWaiting()[3].type, Broadcast::CLUB);
    EXPECT_EQ(marquee().getWaiting()[3].times, 2);
}

// A server's nick and text of any length: only what a pass can show is drawn, so a huge
// broadcast crosses like any long one.
TEST_F(BroadcastTest, AHugeBroadcastIsCutToWhatAPassShows) {
    std::string huge;
    while (huge.size() < 100 * 1024) huge += "Jackpot at table 7! ";
    const std::string nick(100, 'N');
    struct Case {
        std::optional<int> level;
        // With a nick, the cut nick, its ellipsis, the colon and the space come first; those last
        // three characters explain the 3 taken from the content's share. The closing ellipsis
        // comes on top of kMaxLineChars. A system message has no nick, so its content gets the
        // whole line.
        std::string shown;
    } cases[] = {
        {std::nullopt, nick.substr(0, Broadcast::kMaxNickChars) + "\u2026: " +
                           huge.substr(0, Broadcast::kMaxLineChars - Broadcast::kMaxNickChars - 3) + "\u2026"},
        {GameConstants::BROADCAST_LEVEL::SYSTEM, huge.substr(0, Broadcast::kMaxLineChars) + "\u2026"},
    };
    for (const Case& c : cases) {
        view->enterBroadcast(message(nick, huge, c.level));
        ASSERT_TRUE(marquee().isShowing());
        EXPECT_EQ(marquee().getShownText(), c.shown);
        EXPECT_LT(passTime(), 60) << "a pass of the line takes under a minute";
        // Without the stop, the next case would queue behind this line instead of being shown.
        marquee().stopCurBroadcast();
    }
}

TEST_F(BroadcastTest, MoreThanTwentyWaitingLoseTheFirstWaiting) {
    view->enterBroadcast(message("shown", "now"));
    // The entry on show does not count as waiting. Of n1 to n21 the oldest, n1, is dropped, which
    // leaves n2 to n21.
    for (int i = 1; i <= 21; ++i) view->enterBroadcast(message("n" + std::to_string(i), "x"));
    ASSERT_EQ(marquee().getWaiting().size(), Broadcast::kMaxWaiting);
    EXPECT_EQ(waitingNicks().front(), "n2");
    EXPECT_EQ(waitingNicks().back(), "n21");
}

TEST_F(BroadcastTest, SystemMessagesCrossOnceWithoutTheNickOthersTwiceWithIt) {
    struct Case {
        std::optional<int> level;
        int passes;
        std::string shown;
    } cases[] = {
        {GameConstants::BROADCAST_LEVEL::SYSTEM, 1, "Maintenance at 3"},
        {GameConstants::BROADCAST_LEVEL::AUTO, 1, "Maintenance at 3"},
        {5, 2, "Ann: Maintenance at 3"},
        {std::nullopt, 2, "Ann: Maintenance at 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown + " x" + std::to_string(c.passes));
        view->enterBroadcast(message("Ann", "Maintenance at 3", c.level));
        ASSERT_TRUE(marquee().isShowing());
        EXPECT_TRUE(marquee().isBroadcastVisibe());
        EXPECT_EQ(marquee().getShownText(), c.shown);
        EXPECT_EQ(marquee().getCurBroadcastType(), Broadcast::NORMAL);
        // The gap is added once, whatever the number of passes: one pass takes passTime + gap, two
        // take 2 * passTime + gap. The checks fall 0.1 s before and 0.1 s after that end.
        const float total = c.passes * passTime() + Broadcast::kPassGap;
        // Starts just beyond the right edge of the band.
        EXPECT_FLOAT_EQ(marquee().getMoveRoot()->getPositionX(), marquee().getTxtRoot()->getContentSize().width);
        advance(total - 0.1);
        EXPECT_TRUE(marquee().isShowing());
        advance(0.2);
        EXPECT_FALSE(marquee().isShowing());
        EXPECT_FALSE(marquee().isBroadcastVisibe());
    }
}

TEST_F(BroadcastTest, PlayersTextsCannotColourTheLineButSystemTextsCan) {
    view->enterBroadcast(message("$Bob@#FF0000@$", "hi $all@#00FF00@$ \\"));
    // In a player's nick or content the colour marks are shown as plain characters, and the
    // trailing backslash survives too.
    EXPECT_EQ(marquee().getShownText(), "$Bob@#FF0000@$: hi $all@#00FF00@$ \\");
    // Lets the first line finish, so the system message is shown at once and not queued.
    advance(60);
    view->enterBroadcast(message("ignored", "$Jackpot@#FFD700@$ won", GameConstants::BROADCAST_LEVEL::SYSTEM));
    EXPECT_EQ(marquee().getShownText(), "Jackpot won");
}

TEST_F(BroadcastTest, EachQueuedTextPlaysInTurn) {
    view->enterBroadcast(message("a", "1"));
    view->enterBroadcast(message("b", "2"));
    view->enterBroadcast(message("c", "3"));
    std::vector<std::string> seen{marquee().getShownText()};
    for (int i = 0; i < 2; ++i) {
        // The pass time is measured again for each entry, since the texts differ in width. The
        // extra 0.05 s carries the clock just past the end, into the next entry.
        advance(2 * passTime() + Broadcast::kPassGap + 0.05);
        seen.push_back(marquee().getShownText());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a: 1", "b: 2", "c: 3"}));
    EXPECT_TRUE(marquee().isShowing());
    EXPECT_TRUE(marquee().getWaiting().empty());
}

TEST_F(BroadcastTest, ANewPassStopsTheStoppedPassSoTheQueueMovesOnce) {
    view->enterBroadcast(message("a", "first"));
    // Must be taken before the stop and the restart, while the first text is still the one on
    // show.
    const float firstPass = 2 * passTime() + Broadcast::kPassGap;
    view->enterBroadcast(message("b", "second"));
    advance(1);
    view->stopCurBroadcast();
    EXPECT_FALSE(marquee().isBroadcastVisibe());
    EXPECT_FALSE(marquee().isShowing());
    // A stop hides the line but leaves the queue alone; the next entry is not started by the stop
    // itself.
    EXPECT_EQ(marquee().getWaiting().size(), 1u);

    view->startShowBroadcast();
    EXPECT_EQ(marquee().getShownText(), "b: second");
    view->enterBroadcast(message("c", "third"));
    // Past the end the first pass would have had: the second entry is still crossing.
    advance(firstPass);
    EXPECT_EQ(marquee().getShownText(), "b: second");
    EXPECT_EQ(waitingNicks(), std::vector<std::string>{"c"});
}

TEST_F(BroadcastTest, AStoppedPassThatRunsOutStartsTheNextEntry) {
    view->enterBroadcast(message("a", "first"));
    const float firstPass = 2 * passTime() + Broadcast::kPassGap;
    view->enterBroadcast(message("b", "second"));
    view->stopCurBroadcast();
    // No restart is asked for here, so the stopped pass keeps its timer, and its end brings up the
    // waiting entry.
    advance(firstPass + 0.1);
    EXPECT_TRUE(marquee().isShowing());
    EXPECT_EQ(marquee().getShownText(), "b: second");
    EXPECT_TRUE(marquee().getWaiting().empty());
}

}  // namespace
