// The module manager's screens and tables, with stand-in tables registered as the modes would.
#include <gtest/gtest.h>

#include "cache/desk/Desk.h"
#include "common/GameConstants.h"
#include "eng/ui/Text.h"
#include "support/ModuleRig.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;

// Every test begins with the scene running, the start screen up and no table. Types 50 and 52 have
// factories; 59 is left unregistered for the refusals.
class ModuleManagerTest : public ModuleRig {
protected:
    void SetUp() override {
        ModuleRig::SetUp();
        load();
        // The factories pass no type, so the type a test later reads from an entry was given to it
        // by the manager.
        manager().registerGameEntry(50, [] { return std::make_shared<FakeGameEntry>(); });
        manager().registerGameEntry(52, [] { return std::make_shared<FakeGameEntry>(); });
        toasts = std::make_shared<std::vector<std::string>>();
        scene = eng::Scene::create();
        director->runWithScene(scene);
        // This comes last because init puts its views on the scene it is handed.
        manager().init(scene);
    }
    void TearDown() override {
        // The test's own reference goes first, so the fixture does not keep the scene alive
        // through the rig's teardown.
        scene.reset();
        ModuleRig::TearDown();
    }
    // The tables on the scene.
    int tablesOnScene() const {
        // Only direct children of the scene are counted, by name, so a second table left behind by
        // a replacement shows up as 2.
        int n = 0;
        for (const auto& c : scene->getChildren()) n += c->getName() == "fake-table" ? 1 : 0;
        return n;
    }
    // The cast is unchecked: it holds only while the table came from a FakeGameEntry. With no
    // table it gives null.
    FakeGameController* table() { return static_cast<FakeGameController*>(manager().game.get()); }

    std::shared_ptr<eng::Scene> scene;
    std::shared_ptr<std::vector<std::string>> toasts;
};

// init alone brings up the global layer and the start screen; no entry exists until initGameEntry
// or an accepted table.
TEST_F(ModuleManagerTest, InitPutsTheGlobalLayerAndTheStartScreenOnTheScene) {
    EXPECT_EQ(rt->gameScene.lock(), scene);
    ASSERT_TRUE(globalView());
    EXPECT_EQ(globalView()->getParent(), scene.get());
    EXPECT_EQ(globalView()->getLocalZOrder(), GlobalView::kZOrder);
    auto screen = manager().hotUpdateController->getHotUpdateView();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->getLocalZOrder(), GC::HOT_UPDATE_ZORDER);
    EXPECT_TRUE(rt->globals.GAME_HOT_UPDATE);
    EXPECT_EQ(manager().getGameEntry(), nullptr);
}

// These calls may arrive before any enter was accepted, so they must cope with a null game and
// must not build a table themselves.
TEST_F(ModuleManagerTest, BeforeTheFirstTableTheViewOperationsDoNothing) {
    const auto children = scene->getChildrenCount();
    manager().showGameView();
    manager().removeGameView();
    manager().reloadGameView();
    manager().cleanAllGameEvent();
    EXPECT_EQ(scene->getChildrenCount(), children);
    EXPECT_EQ(manager().game, nullptr);
}

// createGameEntry only hands back an entry, or null for a type without a factory. initGameEntry
// also takes the start screen down and clears its flag.
TEST_F(ModuleManagerTest, EntriesComeFromTheRegisteredFactories) {
    auto entry = manager().createGameEntry(52);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->getGameType(), 52);
    EXPECT_EQ(manager().createGameEntry(0), nullptr);
    EXPECT_EQ(manager().createGameEntry(59), nullptr) << "no mode registered for it";

    EXPECT_EQ(manager().initGameEntry(50)->getGameType(), 50);
    EXPECT_EQ(manager().hotUpdateController->getHotUpdateView(), nullptr) << "the start screen went";
    EXPECT_FALSE(rt->globals.GAME_HOT_UPDATE);
}

TEST_F(ModuleManagerTest, AnEnterOfTheSameTypeKeepsTheEntryAndReplacesDeskAndTable) {
    manager().initGameEntry(50);
    // The old entry, desk and controller are held on purpose: they stay alive through the second
    // enter, so the comparisons cannot be fooled by a reused address.
    auto entry = manager().getGameEntry();
    ASSERT_TRUE(manager().createGameModule(50));
    auto desk = rt->cache->desk;
    auto first = manager().game;
    ASSERT_TRUE(desk);
    EXPECT_EQ(desk->getGameType(), 50);
    EXPECT_EQ(tablesOnScene(), 1);
    // The table registers its push handlers as it is built, so this event stands for all of them.
    EXPECT_TRUE(rt->zt.event.hasEvent(ET::NET_INPUT_GAME_EVT));

    ASSERT_TRUE(manager().createGameModule(50));
    EXPECT_EQ(manager().getGameEntry(), entry);
    EXPECT_NE(rt->cache->desk, desk);
    EXPECT_NE(manager().game, first);
    EXPECT_EQ(first->getView(), nullptr) << "the old table left the scene";
    EXPECT_EQ(tablesOnScene(), 1);
    // One controller for each accepted enter: the first was replaced, not reused.
    EXPECT_EQ(FakeGameController::made, 2);

    ASSERT_TRUE(manager().createGameModule(52));
    EXPECT_NE(manager().getGameEntry(), entry) << "another type, another entry";
    EXPECT_EQ(manager().getGameEntry()->getGameType(), 52);
    EXPECT_EQ(rt->cache->desk->getGameType(), 52);
}

