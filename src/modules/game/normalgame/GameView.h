// The table view of the ordinary friend room (game type 50), and the base of the sit-and-go,
// tournament and Omaha views. It builds the table from the layout files, owns every widget on it
// and is driven by direct calls from the table controller; game actions leave it only as events.
//
// Seats stand at fixed places on screen, numbered clockwise from place 1 at the bottom centre
// (`SeatPlace`); players are mapped onto them by their server seat (`SeatId`) with `meIndex`, the
// seat shown at place 1: my seat while I am seated, else the seat that was at the bottom while it
// stays free, else the watched player's, else seat 0. When I sit down elsewhere the ring of seats
// turns until I am at the bottom. Place and seat meet only in getUserIndex/getRightIndex.
//
// The widgets of the neighbouring issues (board, pots, focus light, action panels, time bank,
// self-check, chat strip, status bar) are reached through their role interfaces and made by the
// view's factory hooks; the seats, seat buttons, dealer button, desk information and the room
// clock are this view's own.
//
// A hand's timed steps run on nodes that the next hand start clears (the start node, the hand
// node, the turn hand-off node), so nothing of an old hand reaches a new one; a step that runs
// later looks its player up by uin when it runs and does nothing when the player is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/Seat.h"
#include "eng/Sprite.h"
#include "eng/WeakFactory.h"
#include "eng/ui/Text.h"
#include "modules/game/AbstractGameView.h"
#include "modules/game/normalgame/components/chip/GameChipHeaps.h"
#include "modules/game/normalgame/neighbours/ActionPanel.h"
#include "modules/game/normalgame/neighbours/ChatStrip.h"
#include "modules/game/normalgame/neighbours/FocusLight.h"
#include "modules/game/normalgame/neighbours/PotHeaps.h"
#include "modules/game/normalgame/neighbours/PotLabel.h"
#include "modules/game/normalgame/neighbours/StatusBar.h"
#include "modules/game/normalgame/neighbours/TableBoard.h"
#include "modules/game/normalgame/neighbours/TimeBankButton.h"
#include "modules/game/normalgame/neighbours/UiSelfCheck.h"
#include "net/NetReply.h"

namespace rarov {

class User;
class UserSeatBtn;
class UserInviteBtn;
class Dealer;
class BtnGameBegin;
class GameCountDownNode;
namespace cache {
struct DeskUserInfo;
}

class GameView : public AbstractGameView, public ChipHeapsView {
public:
    static constexpr const char* TAG = "GameView";

    // Layering on the view.
    static constexpr int DEALER_Z = 0;
    static constexpr int CHIP_HEAP_Z = 1;
    static constexpr int FORCUSLIGHT_Z = 2;
    static constexpr int USER_LIST_Z = 3;
    static constexpr int DESK_CARD_Z = 2;
    static constexpr int MOVEING_Z = 8;
    static constexpr int ZORDER_MY_BNT_LAYER = 100;
    // Action tags of the seat ring's turn: one per place.
    static constexpr int BEGIN_ROLL_USER_ACTION_TAG = 88776655;
    static constexpr int BEGIN_ROLL_SEAT_ACTION_TAG = 99887766;
    // One step of the ring's turn, from a place to the next.
    static constexpr float kRollStep = 0.15f;
    // The dealer button's speed in units per second.
    static constexpr float kDealerSpeed = 2000;
    // The focus light's turn time on the table.
    static constexpr float kFocusRollTime = 0.2f;
    static constexpr float kStandUpChipsFlight = 0.4f;
    // The desk information shows this long after it was filled.
    static constexpr float kDeskInfoDelay = 0.03f;
    static constexpr float kInfoLineStep = 30;
    static constexpr float kBlindsTimeGap = 72;
    static constexpr float kNameGroupGap = 20;

