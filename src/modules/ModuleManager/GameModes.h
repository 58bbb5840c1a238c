// The game modes this build plays: each registers the factory of its entry with the module
// manager by game type, so the module manager knows no mode by name.
#pragma once

namespace rarov {

class ModuleManager;

namespace GameModes {
void registerEntries(ModuleManager& manager);
}

}  // namespace rarov
