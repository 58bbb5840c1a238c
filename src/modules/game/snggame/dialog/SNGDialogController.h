// The sit-and-go table's dialog manager: the ordinary manager with the contest's own names on top
// ("gameinfosng", "handranks", "settingsng", "sng_settle", and "othergamer" taken over by the
// sit-and-go card). Everything else, the player cards' profile requests among it, is the ordinary
// manager's. The tournament's manager derives from this one and adds its names the same way.
#pragma once

#include "modules/game/normalgame/dialog/DialogController.h"

namespace rarov {

class SNGDialogController : public DialogController {
public:
    static constexpr const char* TAG = "SNGDialogController";

protected:
    SNGDialogController() = default;
    friend class IController;

    // The ordinary names first, then these over them.
    void init() override;
};

}  // namespace rarov