    // ---- the hand's timeline ----
    // Collected stacks wait this long (after an uncalled bet's flight back), then fly to the pot
    // in this long, on a node at this z.
    static constexpr double kCollectWait = 0.1;
    static constexpr float kCollectMove = 0.3f;
    static constexpr int kCollectZ = 2;
    // The board deal: card k of a push starts k steps after the first, which starts this late; a
    // flop card pauses (3 - k) steps plus this before it turns, a card dealt onto three or more
    // this long; the deal counts this per card. A turn after the flop in the same push waits one
    // second more, a river after the turn 0.8 s more, and insurance decisions before them add
    // their own pauses; a river alone leaves the settlement its pause.
    static constexpr double kBoardCardStep = 0.1;
    static constexpr double kBoardStart = 0.5;
    static constexpr double kBoardFlopPause = 0.3;
    static constexpr double kBoardLatePause = 0.4;
    static constexpr double kBoardReturnStep = 0.3;
    static constexpr double kLaterTurnWait = 1;
    static constexpr double kRiverAfterTurnWait = 0.8;
    static constexpr double kTurnRiskDelay = 1.3;
    static constexpr double kRiverRiskDelay = 2.6;
    static constexpr double kBothRiskRiverDelay = 3.8;
    static constexpr double kRiverAloneDelay = 1.4;
    // The hole-card deal: the k-th seat dealt starts k steps late; the deal lasts the last start
    // plus this tail plus a step per seated player.
    static constexpr double kDealSeatStep = 0.1;
    static constexpr double kDealTail = 0.8;

    // A place's position (the seat's lower-left corner) and its position class.
    struct SeatSpot {
        eng::Vec2 pos;
        int hashIndex = 1;
    };
    // The places of a table of n seats, in place order; none for n outside 1..9.
    static std::vector<SeatSpot> seatSpots(int n, eng::Size win, eng::Size seat);

    // ---- seats and places ----
    void initUser();
    void userEnter(std::optional<std::int64_t> uin);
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
    // The place a seat stands at; none without meIndex, for a seat limit outside 1..9 or a seat
    // outside the table.
    std::optional<SeatPlace> getUserIndex(std::optional<SeatId> seat) const;
    // The seat a place shows.
    std::optional<SeatId> getRightIndex(SeatPlace place) const;
    // Recomputes meIndex from the seated list.
    void updateMeIndex();
    std::optional<SeatId> getMeIndex() const { return _meIndex; }
    void setRealMySelf(const std::shared_ptr<User>& widget);
    virtual void showSeatDownBtn();
    void updateInviteFriendBtn();
    void rollSeat();
    bool stopRollSeat();
    bool isRollingSeat() const { return rollingSeat; }
    // The chips check's answer; `seat` is the seat chosen when the place was tapped.
    void checkChipToSetDown(std::optional<std::int64_t> chips, std::optional<SeatId> seat);
    float updateDealer();
    void updateAndVisibleSAndBWidget(bool show, bool repositionOnly = false);
    void updatePlayersTag();

    // ---- the hand's widgets (the parts the seats and the entry need) ----
    void initDeskCard();
    void clearTable();
    int getDeskCardNum() const;
    int getDeskCardsFanPaiIndex() const;
    void setTotalChips(std::optional<std::int64_t> amount = std::nullopt);
    void removeTotalChips();
    void resetChipHeap();
    void setPoolChipByChipHeap(std::int64_t amount) override;
    // A seat's bet stack flies into the pot; false when it had none.
    bool _userChipToDesk(const std::shared_ptr<User>& widget, float moveTime, std::function<void()> heapCallback,
                         bool ownSound, bool keepTag);
    void delayRun(float seconds, std::function<void()> fn) override;
    // A step of the current hand: the next hand start cancels it.
    void handDelayRun(double seconds, std::function<void()> fn);
    eng::Node* getHandNode();
    // The hand the view shows, counted from 1 at every hand start.
    int handNumber() const { return _handNumber; }
    eng::Node* getGameStartNode();
    eng::Node* getGameBilingNode();
    void stopGameStartActionNode();
    void clearAllActionNode();
    eng::Node* getEndDelayNode();
    void endNodeDelay(float seconds, std::function<void()> fn, std::optional<int> tag = std::nullopt);
    void delEndDelayNode();
    void addTimerDelay(float seconds, const std::shared_ptr<User>& widget, std::function<void()> fn);
    void clearTimerNode();
    FocusLight& getForcusLight();
    void hideForcusLight();
    void setForcusLightAngle(const std::shared_ptr<User>& widget);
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
    void setActionLastTime(const std::string& name, double lastTime);
    void updateActionLastTime(const ActionLastTimeArgs& args);
    void resetShowCardBtn();
    void setShowCardType(int type);
    void resetSomeVariable();

