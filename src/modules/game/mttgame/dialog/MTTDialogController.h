// The tournament table's dialog manager: the sit-and-go manager with the tournament's names on
// top ("mtt_purchase", the rebuy and add-on window; "mtt_settle", my final place). The hand
// rankings keep the sit-and-go dialog under "handranks".
#pragma once

#include "modules/game/snggame/dialog/SNGDialogController.h"

namespace rarov {

class MTTDialogController : public SNGDialogController {
public:
    static constexpr const char* TAG = "MTTDialogController";

protected:
    MTTDialogController() = default;
    friend class IController;

    // The sit-and-go names first, then these over them.
    void init() override;
};

}  // namespace rarov
