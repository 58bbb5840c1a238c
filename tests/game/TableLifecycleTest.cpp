// The table controller's lifecycle: its four sub-controllers made anew with every view at their
// z-orders and registered before it, the handlers dropped with the view or by cleanAllEvent, and
// what my own entry resets on a new desk.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/GameConstants.h"
#include "framework/log/Log.h"
#include "game/TableFixture.h"
#include "modules/game/normalgame/components/IButton.h"
#include "modules/game/normalgame/dialog/DialogController.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;

// A dialog manager that claims an id the table controller also serves.
class ClaimingDialogs : public DialogController {
public:
    // Static because the test never holds the manager that the controller makes through its
    // factory. The count outlives each instance, so a test must zero it before it dispatches.
    static inline int served = 0;

protected:
    // The base version is not called, so this override itself registers just these two ids.
    void onInitModuleEvent() override {
        addModuleEvent<ET::GAME_HIDE_MY_TURNS_BNT>([] { ++served; });
        addModuleEvent<ET::OPEN_VIEW_DIALOG>([](const DialogOpenParams&) { ++served; });
    }
};

// The claiming manager comes in through the ordinary factories: the entry makes this controller,
// and this controller makes the manager.
class ClaimingController : public GameController {
protected:
    std::shared_ptr<DialogController> createDialogController() override { return IController::make<ClaimingDialogs>(); }
};

class ClaimingEntry : public GameEntry {
public:
    std::shared_ptr<AbstractGameController> createGameController() override {
        return IController::make<ClaimingController>();
    }
};

class TableLifecycleTest : public TableFixture {};

TEST_F(TableLifecycleTest, TheSubControllersStandOnTheViewInOrderAndAreNewWithEveryView) {
    auto v = view();
    // One layer at each sub-controller's z-order, whichever class (inert or real) serves it.
    const std::vector<int> orders = {GC::PROMPT_MODULE_ZORDER, GC::VOICE_MODULE_ZORDER, GC::RISK_MODULE_ZORDER,
                                     GC::DIALOG_MODULE_ZORDER};
    // Children at other z-orders are skipped, and the rest keep the order in which the view lists
    // them. Comparing whole vectors makes a missing layer, a second layer at one z-order or a
    // swapped pair fail.
    std::vector<int> layers;
    for (const auto& c : v->getChildren())
        if (std::find(orders.begin(), orders.end(), c->getLocalZOrder()) != orders.end())
            layers.push_back(c->getLocalZOrder());
    EXPECT_EQ(layers, orders);

    auto c = controller();
    // Taken before the reload, so that the checks after it compare the same controller's old
    // sub-controllers with its new ones.
    const auto prompts = c->promptController;
    const auto dialogs = c->dialogController;
    enterPush(kRigUin, {{kRigUin, 0, "me"}});
    // The flag must be up first, or finding it down after the reload would prove nothing.
    ASSERT_TRUE(c->desk_init_success);
    manager().reloadGameView();
    EXPECT_NE(view(), v) << "a rebuilt view";
    EXPECT_NE(c->promptController, prompts);
    EXPECT_NE(c->dialogController, dialogs);
    EXPECT_FALSE(c->desk_init_success) << "until my entry is handled again";
    EXPECT_EQ(view()->getMeIndex(), std::nullopt) << "a new view places anew";
}

// Every build of the view says at debug level how long its public part, the seat template and
// the table's own part took.
TEST_F(TableLifecycleTest, BuildingTheViewLogsWhatItsPartsTook) {
    std::vector<std::string> blocks;
    rt->zt.log.setLogLvl(Log::DEBUG);
    rt->zt.log.setSink([&](const std::string& block) { blocks.push_back(block); });
    // The second pass shows that a rebuild logs its parts again, not just the first build after
    // the sink was set.
    for (int build = 1; build <= 2; ++build) {
        SCOPED_TRACE(build);
        // Without this the second pass would also count the first build's lines, and the list of
        // parts would hold six entries instead of three.
        blocks.clear();
        manager().reloadGameView();
        ASSERT_TRUE(view());
        std::vector<std::string> parts;
        for (const auto& b : blocks) {
            const auto took = b.find(" took ");
            if (took == std::string::npos || b.find("[GameView] ") == std::string::npos) continue;
            EXPECT_NE(b.find("\n[DEBUG]["), std::string::npos) << b;
            // 11 is the length of "[GameView] ". From "[GameView] init took 12.5 ms" the name is
            // cut as "init", the text up to " took ".
            const auto from = b.find("[GameView] ") + 11;
            parts.push_back(b.substr(from, took - from));
            // 6 is the length of " took ". The conversion stops at the space before "ms" and
            // throws if no number stands there, which also fails the test.
            const double ms = std::stod(b.substr(took + 6));
            EXPECT_GE(ms, 0) << b;
            EXPECT_NE(b.find(" ms", took), std::string::npos) << b;
        }
        // The order counts as well: "init" must be logged last, and a part logged twice fails.
        EXPECT_EQ(parts, (std::vector<std::string>{"the seat template", "initPublicModule", "init"}));
    }
}

