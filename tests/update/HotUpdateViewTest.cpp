// The start and update screen and its controller: where it lies, what it hides, the update
// question and the skip, its own notices, the rotating tips and the controller's timer slot.
#include <gtest/gtest.h>

#include "common/ET.h"
#include "common/GameConstants.h"
#include "eng/Label.h"
#include "eng/ProgressTimer.h"
#include "eng/ui/Button.h"
#include "eng/ui/Text.h"
#include "global/OverlayFixture.h"
#include "modules/global/GlobalView.h"
#include "modules/update/HotUpdateController.h"
#include "res/GameTxt.h"

using namespace rarov;
namespace GC = rarov::GameConstants;

namespace {

// Puts the global layer and the start screen into one scene, as the controller's showView does it,
// so every test begins with the start screen already up. Tests reach widgets by name through the
// view and move time on with advance(), which is how fades, tips and timers progress.
class HotUpdateViewTest : public test::OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        global = GlobalView::create();
        scene->addChild(global, global->getLocalZOrder());
        controller = IController::make<HotUpdateController>();
        // getHotUpdateView() is read only after showView(), which puts the screen into the scene.
        controller->showView(scene.get(), GC::HOT_UPDATE_ZORDER);
        view = controller->getHotUpdateView();
        // A fatal failure here keeps the test body from running, so tests may use view without
        // checking it for null.
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        // The fixture drops its own references before the base class takes down the scene and
        // runtime they were built on.
        view.reset();
        controller.reset();
        global.reset();
        OverlayFixture::TearDown();
    }
    std::string text(const char* name) const {
        auto* t = dynamic_cast<eng::ui::Text*>(view->widget(name));
        return t ? t->getString() : "<none>";
    }
    // A missing widget counts as not shown. EXPECT_FALSE(shown(...)) therefore does not prove that
    // the widget exists; where that matters, a test asserts it separately.
    bool shown(const char* name) const { return view->widget(name) && view->widget(name)->isVisible(); }
    // The order the screen follows.
    void follow(int status, std::optional<std::string> prompt = std::nullopt) {
        // Fields other than the status and the prompt keep their defaults. Without a prompt
        // argument the field stays unset, which is a different case from a prompt with no text.
        cache::PatchUpdate order;
        order.patch_status = status;
        order.update_prompt = std::move(prompt);
        view->setPatchOrder(order);
    }
    // A key without a text comes back as the key itself, so a failed comparison names it.
    std::string txt(const char* key) const { return rt->gameTxt->get(key).value_or(key); }
    // The tip in the middle of the tip window.
    std::string tipInView() const {
        // A tip's height in the window is the holder's y plus its own y, whichever of the two the
        // rotation moves. With a window 100 high, a holder at -100 and a tip at 150 give 50, the
        // middle. A tip within 1 unit of the middle counts; during a move none does and the result
        // is "<between>".
        auto* holder = view->getTipHolder();
        const float h = view->widget("pan_ani")->getContentSize().height;
        for (const auto& c : holder->getChildren()) {
            const float y = holder->getPositionY() + c->getPositionY();
            // The cast is unchecked, so the tip holder may hold labels only.
            if (std::abs(y - h / 2) < 1) return static_cast<eng::Label*>(c.get())->getString();
        }
        return "<between>";
    }

    std::shared_ptr<GlobalView> global;
    std::shared_ptr<HotUpdateController> controller;
    // This reference keeps the screen alive after the controller has removed it, so tests can
    // still look at its parent and buttons.
    std::shared_ptr<HotUpdateView> view;
};

TEST_F(HotUpdateViewTest, TheStartScreenLiesAboveTheGlobalLayerAndTakesEveryTouch) {
    EXPECT_GT(view->getLocalZOrder(), global->getLocalZOrder());
    EXPECT_EQ(view->getLocalZOrder(), GC::HOT_UPDATE_ZORDER);
    // Drawn last: above the wait and the toasts of the global layer.
    EXPECT_EQ(scene->getChildren().back(), view);
    global->showFullWait();
    global->showToast(ToastArgs{"under the start screen"});
    EXPECT_EQ(scene->getChildren().back(), view);

    auto below = addTouchCounter();
    // The wait is hidden before the tap so that it cannot be what stops the touch.
    global->hideFullWait();
    tap({375, 667});
    EXPECT_EQ(*below, 0);
    controller->removeView();
    // The same point now reaches the counter, which shows that the zero before came from the start
    // screen and not from a badly placed tap.
    tap({375, 667});
    EXPECT_EQ(*below, 1);
}

