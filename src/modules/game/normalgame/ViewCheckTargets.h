// The table view as the self-check sees it: its pot label, board and seats, each seat behind
// `CheckedSeat`. The targets hold the view weakly, so a check outliving its view finds nothing.
#pragma once

#include <memory>

#include "modules/game/normalgame/components/GameUICheck.h"

namespace rarov {

class GameView;

std::shared_ptr<UiCheckTargets> makeViewCheckTargets(std::weak_ptr<GameView> view);

}  // namespace rarov
