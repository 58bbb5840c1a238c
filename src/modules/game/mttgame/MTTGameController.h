// The controller of the tournament table (game type 53): the sit-and-go controller with the
// tournament's notices in place of the sit-and-go ones (blind raises, contest status, final
// result, players' operations, the money, table moves, ranks, breaks, the blind clock stopping,
// lost rebuys, the table number and the remaining purchases), the tournament information and
// statistics, the automatic rebuy or add-on window after I bust, and the exits a tournament has
// (moved away, cancelled, over).
//
// It keeps no state of its own: what it learns goes to the desk model or, for news that waits
// until I can see it (in the money, final table, hand for hand, my table broken up), to the
// pending flags of the login, which outlive a table move that rebuilds this controller.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "modules/game/snggame/SNGameController.h"

namespace rarov {

class MTTGameView;
namespace cache {
class MTTDesk;
class MttFlag;
}  // namespace cache

class MTTGameController : public SNGameController {
public:
    static constexpr const char* TAG = "MTTGameController";
    // A longer countdown than a day, or a longer rank list, is a bad push.
    static constexpr int kMaxSeconds = 24 * 3600;
    static constexpr std::size_t kMaxRanks = 10000;
    // More remaining rebuys or add-ons than this is a bad count: it is held at this.
    static constexpr int kMaxPurchases = 1000;
    // Names and nicks the server sends are cut to this many characters before they are shown.
    static constexpr std::size_t kMaxNameChars = 40;

    // ---- the table's hooks, as a tournament fills them ----
    std::shared_ptr<GameView> createView() override;
    std::shared_ptr<DialogController> createDialogController() override;
    void processInputGameEvt(const NetReply& reply) override;
    void processGameStartEvt(const NetReply& reply) override;
    void processRaiseBlindEvt(const NetReply& reply) override;
    void updateGameLeftTimeByInput() override;
    bool checkMustSpend() override;
    void updateAutoPlayAndRank(const std::shared_ptr<User>& seat, const cache::DeskUserInfo& record) override;
    void enterWaitingTips() override {}
    void showGamePrompt() override {}
    void showSitDownTip() override {}
    void handleAfterStandUp(std::optional<int> reason, bool lackMoney) override;
    void doMySelfExitReason(const google::protobuf::Message& push) override;
    void produceEventOverExitInfo(std::optional<int> gameType) override;
    void handleRspProfit(const NetReply& reply) override;
    // The sit-and-go notices are not a tournament's: its own take their place.
    void initMatchModuleEvent() override;

    // ---- the tournament's notices ----
    void openMTTGameInfoLayer();
    void processEventMyResultEvt(const NetReply& reply);
    void showMyResultEvt();
    void processEventStatusNtf(const NetReply& reply);
    void setFlagByStatusChange(std::optional<int> status);
    void processEventStatusChangedEvt(const NetReply&) {}
    void processUserOpEvt(const NetReply& reply);
    void processInTheMoneyEvt(const NetReply& reply);
    void processMergeToMergeUser(const NetReply& reply);
    void eventRankChangedNotify(const NetReply& reply);
    void eventMttMidRestNotify(const NetReply& reply);
    void eventMttStopBindTimeNotify(const NetReply& reply);
    void processMttLoseRebuyAddonNotify(const NetReply& reply);
    void processMttGameDeskNumNotify(const NetReply& reply);
    void processMttRebuyAddonNotify(const NetReply& reply);
    // Modal boxes with OK alone; OK tells the host the table is left.
    void showDepartDeskDialog();
    void showMTTEventCancelDialog(int reason, const char* textKey);

    std::shared_ptr<MTTGameView> mttView() const;

protected:
    MTTGameController() = default;
    friend class IController;

    static std::shared_ptr<cache::MTTDesk> mttDesk();
    static cache::MttFlag* flags();
    // The tournament's name as shown in a box, cut; empty without one.
    static std::string eventName();
};

}  // namespace rarov
