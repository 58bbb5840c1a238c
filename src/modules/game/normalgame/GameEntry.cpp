/*
 * Supplies the two objects an ordinary table runs on, building a new desk model from the current
 * runtime's cache context and a new table controller on each call.
 */
#include "modules/game/normalgame/GameEntry.h"

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "modules/game/normalgame/GameController.h"
#include "runtime/Runtime.h"

namespace rarov {

std::shared_ptr<cache::Desk> GameEntry::createDesk() {
    return cache::Desk::create<cache::Desk>(Runtime::current().cache->deskContext());
}

std::shared_ptr<AbstractGameController> GameEntry::createGameController() {
    return IController::make<GameController>();
}

}  // namespace rarov
