/*
 * Supplies the Omaha desk model, controller and enter command to the common table entry flow.
 */
#include "modules/game/omahagame/OmahaGameEntry.h"

#include "cache/Cache.h"
#include "cache/desk/OmahaDesk.h"
#include "common/CMD.h"
#include "modules/game/omahagame/OmahaGameController.h"
#include "runtime/Runtime.h"

namespace rarov {

std::shared_ptr<cache::Desk> OmahaGameEntry::createDesk() {
    return cache::Desk::create<cache::OmahaDesk>(Runtime::current().cache->deskContext());
}

std::shared_ptr<AbstractGameController> OmahaGameEntry::createGameController() {
    return IController::make<OmahaGameController>();
}

std::optional<EnterDeskArgs> OmahaGameEntry::getEnterDeskArgs(std::optional<int> gameType) {
    auto args = AbstractGameEntry::getEnterDeskArgs(gameType);
    // Only the command number changes, so whatever the base decides about the game type and the
    // other arguments still holds.
    if (args) args->cmd = CMD::CMD_OMAHA_USER_ENTER_DESK;
    return args;
}

}  // namespace rarov
