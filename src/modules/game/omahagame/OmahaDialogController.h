// The Omaha table's dialog manager: exactly the ordinary table's dialogs, under the Omaha
// command numbers that the desk's command map gives.
#pragma once

#include "modules/game/normalgame/dialog/DialogController.h"

namespace rarov {

class OmahaDialogController : public DialogController {
public:
    static constexpr const char* TAG = "OmahaDialogController";

protected:
    OmahaDialogController() = default;
    friend class IController;

    // The ordinary registration; no name of its own.
    void init() override;
};

}  // namespace rarov
