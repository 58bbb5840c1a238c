// The controller of the sit-and-go table (game type 51): the ordinary table's controller with the
// contest's notices and requests (auto play, the blind raise, the end of the contest, the contest
// information and statistics), the blind clock and the prompt counting the missing players. What a
// contest has not (sitting down by choice, buying chips, settling up) is switched off by empty
// hooks; everything else goes the ordinary road. The tournament controller derives from this one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "modules/game/normalgame/GameController.h"

namespace rarov {

class SNGameView;
namespace cache {
class SNGDesk;
}

class SNGameController : public GameController {
public:
    static constexpr const char* TAG = "SNGameController";

    // ---- the ordinary hooks, as a contest fills them ----
    std::shared_ptr<GameView> createView() override;

    // The contest's dialogs join the ordinary ones.
    std::shared_ptr<DialogController> createDialogController() override;

    void updateGameLeftTimeByInput() override;
    void processGameStartEvt(const NetReply& reply) override;
    void updateAutoPlay(bool flag) override;
    void updateAutoPlayAndRank(const std::shared_ptr<User>& seat, const cache::DeskUserInfo& record) override;
    void enterWaitingTips() override;
    void showGiveUpTips() override;
    void getExitActionRet(const NetReply& reply) override;
    void handleRequestProfit() override;
    void handleRspProfit(const NetReply& reply) override;
    // A contest seats its players itself and has no buy-in nor settling up.
    void requestSitdownByIndex(const UserReturnIndexArgs&) override {}
    void processExchangeChipsReq(const ExchangeChipsReqArgs&) override {}
    void checkMenu() override {}

    // ---- the contest ----
    // Registers the contest's server notices; the tournament registers its own instead.
    virtual void initMatchModuleEvent();
    virtual void processRaiseBlindEvt(const NetReply& reply);
    void matchAutoPlayReq();
    void matchExitAutoPlayReq();
    void matchAutoPlayNotify(const NetReply& reply);
    void matchExitAutoPlayNotify(const NetReply& reply);
    void processContestOverEvt(const NetReply& reply);
    // A modal box with OK alone; OK tells the host the table is left for `reason`.
    void showEventCancelDialog(int reason, const std::string& text);
    void openSNGameInfoLayer();

    std::shared_ptr<SNGameView> sngView() const;

protected:
    SNGameController() = default;
    friend class IController;

    void onInitModuleEvent() override;
    // The blind clock: the seconds to the next raise, the whole level when the model says 0.
    void restartBlindClock();
    static std::shared_ptr<cache::SNGDesk> sngDesk();
};

}  // namespace rarov
