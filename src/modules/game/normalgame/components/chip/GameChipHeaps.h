// `GameChipHeaps`: the pots in the middle of the table, one `Chip` heap for the main pot and one
// per side pot, at most 9, laid out in up to three rows by a fixed table. It takes in the bets
// collected at the end of a betting round, splits off new side pots, pays each pot to its winners
// with chip flights, lays out the pots of a hand whose rest of board was run several times, and
// animates the division of a split-pot agreement. The table view owns one and drives it.
//
// Payouts: each winner's own share of a pot flies from that pot's heap, and the heap loses what
// each flight carried when it lands; only the pot's last unpaid winner takes what the heap has
// left. So a pot shared by several winners is never shown going to one of them, and the view's
// pot total ends as the sum still unpaid. Pots past the ninth have no heap: their chips stay in the
// pot label and nothing flies from them.
//
// All timing is actions on the view and on the heap and chip nodes; every step that lands reaches
// the heaps through a weak handle.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "cache/desk/DeskRecords.h"
#include "eng/Math.h"
#include "eng/WeakFactory.h"
#include "modules/game/normalgame/components/chip/Chip.h"

namespace eng {
class Node;
}

namespace rarov {

class ChipSeat;

// What the heaps need of the table view.
class ChipHeapsView {
public:
    virtual ~ChipHeapsView() = default;
    // The view's node: heaps and flying chips are its children, delayed calls run on it.
    virtual eng::Node* getHeapsRoot() = 0;
    // The pot label shows the amount (0 when negative) as "POT: %s".
    virtual void setPoolChipByChipHeap(std::int64_t amount) = 0;
    // The pot total the payout counts down (`nTotalChipNum`).
    virtual std::int64_t getNTotalChipNum() const = 0;
    virtual void setNTotalChipNum(std::int64_t amount) = 0;
    // The result's pots at a result with runs (`total_chips_detail_multicard`).
    virtual std::vector<cache::ChipsDetailPtr> getTotalChipsDetailMulticard() const = 0;
    // The run being settled, from 1 (`cur_batch_index_old`).
    virtual std::optional<int> getCurBatchIndexOld() const = 0;
    // The last collection found no seat with chips (`isNeedPotocolAction`).
    virtual bool getIsNeedPotocolAction() const = 0;
    // A delayed call on the view.
    virtual void delayRun(float delay, std::function<void()> fn);
};

class GameChipHeaps {
public:
    static constexpr const char* TAG = "GameChipHeaps";
    static constexpr float SCALE = 0.92f;
    static constexpr int kMaxHeaps = 9;
    static constexpr float kLayoutDelay = 0.1f;
    static constexpr float kSlideTime = 0.2f;
    static constexpr float kNewPotShow = 0.2f;
    static constexpr float kNewPotFly = 0.1f;
    static constexpr int kPayZ = 6000;
    // Under the split-pot agreement the third pot is paid this much later.
    static constexpr float kThirdPotDelay = 1.5f;
    static constexpr float kSplitWait = 0.4f;
    static constexpr float kSplitSlide = 0.3f;
    static constexpr float kSplitApart = 80;
    static constexpr float kSplitLift = 50;

    explicit GameChipHeaps(ChipHeapsView& root);
    GameChipHeaps(const GameChipHeaps&) = delete;
    GameChipHeaps& operator=(const GameChipHeaps&) = delete;

    void initSomeData(int chip_heap_z, eng::Size winsize);

    // Where collected bets fly: the last heap's top centre, else the first heap's place.
    eng::Vec2 getLastHeapPos() const;
    // One seat's collected bets have landed (Algorithm 1 of the collection).
    void updateChipHeap(std::optional<std::int64_t> number, std::function<void()> callback = nullptr);
    void clear();
    // Adds heaps for new pots and lays them out; absent without a pot list, false when nothing
    // was added, true when new heaps fly in (the callback then runs once per new heap).
    std::optional<bool> adjustChipHeaps(bool runs = false, std::function<void()> callback = nullptr);
    // Pays this winner's shares.
    void putDeskChipsToUser(const std::weak_ptr<ChipSeat>& seat, std::optional<std::int64_t> uin, bool runs);
    // Pots of a hand with runs, from the view's run pot list.
    void updateMultiChipHeaps();
    // The split-pot division, then the step, once; returns 1.
    int protocolChipsHandler(std::function<void()> step);

    const std::vector<std::shared_ptr<Chip>>& getChipHeaps() const { return _chipHeaps; }
    // The place of heap k (from 0) among p pots.
    eng::Vec2 heapPosition(int k, int p) const;

private:
    std::shared_ptr<Chip> makeHeap(eng::Vec2 at, float scale);
    void layoutHeaps(int p, bool slideOld, size_t oldCount);
    void pay(size_t k, std::int64_t amount, const std::weak_ptr<ChipSeat>& seat, bool runs, float delay);
    std::int64_t unflown(const Chip& heap) const;

    ChipHeapsView& _root;
    int _chipHeapZ = 1;
    eng::Size _win{750, 1334};
    std::vector<std::shared_ptr<Chip>> _chipHeaps;
    // Per heap, what flights have taken from it that has not landed yet.
    std::map<const Chip*, std::int64_t> _inFlight;
    eng::WeakFactory<GameChipHeaps> _weak{this};
};

}  // namespace rarov
