// The table view of the ordinary friend room (game type 50), and the base of the sit-and-go,
// tournament and Omaha views. It builds the table from the layout files and is driven by direct
// calls from the table controller; game actions leave it only as events.
//
// Its work lies in a few objects that own their state and are reached through operations: the
// seat ring (seats, places, the ring's turn, meIndex), the dealer markers, the board and pots, the
// hand's time line (per-hand nodes, delayed steps, the deal and the collection), the settlement
// (the result roads, pay flights, runs, the rest of the board, the end report), the desk
// information panel (desk info, start button, waiting prompt, room clock), my turn's controls
// (action panel, pre-select toggles, time bank) and the chat around the table. The view builds
// and connects them and keeps the operations that the controller and the modes call; the
// virtual ones are the hooks a mode's view replaces, and the objects call them back through the
// view, so a mode's hook changes the road it belongs to.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cache/desk/DeskRecords.h"
#include "common/Seat.h"
#include "common/TableEventArgs.h"
#include "eng/WeakFactory.h"
#include "modules/game/AbstractGameView.h"
#include "modules/game/normalgame/HandTimeline.h"
#include "modules/game/normalgame/SeatRing.h"
#include "modules/game/normalgame/Settlement.h"
#include "net/NetReply.h"

namespace google::protobuf {
class Message;
}

namespace rarov {

class User;
class UserSeatBtn;
class UserInviteBtn;
class Dealer;
class BtnGameBegin;
class GameCountDownNode;
class DeskCards;
class GameChipHeaps;
class TotalChipsLabel;
class ForcusLight;
class DeviceStatus;
class GameUICheck;
class UiCheckTargets;
class ChatOutDesk;
class CheckLeftCardToast;
class ExpressionThrower;
class BoardAndPots;
class DealerMarkers;
class DeskInfoPanel;
class TurnControls;
class TableChat;
namespace cache {
struct DeskUserInfo;
}

class GameView : public AbstractGameView {
public:
    static constexpr const char* TAG = "GameView";

    // Layering on the view.
    static constexpr int FORCUSLIGHT_Z = 2;
    static constexpr int USER_LIST_Z = 3;
    // The focus light's turn time on the table.
    static constexpr float kFocusRollTime = 0.2f;
    static constexpr float kStandUpChipsFlight = 0.4f;

    using SeatSpot = SeatRing::SeatSpot;
    using Collection = HandTimeline::Collection;
    using Step = Settlement::Step;
    struct ShownHand {
        std::optional<SeatId> seatid;
        std::vector<int> cards;
    };

    ~GameView() override;

    std::weak_ptr<GameView> weakSelf();
    // The table layout's widgets.
    const table::LayoutRefs& layoutRefs() const { return refs(); }

    // ---- the view's objects ----
    SeatRing& seats() const { return *_seats; }
    HandTimeline& timeline() const { return *_timeline; }
    Settlement& settlement() const { return *_settlement; }
    BoardAndPots& boardAndPots() const { return *_centre; }
    DeskInfoPanel& deskInfo() const { return *_deskInfo; }
    TurnControls& turnControls() const { return *_turn; }
    TableChat& chat() const { return *_chat; }

    // ---- seats and places ----
    void initUser();
    virtual void userEnter(std::optional<std::int64_t> uin);
    void sitDown(std::optional<std::int64_t> uin);
    virtual void userStandUp(std::optional<SeatId> seat);
    void userExit(std::optional<std::int64_t> uin);
    void userGiveUp(std::optional<std::int64_t> uin);
    void update(std::optional<std::int64_t> uin);
    void adjustByMyselfStand();
    void adjustByMyselfSitDown();
    void updateUser(const cache::DeskUserInfo& rec);
    std::shared_ptr<User> getUser(std::optional<SeatId> seat) const;
    std::shared_ptr<User> getUserWidgetByUin(std::optional<std::int64_t> uin, bool all = false) const;
    std::optional<SeatPlace> getUserIndex(std::optional<SeatId> seat) const;
    std::optional<SeatId> getRightIndex(SeatPlace place) const;
    void updateMeIndex();
    std::optional<SeatId> getMeIndex() const;
    std::vector<std::shared_ptr<cache::DeskUserInfo>> placeableUsers() const;
    virtual void showSeatDownBtn();
    void updateInviteFriendBtn();
    void rollSeat();
    bool stopRollSeat();
    bool isRollingSeat() const;
    // The chips check's answer; `seat` is the seat chosen when the place was tapped.
    void checkChipToSetDown(std::optional<std::int64_t> chips, std::optional<SeatId> seat);
    float updateDealer();
    void updateAndVisibleSAndBWidget(bool show, bool repositionOnly = false);
    void updatePlayersTag();
    static std::vector<SeatSpot> seatSpots(int n, eng::Size win, eng::Size seat);

