// A tournament table for the information dialog and the ranking panel, built as the module manager
// builds a table: the ordinary controller and view with the tournament desk model, a dialog
// manager that knows "rewardmtt" and the ranking panel put in through the factory hooks, and the
// statistics reply and push stored as the tournament store takes them. The server's pushes go to
// the bus as the server link hands them; every request is recorded by a fake link that the test
// answers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "acts/FakeNet.h"
#include "cache/Cache.h"
#include "cache/ServerMessages.h"
#include "cache/desk/MTTDesk.h"
#include "common/SK.h"
#include "eng/KeyValueStore.h"
#include "game/TableFixture.h"
#include "modules/game/mttgame/dialog/RuleRewardMTT.h"
#include "modules/game/mttgame/vokcomponents/MTTProfitInDesk.h"
#include "modules/game/normalgame/GameEntry.h"
#include "modules/game/snggame/dialog/SNGDialogController.h"
#include "net/NetReply.h"

namespace rarov::test {

class MttInfoRigDialogs : public SNGDialogController {
protected:
    MttInfoRigDialogs() = default;
    friend class IController;
    void init() override {
        SNGDialogController::init();
        registerDialogClass({{"rewardmtt", DialogBase::factory<RuleRewardMTT>()}});
    }
};

class MttInfoRigView : public GameView {
public:
    std::shared_ptr<BaseDeskLayer> getProfitInDeskClass() override { return MTTProfitInDesk::make(); }

protected:
    // A tournament has no buy-in maximum, so the too-many-chips toast stays blank.
    eng::ErrorOr<void> init() override {
        ENG_TRY_VOID(GameView::init());
        table::rt().gameTxt->set("gameCheckChipToSetTxt", "");
        return {};
    }
};

class MttInfoRigController : public GameController {
public:
    std::shared_ptr<GameView> createView() override {
        auto made = AbstractGameView::create<MttInfoRigView>();
        return made ? std::static_pointer_cast<GameView>(*made) : nullptr;
    }
    std::shared_ptr<DialogController> createDialogController() override {
        return IController::make<MttInfoRigDialogs>();
    }
    void handleRspProfit(const NetReply& reply) override {
        if (reply.ret != 0) {
            GameController::handleRspProfit(reply);
            return;
        }
        table::rt().cache->profit.updateWitMTTData(reply.model.get());
        if (auto v = liveGameView()) v->updateProfitData();
    }

protected:
    void onInitModuleEvent() override {
        GameController::onInitModuleEvent();
        addModuleEvent<ET::NET_MTT_PERIODSTAT_CHANGED_NOTIFY>(
            with<MttInfoRigController>([](MttInfoRigController& c, const NetReply& r) { c.handleRspProfit(r); }));
    }
};

class MttInfoRigEntry : public GameEntry {
public:
    std::shared_ptr<cache::Desk> createDesk() override {
        return cache::Desk::create<cache::MTTDesk>(Runtime::current().cache->deskContext());
    }
    std::shared_ptr<AbstractGameController> createGameController() override {
        return IController::make<MttInfoRigController>();
    }
};

class MttInfoRig : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        if (HasFatalFailure()) return;
        rt->keyValueStore->setBoolForKey(SK::IS_GUIDED, true);
        manager().registerGameEntry(50, [] { return std::make_shared<MttInfoRigEntry>(); });
        manager().initGameEntry(50);
        manager().gameEntry.reset();
        ASSERT_TRUE(manager().createGameModule(50));
        net = std::make_unique<FakeNet>(*rt);
        ASSERT_TRUE(mtt()) << "the table has no tournament desk";
    }
    void TearDown() override {
        net.reset();
        TableFixture::TearDown();
    }

    std::shared_ptr<cache::MTTDesk> mtt() const { return std::dynamic_pointer_cast<cache::MTTDesk>(desk()); }

    // My entry at a tournament table at blind `level`, with the room's `conf` (fields of
    // `mtt_conf`), `extra` fields of the push and `part` fields of its tournament part.
    void mttEnter(int level, const std::string& conf = "", const std::string& extra = "",
                  const std::string& part = "") {
        pushMessage(ET::NET_INPUT_GAME_EVT, CMD::INPUT_GAME_EVT, "EvtDeskUserEnter",
                    "roomid: 9 deskid: 7788 status: 0 next_uin: -1 seat_limit: 9 op_uin: " + std::to_string(kRigUin) +
                        " users { uin: " + std::to_string(kRigUin) +
                        " seatid: 0 nick: 'me' chips: 1500 status: 1020 } mtt { event_id: 7 level { level: " +
                        std::to_string(level) + " small_blind: 10 big_blind: 20 } mtt_conf { " + conf + " } " + part +
                        " } " + extra);
        advance(0.2);
    }
    // The information reply as the controller stores it before it opens the dialog.
    void storeInfo(const std::string& text) {
        auto msg = serverMessage("MttContestInfoRsp", text);
        ASSERT_TRUE(msg);
        mtt()->updateMTTGameInfo(msg.get());
    }

    void open(const std::string& name) {
        DialogOpenParams p;
        p.name = name;
        rt->zt.event.dispatch<ET::OPEN_VIEW_DIALOG>(p);
        advance(0.2);
    }
    std::shared_ptr<SNGDialogController> dialogs() const {
        return std::dynamic_pointer_cast<SNGDialogController>(controller()->dialogController);
    }
    std::shared_ptr<RuleRewardMTT> info() const {
        return std::dynamic_pointer_cast<RuleRewardMTT>(dialogs()->getViewByName("rewardmtt"));
    }

    std::unique_ptr<FakeNet> net;
};

}  // namespace rarov::test