    // ---- the hand: dealing, collecting, clearing ----
    // Clears what the last hand left, before a new hand's start push reaches the model.
    void gameClearAll();
    // Deals the board cards of a push that are not on the board yet; the deal's seconds.
    double giveDeskCard(const std::vector<int>& cards, std::function<void(int index)> callback,
                        std::optional<double> collectDelay);
    // Deals the hole cards of every seated player in the hand; the deal's seconds.
    double giveUser2Card(bool noAnimation);
    bool checkMySelfHasCard() const;
    struct Collection {
        std::function<void()> callback;
        bool retain_status = false;
        std::function<void()> cb;
        double time = 0;
    };
    // Every seat's bet stack flies into the pot; the seconds it takes.
    double collectChipToDesk();
    double collectChipToDesk(const Collection& record);
    struct ShownHand {
        std::optional<SeatId> seatid;
        std::vector<int> cards;
    };
    void showAtChangAllCards(const std::vector<ShownHand>& users);
    bool checkShowDownStage() const;
    virtual void resetUsersStatus();
    void updateDeskCardFormation(int index);
    void deskResetNtf();
    void updateAthorityStatus(std::optional<std::int64_t> uin);
    void notifyOccupySeat(const google::protobuf::Message& notice);
    void interactPhizAnimation(std::optional<std::int64_t> from, std::optional<std::int64_t> to, int id,
                               const std::optional<std::string>& nick, const std::optional<std::string>& openid);
    void updateRecordInDeskPageCounts();
    bool isFaceDowned = false;

    // ---- the end of a hand (GameViewSettle.cpp) ----
    // The pending hand reveal's tag.
    static constexpr int BEGIN_BILL_ACTION_TAG = 78433;
    // From the end of a rest-of-board reveal to the clearing.
    static constexpr double LEFTCARDDELAY = 3;
    // The settlement's fixed steps.
    static constexpr double kInsuranceStep = 1;
    static constexpr double kFlightGap = 2;
    static constexpr double kWinnerPayDelay = 0.3;
    static constexpr double kBillPanelStep = 1.5;
    static constexpr double kBillEndStep = 2.5;
    static constexpr double kBillClearDelay = 1;
    static constexpr double kHideEyesDelay = 3;
    static constexpr double kThirdPotWordDelay = 1;
    static constexpr double kOtherRevealWait = 2;
    // A run: dealt this long after the collection; its result this long after its last card;
    // its cards wait, wait again, move to their row and wait before the next run; the ordinary
    // pass this long after the last run's result.
    static constexpr double kFirstRunDelay = 1;
    static constexpr double kRunResultDelay = 1;
    static constexpr float kRunRowWait1 = 1;
    static constexpr float kRunRowWait2 = 2;
    static constexpr float kRunRowMove = 0.4f;
    static constexpr float kRunRowWait3 = 1;
    static constexpr double kLastPassDelay = 2;
    static constexpr float kRunRowGap = 10;

    // A chained step of the settlement: `cb` runs after `time` seconds on the billing node (at
    // once for 0); `noanimation` makes the insurance pay-outs only run the step.
    struct Step {
        std::function<void()> cb;
        double time = 0;
        bool noanimation = false;
    };
    void RunCb(const Step& step);
    void delayRunCb(double seconds, std::function<void()> fn);

