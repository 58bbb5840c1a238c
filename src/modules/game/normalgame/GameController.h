// The controller of the ordinary friend-room table (game type 50), and the base of the sit-and-go,
// tournament and Omaha controllers. It owns the table view and four sub-controllers made anew with
// every view (prompts, voice, insurance, dialogs), registers the handler of every table push and
// of every local request event, and is the only road from the table to the server: widgets, seats
// and dialogs raise events, and it sends each as one request whose number comes from the desk
// model's command map, so one controller serves every mode.
//
// Every push is applied in one order: the desk model, the state check against the push's
// fingerprint, then the table view. A failed check abandons the push and asks the global controller
// to query the desk again, which rebuilds the view and replays the reply as my own entry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "cache/ChatRecord.h"
#include "common/TableEventArgs.h"
#include "modules/game/AbstractGameController.h"
#include "modules/game/normalgame/neighbours/SubControllers.h"

namespace google::protobuf {
class Message;
}

namespace rarov {

class GameView;
class User;
class PromptController;
class DialogController;
struct NetReply;
namespace cache {
struct DeskUserInfo;
class Desk;
}  // namespace cache

class GameController : public AbstractGameController {
public:
    static constexpr const char* TAG = "GameController";
    // The pause before the river on my entry, read by the settlement.
    static constexpr double kEntryRiverDelay = 1.4;
    // The hand start's timeline: antes whose flights report no more than the short flight are
    // waited for a second; the antes are gathered this long after their wait, the blinds come
    // this long after the gathering, and the deal this long after the blinds' wait.
    static constexpr double kShortFlight = 0.1;
    static constexpr double kShortFlightWait = 1;
    static constexpr double kAnteCollectDelay = 0.5;
    static constexpr double kAfterAnteCollect = 0.3;
    static constexpr double kDealAfterBlinds = 0.3;
    // The first turn comes this long after the deal; after a board deal, this long after it.
    static constexpr double kFirstTurnAfterDeal = 1;
    static constexpr double kTurnAfterBoard = 0.5;
    // The board push gathers the round's bets this far into the deal.
    static constexpr double kBoardCollectDelay = 0.3;
    // The straddle's wait when the start push names none.
    static constexpr int kDefaultStraddleWait = 3;
    // Cards shown after the hand turn this late (a folded player's after the pot is paid, and
    // this much more).
    static constexpr double kShowCardsDelay = 0.3;
    static constexpr double kShowFoldedCardsExtra = 0.2;

    // The table view; none before the first show and after removal.
    std::shared_ptr<GameView> view() const;
    std::shared_ptr<GameView> liveGameView() const;

    void cleanAllEvent() override;

    // ---- what the handlers read ----
    // My entry has been handled on the current view.
    bool desk_init_success = false;
    // The last fold I sent came from the turn timer.
    bool bolTimeOutToDrop = false;
    std::shared_ptr<PromptController> promptController;
    std::shared_ptr<TableVoice> voiceController;
    std::shared_ptr<TableInsurance> riskController;
    std::shared_ptr<DialogController> dialogController;

