// The pot heaps in the middle of the table as the table core drives them (the widget is
// `GameChipHeaps`, which adds its heaps to the table view). Until it lands, `InertPotHeaps`
// stands in: it shows no heap and runs every callback at once, so a chain that waits on a heap
// goes on.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "eng/Math.h"

namespace rarov {

class User;
namespace cache {
struct DeskUserInfo;
}

class PotHeaps {
public:
    static constexpr const char* TAG = "PotHeaps";

    // A step run when a divided pot has been animated apart.
    struct Step {
        std::function<void()> cb;
    };

    virtual ~PotHeaps() = default;

    virtual void initSomeData(int chipHeapZ, eng::Size winSize) = 0;
    // Adds `number` to the newest heap; `callback` runs once the heaps are laid out again.
    virtual void updateChipHeap(std::int64_t number, std::function<void()> callback) = 0;
    virtual eng::Vec2 getLastHeapPos() const = 0;
    virtual void clear() = 0;
    virtual int protocolChipsHandler(const Step& step) = 0;
    virtual void updateMultiChipHeaps() = 0;
    virtual void putDeskChipsToUser(const std::shared_ptr<User>& seat, const std::shared_ptr<cache::DeskUserInfo>& player,
                                    bool runs) = 0;
};

class InertPotHeaps : public PotHeaps {
public:
    static constexpr const char* TAG = "InertPotHeaps";
    void initSomeData(int, eng::Size winSize) override { _centre = eng::Vec2(winSize.width / 2, winSize.height / 2); }
    void updateChipHeap(std::int64_t, std::function<void()> callback) override {
        if (callback) callback();
    }
    eng::Vec2 getLastHeapPos() const override { return _centre; }
    void clear() override {}
    int protocolChipsHandler(const Step& step) override {
        if (step.cb) step.cb();
        return 1;
    }
    void updateMultiChipHeaps() override {}
    void putDeskChipsToUser(const std::shared_ptr<User>&, const std::shared_ptr<cache::DeskUserInfo>&, bool) override {}

private:
    eng::Vec2 _centre;
};

}  // namespace rarov