    // One settlement pass: the first on the result, a second ordinary one after a board's runs.
    virtual void processGameOver(const NetReply& result);
    virtual void riskBiling();
    // Insurance pay-outs: the tips at once, a flight per paying claim at 1, 3, 5 ... s; then the
    // step, after the last flight's start. Returns that start.
    double showCoinActions(std::optional<Step> step = std::nullopt);
    void flyChipsAfterWinInsurance(const std::shared_ptr<User>& widget, std::int64_t gold);
    void showAndUpdateUser(double time = 0);
    void beginBill();
    struct Bill {
        std::vector<cache::DeskUserPtr> wlist;                // the winners of the hand
        std::vector<std::vector<cache::DeskUserPtr>> runs{};  // the winners of each run
        bool is_multi_card = false;
    };
    void _biling(const Bill& bill);
    void showWinAnimation(const std::vector<cache::DeskUserPtr>& wlist, bool is_multi_card);
    void winAnimation(const std::shared_ptr<User>& user, const cache::DeskUserInfo& model, bool is_multi_card);
    void showWord(std::optional<std::int64_t> uin, std::int64_t chips);
    void endDelayClear(double clearDelayTime);
    void delayToHideShowCard(double seconds);
    // The pots' remaining shares to the players who are not winners (every seated player after
    // runs); whether one was found and how many payments started.
    std::pair<bool, int> _putLeftDeskChipsToUser();
    bool _userHasChips(const std::shared_ptr<User>& widget) const;
    virtual void lightCards(const std::vector<int>& cards);
    virtual void checkStatusByBillingOver() {}
    virtual void updateAutoPlayAndRank(const std::shared_ptr<User>&, const cache::DeskUserInfo&) {}
    virtual void resetMyselfHandCardsLight() {}
    virtual void lightShareCard() {}
    virtual void resetUserHandCardsLight() {}
    virtual void OmahaMultiCardlightCards(const cache::DeskUserInfo&, const std::shared_ptr<User>&,
                                          std::optional<int>) {}

    // ---- a board run several times, the rest of the board (GameViewSettle.cpp) ----
    void doMultipleCard(const NetReply& result);
    void giveMultiDeskCard(const NetReply& result);
    void batchMultiDeskCardAnimation(int cur_batch, int next_batch);
    void _giveMultiDeskCardAnimation(const TableBoard::RunDealArgs& card);
    virtual void processBatchResult(const BatchResultArgs& args);
    // The height of run r's row in the board's space, for a run card of height h.
    static float runRowY(int r, int runs, float h);
    virtual void showLeftCardOnGameEnd();
    virtual void userCheckLeftCards();
    virtual void afterShowLeftCards();
    void showLeftCardToast(const std::string& txt);
    void removeLeftCardToast();
    float _checkLeftCardAnimation(const TableBoard::LeftCardArgs& card);

    std::optional<int> _gameOverRef;
    std::optional<NetReply> gameOverInfo;
    bool isNormalBillingOver = false;
    bool isLeftCardBillingOver = true;
    std::set<int> batchHasBill;
    std::vector<cache::MultiCards> multi_cards;
    int batch_num = 0;
    int cur_batch_index = 1;
    std::optional<double> leftCardAnimationTime;

    // ---- panels, self-check, chat (the parts the entry needs) ----
    virtual void initUICheck();
    // True when a fatal mismatch forced a refresh of the table.
    bool doUICheck(std::initializer_list<int> kinds, const std::string& description = "");
    void updateChatRedDot(std::optional<std::int64_t> uin, bool reset);
    void updateChatOrVoice(const ChatNoticeArgs& item);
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
    eng::ui::Widget* gameInfoPanel() const { return game_info_panel.get(); }
    void updateCarryInfo() { updateCarryLbl(); }

    // ---- desk information, start button, waiting prompt, room clock ----
    void adjustDeskInfoPos();
    virtual void updateDeskTxtInfo();
    virtual void updateCarryLbl();
    void updateDeskTxtInfoColor();
    virtual void initGameBeginBtn();
    virtual void setPanelCardKuangVisible(bool visible);
    void hideBtnBeign();
    // Shows or hides the start button by who runs the room (creator or manager).
    void refreshGameBeginBtn();
    virtual void showWaitStartGame(std::optional<bool> flag = std::nullopt);
    void hideWaitStartGame();
    void initCountDownNode();
    void updateGameLeftTime(std::int64_t seconds);
    void removeGameCountDown();
    void setGameCountDownTime(std::int64_t seconds);
    void stopGameCountDown();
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
    std::shared_ptr<TableMenu> createMenu() override;

