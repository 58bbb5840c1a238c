/*
 * Ties four game types to the functions that make their entries. A factory builds a new entry at
 * each call, so registering creates none yet. A type without a registration is one for which the
 * manager refuses to open a table.
 */
#include "modules/ModuleManager/GameModes.h"

#include <memory>

#include "common/GameConstants.h"
#include "modules/ModuleManager/ModuleManager.h"
#include "modules/game/mttgame/MTTGameEntry.h"
#include "modules/game/normalgame/GameEntry.h"
#include "modules/game/omahagame/OmahaGameEntry.h"
#include "modules/game/snggame/SNGameEntry.h"

namespace rarov::GameModes {

void registerEntries(ModuleManager& manager) {
    manager.registerGameEntry(GameConstants::GAME_TYPE_UNION_HALL, [] { return std::make_shared<GameEntry>(); });
    manager.registerGameEntry(GameConstants::GAME_TYPE_UNION_SNG_HALL, [] { return std::make_shared<SNGameEntry>(); });
    manager.registerGameEntry(GameConstants::GAME_TYPE_UNION_OMAHA_HALL,
                              [] { return std::make_shared<OmahaGameEntry>(); });
    manager.registerGameEntry(GameConstants::GAME_TYPE_UNION_MTT, [] { return std::make_shared<MTTGameEntry>(); });
}

}  // namespace rarov::GameModes