TEST_F(TableLifecycleTest, AnIdBothRegisterIsServedByTheTableController) {
    manager().registerGameEntry(50, [] { return std::make_shared<ClaimingEntry>(); });
    manager().initGameEntry(50);
    manager().gameEntry.reset();
    ASSERT_TRUE(manager().createGameModule(50));
    // Zeroed once the module stands, so only the dispatches below are counted.
    ClaimingDialogs::served = 0;
    rt->zt.event.dispatch<ET::GAME_HIDE_MY_TURNS_BNT>();
    EXPECT_EQ(ClaimingDialogs::served, 0) << "the table controller registered after the dialog manager";
    // This half also proves that the claiming manager was really installed and its handlers are
    // live. Otherwise the zero above could just mean that it was never made.
    rt->zt.event.dispatch<ET::OPEN_VIEW_DIALOG>(DialogOpenParams{"supply"});
    EXPECT_EQ(ClaimingDialogs::served, 1) << "an id the table controller does not serve stays the manager's";
}

TEST_F(TableLifecycleTest, AfterCleanAllEventAPushChangesNeitherTheModelNorTheTable) {
    enterPush(kRigUin, {{kRigUin, 0, "me"}}, 6);
    manager().cleanAllGameEvent();
    // The same kind of push that would otherwise seat player 1001. With the handlers gone it must
    // reach neither the desk model nor the view.
    sitPush(1001, {{kRigUin, 0, "me"}, {1001, 2, "late"}});
    EXPECT_FALSE(desk()->getSitDownByUin(1001)) << "the model";
    EXPECT_EQ(shownPlaces(), std::vector<int>{}) << "the table" << dump();
    EXPECT_EQ(rt->zt.event.hasEvent(ET::NET_SIT_DOWN_EVT), false);
}

TEST_F(TableLifecycleTest, AnotherPlayersEntryBeforeMineIsDropped) {
    enterPush(1001, {{1001, 2, "early"}}, 6);
    EXPECT_FALSE(desk()->getSitDownByUin(1001)) << "the model is untouched";
    EXPECT_TRUE(view()->rightUsers().empty()) << "no seats before my entry";
    // The same player arrives again, this time in my own entry. Seats count from 0 and places from
    // 1, so his seat 2 is shown on place 3.
    enterPush(kRigUin, {{1001, 2, "early"}}, 6);
    EXPECT_EQ(nameAt(place(3)), "early");
}

TEST_F(TableLifecycleTest, ANewDeskEmptiesTheChatLogAndTheSameDeskKeepsIt) {
    cache::ChatRecord old;
    old.content = std::string("from the last room");
    rt->cache->chat.push_back(old);
    enterPush(kRigUin, {});
    EXPECT_TRUE(rt->cache->chat.empty()) << "a new desk";
    cache::ChatRecord hello;
    hello.content = std::string("hello");
    rt->cache->chat.push_back(hello);
    // The view is rebuilt between the two entries, so the log must survive the rebuild as well as
    // the repeated entry.
    manager().reloadGameView();
    enterPush(kRigUin, {});
    EXPECT_EQ(rt->cache->chat.size(), 1u) << "the same desk again (a re-query)";
}

TEST_F(TableLifecycleTest, RemovingTheViewClearsTheDeskIdsAndTheSettlingFlags) {
    enterPush(kRigUin, {});
    // Raised by hand after the entry, so that a lowered flag below can only come from removing the
    // view.
    desk()->setIsGameSettling(true);
    desk()->setIsMyGameSettling(true);
    manager().removeGameView();
    EXPECT_FALSE(desk()->getDeskId());
    EXPECT_FALSE(desk()->getRoomId());
    EXPECT_FALSE(desk()->getIsMyGameSettling());
    EXPECT_FALSE(rt->zt.event.hasEvent(ET::NET_INPUT_GAME_EVT));
}

TEST(IButtonTest, AWrapperClearsOrKeepsItsWidgetAndRunsItsCallbackOnATap) {
    auto kept = eng::ui::Button::create();
    kept->setTitleText("title");
    kept->addChild(eng::Node::create());
    // Both buttons start with the same title and child, so only the second argument differs: true
    // keeps them, and leaving it out clears them.
    auto wrapper = IButton::create(kept, true);
    EXPECT_EQ(kept->getTitleText(), "title");
    EXPECT_EQ(kept->getChildrenCount(), 1u);

    auto cleared = eng::ui::Button::create();
    cleared->setTitleText("title");
    cleared->addChild(eng::Node::create());
    auto other = IButton::create(cleared);
    EXPECT_EQ(cleared->getTitleText(), "");
    EXPECT_EQ(cleared->getChildrenCount(), 0u);

    int taps = 0;
    // The callback is handed the wrapper itself and reads the name at the tap, so the name may be
    // set after the callback, as here.
    other->setCallback([&](IButton& b) {
        ++taps;
        EXPECT_EQ(b.name, "send");
    });
    // The first value becomes the wrapper's name and the second its tag, both checked below.
    other->setName({"send", 3, std::nullopt});
    other->click();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(other->tag, 3);
    // No callback was set on this one, so the tap must simply pass without failing.
    wrapper->click();  // the default callback only logs
}

}  // namespace
}  // namespace rarov::test