    // ---- what the seats, tests and the controller read ----
    int getSeatLimit() const { return seatLimit; }
    const std::vector<std::shared_ptr<User>>& rightUsers() const { return _rightUsers; }
    // The seat widget at a place; none outside the table.
    std::shared_ptr<User> rightUser(SeatPlace place) const;
    const std::shared_ptr<User>& myInitselfWidget() const { return myInitself; }
    const std::shared_ptr<User>& myselfWidget() const { return myself; }
    const std::map<SeatId, std::shared_ptr<User>>& users() const { return _users; }
    const std::vector<std::shared_ptr<UserSeatBtn>>& seatButtons() const { return seatBtn; }
    std::shared_ptr<UserSeatBtn> seatButton(SeatPlace place) const;
    const std::shared_ptr<UserInviteBtn>& inviteButton() const { return btn_invite; }
    const std::shared_ptr<Dealer>& dealerWidget() const { return dealer; }
    int getOldDealerIndex() const { return oldDealerIndex; }
    BtnGameBegin* gameBeginButton() const { return btnGameBegin.get(); }
    GameCountDownNode* countDown() const { return _countDownNode.get(); }
    const std::vector<SeatSpot>& places() const { return _places; }
    const std::shared_ptr<eng::Node>& userLayer() const { return _userLayer; }

    // ---- view state the controller sets and the settlement reads ----
    double riverDelay = 0;
    double turnDelay = 0;
    std::optional<std::int64_t> remainTime;
    bool isNotifyNoNeedBuyInsurance = false;
    bool isMultiCardGameType = false;
    bool is_multi_card = false;
    bool isMyselfOperator = false;
    bool timeOrGiveUp = false;
    bool isTip = false;
    bool isChipDetail = false;
    bool isNeedPotocolAction = false;
    bool playAllChipSound = false;
    bool isOmahaView = false;
    double delayCollectChipsLastTime = 0;
    double delayPayChipsLastTime = 0;
    std::int64_t nTotalChipNum = 0;
    std::optional<int> cur_batch_index_old;
    // The self-check is switched on; false would switch every check off.
    bool UICHECK_OPEN = true;

    // ---- ChipHeapsView ----
    eng::Node* getHeapsRoot() override { return this; }
    std::int64_t getNTotalChipNum() const override { return nTotalChipNum; }
    void setNTotalChipNum(std::int64_t amount) override { nTotalChipNum = amount; }
    std::vector<cache::ChipsDetailPtr> getTotalChipsDetailMulticard() const override {
        return total_chips_detail_multicard;
    }
    std::optional<int> getCurBatchIndexOld() const override { return cur_batch_index_old; }
    bool getIsNeedPotocolAction() const override { return isNeedPotocolAction; }
    std::vector<cache::ChipsDetailPtr> total_chips_detail_multicard;

    // The neighbours.
    std::shared_ptr<TableBoard> _deskCards;
    std::unique_ptr<PotHeaps> _deskChipHeaps;
    std::unique_ptr<PotLabel> totalTipsL;
    std::unique_ptr<ActionPanel> m_panBtnBet;
    std::unique_ptr<PreselectPanel> panOtherButton;
    std::unique_ptr<TimeBankButton> _CallTime;
    std::unique_ptr<UiSelfCheck> ui_check;
    std::unique_ptr<ChatUnreadDot> chatRedDot;
    std::unique_ptr<ChatStrip> chatOutDesk;
    std::unique_ptr<RestOfBoardToasts> checkLeftCardToast;
    std::unique_ptr<ExpressionThrower> interactPhizManager;
    int chatRedDotNum = 0;

    ~GameView() override;

protected:
    GameView();
    friend class AbstractGameView;

    eng::ErrorOr<void> init() override;