TEST_F(ModuleManagerTest, ATypeNoModeServesKeepsEverythingAndTellsTheHost) {
    // The handler holds its own share of the list, so the list lives as long as the handler does.
    rt->zt.event.on<ET::GLOBAL_TOAST>([t = toasts](const ToastArgs& a) { t->push_back(a.txt); });
    manager().initGameEntry(50);
    ASSERT_TRUE(manager().createGameModule(50));
    auto entry = manager().getGameEntry();
    auto desk = rt->cache->desk;
    auto game = manager().game;

    // The type has to be refused before anything is torn down; otherwise the player would lose the
    // running table to an enter that cannot succeed.
    EXPECT_FALSE(manager().createGameModule(59));
    EXPECT_EQ(manager().getGameEntry(), entry);
    EXPECT_EQ(rt->cache->desk, desk);
    EXPECT_EQ(manager().game, game);
    EXPECT_EQ(tablesOnScene(), 1) << "the table stays";
    EXPECT_EQ(errorNotices(), std::vector<int>{GC::NOTIFY_VOK_ERROR::INPUT_DESK_FAIL});
    EXPECT_EQ(*toasts, std::vector<std::string>{text("not_support_to_upgrade_tips")});
}

TEST_F(ModuleManagerTest, ReloadRebuildsTheViewAndCleaningDropsTheHandlersOnly) {
    manager().initGameEntry(50);
    ASSERT_TRUE(manager().createGameModule(50));
    auto view = table()->getView();
    // Cleaning affects the event bus alone; the view stays on the scene but hears nothing.
    manager().cleanAllGameEvent();
    EXPECT_FALSE(rt->zt.event.hasEvent(ET::NET_INPUT_GAME_EVT)) << "no push reaches the kept table";
    EXPECT_EQ(table()->getView(), view);

    manager().reloadGameView();
    EXPECT_NE(table()->getView(), view);
    EXPECT_EQ(tablesOnScene(), 1);
    // Exactly one push is expected: 0 would mean the handlers were not restored, 2 that they were
    // registered twice.
    rt->zt.event.dispatch<ET::NET_INPUT_GAME_EVT>(NetReply{});
    EXPECT_EQ(table()->pushes, 1) << "the rebuilt view registered the handlers again";

    // Removing takes only the view. The controller survives, which is what lets showGameView build
    // a view again without a new enter.
    manager().removeGameView();
    EXPECT_EQ(tablesOnScene(), 0);
    EXPECT_TRUE(manager().game) << "the controller stays without a view";
    manager().showGameView();
    EXPECT_EQ(tablesOnScene(), 1);
}

TEST_F(ModuleManagerTest, TheUpdateBringsTheStartScreenBack) {
    manager().initGameEntry(50);
    // The start screen must be gone first, or finding one afterwards would prove nothing.
    ASSERT_EQ(manager().hotUpdateController->getHotUpdateView(), nullptr);
    // An empty order is enough to bring the screen back, on the scene given to init.
    manager().startHotUpdate({});
    auto screen = manager().hotUpdateController->getHotUpdateView();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->getParent(), scene.get());
    EXPECT_EQ(screen->getLocalZOrder(), GC::HOT_UPDATE_ZORDER);
    EXPECT_TRUE(rt->globals.GAME_HOT_UPDATE);
}

TEST_F(ModuleManagerTest, TheStartScreenAsksWithThePromptOfTheOrderItFollows) {
    cache::PatchUpdate order;
    order.patch_status = GC::PATCH_STATUS::FORCE;
    order.update_prompt = "New cards!";
    manager().startHotUpdate(order);
    // The screen is fetched after the call, so it is the one that follows this order.
    auto screen = manager().hotUpdateController->getHotUpdateView();
    ASSERT_TRUE(screen);
    // The prompt label is looked up only after this call builds the tip; its text must come from
    // the order's update_prompt.
    screen->createLoadingTipUI(10, [] {});
    auto* tip = dynamic_cast<eng::ui::Text*>(screen->widget("lbl_update_tip"));
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->getString(), "New cards!");
}

}  // namespace
}  // namespace rarov::test