TEST_F(HotUpdateViewTest, AtFirstOnlyTheBackgroundAndTheLogoShow) {
    for (const char* hidden :
         {"panel_update_content", "pan_ani", "lbl_update_tip", "panel_pass_or_update", "lbl_game_server_stoping"}) {
        SCOPED_TRACE(hidden);
        ASSERT_NE(view->widget(hidden), nullptr);
        EXPECT_FALSE(view->widget(hidden)->isVisible());
    }
    EXPECT_TRUE(shown("pan_bg"));
    EXPECT_EQ(view->widget("node_logo")->getChildrenCount(), 1u);
    // The window is two labels high, so its middle, where tipInView() looks, lies one label height
    // up.
    EXPECT_FLOAT_EQ(view->widget("pan_ani")->getContentSize().height,
                    2 * view->widget("lbl_update_tip")->getContentSize().height);
}

TEST_F(HotUpdateViewTest, TheQuestionShowsTheOrdersPromptUnlessItIsEmpty) {
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, txt("hot_update_string_13")},
        {"", txt("hot_update_string_13")},
        {"Version 2 brings Omaha tables.", "Version 2 brings Omaha tables."},
    };
    for (const auto& [given, expected] : cases) {
        SCOPED_TRACE(expected);
        // One view asks all three questions in turn, so createLoadingTipUI() has to replace the
        // texts left by the round before.
        follow(GC::PATCH_STATUS::ADVICE, given);
        view->createLoadingTipUI(2048, [] {});
        EXPECT_TRUE(shown("panel_pass_or_update"));
        EXPECT_TRUE(shown("lbl_update_tip"));
        EXPECT_FALSE(shown("panel_update_content"));
        EXPECT_EQ(text("lbl_update_tip"), expected);
        // The number goes into the text as it was passed in, here 2048, with no conversion
        // beforehand.
        EXPECT_EQ(text("lbl_update_size"), rt->gameTxt->format("hot_update_string_14", {2048}).value());
        ASSERT_NE(view->getSkipButton(), nullptr);
        EXPECT_EQ(view->getSkipButton()->getTitleText(), txt("btn_pass"));
        EXPECT_EQ(view->getUpdateButton()->getTitleText(), txt("btn_update"));
        EXPECT_EQ(view->getSkipButton()->getParent(), view->widget("node_pass"));
    }
}

TEST_F(HotUpdateViewTest, SkippingRemovesTheScreenEntersTheTableAndRemembersOnlyAnAdvisedUpdate) {
    const std::pair<int, bool> cases[] = {
        {GC::PATCH_STATUS::ADVICE, true}, {GC::PATCH_STATUS::FORCE, false}, {GC::PATCH_STATUS::NULL_, false}};
    for (const auto& [status, remembered] : cases) {
        SCOPED_TRACE(status);
        // Cleared in each round; otherwise the true left by the ADVICE round would still stand in
        // the FORCE round.
        rt->settings.ADVICE_HOTUPADED_SKIP = false;
        // A skip takes the screen down, so each round shows it again and fetches the view anew.
        controller->showView(scene.get(), GC::HOT_UPDATE_ZORDER);
        view = controller->getHotUpdateView();
        follow(status);
        std::vector<std::string> sent;
        rt->zt.event.on<ET::GLOBAL_WAIT_EVENT>(
            [&](const WaitArgs& a) { sent.push_back(a.method == WaitMethod::Show ? "wait show" : "wait hide"); });
        // The handler looks at the controller while the event is being sent. A plain "enter"
        // therefore means that the screen was removed before the event went out.
        rt->zt.event.on<ET::LOGIN_HOT_UPDATE_CACEL_ENTER_GAME>(
            [&] { sent.push_back(controller->getView() ? "enter with the screen up" : "enter"); });
        bool wentOn = false;
        view->createLoadingTipUI(4096, [&] { wentOn = true; });
        tap(view->getSkipButton()->convertToWorldSpace({20, 20}));
        // The list is compared whole: the wait comes first, then the entry, and skipping itself
        // never hides the wait.
        EXPECT_EQ(sent, (std::vector<std::string>{"wait show", "enter"}));
        EXPECT_EQ(controller->getView(), nullptr);
        EXPECT_EQ(view->getParent(), nullptr);
        // The callback belongs to the update button; a skip must not run it.
        EXPECT_FALSE(wentOn);
        EXPECT_EQ(rt->settings.ADVICE_HOTUPADED_SKIP, remembered);
    }
}

