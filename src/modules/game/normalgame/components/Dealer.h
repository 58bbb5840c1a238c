// The dealer button: a node holding the dealer picture, sized to it. The table view moves it
// from seat to seat; `targetPos` is where it goes and `startAnimal` is true while it moves.
#pragma once

#include <memory>

#include "eng/Node.h"

namespace rarov {

class Dealer : public eng::Node {
public:
    static constexpr const char* TAG = "Dealer";
    static std::shared_ptr<Dealer> create();

    float width = 0;
    float height = 0;
    eng::Vec2 targetPos;
    bool startAnimal = false;

protected:
    Dealer() = default;
};

}  // namespace rarov