    // ---- the board and the pot ----
    void initDeskCard();
    void clearTable();
    int getDeskCardNum() const;
    int getDeskCardsFanPaiIndex() const;
    void setTotalChips(std::optional<std::int64_t> amount = std::nullopt);
    void removeTotalChips();
    void resetChipHeap();
    DeskCards* deskCards() const;
    GameChipHeaps& chipHeaps() const;
    TotalChipsLabel* potLabel() const;

    // ---- the hand's steps ----
    // Runs the function after the delay as an action on the view.
    void delayRun(float seconds, std::function<void()> fn);
    // A step of the current hand: the next hand start cancels it.
    void handDelayRun(double seconds, std::function<void()> fn);
    // The hand the view shows, counted from 1 at every hand start.
    int handNumber() const;
    eng::Node* getGameStartNode();
    void stopGameStartActionNode();
    void clearAllActionNode();
    void addTimerDelay(float seconds, const std::shared_ptr<User>& widget, std::function<void()> fn);
    void clearTimerNode();
    void setActionLastTime(const std::string& name, double lastTime);
    void updateActionLastTime(const ActionLastTimeArgs& args);
    // The remaining time of the chip flights the bets started.
    double getDelayCollectChipsLastTime() const;
    // The seconds the last collection of the bets flies.
    double getDelayPayChipsLastTime() const;
    double getRiverDelay() const;
    void setRiverDelay(double seconds);
    // Clears what the last hand left, before a new hand's start push reaches the model.
    void gameClearAll();
    double giveDeskCard(const std::vector<int>& cards, std::function<void(int index)> callback,
                        std::optional<double> collectDelay);
    double giveUser2Card(bool noAnimation);
    bool checkMySelfHasCard() const;
    // Every seat's bet stack flies into the pot; the seconds it takes.
    double collectChipToDesk();
    double collectChipToDesk(const Collection& record);
    // The insurance layer opens after the bets are collected: after 1.2 s (2 s when a bet-detail
    // push came this hand) the bets fly into the pot when that push came, and `step` runs once
    // they are in; then the listed players' hole cards turn up at their seats.
    virtual void popRiskAfterCollectChips(std::function<void()> step, const std::vector<ShownHand>& players);
    void showAtChangAllCards(const std::vector<ShownHand>& users);
    bool checkShowDownStage() const;
    virtual void resetUsersStatus();
    void updateDeskCardFormation(int index);
    void deskResetNtf();
    void updateAthorityStatus(std::optional<std::int64_t> uin);
    void notifyOccupySeat(const google::protobuf::Message& notice);
    void interactPhizAnimation(std::optional<std::int64_t> from, std::optional<std::int64_t> to, int id,
                               const std::optional<std::string>& nick, const std::optional<std::string>& openid);
    // The hand-record panel takes the new counts when it exists; otherwise the record store's
    // page is fetched.
    void updateRecordInDeskPageCounts();
    void setNotifyNoNeedBuyInsurance(bool on);
    bool isNotifyNoNeedBuyInsurance() const;

    // ---- my turn ----
    ForcusLight& getForcusLight();
    void hideForcusLight();
    void setForcusLightAngle(const std::shared_ptr<User>& widget);
    ForcusLight* forcusLight() const { return _forcusLight.get(); }
    void updateMyTurnsButton(const TurnButtonArgs& args);
    void updateOtherButton(const TurnButtonArgs& args);
    void hideMyTurnsBt(bool flag = false);
    void hideOtherTurnsButton();
    void hideAddMoneyView();
    void resetNotMyTurnsVisible();
    void setMyTurnsBtVisible(bool visible);
    virtual bool shouldHideOperButton() const { return false; }
    void pushUpMyself();
    void initCallTime();
    void setCallTimeVisible();
    void updateCallTimeStatus(bool ignored = false);
    void updateCallTimeWithUsed(std::optional<std::int64_t> uin, double secondsLeft, int count);
    int getOperatorRemainTime() const;
    void resetShowCardBtn();
    void setShowCardType(int type);
    void resetSomeVariable();
    // My action panel is up.
    bool isMyselfOperator() const;
    // The pot limit of an Omaha table applies to my raises (the Omaha view sets it as it is built).
    bool isOmahaView() const;
    void setOmahaView(bool on);