    // ---- overridable operations (the variant controllers replace them) ----
    virtual void checkMenu();
    virtual std::shared_ptr<GameView> createView();
    virtual std::shared_ptr<DialogController> createDialogController();
    virtual std::shared_ptr<TableInsurance> createRiskControl();
    virtual std::shared_ptr<TableVoice> createVoiceControl();
    virtual void processExchangeChipsReq(const ExchangeChipsReqArgs& args);
    void processInputGameEvt(const NetReply& reply) override;
    virtual void updateGameLeftTimeByInput();
    virtual void updateAutoPlayAndRank(const std::shared_ptr<User>&, const cache::DeskUserInfo&) {}
    virtual void processGameStartEvt(const NetReply& reply);
    // The second start push of a straddle hand: the deal begins.
    void processGameStartRealyEvt(const NetReply& reply);
    // A player straddled: the model and the check as for a bet, then the straddler's chips.
    void processStraddleEvt(const NetReply& reply);
    // My straddle record once my offer is over.
    void processSetStraddleEvt(const NetReply& reply);
    // My answer to the straddle offer.
    void setStraddleReq(const SetStraddleReqArgs& args);
    virtual bool checkMustSpend();
    virtual void showMaxCardsGroup(const std::shared_ptr<User>&) {}
    virtual void showGiveUpTips();
    virtual void doMySelfExitReason(const google::protobuf::Message& push);
    virtual void processResultEvt(const NetReply& reply);
    virtual void getExitActionRet(const NetReply& reply);
    virtual void requestSitdownByIndex(const UserReturnIndexArgs& args);
    void openProfitInDesk(const OpenProfitInDeskArgs& args) override;
    void handleRequestProfit() override;
    virtual void handleRspProfit(const NetReply& reply);
    void removeProfitInDesk() override;
    virtual void updateAutoPlay(bool) {}
    virtual void enterWaitingTips() {}
    virtual void showGamePrompt() {}
    virtual void handleAfterStandUp(std::optional<int> reason, bool lackMoney);
    virtual void handleAfterEnterDesk();
    virtual void showSitDownTip();
    // The exit notice of a finished event, for the variants.
    virtual void produceEventOverExitInfo(std::optional<int> gameType);

    // ---- pushes ----
    void processSitdownEvt(const NetReply& reply);
    void processStandUpEvt(const NetReply& reply);
    void processOpenSharedCardsEvt(const NetReply& reply);
    void processFllowEvt(const NetReply& reply);
    void processGiveUpEvt(const NetReply& reply);
    void processExitGameEvt(const NetReply& reply);
    void showUserCards(const NetReply& reply);

    // ---- notices ----
    void processUserChipsChangeEvt(const NetReply& reply);
    void processUpdateGoldEvt(const NetReply& reply);
    void processGameChatEvt(const NetReply& reply) override;
    void handleInteractPhiz(const NetReply& reply);
    void someoneUserCallTime(const NetReply& reply);
    void updateUsersCallTime(const NetReply& reply);
    void gameLeftTimeTips(const NetReply& reply);
    void nofityChipsDetail(const NetReply& reply);
    void deskResetNtf(const NetReply& reply);
    void puaseDeskNotify(const NetReply& reply);
    void restartDeskNotify(const NetReply& reply);
    void gameRestartDeskNotify(const NetReply& reply);
    void settingDeskNotify(const NetReply& reply);
    void openRestShareCardsNotify(const NetReply& reply);
    void userStatusChangeNotify(const NetReply& reply);
    void notifyOccupySeat(const NetReply& reply);
    void deskHandsIndexNotify(const NetReply& reply);
    void userBeginGame(const NetReply& reply);
    void editUserPermiNotify(const NetReply& reply);
    void handleInvalidPoolNofity(const NetReply& reply);
    void handleDeskManagerNofity(const NetReply& reply);
    // A downloaded voice clip of another player is queued this long after it arrives.
    static constexpr float kVoiceQueueDelay = 1;
    // True for an http or https address on this host (and port).
    static bool voiceAddressAllowed(const std::string& url, const std::string& host);

    // ---- local requests ----
    void processFllowReq(const FollowReqArgs& args);
    void processGiveUpReq(const GiveUpReqArgs& args);
    void confirmFoldReq();
    void handleCallTime();
    void showCards(const ShowCardsReqArgs& args);
    void notifyServerStart();
    void checkChipToSetDown(const CheckChipToSetDownArgs& args);
    void processExitToOther(const MenuActionArgs& args);
    void processStandUpReq();
    void processExitReq(const ExitReqArgs& args);
    void reqOccupySeat(const OccupySeatReqArgs& args);
    void processChatReq(const ChatReqArgs& args);
    void choseIsNewHandBlind(const NewHandBlindArgs& args);
    void leaveDesk();
    void openRecordInDesk() override;

