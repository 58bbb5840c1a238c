// The turn's spotlight beam from the table centre (the widget is `ForcusLight`): it turns towards
// the seat whose turn it is.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "eng/Math.h"

namespace eng {
class Node;
}

namespace rarov {

class FocusLight {
public:
    static constexpr const char* TAG = "FocusLight";
    virtual ~FocusLight() = default;
    // The node the view adds at its window centre.
    virtual std::shared_ptr<eng::Node> node() = 0;
    virtual void setRollTime(std::optional<double> seconds) = 0;
    virtual void turnFocusToUser(eng::Vec2 target, bool clockwise, bool instant, std::function<void()> done) = 0;
    virtual void hide() = 0;
};

}  // namespace rarov
