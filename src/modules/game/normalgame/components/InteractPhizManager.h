// The animator of interactive expressions thrown between seats (`InteractPhizManager`): a small
// picture flies on a curve from the thrower to the target, the expression's skeletal animation
// plays on the target and its sound follows after a pause of its own. While any expression plays,
// an open player card is dimmed (SET_USERINFO_OPACITY, then RESUME_USERINFO_OPACITY once the last
// one has ended).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "modules/game/normalgame/neighbours/ExpressionThrower.h"

namespace rarov {

class InteractPhizManager : public ExpressionThrower {
public:
    static constexpr const char* TAG = "InteractPhizManager";
    static constexpr float kFlight = 0.5f;
    static constexpr float kArc = 100;
    static constexpr float kFishSpeed = 0.4f;
    static constexpr int kFirstId = 1;
    static constexpr int kLastId = 10;

    InteractPhizManager();

    // The nodes to add to the view, in order: the skeletal animation, the chicken's second
    // picture (id 2), the flying picture. None for an id outside 1 to 10 or an animation that
    // cannot be loaded.
    std::vector<std::shared_ptr<eng::Node>> playArmatureAnimation(const Throw& t) override;

    // Skeletal animations still playing.
    int animNum() const { return _state->anim_num; }
    // The seconds between the end of the flight and the sound, by expression id.
    static float soundPause(int id);

private:
    // Held by the animations' callbacks, which may outlive this animator.
    struct State {
        int anim_num = 0;
    };
    std::shared_ptr<State> _state;
};

}  // namespace rarov