    // ---- local notices ----
    void changeButtonStatus(const ChangeButtonStatusArgs& args);
    void hideMyTurnsBnt();
    void backGroundHandler() {}
    void getInGroundHandler();
    void updateGameLeftTime(const DeskLeftTimeArgs& args);
    void notityProcessBatchResult(const BatchResultArgs& args);
    void notityAfterShowLeftCards();
    void updateDeskCardFormation(const DeskCardFormationArgs& args);
    void wifiSignalChangeNofify(const WifiSignalArgs& args);
    void updateActionLastTime(const ActionLastTimeArgs& args);
    void setBtnEnableWhenRisk(const BtnEnableWhenRiskArgs& args);
    void CheckMyHandCards();
    void resetRemarkName(const RemarkNameArgs& args);
    void updateCarryInfo();
    void onPlayingVoice(const PlayingVoiceArgs& args) override;
    void processPlayingVoiceNofity(const ChatNoticeArgs& args) override;
    void removeAllPlayingVoice() override;
    void setVoiseCanBeUsed() override;
    void removeRecordInDesk() override;
    void openFaceInDesk() override;
    void removeFaceInDesk() override;
    void openChatInDesk(const OpenChatInDeskArgs& args) override;
    void removeChatInDesk() override;

    // The seat widget and the desk record of a seated player; none without a view, for an absent
    // or -1 uin, or a player who is not seated.
    struct SeatedPlayer {
        std::shared_ptr<User> widget;
        std::shared_ptr<cache::DeskUserInfo> record;
    };
    std::optional<SeatedPlayer> getUserByCache(std::optional<std::int64_t> uin) const;

protected:
    GameController() = default;
    friend class IController;

    std::shared_ptr<IView> onInitView() override;
    void onInitModuleEvent() override;
    void onRemoveView() override;

    void initData();
    void initSubController(const std::shared_ptr<GameView>& view);
    void cleanSubController();

    // The fingerprint check of a push; a failure asks for the desk query and answers false.
    bool checkFingerprint(const google::protobuf::Message& msg, int cmd,
                          std::optional<std::int64_t> leaveOut = std::nullopt);
    // My own entry, told to the host once per desk entry.
    void notifyHostEntered();
    void myselfExitGame(const google::protobuf::Message& push);
    void otherExitGame(const google::protobuf::Message& push);
    void doMyselfExitNormalReason(const google::protobuf::Message& push);
    void processSitDownRsp(const NetReply& reply);
    void _gameStartActions();
    // The blinds' step of the start timeline, and the ante step before it.
    void blindStep();
    void anteStep();
    void checkUserHasCard();
    // The turn hand-off's action: the focus light turns to the seat (after my cards are checked,
    // on the first turn of a hand).
    std::function<void()> focusOn(std::weak_ptr<User> seat, bool checkCards = false);
    // Sends a table request by its command-map key; the reply goes to `onReply`.
    void sendRequest(std::string_view key, nlohmann::json body,
                     std::function<void(GameController&, const NetReply&)> onReply);
    void toastReplyError(const NetReply& reply, std::optional<std::string_view> fallbackKey = std::nullopt);
    // The straddle wait of the start push: the deal is held back when a straddle is offered to
    // me, and goes on at once otherwise.
    void straddleStep(double wait);
    // The offer is over for the table: the dialog "straddle" goes.
    void closeStraddleDialog();
    void showGPSConfilctDialog(const std::string& text);
    // The dialog "simpleTipsDialog" with these tips.
    static void openSimpleTips(SimpleTipsData data);
    // ... with a text alone, modal and the only one open.
    static void openModalTips(const std::string& text);
    bool isGPSAvailable();
    // The clip of a voice message through the voice cache; the log entry takes the file, and
    // another player's clip is queued for playback.
    void downloadVoice(const cache::VoiceData& voice, const std::string& url, bool mine);
    static std::shared_ptr<cache::Desk> desk();

private:
    // The seat I tapped, converted once, when the place was tapped.
    std::optional<SeatId> _chosenSeat;
    // The hand (the view's count) whose hole cards were dealt, so a straddle hand deals once.
    int _dealtHand = 0;
    // A straddle hand waits for its second start push or its wait, whichever comes first.
    struct StraddleWait {
        int hand = 0;
        bool realyArrived = false;  // the second start push came
        bool waiting = false;       // the blinds are in: the deal waits on the push or the time
    };
    StraddleWait _straddle;
};

}  // namespace rarov
