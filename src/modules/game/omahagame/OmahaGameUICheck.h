// The self-check of the Omaha table: the ordinary checks, with my hand checked as four cards.
// My cached hand must hold as many cards as my seat (a two-card hand at an Omaha table is the
// fatal 2002, and the table reloads); the four drawn cards must hold the cached values in any
// order, show, and lie in their places within a small tolerance, or my hand is dealt again.
#pragma once

#include <memory>

#include "modules/game/normalgame/components/GameUICheck.h"

namespace rarov {

class OmahaGameUICheck : public GameUICheck {
public:
    static constexpr const char* TAG = "OmahaGameUICheck";
    // Differences up to these pass.
    static constexpr float kPositionTolerance = 3;
    static constexpr float kScaleTolerance = 0.01f;
    static constexpr float kRotationTolerance = 0.01f;

    using GameUICheck::GameUICheck;

    // My incomplete hand in the model reloads the table too: a hand of the wrong size may hold
    // every value my seat deals, and then the seat never asks.
    bool needsReload() const override;

protected:
    void _checkMyCards() override;
};

}  // namespace rarov
