// The end of a hand on a table view, from the result push to the cleared table and the one report
// that the display has ended. It owns the settlement's state: the result kept for a second pass,
// which passes and reveals are over, the runs of a board run several times (each dealt, shown and
// paid in turn before the ordinary pass), and the rest-of-board reveal that holds the clearing
// back until its cards have turned. The road depends on the hand's all-in decision: insurance
// pay-outs first, a pot split by agreement, or neither.
//
// The view's hooks that the modes replace (the pass itself, the chips road, the lighting of the
// best hand, the checks at the end of the display) are called through the view, so a mode's view
// changes the road where its Parts say.
//
// Every wait lives on a node the next hand start takes away (the billing node, the hand node, the
// end-delay node) or on a run card that goes with the board.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cache/desk/DeskRecords.h"
#include "common/TableEventArgs.h"
#include "net/NetReply.h"

namespace rarov {

class GameView;
class User;

class Settlement {
public:
    static constexpr const char* TAG = "Settlement";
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

    // A chained step: `cb` runs after `time` seconds on the billing node (at once for 0);
    // `noanimation` makes the insurance pay-outs only run the step.
    struct Step {
        std::function<void()> cb;
        double time = 0;
        bool noanimation = false;
    };
    struct Bill {
        std::vector<cache::DeskUserPtr> wlist;                // the winners of the hand
        std::vector<std::vector<cache::DeskUserPtr>> runs{};  // the winners of each run
        bool is_multi_card = false;
    };

    explicit Settlement(GameView& view);
    Settlement(const Settlement&) = delete;
    Settlement& operator=(const Settlement&) = delete;

    // ---- what the result push sets before the pass ----
    // The hand's board was run several times (`isMultiCardGameType`); `is_multi_card` stays set
    // until the runs are over and the ordinary pass begins.
    void setRuns(bool runs) {
        _isMultiCardGameType = runs;
        _isMultiCard = runs;
    }
    // No insurance is to be bought this hand (the no-need check or the board push said so): the
    // display of a hand without insurance or division then waits the river delay.
    void setNotifyNoNeedBuyInsurance(bool on) { _isNotifyNoNeedBuyInsurance = on; }
    bool isNotifyNoNeedBuyInsurance() const { return _isNotifyNoNeedBuyInsurance; }
    // A new hand: no hand shown, nothing of the last result kept.
    void newHand();

    // ---- the passes (the view's hooks call these) ----
    void processGameOver(const NetReply& result);
    void riskBiling();
    double showCoinActions(std::optional<Step> step);
    void flyChipsAfterWinInsurance(const std::shared_ptr<User>& widget, std::int64_t gold);
    void showAndUpdateUser(double time);
    void beginBill();
    void _biling(const Bill& bill);
    void showWinAnimation(const std::vector<cache::DeskUserPtr>& wlist, bool is_multi_card);
    void winAnimation(const std::shared_ptr<User>& user, const cache::DeskUserInfo& model, bool is_multi_card);
    void showWord(std::optional<std::int64_t> uin, std::int64_t chips);
    void endDelayClear(double clearDelayTime);
    void delayToHideShowCard(double seconds);
    // The pots' remaining shares to the players who are not winners (every seated player after
    // runs); whether one was found and how many payments started.
    std::pair<bool, int> _putLeftDeskChipsToUser();
    // Dims every board card that is not a rest-of-board card, then lights the first of each value.
    void lightCards(const std::vector<int>& cards);
    void RunCb(const Step& step);

    // ---- a board run several times ----
    void processBatchResult(const BatchResultArgs& args);
    void batchMultiDeskCardAnimation(int cur_batch, int next_batch);
    // The height of run r's row in the board's space, for a run card of height h.
    static float runRowY(int r, int runs, float h);
    // The run being settled, from 1; none before the first run's result.
    std::optional<int> settledRun() const { return _curBatchIndexOld; }

    // ---- the rest of the board ----
    void showLeftCardOnGameEnd();
    void userCheckLeftCards();
    void afterShowLeftCards();
    // The seconds my purchase's reveal took; none before one.
    std::optional<double> leftCardAnimationTime() const { return _leftCardAnimationTime; }

    // Hands were shown at this settlement.
    bool isFaceDowned() const { return _isFaceDowned; }
    // Hands are shown on the table now (turned face up for the showdown).
    bool checkShowDownStage() const;

private:
    void doMultipleCard(const NetReply& result);
    void giveMultiDeskCard(const NetReply& result);
    bool _userHasChips(const std::shared_ptr<User>& widget) const;

    GameView& _view;  // owns the settlement and outlives it
    std::optional<int> _gameOverRef;
    std::optional<NetReply> _gameOverInfo;
    bool _isNormalBillingOver = false;
    bool _isLeftCardBillingOver = true;
    bool _isFaceDowned = false;
    bool _isNotifyNoNeedBuyInsurance = false;
    bool _isMultiCardGameType = false;
    bool _isMultiCard = false;
    std::set<int> _batchHasBill;
    std::vector<cache::MultiCards> _multiCards;
    int _batchNum = 0;
    int _curBatchIndex = 1;
    std::optional<int> _curBatchIndexOld;
    std::optional<double> _leftCardAnimationTime;
    // The hand whose end has been reported to the server.
    int _endReportedHand = 0;
};

}  // namespace rarov
