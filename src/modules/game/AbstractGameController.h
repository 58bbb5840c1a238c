// The base of the table controllers of every mode. The module manager holds the live one and
// shows, removes and rebuilds its table view; what every table answers comes with the table core.
#pragma once

#include "framework/vc/IController.h"

namespace rarov {

class AbstractGameController : public IController {
public:
    static constexpr const char* TAG = "AbstractGameController";

    // Drops every handler of this controller (and of its sub-controllers), so that no push
    // reaches a table view that is about to be rebuilt.
    virtual void cleanAllEvent() { clearModuleEvent(); }

protected:
    AbstractGameController() = default;
};

}  // namespace rarov
