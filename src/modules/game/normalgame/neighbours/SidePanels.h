// The four slide-in side panels of a table (emoji picker, hand records, statistics, chat; base
// `BaseDeskLayer`) and the animator of interactive expressions thrown between seats
// (`InteractPhizManager`). The view makes a panel on first opening through its panel-class hooks;
// none means that panel does not open, which is what the table has until the panels land.
#pragma once

#include <any>
#include <memory>
#include <vector>

#include "eng/Math.h"

namespace eng {
class Node;
}

namespace rarov {

class SidePanel {
public:
    static constexpr const char* TAG = "SidePanel";
    virtual ~SidePanel() = default;
    // The panel's layer, which the view adds and slides.
    virtual std::shared_ptr<eng::Node> node() = 0;
    // Called when the panel has slid in; `releaseHide` before the view hides it.
    virtual void initOpen() {}
    virtual void releaseHide() {}
    // What an opening hands the panel: the hand-record panel's page, the chat panel's arguments.
    virtual void update(const std::any&) {}
    virtual void updateWithData(const std::any&) {}
    virtual void remove() = 0;
};

class ExpressionThrower {
public:
    static constexpr const char* TAG = "ExpressionThrower";
    struct Throw {
        eng::Vec2 start;
        eng::Vec2 target;
        int id = 0;
        bool mirrored = false;
        float startScale = 1;
        float endScale = 1;
    };
    virtual ~ExpressionThrower() = default;
    // The nodes the caller adds to the view.
    virtual std::vector<std::shared_ptr<eng::Node>> playArmatureAnimation(const Throw& t) = 0;
};

class InertExpressionThrower : public ExpressionThrower {
public:
    static constexpr const char* TAG = "InertExpressionThrower";
    std::vector<std::shared_ptr<eng::Node>> playArmatureAnimation(const Throw&) override { return {}; }
};

}  // namespace rarov