TEST_F(HotUpdateViewTest, UpdatingHidesTheQuestionAndGoesOn) {
    // A count rather than a flag, so that a callback run twice by one tap would fail.
    int wentOn = 0;
    view->createLoadingTipUI(4096, [&] { ++wentOn; });
    tap(view->getUpdateButton()->convertToWorldSpace({20, 20}));
    EXPECT_EQ(wentOn, 1);
    EXPECT_FALSE(shown("panel_pass_or_update"));
    // Unlike a skip, updating keeps the screen up, since the progress is shown on it.
    EXPECT_NE(controller->getView(), nullptr);
}

TEST_F(HotUpdateViewTest, ProgressShowsItsPercentOnTheLabelAndTheBar) {
    view->setLoadingBarVisible(true);
    EXPECT_TRUE(shown("panel_update_content"));
    EXPECT_TRUE(shown("pan_ani"));
    EXPECT_FALSE(shown("lbl_update_tip"));
    view->updateUILoadingLabelEx(42);
    EXPECT_EQ(text("loading_bar_txt"), txt("hot_update_string_12") + "42%");
    ASSERT_NE(view->getLoadingBar(), nullptr);
    EXPECT_FLOAT_EQ(view->getLoadingBar()->getPercentage(), 42);
}

TEST_F(HotUpdateViewTest, TipsRotateFirstThenFromTheLastBackToTheFirst) {
    const auto tips = *rt->gameTxt->getList("hot_update_tips");
    ASSERT_EQ(tips.size(), 3u);
    // The first tip is repeated at the end, so three texts give four entries and the rotation can
    // pass from one end to the other without a visible jump.
    EXPECT_EQ(view->getTips(), (std::vector<std::string>{tips[0], tips[1], tips[2], tips[0]}));
    view->setLoadingBarVisible(true);
    std::vector<std::string> seen{tipInView()};
    for (int i = 0; i < 4; ++i) {
        // One turn is the wait plus the move. The extra 0.1 lands the check just after the move,
        // when a tip is at rest; over four turns it adds up to 0.4, which must stay within
        // kTipWait.
        advance(HotUpdateView::kTipWait + HotUpdateView::kTipMove + 0.1);
        seen.push_back(tipInView());
    }
    // Read from the back, the four entries give tips 0, 2, 1, 0. The next turn shows 2 and not 0
    // again, so the two copies of the first tip count as one stop.
    EXPECT_EQ(seen, (std::vector<std::string>{tips[0], tips[2], tips[1], tips[0], tips[2]}));
    // Shown again, the tips start over.
    view->setLoadingBarVisible(false);
    view->setLoadingBarVisible(true);
    // Tip 2 was in view before the bar was hidden, so tip 0 here means a restart and not a
    // continued rotation.
    EXPECT_EQ(tipInView(), tips[0]);
}

TEST_F(HotUpdateViewTest, AnEmptyFirstTipIsNotRepeatedOnTop) {
    // The screen is removed before the texts change, so that the next showView() builds its tips
    // from the new list.
    controller->removeView();
    ASSERT_TRUE(rt->gameTxt->loadFromString(R"({"hot_update_tips": ["", "Two", "Three"]})", "en"));
    controller->showView(scene.get(), GC::HOT_UPDATE_ZORDER);
    EXPECT_EQ(controller->getHotUpdateView()->getTips(), (std::vector<std::string>{"", "Two", "Three"}));
}

TEST_F(HotUpdateViewTest, ANoticeFadingInIsNotShownTwiceAndNewerOnesPushItUp) {
    view->showToast(ToastArgs{"Update failed, retrying"});
    view->showToast(ToastArgs{"Update failed, retrying"});
    view->showToast(ToastArgs{""});
    // Of three calls one notice remains: the repeat came while the first was still fading in, and
    // a notice without text is dropped.
    ASSERT_EQ(view->getNotices().size(), 1u);
    auto first = view->getNotices()[0];
    EXPECT_EQ(first->getPosition(), eng::Vec2(375, 667));
    EXPECT_GE(first->getContentSize().width, HotUpdateView::kNoticeWidth);
    ASSERT_NE(first->getParent(), nullptr);
    // A notice sits in a container of its own, so the view is its grandparent.
    EXPECT_EQ(first->getParent()->getParent(), view.get());
    EXPECT_EQ(first->getLocalZOrder(), HotUpdateView::kNoticeZOrder);
    // By 0.55 the fade-in is over, and the same text counts as a new notice.
    advance(0.55);
    view->showToast(ToastArgs{"Update failed, retrying"});
    ASSERT_EQ(view->getNotices().size(), 2u);
    advance(0.45);
    // The second notice has moved the first up by exactly one notice height from the centre at
    // 667.
    EXPECT_NEAR(first->getPositionY(), 667 + HotUpdateView::kNoticeHeight, 0.01);
    advance(3.5);
    EXPECT_TRUE(view->getNotices().empty());
}

