/*
 * Keeps one chip heap per pot, where heap k stands for pot k, lays the heaps out in up to three
 * rows, and animates pots that appear, divide or are paid out. Amounts come from the desk or, for
 * boards dealt in several runs, from the root view. Payment goes from the settlement records
 * through pay to a flight whose landing lowers the heap; _inFlight holds what has left a heap but
 * not yet landed. The window size must be set before heaps are placed, since positions are
 * fractions of it.
 */
#include "modules/game/normalgame/components/chip/GameChipHeaps.h"

#include <algorithm>

#include "cache/desk/Desk.h"
#include "common/ChipMath.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/components/chip/ChipSeat.h"

namespace rarov {

namespace {

// Heaps per row (rows 1, 2, 3) for 1 to 9 pots.
constexpr int kRows[9][3] = {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {3, 1, 0}, {3, 2, 0},
                             {3, 3, 0}, {3, 3, 1}, {3, 3, 2}, {3, 3, 3}};
// Row heights as fractions of the window height; row 1 is lowest on screen.
constexpr float kRowY[3] = {0.555f, 0.585f, 0.625f};
// x as a fraction of the window width, less 40, of heap j of a row holding m heaps.
constexpr float kRowX[3][3] = {{0.5f, 0, 0}, {4.5f / 12, 7.5f / 12, 0}, {3.5f / 12, 6.0f / 12, 8.5f / 12}};
constexpr float kXShift = 40;

// Absent for an index past the end and for a null pot; a heap updated to that hides.
std::optional<std::int64_t> chipsOf(const std::vector<cache::ChipsDetailPtr>& pots, size_t k) {
    if (k >= pots.size() || !pots[k]) return std::nullopt;
    return pots[k]->chips;
}

}  // namespace

void ChipHeapsView::delayRun(float delay, std::function<void()> fn) {
    Util::targetDelayRun(getHeapsRoot(), delay, std::move(fn));
}

GameChipHeaps::GameChipHeaps(ChipHeapsView& root) : _root(root) {}

void GameChipHeaps::initSomeData(int chip_heap_z, eng::Size winsize) {
    _chipHeapZ = chip_heap_z;
    _win = winsize;
}

// k counts from 0 and p is the number of pots. For k = 4 and p = 7 the rows hold 3, 3 and 1: the
// first row uses up 3, leaving j = 1 in the second, so the heap stands at half the width less 40
// and 0.585 of the height.
eng::Vec2 GameChipHeaps::heapPosition(int k, int p) const {
    p = std::clamp(p, 1, kMaxHeaps);
    const int* rows = kRows[p - 1];
    int row = 0;
    int j = k;
    while (row < 2 && j >= rows[row]) {
        j -= rows[row];
        ++row;
    }
    // A k beyond the pots can end in an empty row. The floor of 1 keeps m - 1 a valid index into
    // kRowX.
    const int m = std::max(rows[row], 1);
    j = std::clamp(j, 0, m - 1);
    return {kRowX[m - 1][j] * _win.width - kXShift, kRowY[row] * _win.height};
}

// The heap starts hidden and appears with its first positive amount. It sits one level below
// _chipHeapZ, the level pay lifts a heap to while it pays out.
std::shared_ptr<Chip> GameChipHeaps::makeHeap(eng::Vec2 at, float scale) {
    ChipParams params;
    params.direction = GameConstants::CHIP_DIRECTION_RIGHT;
    auto heap = Chip::create(params);
    heap->setPosition(at);
    heap->setScale(scale);
    heap->setVisible(false);
    if (eng::Node* root = _root.getHeapsRoot()) root->addChild(heap, _chipHeapZ - 1);
    return heap;
}

eng::Vec2 GameChipHeaps::getLastHeapPos() const {
    if (_chipHeaps.empty()) return heapPosition(0, 1);
    return _chipHeaps.back()->getNCenterPosition();
}

void GameChipHeaps::updateChipHeap(std::optional<std::int64_t> number, std::function<void()> callback) {
    if (_chipHeaps.empty()) _chipHeaps.push_back(makeHeap(heapPosition(0, 1), SCALE));
    const size_t n = _chipHeaps.size();
    auto desk = widgets::desk();
    const auto* pots = desk ? &desk->getTotalChipsDetails() : nullptr;
    // The desk's figure replaces the last heap's amount. Only when the desk has no entry for that
    // heap is the number passed in added to it.
    if (pots && *pots && (*pots)->size() >= n) {
        _chipHeaps.back()->updateTo(chipsOf(**pots, n - 1));
    } else {
        _chipHeaps.back()->update(number);
    }
    _root.delayRun(kLayoutDelay, _weak.bind([callback](GameChipHeaps& heaps) {
        const auto flying = heaps.adjustChipHeaps(false, callback);
        // When new heaps are flying, the callback runs on landing instead; with no flights it has
        // to run here.
        if (!(flying && *flying) && callback) callback();
    }));
}

void GameChipHeaps::clear() {
    for (const auto& heap : _chipHeaps) heap->removeFromParent();
    _chipHeaps.clear();
    // The keys are plain chip addresses, so an entry left behind could be taken for a later chip
    // at the same address.
    _inFlight.clear();
}

// p picks the layout, and heaps beyond it stay where they are. With slideOld, the first oldCount
// heaps glide to their places and the rest are put there at once.
void GameChipHeaps::layoutHeaps(int p, bool slideOld, size_t oldCount) {
    const size_t placed = std::min(_chipHeaps.size(), static_cast<size_t>(std::clamp(p, 0, kMaxHeaps)));
    for (size_t k = 0; k < placed; ++k) {
        auto& heap = _chipHeaps[k];
        heap->setScale(SCALE);
        const eng::Vec2 at = heapPosition(static_cast<int>(k), p);
        if (slideOld && k < oldCount) {
            heap->runAction(eng::MoveTo::create(kSlideTime, at));
        } else {
            heap->setPosition(at);
        }
    }
}

// Returns nothing when the desk has no pot details, false when there is no new pot, and true when
// flights were started. Only in the last case does this method take care of the callback, running
// it at each landing.
std::optional<bool> GameChipHeaps::adjustChipHeaps(bool runs, std::function<void()> callback) {
    std::vector<cache::ChipsDetailPtr> pots;
    if (runs) {
        pots = _root.getTotalChipsDetailMulticard();
    } else {
        auto desk = widgets::desk();
        if (!desk || !desk->getTotalChipsDetails()) return std::nullopt;
        pots = *desk->getTotalChipsDetails();
    }
    const size_t n = _chipHeaps.size();
    const size_t total = std::min(pots.size(), static_cast<size_t>(kMaxHeaps));
    if (total <= n) return false;

    // Taken before the new heaps are added and the old ones slide, so the flights leave from where
    // the last old heap stands now.
    const eng::Vec2 from = _chipHeaps.empty() ? heapPosition(0, 1) : _chipHeaps.back()->getNCenterPosition();
    for (size_t k = n; k < total; ++k) {
        auto heap = makeHeap(heapPosition(0, 1), SCALE);
        // The label already reads the pot while the heap waits hidden for its chips.
        heap->updateTo(chipsOf(pots, k));
        // This zeroes the number but leaves the label's text, so the landing has to set the amount
        // again.
        heap->hideContent();
        _chipHeaps.push_back(heap);
    }
    // New heaps are placed at once, not slid, so the flight targets read below are already their
    // final positions.
    layoutHeaps(static_cast<int>(total), true, n);

    eng::Node* root = _root.getHeapsRoot();
    for (size_t k = n; k < total; ++k) {
        const auto chips = chipsOf(pots, k);
        // Held weakly, so that a flight does not keep a cleared heap alive.
        std::weak_ptr<Chip> heap = _chipHeaps[k];
        auto flying = _chipHeaps[k]->getHeapTable(chips.value_or(0)).first;
        flying->setPosition(from);
        flying->setVisible(false);
        if (root) root->addChild(flying, 0);
        auto land = [heap, chips, callback] {
            if (auto h = heap.lock()) h->updateTo(chips);
            if (callback) callback();
        };
        flying->runAction(eng::Sequence::create(eng::DelayTime::create(kNewPotShow), eng::Show::create(),
                                                eng::MoveTo::create(kNewPotFly, _chipHeaps[k]->getNCenterPosition()),
                                                eng::CallFunc::create(land), eng::RemoveSelf::create()));
    }
    return true;
}

// A heap's number falls only when a flight lands. A heap of 1000 with 400 on the way has 600 left
// to give.
std::int64_t GameChipHeaps::unflown(const Chip& heap) const {
    auto it = _inFlight.find(&heap);
    return chips::sub(heap.number, it == _inFlight.end() ? 0 : it->second, "the pot");
}

void GameChipHeaps::putDeskChipsToUser(const std::weak_ptr<ChipSeat>& seat, std::optional<std::int64_t> uin,
                                       bool runs) {
    if (seat.expired()) return;
    auto desk = widgets::desk();
    if (!desk) return;
    const auto riskType = desk->getRiskType();
    const auto batch = _root.getCurBatchIndexOld();
    auto& result = desk->getResult();
    for (size_t k = 0; k < result.size(); ++k) {
        const cache::ResultPotPtr& pot = result[k];
        if (!pot) continue;
        if (runs) {
            // The batch index counts from 1: batch 2 pays only result[1].
            if (!batch || static_cast<size_t>(*batch) != k + 1) continue;
        } else if (pot->hasBilling) {
            // Paid out run by run already.
            continue;
        }
        auto& settle = pot->settle;
        // Runs backwards so that erasing an entry does not move those still to be visited. Testing
        // before the decrement keeps the unsigned index from wrapping when the list is empty.
        for (size_t i = settle.size(); i-- > 0;) {
            if (settle[i].uin != uin || settle[i].chips.value_or(0) <= 0) continue;
            // Decides whether this is the pot's last share. With 1001 in the heap and two shares
            // of 500, the first winner gets 500 and the second the remaining 501, rounding
            // included.
            bool othersUnpaid = false;
            for (size_t j = 0; j < settle.size(); ++j)
                othersUnpaid = othersUnpaid || (j != i && settle[j].chips.value_or(0) > 0);
            std::int64_t amount = chips::amount(*settle[i].chips, "a pot share");
            // The pot's last winner takes what is left, so nothing stays on the table.
            if (!othersUnpaid && k < _chipHeaps.size()) amount = unflown(*_chipHeaps[k]);
            settle[i].chips = -1;
            // The share leaves the desk's own record, so another call for the same seat does not
            // pay it twice.
            settle.erase(settle.begin() + static_cast<std::ptrdiff_t>(i));
            const float delay = (k == 2 && riskType == 1) ? kThirdPotDelay : 0;
            pay(k, amount, seat, runs, delay);
        }
        // Set even if this seat had no share here. It does not stop other seats in the same run,
        // as only the branch without runs looks at it.
        if (runs) pot->hasBilling = true;
    }
}

void GameChipHeaps::pay(size_t k, std::int64_t amount, const std::weak_ptr<ChipSeat>& seat, bool runs, float delay) {
    if (k >= _chipHeaps.size() || amount <= 0) return;
    eng::Node* root = _root.getHeapsRoot();
    if (!root) return;
    const auto& heap = _chipHeaps[k];
    heap->setLocalZOrder(_chipHeapZ);
    // The table's total drops at take-off, while the heap keeps its number until the landing.
    const std::int64_t total = chips::sub(_root.getNTotalChipNum(), amount, "the pot");
    _root.setNTotalChipNum(total);
    _root.setPoolChipByChipHeap(total);
    _inFlight[heap.get()] = chips::add(_inFlight[heap.get()], amount, "the pot");

    FlyChipsToUserArgs args;
    args.user = seat;
    args.number = amount;
    args.delay_time = delay;
    args.z_order = kPayZ;
    args.heapUtil = heap;
    args.parent = root->self();
    std::weak_ptr<Chip> weakHeap = heap;
    args.callback_func = _weak.bind([weakHeap, seat, amount, runs](GameChipHeaps& heaps) {
        if (auto h = weakHeap.lock()) {
            // Both figures drop by the same amount, so unflown gives the same result before and
            // after a landing.
            heaps._inFlight[h.get()] = chips::sub(heaps._inFlight[h.get()], amount, "the pot");
            h->update(-amount);
        }
        if (auto s = seat.lock()) {
            s->updateBaseInfo({});
            if (runs) s->updateMultiCardSettleChips(amount);
        }
    });
    Util::flyChipsToUser(args);
}

void GameChipHeaps::updateMultiChipHeaps() {
    const auto pots = _root.getTotalChipsDetailMulticard();
    const size_t count = std::min(pots.size(), static_cast<size_t>(kMaxHeaps));
    while (_chipHeaps.size() < count) {
        // New heaps start on top of the first one and slide out from there during the delayed
        // layout.
        const eng::Vec2 at = _chipHeaps.empty() ? heapPosition(0, 1) : _chipHeaps.front()->getPosition();
        auto heap = makeHeap(at, SCALE);
        if (_chipHeaps.empty()) {
            _chipHeaps.push_back(heap);
        } else {
            // Inserting behind the front heap keeps the main one in place. Later heaps move up an
            // index and so stand for other pots, which is why the amounts are all rewritten below.
            _chipHeaps.insert(_chipHeaps.begin() + 1, heap);
        }
    }
    for (size_t k = 0; k < count; ++k) _chipHeaps[k]->updateTo(chipsOf(pots, k).value_or(0));
    _root.delayRun(kLayoutDelay, _weak.bind([count](GameChipHeaps& heaps) {
        // Counting all heaps as old makes them all slide.
        heaps.layoutHeaps(static_cast<int>(count), true, heaps._chipHeaps.size());
    }));
}

int GameChipHeaps::protocolChipsHandler(std::function<void()> step) {
    // Several heaps end their animation with the same callback. The shared flag lets the first one
    // to finish run the step and turns the others into no-ops.
    auto done = std::make_shared<bool>(false);
    auto runCb = [done, step] {
        logd("GameChipHeaps runCb", TAG);
        if (*done) return;
        *done = true;
        if (step) step();
    };
    auto desk = widgets::desk();
    const bool divide = desk && desk->getRiskType() == 1 && _root.getIsNeedPotocolAction();
    std::vector<cache::ChipsDetailPtr> pots;
    if (desk && desk->getTotalChipsDetails()) pots = *desk->getTotalChipsDetails();
    const size_t potCount = std::min(pots.size(), static_cast<size_t>(kMaxHeaps));
    // With nothing to divide, the step runs at once, before this method returns.
    if (!divide || _chipHeaps.empty() || potCount == 0) {
        runCb();
        return 1;
    }

    auto animateTo = [&](const std::shared_ptr<Chip>& heap, std::vector<eng::FiniteActionPtr> steps) {
        steps.push_back(eng::CallFunc::create(runCb));
        heap->runAction(eng::Sequence::create(std::move(steps)));
    };

    if (_chipHeaps.size() == 1) {
        const eng::Vec2 at = _chipHeaps.front()->getPosition();
        for (size_t i = 0; i < potCount; ++i) {
            if (i >= _chipHeaps.size()) {
                auto heap = makeHeap(at, 1);
                _chipHeaps.push_back(heap);
            }
            const auto& heap = _chipHeaps[i];
            heap->setPosition(at);
            heap->updateTo(chipsOf(pots, i));
            // For two pots both heaps start at the single heap's place; the first moves right and
            // the second left.
            const eng::Vec2 target = at + eng::Vec2(i == 0 ? kSplitApart : -kSplitApart, 0);
            animateTo(heap, {eng::DelayTime::create(kSplitWait), eng::MoveTo::create(kSplitSlide, target)});
        }
        return 1;
    }

    const size_t n = _chipHeaps.size();
    const eng::Vec2 first = _chipHeaps.front()->getPosition();
    const float cx = _win.width / 2;
    // The last heap is only lifted to the middle, which clears the lower row for the pots being
    // divided.
    _chipHeaps.back()->runAction(eng::MoveTo::create(kSplitSlide, eng::Vec2(cx, first.y + kSplitLift)));
    const size_t divided = potCount - 1;
    for (size_t i = 1; i <= divided; ++i) {
        // With 2 heaps and 3 pots, divided is 2 and i = 2 equals n, so one heap goes in at index
        // 1. Heaps 0 and 1 are then the divided pair, and the lifted heap is still the last.
        if ((i > _chipHeaps.size() || i == n) && _chipHeaps.size() < static_cast<size_t>(kMaxHeaps)) {
            auto heap = makeHeap(eng::Vec2(cx, first.y), 1);
            _chipHeaps.insert(_chipHeaps.begin() + 1, heap);
        }
    }
    bool animated = false;
    for (size_t i = 1; i <= divided && i <= _chipHeaps.size(); ++i) {
        const auto& heap = _chipHeaps[i - 1];
        heap->updateTo(chipsOf(pots, i - 1));
        // Comes after updateTo, which would show the heap again. Plain hiding keeps the amount,
        // and the Show in the sequence reveals the heap just before the two move apart.
        if (i > 1) heap->setVisible(false);
        const eng::Vec2 target(cx + (i == 1 ? kSplitApart : -kSplitApart), first.y);
        animateTo(heap, {eng::MoveTo::create(kSplitSlide, eng::Vec2(cx, first.y)), eng::DelayTime::create(kSplitSlide),
                         eng::Show::create(), eng::MoveTo::create(kSplitSlide, target)});
        animated = true;
    }
    // A single pot makes divided 0, so no animation would ever run the step.
    if (!animated) runCb();
    return 1;
}

}  // namespace rarov