    // ---- the end of a hand ----
    // One settlement pass: the first on the result, a second ordinary one after a board's runs.
    virtual void processGameOver(const NetReply& result);
    virtual void riskBiling();
    // Insurance pay-outs: the tips at once, a flight per paying claim at 1, 3, 5 ... s; then the
    // step, after the last flight's start. Returns that start.
    double showCoinActions(std::optional<Step> step = std::nullopt);
    void flyChipsAfterWinInsurance(const std::shared_ptr<User>& widget, std::int64_t gold);
    void showAndUpdateUser(double time = 0);
    // The hand's board runs several times: the result push says so before the pass.
    void setMultiCardGame(bool runs);
    void setTotalChipsDetailMulticard(std::vector<cache::ChipsDetailPtr> pots);
    // The run being settled, from 1; none before the first run's result.
    std::optional<int> settledRun() const;
    virtual void lightCards(const std::vector<int>& cards);
    virtual void checkStatusByBillingOver() {}
    virtual void updateAutoPlayAndRank(const std::shared_ptr<User>&, const cache::DeskUserInfo&) {}
    virtual void resetMyselfHandCardsLight() {}
    virtual void lightShareCard() {}
    virtual void resetUserHandCardsLight() {}
    virtual void OmahaMultiCardlightCards(const cache::DeskUserInfo&, const std::shared_ptr<User>&,
                                          std::optional<int>) {}
    virtual void processBatchResult(const BatchResultArgs& args);
    virtual void showLeftCardOnGameEnd();
    virtual void userCheckLeftCards();
    virtual void afterShowLeftCards();
    void showLeftCardToast(const std::string& txt);
    void removeLeftCardToast();
    CheckLeftCardToast* leftCardToasts() const { return _leftCardToasts.get(); }

    // ---- panels, self-check, chat ----
    // Makes the self-check (the Omaha view makes its own kind).
    virtual void initUICheck();
    // True when a fatal mismatch forced a refresh of the table.
    bool doUICheck(std::initializer_list<int> kinds, const std::string& description = "");
    // The self-check runs (true by default); off switches every check off.
    void setUiCheckEnabled(bool on) { _uiCheckOn = on; }
    GameUICheck* uiCheck() const { return _uiCheck.get(); }
    void updateChatRedDot(std::optional<std::int64_t> uin, bool reset);
    void updateChatOrVoice(const ChatNoticeArgs& item);
    ChatOutDesk* chatStrip() const;
    void onReomveView();
    void onPlayingVoice(const PlayingVoiceArgs& voice) override;
    void removeAllPlayingVoice() override;
    virtual void updatePlayerProfitRank();
    void setBottomBtnVisible();
    virtual void handleAfterEnterDesk();
    void updateProfitData();
    virtual void initLeftCardBtn();
    void isShowLeftCardBtn(bool show);
    void setGameReBackFlag(bool flag);
    bool getGameReBackFlag() const;
    void setBtnEnabledWhenRisk(bool enabled);
    // The table-information panel, hidden while my action panel is up.
    eng::ui::Widget* gameInfoPanel() const;
    void updateCarryInfo() { updateCarryLbl(); }

