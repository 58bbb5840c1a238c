// What the table's chat asks of the animator of interactive expressions thrown between seats
// (`InteractPhizManager`, components/): one throw from a point to a point.
#pragma once

#include <memory>
#include <vector>

#include "eng/Math.h"

namespace eng {
class Node;
}

namespace rarov {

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

}  // namespace rarov
