// A tournament table for the menu, the purchase window and the result dialog, built as the module
// manager builds a table: the ordinary controller and view with the tournament desk model, the
// tournament dialog manager and the tournament menu put in through their factory hooks. The
// server's pushes go to the bus as the server link hands them; every request is recorded by a
// fake link that the test answers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "acts/ActsTouch.h"
#include "acts/FakeNet.h"
#include "cache/Cache.h"
#include "cache/desk/MTTDesk.h"
#include "common/SK.h"
#include "eng/KeyValueStore.h"
#include "game/TableFixture.h"
#include "modules/game/mttgame/components/MenuMTT.h"
#include "modules/game/mttgame/dialog/MTTDialogController.h"
#include "modules/game/normalgame/GameEntry.h"
#include "modules/game/normalgame/dialog/SimpleTipsDialog.h"
#include "net/NetReply.h"

namespace rarov::test {

class MttRigView : public GameView {
public:
    std::shared_ptr<Menu> createMenu() override {
        return Menu::create<MenuMTT>({eng::bindWeak(weakSelf(), [](GameView& v) { v.hideMenu(); })});
    }
};

class MttRigController : public GameController {
public:
    std::shared_ptr<GameView> createView() override {
        auto made = AbstractGameView::create<MttRigView>();
        return made ? std::static_pointer_cast<GameView>(*made) : nullptr;
    }
    std::shared_ptr<DialogController> createDialogController() override {
        return IController::make<MTTDialogController>();
    }
};

class MttRigEntry : public GameEntry {
public:
    std::shared_ptr<cache::Desk> createDesk() override {
        return cache::Desk::create<cache::MTTDesk>(Runtime::current().cache->deskContext());
    }
    std::shared_ptr<AbstractGameController> createGameController() override {
        return IController::make<MttRigController>();
    }
};

// A player of the entry push.
struct MttRigPlayer {
    std::int64_t uin;
    int seat;
    std::int64_t chips = 1000;
    int status = 1020;
};

class MttDialogRig : public TableFixture {
protected:
    static constexpr std::int64_t kEventId = 5301;

    void SetUp() override {
        TableFixture::SetUp();
        if (HasFatalFailure()) return;
        rt->keyValueStore->setBoolForKey(SK::IS_GUIDED, true);
        manager().registerGameEntry(50, [] { return std::make_shared<MttRigEntry>(); });
        manager().initGameEntry(50);
        manager().gameEntry.reset();
        ASSERT_TRUE(manager().createGameModule(50));
        net = std::make_unique<FakeNet>(*rt);
        rt->zt.event.on<ET::GLOBAL_TOAST>([this](const ToastArgs& a) { toasts.push_back(a.txt); });
        ASSERT_TRUE(mtt()) << "the table has no tournament desk";
    }
    void TearDown() override {
        net.reset();
        TableFixture::TearDown();
    }

    std::shared_ptr<cache::MTTDesk> mtt() const { return std::dynamic_pointer_cast<cache::MTTDesk>(desk()); }
    std::shared_ptr<MTTDialogController> dialogs() const {
        return std::dynamic_pointer_cast<MTTDialogController>(controller()->dialogController);
    }

    // My entry at a tournament table: `conf` fields of the room (`mtt_conf`), `contest` fields of
    // the tournament part, the players (me first unless I watch) and `extra` fields of the push.
    void mttEnter(const std::vector<MttRigPlayer>& players, const std::string& conf, const std::string& contest = "",
                  const std::string& extra = "") {
        std::string users;
        for (const auto& p : players)
            users += "users { uin: " + std::to_string(p.uin) + " seatid: " + std::to_string(p.seat) + " nick: 'P" +
                     std::to_string(p.seat) + "' chips: " + std::to_string(p.chips) +
                     " status: " + std::to_string(p.status) + " } ";
        pushMessage(ET::NET_INPUT_GAME_EVT, CMD::INPUT_GAME_EVT, "EvtDeskUserEnter",
                    "roomid: 9 deskid: 8801 status: 0 next_uin: -1 seat_limit: 9 op_uin: " + std::to_string(kRigUin) +
                        " " + users + "cm_data { name: 'Night Cup' } mtt { event_id: " + std::to_string(kEventId) +
                        " mtt_conf { " + conf + " } " + contest + " } " + extra);
        advance(0.2);
    }
    static std::vector<MttRigPlayer> table(std::int64_t myChips = 1000, int myStatus = 1020) {
        return {{kRigUin, 0, myChips, myStatus}, {1002, 1}, {1003, 2}};
    }

    void open(const std::string& name, std::any data = {}) {
        DialogOpenParams p;
        p.name = name;
        p.data = std::move(data);
        rt->zt.event.dispatch<ET::OPEN_VIEW_DIALOG>(p);
        advance(0.2);
    }
    template <class T = DialogBase>
    std::shared_ptr<T> dialog(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(dialogs()->getViewByName(name));
    }
    template <class T = eng::ui::Widget>
    std::shared_ptr<T> widget(const std::string& dialogName, const std::string& widgetName) const {
        auto d = dialog(dialogName);
        return d ? std::dynamic_pointer_cast<T>(d->findDescendantByName(widgetName)) : nullptr;
    }
    std::string textOf(const std::string& dialogName, const std::string& widgetName) const {
        auto w = widget(dialogName, widgetName);
        return w ? shownText(*w) : "(no " + widgetName + ")";
    }
    bool visible(const std::string& dialogName, const std::string& name) const {
        auto w = widget(dialogName, name);
        return w && w->isVisible();
    }
    std::shared_ptr<SimpleTipsDialog> tipsBox() const {
        return std::dynamic_pointer_cast<SimpleTipsDialog>(dialogs()->getViewByName("simpleTipsDialog"));
    }

    std::unique_ptr<FakeNet> net;
    std::vector<std::string> toasts;
};

}  // namespace rarov::test
