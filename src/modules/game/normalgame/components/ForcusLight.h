// The spotlight beam from the table's centre that turns towards the seat whose turn it is. The
// beam extends from the node along its own x axis; a turn stretches it to the seat and rotates it
// the short or long way round as asked, animated over the roll time or at once.
//
// Rotations are in degrees, clockwise on screen positive; angles of points are counter-clockwise
// from the positive x axis.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "eng/Node.h"
#include "eng/Sprite.h"
#include "eng/WeakFactory.h"

namespace rarov {

class ForcusLight {
public:
    static constexpr const char* TAG = "ForcusLight";
    static constexpr float kDefaultRollTime = 0.5f;
    static constexpr std::uint8_t kBeamOpacity = 10;
    // The beam reaches a little past the seat's centre.
    static constexpr float kLengthExtra = 0.1f;
    static constexpr double kTurnEpsilon = 0.0001;

    ForcusLight();
    ~ForcusLight();

    std::shared_ptr<eng::Node> node() { return _beam; }
    void setRollTime(std::optional<double> seconds);
    void turnFocusToUser(eng::Vec2 target, bool clockwise, bool instant, std::function<void()> done);
    void hide();

    float rollTime = kDefaultRollTime;
    const std::shared_ptr<eng::Sprite>& beam() const { return _beam; }

private:
    std::shared_ptr<eng::Sprite> _beam;
    eng::WeakFactory<ForcusLight> _weak{this};
};

}  // namespace rarov