    // The neighbour factories; each gives the inert stand-in until its widget lands.
    virtual std::shared_ptr<TableBoard> makeBoard(eng::Node& layer);
    virtual std::unique_ptr<PotHeaps> makePotHeaps();
    virtual std::unique_ptr<PotLabel> makePotLabel(eng::ui::Text& label);
    virtual std::unique_ptr<FocusLight> makeFocusLight();
    virtual std::unique_ptr<StatusBar> makeStatusBar(eng::ui::Widget& layer);
    virtual std::unique_ptr<ActionPanel> makeActionPanel(const std::shared_ptr<eng::ui::Widget>& node);
    virtual std::unique_ptr<PreselectPanel> makePreselectPanel(const std::shared_ptr<eng::ui::Widget>& node);
    virtual std::unique_ptr<TimeBankButton> makeTimeBankButton(const std::shared_ptr<eng::ui::Widget>& node,
                                                               const std::vector<std::int64_t>& prices);
    virtual std::unique_ptr<UiSelfCheck> makeUiSelfCheck();
    virtual std::unique_ptr<ChatUnreadDot> makeChatUnreadDot(const std::shared_ptr<eng::ui::Widget>& dot);
    virtual std::unique_ptr<ChatStrip> makeChatStrip(const std::shared_ptr<eng::ui::Widget>& gui);
    virtual std::unique_ptr<RestOfBoardToasts> makeRestOfBoardToasts();
    virtual std::unique_ptr<ExpressionThrower> makeExpressionThrower();

    int seatLimit = 9;

private:
    void initNineUser(int n);
    void initMySelf();
    void initSeatDownBtn();
    void initDAndSAndBWidget();
    void initDeskPool();
    void initBtn();
    void initChatOutDesk();
    void initMyTurnsBt();
    void initOtherTurnsButton();
    // Every place widget (and, with `mine`, my own widget) shown and then hidden, which empties
    // it in full.
    void resetPlaceWidgets(bool mine);
    // The seated records whose seat lies on the table; the others are logged and skipped.
    std::vector<std::shared_ptr<cache::DeskUserInfo>> placeableUsers() const;
    void fixRightPosition();
    struct MarkerSpot {
        eng::Vec2 pos;
        SeatPlace place;
    };
    std::optional<MarkerSpot> getDOrSOrBWidgetPosBySeatId(std::optional<SeatId> seat) const;
    void startDealerAnimal(float seconds);
    eng::Vec2 placeCentre(SeatPlace place) const;
    std::weak_ptr<GameView> weakSelf();

    std::shared_ptr<eng::ui::Widget> game_user_gui;
    std::shared_ptr<eng::ui::Widget> defaultUser;
    std::string _userFile;
    std::shared_ptr<eng::Node> _userLayer;
    std::vector<SeatSpot> _places;
    std::vector<std::shared_ptr<User>> _rightUsers;
    std::shared_ptr<User> myInitself;
    std::shared_ptr<User> myself;
    std::map<SeatId, std::shared_ptr<User>> _users;
    std::vector<std::shared_ptr<UserSeatBtn>> seatBtn;
    std::shared_ptr<UserInviteBtn> btn_invite;
    std::shared_ptr<Dealer> dealer;
    std::shared_ptr<eng::Sprite> smallBlindWidget;
    std::shared_ptr<eng::Sprite> bigBlindWidget;
    int oldDealerIndex = -1;
    bool rollingSeat = false;
    std::optional<SeatId> _meIndex;

    std::shared_ptr<eng::ui::Widget> game_info_panel;
    std::unique_ptr<GameCountDownNode> _countDownNode;
    std::unique_ptr<BtnGameBegin> btnGameBegin;
    std::shared_ptr<eng::ui::Widget> panelCardKuang;
    std::shared_ptr<eng::ui::Text> lblDeskPoolChip;
    std::shared_ptr<eng::Node> deskCardsLayer;
    std::shared_ptr<eng::ui::Widget> btnRTRecord;
    std::shared_ptr<eng::ui::Widget> bnt_chat_text;
    std::shared_ptr<eng::ui::Widget> panelShowLeftCards;
    std::unique_ptr<FocusLight> _forcusLight;
    std::unique_ptr<StatusBar> _deviceStatus;
    std::shared_ptr<eng::ui::Widget> _operateGui;
    std::shared_ptr<eng::ui::Widget> _otherGui;
    std::shared_ptr<eng::Node> nodeGameStart;
    std::shared_ptr<eng::Node> nodeGameBiling;
    std::shared_ptr<eng::Node> _delayNode;
    std::shared_ptr<eng::Node> addTimeNode;
    std::shared_ptr<eng::Node> nodeHand;
    int _handNumber = 0;
    // The hand whose end has been reported to the server.
    int _endReportedHand = 0;
};

}  // namespace rarov
