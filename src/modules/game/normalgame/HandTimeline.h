// The time line of one hand on a table view: every node a hand's steps run on (the start node,
// the hand node, the billing node, the end-delay node, the turn hand-off node), the hand's count,
// the waits the pushes leave for later steps, and the hand's own timed steps: the hole-card deal,
// the board deal, and the bets flying into the pot. A new hand (`newHand`) takes every node of
// the last one away with its pending steps, so nothing of an old hand reaches a new one; a step
// that runs later looks its player up by uin when it runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace eng {
class Node;
}

namespace rarov {

class GameView;
class User;

class HandTimeline {
public:
    static constexpr const char* TAG = "HandTimeline";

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

    // What a collection of the bets does afterwards: `callback` once the heaps hold the chips
    // (at once when no seat had a bet), `cb` after the collection plus `time`, every insurance
    // layer closed first; `retain_status` keeps the seats' action tags.
    struct Collection {
        std::function<void()> callback;
        bool retain_status = false;
        std::function<void()> cb;
        double time = 0;
    };

    explicit HandTimeline(GameView& view);
    ~HandTimeline();
    HandTimeline(const HandTimeline&) = delete;
    HandTimeline& operator=(const HandTimeline&) = delete;

    // ---- the hand's nodes and steps ----
    // Every pending step of the last hand cancelled; the hand count goes up.
    void newHand();
    // The hand the view shows, counted from 1 at every hand start.
    int handNumber() const { return _handNumber; }
    // A step of the current hand: the next hand start cancels it.
    void handDelayRun(double seconds, std::function<void()> fn);
    eng::Node* getHandNode();
    eng::Node* getGameStartNode();
    eng::Node* getGameBilingNode();
    void stopGameStartActionNode();
    void clearAllActionNode();
    eng::Node* getEndDelayNode();
    void endNodeDelay(float seconds, std::function<void()> fn, std::optional<int> tag = std::nullopt);
    void delEndDelayNode();
    // A step of the settlement on the billing node: at once for 0 seconds.
    void delayRunCb(double seconds, std::function<void()> fn);
    // The turn hand-off: every seat's ring removed and the seat's ring started after the delay.
    void addTimerDelay(float seconds, const std::shared_ptr<User>& widget, std::function<void()> fn);
    void clearTimerNode();

    // ---- the deal and the collection ----
    // Deals the board cards of a push that are not on the board yet; the deal's seconds.
    double giveDeskCard(const std::vector<int>& cards, std::function<void(int index)> callback,
                        std::optional<double> collectDelay);
    // Deals the hole cards of every seated player in the hand; the deal's seconds.
    double giveUser2Card(bool noAnimation);
    // Every seat's bet stack flies into the pot; the seconds it takes.
    double collectChipToDesk();
    double collectChipToDesk(const Collection& record);
    // A seat's bet stack flies into the pot; false when it had none.
    bool userChipToDesk(const std::shared_ptr<User>& widget, float moveTime, std::function<void()> heapCallback,
                        bool ownSound, bool keepTag);

    // ---- the waits later steps read ----
    // The pause before the river that insurance decisions (or my entry) leave the settlement.
    double getRiverDelay() const { return _riverDelay; }
    void setRiverDelay(double seconds) { _riverDelay = seconds; }
    double getTurnDelay() const { return _turnDelay; }
    // The remaining time of the chip flights the bets started.
    double getDelayCollectChipsLastTime() const { return _delayCollectChipsLastTime; }
    void setActionLastTime(double seconds) { _delayCollectChipsLastTime = seconds; }
    void reduceActionLastTime(double seconds);
    // The seconds the last collection flies.
    double getDelayPayChipsLastTime() const { return _delayPayChipsLastTime; }
    // The last collection found no seat with chips.
    bool getIsNeedPotocolAction() const { return _isNeedPotocolAction; }
    // A bet-detail push (8089) came this hand.
    void setChipDetail(bool came) { _isChipDetail = came; }
    bool isChipDetail() const { return _isChipDetail; }

private:
    GameView& _view;  // owns the time line and outlives it
    std::shared_ptr<eng::Node> _gameStart;
    std::shared_ptr<eng::Node> _billing;
    std::shared_ptr<eng::Node> _endDelay;
    std::shared_ptr<eng::Node> _handOff;
    std::shared_ptr<eng::Node> _hand;
    int _handNumber = 0;
    double _riverDelay = 0;
    double _turnDelay = 0;
    double _delayCollectChipsLastTime = 0;
    double _delayPayChipsLastTime = 0;
    bool _isNeedPotocolAction = false;
    bool _isChipDetail = false;
    // The chips-to-pot sound plays once per collection.
    bool _playAllChipSound = false;
};

}  // namespace rarov
