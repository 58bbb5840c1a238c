// What the global controller asks of the owner of the table modules (the module manager): it
// enters, re-queries and clears tables but does not own them.
#pragma once

#include "common/EventArgs.h"

namespace rarov {

class GameModuleHost {
public:
    virtual ~GameModuleHost() = default;

    // The table of an accepted entry; false when no mode serves the type.
    virtual bool createGameModule(int gameType) = 0;
    virtual void removeGameView() = 0;
    virtual void reloadGameView() = 0;
    virtual void cleanAllGameEvent() = 0;
    // Shows the notice on the start screen while that screen is in charge (it lies over the
    // global layer); false when it is not up.
    virtual bool showStartScreenToast(const ToastArgs& args) = 0;
};

}  // namespace rarov
