// The pot heaps in the middle of the table as the table core drives them; the widget is
// `GameChipHeaps`, which adds its heaps to the table view (`ChipHeapsView`).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "eng/Math.h"

namespace rarov {

class ChipSeat;

class PotHeaps {
public:
    static constexpr const char* TAG = "PotHeaps";

    virtual ~PotHeaps() = default;

    virtual void initSomeData(int chip_heap_z, eng::Size winsize) = 0;
    // Adds `number` to the newest heap; `callback` runs once the heaps are laid out again.
    virtual void updateChipHeap(std::optional<std::int64_t> number, std::function<void()> callback = nullptr) = 0;
    // Where collected bets fly.
    virtual eng::Vec2 getLastHeapPos() const = 0;
    virtual void clear() = 0;
    // A pot divided by agreement is animated apart, then the step runs once; returns 1.
    virtual int protocolChipsHandler(std::function<void()> step) = 0;
    virtual void updateMultiChipHeaps() = 0;
    // Pays a winner's shares to the seat.
    virtual void putDeskChipsToUser(const std::weak_ptr<ChipSeat>& seat, std::optional<std::int64_t> uin,
                                    bool runs) = 0;
};

}  // namespace rarov
