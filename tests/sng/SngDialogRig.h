// A sit-and-go table for the contest's dialogs and ranking panel, built as the module manager
// builds a table: the ordinary controller and view with the sit-and-go desk model, dialog manager
// and ranking panel put in through their factory hooks, and the statistics reply stored as the
// sit-and-go store takes it. The server's pushes go to the bus as the server link hands them, and
// every request is recorded by a fake link that the test answers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "acts/ActsTouch.h"
#include "acts/FakeNet.h"
#include "cache/Cache.h"
#include "cache/desk/SNGDesk.h"
#include "common/SK.h"
#include "common/Util.h"
#include "eng/KeyValueStore.h"
#include "game/TableFixture.h"
#include "modules/game/normalgame/GameEntry.h"
#include "modules/game/snggame/dialog/SNGDialogController.h"
#include "modules/game/snggame/vokcomponents/ProfitInDeskSNG.h"
#include "net/NetReply.h"

namespace rarov::test {

class SngRigView : public GameView {
public:
    std::shared_ptr<BaseDeskLayer> getProfitInDeskClass() override { return ProfitInDeskSNG::make(); }

protected:
    // A contest has no buy-in maximum, so the too-many-chips toast stays blank, as at the
    // sit-and-go table.
    eng::ErrorOr<void> init() override {
        ENG_TRY_VOID(GameView::init());
        table::rt().gameTxt->set("gameCheckChipToSetTxt", "");
        return {};
    }
};

class SngRigController : public GameController {
public:
    std::shared_ptr<GameView> createView() override {
        auto made = AbstractGameView::create<SngRigView>();
        return made ? std::static_pointer_cast<GameView>(*made) : nullptr;
    }
    std::shared_ptr<DialogController> createDialogController() override {
        return IController::make<SNGDialogController>();
    }
    void handleRspProfit(const NetReply& reply) override {
        if (reply.ret != 0) {
            GameController::handleRspProfit(reply);
            return;
        }
        table::rt().cache->profit.updateSNGWithData(reply.model.get());
        if (auto v = liveGameView()) v->updateProfitData();
    }
};

class SngRigEntry : public GameEntry {
public:
    std::shared_ptr<cache::Desk> createDesk() override {
        return cache::Desk::create<cache::SNGDesk>(Runtime::current().cache->deskContext());
    }
    std::shared_ptr<AbstractGameController> createGameController() override {
        return IController::make<SngRigController>();
    }
};

class SngDialogRig : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        if (HasFatalFailure()) return;
        rt->keyValueStore->setBoolForKey(SK::IS_GUIDED, true);
        manager().registerGameEntry(50, [] { return std::make_shared<SngRigEntry>(); });
        manager().initGameEntry(50);
        manager().gameEntry.reset();
        ASSERT_TRUE(manager().createGameModule(50));
        net = std::make_unique<FakeNet>(*rt);
        ASSERT_TRUE(sng()) << "the table has no sit-and-go desk";
    }
    void TearDown() override {
        net.reset();
        TableFixture::TearDown();
    }

    std::shared_ptr<cache::SNGDesk> sng() const { return std::dynamic_pointer_cast<cache::SNGDesk>(desk()); }
    std::shared_ptr<SNGDialogController> dialogs() const {
        return std::dynamic_pointer_cast<SNGDialogController>(controller()->dialogController);
    }

    // My entry at a sit-and-go table of `seats` seats paying `prizes` (first, second, third; 0
    // pays nothing) for the room's `fees`, with the players as `users` entries and `extra` fields of
    // the push.
    void sngEnter(int seats, const std::string& prizes, const std::string& users, const std::string& extra = "",
                  const std::string& fees = "entry_fee: 1000 serve_fee: 100") {
        pushMessage(ET::NET_INPUT_GAME_EVT, CMD::INPUT_GAME_EVT, "EvtDeskUserEnter",
                    "roomid: 9 deskid: 7788 status: 0 next_uin: -1 seat_limit: " + std::to_string(seats) +
                        " op_uin: " + std::to_string(kRigUin) + " " + users + "conf { sng_room_conf { " + fees +
                        " init_chips: 1500 raise_interval: 300 reward_list { seat_limit: " + std::to_string(seats) +
                        " " + prizes +
                        " } } } sng { level { level: 3 small_blind: 20 big_blind: 40 } contest_status: 1 } " + extra);
        advance(0.2);
    }
    static std::string user(std::int64_t uin, int seat, const std::string& nick, int status = 1020, int rank = 0) {
        return "users { uin: " + std::to_string(uin) + " seatid: " + std::to_string(seat) + " nick: '" + nick +
               "' chips: 1500 status: " + std::to_string(status) +
               (rank > 0 ? " game_rank: " + std::to_string(rank) : "") + " } ";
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
        return d ? std::dynamic_pointer_cast<T>(d->widgetNamed(widgetName)) : nullptr;
    }
    std::string textOf(const std::string& dialogName, const std::string& widgetName) const {
        auto w = widget(dialogName, widgetName);
        return w ? shownText(*w) : "(no " + widgetName + ")";
    }

    std::unique_ptr<FakeNet> net;
};

}  // namespace rarov::test