    // ---- desk information, start button, waiting prompt, room clock ----
    virtual void updateDeskTxtInfo();
    virtual void updateCarryLbl();
    virtual void initGameBeginBtn();
    virtual void setPanelCardKuangVisible(bool visible);
    void hideBtnBeign();
    // Shows or hides the start button by who runs the room (creator or manager).
    void refreshGameBeginBtn();
    virtual void showWaitStartGame(std::optional<bool> flag = std::nullopt);
    // The sit-and-go and tournament views show a text of theirs as the middle prompt.
    virtual void showWaitStartGame(const std::string& text);
    void hideWaitStartGame();
    void updateGameLeftTime(std::int64_t seconds);
    void removeGameCountDown();
    void setGameCountDownTime(std::int64_t seconds);
    void stopGameCountDown();
    // The room's remaining seconds as last read from the model.
    std::optional<std::int64_t> remainTime() const;
    void setRemainTime(std::optional<std::int64_t> seconds);
    void initDeviceStatus(const std::string& name) override;

    // ---- hooks the mode views fill ----
    virtual void changeLoGo() {}
    virtual void initAutoPlay() {}
    virtual bool hasDeskStageInfo() const { return false; }
    virtual bool hasDeskLevelInfo() const { return false; }
    virtual void showMaxCardsGroup(const std::shared_ptr<User>&) {}
    virtual eng::ErrorOr<std::shared_ptr<User>> getGameUserClass(std::shared_ptr<eng::ui::Widget> node, SeatPlace index,
                                                                 int hashIndex, int total);
    virtual eng::ErrorOr<std::shared_ptr<User>> getMyselfUserClass(std::shared_ptr<eng::ui::Widget> node,
                                                                   SeatPlace index, int hashIndex, int total);
    std::shared_ptr<Menu> createMenu() override;
    // The room statistics panel (also the Omaha table's).
    std::shared_ptr<BaseDeskLayer> getProfitInDeskClass() override;
    // The hand-record side panel (swiped in from the right or opened by the table's button).
    std::shared_ptr<BaseDeskLayer> getRecordInDeskClass() override;
    // The chat panel and the emoji picker.
    std::shared_ptr<BaseDeskLayer> getChatInDeskClass() override;
    std::shared_ptr<BaseDeskLayer> getFaceInDeskClass() override;

    // ---- what the seats, tests and the controller read ----
    int getSeatLimit() const;
    const std::vector<std::shared_ptr<User>>& rightUsers() const;
    // The seat widget at a place; none outside the table.
    std::shared_ptr<User> rightUser(SeatPlace place) const;
    const std::shared_ptr<User>& myInitselfWidget() const;
    const std::shared_ptr<User>& myselfWidget() const;
    const std::map<SeatId, std::shared_ptr<User>>& users() const;
    const std::vector<std::shared_ptr<UserSeatBtn>>& seatButtons() const;
    std::shared_ptr<UserSeatBtn> seatButton(SeatPlace place) const;
    const std::shared_ptr<UserInviteBtn>& inviteButton() const;
    const std::shared_ptr<Dealer>& dealerWidget() const;
    int getOldDealerIndex() const;
    BtnGameBegin* gameBeginButton() const;
    GameCountDownNode* countDown() const;
    const std::vector<SeatSpot>& places() const;
    const std::shared_ptr<eng::Node>& userLayer() const;

protected:
    GameView();
    friend class AbstractGameView;

    eng::ErrorOr<void> init() override;

    // The animator of thrown expressions.
    virtual std::unique_ptr<ExpressionThrower> makeExpressionThrower();
    // What a self-check of this view compares, and the check the view runs.
    std::shared_ptr<UiCheckTargets> uiCheckTargets();
    void setUiCheck(std::unique_ptr<GameUICheck> check);

private:
    void initDeskPool();

    std::unique_ptr<SeatRing> _seats;
    std::unique_ptr<DealerMarkers> _markers;
    std::unique_ptr<BoardAndPots> _centre;
    std::unique_ptr<HandTimeline> _timeline;
    std::unique_ptr<Settlement> _settlement;
    std::unique_ptr<DeskInfoPanel> _deskInfo;
    std::unique_ptr<TurnControls> _turn;
    std::unique_ptr<TableChat> _chat;
    std::unique_ptr<ForcusLight> _forcusLight;
    std::unique_ptr<DeviceStatus> _deviceStatus;
    std::unique_ptr<GameUICheck> _uiCheck;
    std::unique_ptr<CheckLeftCardToast> _leftCardToasts;
    std::shared_ptr<eng::ui::Widget> _btnRTRecord;
    std::shared_ptr<eng::ui::Widget> _panelShowLeftCards;
    bool _uiCheckOn = true;
};

}  // namespace rarov
