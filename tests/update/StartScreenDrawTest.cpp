// The start screen and the global overlays as drawn: the start screen covers the global layer.
// With RAROV_SNAPSHOT_DIR set, the drawn screens are also written there as PNG files, for a
// person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/GameConstants.h"
#include "eng/SdlRenderer.h"
#include "eng/ui/Button.h"
#include "global/OverlayFixture.h"
#include "modules/global/GlobalView.h"
#include "modules/update/HotUpdateController.h"

using namespace rarov;

namespace {

// Adds an offscreen renderer to the overlay fixture, so tests compare what is really drawn instead
// of node states. A test takes a probe() before and after a change and compares the two with
// same().
class StartScreenDrawTest : public test::OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        director()->setFrameSize(eng::Size(750, 1334));
        // Frame, design and renderer share one size, so design coordinates and pixels match one to
        // one and probe() needs no scaling.
        director()->setDesignResolutionSize(eng::Size(750, 1334), eng::ResolutionPolicy::ShowAll);
        renderer = eng::SdlRenderer::createOffscreen(750, 1334);
        ASSERT_NE(renderer, nullptr);
        director()->setRenderer(renderer.get());
        global = GlobalView::create();
        scene->addChild(global, global->getLocalZOrder());
        controller = IController::make<HotUpdateController>();
        controller->showView(scene.get(), GameConstants::HOT_UPDATE_ZORDER);
    }
    void TearDown() override {
        // The director gets only a plain pointer, so it is cleared first. The renderer itself goes
        // last, after the nodes and the base fixture that may still use it.
        director()->setRenderer(nullptr);
        controller.reset();
        global.reset();
        OverlayFixture::TearDown();
        renderer.reset();
    }
    // Draws a frame and samples a fixed grid: 9 rows from y 100 to 1300 and 7 columns from x 40 to
    // 700, 63 pixels in all. The order is the same each time, so two probes can be compared by
    // index.
    std::vector<eng::Color4B> probe() {
        director()->drawScene();
        std::vector<eng::Color4B> out;
        for (int y = 100; y < 1334; y += 150)
            for (int x = 40; x < 750; x += 110) out.push_back(renderer->readPixel(x, y));
        return out;
    }
    void snapshot(const std::string& name) {
        const char* dirName = std::getenv("RAROV_SNAPSHOT_DIR");
        // Unset or empty means no pictures, so an ordinary run writes no files.
        if (!dirName || !*dirName) return;
        director()->drawScene();
        std::filesystem::create_directories(dirName);
        // A failed write marks the test as failed but lets it go on.
        EXPECT_TRUE(renderer->saveScreenshot((std::filesystem::path(dirName) / (name + ".png")).string()));
    }
    // One differing pixel is enough for false; alpha is ignored. b must be at least as long as a,
    // which holds for two probes.
    static bool same(const std::vector<eng::Color4B>& a, const std::vector<eng::Color4B>& b) {
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
        return true;
    }

    std::unique_ptr<eng::SdlRenderer> renderer;
    std::shared_ptr<GlobalView> global;
    std::shared_ptr<HotUpdateController> controller;
};

TEST_F(StartScreenDrawTest, NothingOfTheGlobalLayerShowsThroughTheStartScreen) {
    advance(0.1);
    const auto alone = probe();
    snapshot("start_screen");
    global->showFullWait("Entering the table");
    global->showToast(ToastArgs{"Seat taken"});
    global->enterBroadcast(BroadcastArgs{BroadcastModel{"Ann", "Good luck at table 7!"}});
    // Time for the overlays to appear, so that one lying above the start screen would show in the
    // probe. The start screen itself must not change at the probed points meanwhile.
    advance(0.7);
    EXPECT_TRUE(same(probe(), alone));

    // Without the start screen they show.
    controller->removeView();
    EXPECT_FALSE(same(probe(), alone));
    snapshot("global_wait_toast_broadcast");
}

TEST_F(StartScreenDrawTest, TheUpdateStatesAsDrawn) {
    auto view = controller->getHotUpdateView();
    view->createLoadingTipUI(5120, [] {});
    advance(0.1);
    const auto question = probe();
    snapshot("update_question");
    tap(view->getUpdateButton()->convertToWorldSpace({20, 20}));
    view->setLoadingBarVisible(true);
    view->updateUILoadingLabelEx(64);
    view->showToast(ToastArgs{"No network connection. Please check your network."});
    advance(0.7);
    EXPECT_FALSE(same(probe(), question));
    snapshot("update_progress_notice");
    view->showGameServerStopingTip();
    advance(1);
    snapshot("server_stopping");
    // Together with the 1 before, this outlasts both the stopping notice and the earlier toast, so
    // neither is left in the next probe.
    advance(3);
    const auto stopped = probe();
    view->showStandingNotice("This update cannot be installed.");
    // No time passes between the two probes, so the rotating tips cannot cause the difference, and
    // the standing notice has to be drawn at once, without a fade from nothing.
    EXPECT_FALSE(same(probe(), stopped)) << "the standing notice is drawn";
    snapshot("update_refused");
}

TEST_F(StartScreenDrawTest, TheMarqueeAndTheGuideAsDrawn) {
    // The start screen would cover everything this test draws, so it goes first.
    controller->removeView();
    const auto empty = probe();
    global->enterBroadcast(BroadcastArgs{BroadcastModel{"Ann", "Good luck at table 7!"}});
    advance(2.5);
    snapshot("broadcast");
    global->showNewPlayerGuide();
    advance(3.6);
    EXPECT_FALSE(same(probe(), empty));
    snapshot("guide_step_1");
    // Each tap moves the guide on by one step. These later steps are only captured as pictures,
    // not compared.
    tap({375, 667});
    snapshot("guide_step_2");
    tap({375, 667});
    snapshot("guide_step_3");
}

}  // namespace