TEST_F(HotUpdateViewTest, TheServerStoppingNoticeFadesInAndGoes) {
    // Sent as an event instead of called on the view, so the test also covers the view's
    // subscription.
    rt->zt.event.dispatch<ET::GAME_SERVER_STOPING_TIP>();
    ASSERT_TRUE(shown("lbl_game_server_stoping"));
    EXPECT_EQ(text("lbl_game_server_stoping"), txt("game_server_stoping"));
    // Visible but fully transparent at the start: the fade has to begin at 0 for the notice not to
    // flash.
    EXPECT_EQ(view->widget("lbl_game_server_stoping")->getOpacity(), 0);
    advance(1);
    EXPECT_EQ(view->widget("lbl_game_server_stoping")->getOpacity(), 255);
    advance(2.1);
    EXPECT_FALSE(shown("lbl_game_server_stoping"));

    // The screen's events go with it.
    controller->removeView();
    // The fixture still holds the view here, so the handlers must go on removal and not only when
    // the view is destroyed.
    EXPECT_FALSE(rt->zt.event.hasEvent(ET::GAME_SERVER_STOPING_TIP));
    EXPECT_FALSE(rt->zt.event.hasEvent(ET::GAME_REMOVE_HOT_UPDATE_VIEW));
}

// ---- Controller -----------------------------------------------------------------------------

class RecordingUpdateController : public HotUpdateController {
public:
    std::vector<std::string> modes;

protected:
    RecordingUpdateController() = default;
    // The constructor is protected, so IController::make() needs friendship to create this class.
    friend class IController;
    // Both modes only note their name, so the choice made by startHotUpdate() can be tested
    // without running an update.
    void runFileListMode() override { modes.push_back("file list"); }
    void runZipMode() override { modes.push_back("zip"); }
};

TEST_F(HotUpdateViewTest, TheTimerSlotHoldsOneTimerAndTheModeFollowsTheOrder) {
    auto c = IController::make<RecordingUpdateController>();
    cache::PatchUpdate order;
    order.update_type = GC::HOT_UPDATE_TYPE::ZIP;

    int fired = 0;
    bool freeWhenFired = false;
    EXPECT_TRUE(c->startTimer(0.5f, [&] {
        ++fired;
        // The slot is already free when the callback runs, so a callback can start the next timer
        // itself.
        freeWhenFired = !c->hasTimer();
    }));
    // A taken slot refuses the new timer and keeps the old one. Had this callback run, fired would
    // be 101 and not 1.
    EXPECT_FALSE(c->startTimer(0.1f, [&] { fired += 100; }));
    advance(0.6);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(freeWhenFired);

    // Starting the update cancels a pending timer.
    c->startTimer(0.5f, [&] { ++fired; });
    c->startHotUpdate(order);
    order.update_type = GC::HOT_UPDATE_TYPE::FILE_LIST;
    c->startHotUpdate(order);
    // An order without a type falls back to the file list, which gives the third entry in modes.
    order.update_type.reset();
    c->startHotUpdate(order);
    advance(1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(c->modes, (std::vector<std::string>{"zip", "file list", "file list"}));
}

TEST_F(HotUpdateViewTest, ProgressNeverShowsMoreThanAHundred) {
    auto& s = controller->getState();
    // One of three gives 33, with the fraction dropped. Five of three would give 166 and is held
    // at 100.
    const std::tuple<int, int, int> cases[] = {{0, 1, 0}, {1, 3, 33}, {3, 3, 100}, {5, 3, 100}};
    for (const auto& [fetched, toFetch, percent] : cases) {
        s.fetched = fetched;
        s.toFetch = toFetch;
        EXPECT_EQ(controller->getProgressPercent(), percent) << fetched << "/" << toFetch;
    }
}

}  // namespace
