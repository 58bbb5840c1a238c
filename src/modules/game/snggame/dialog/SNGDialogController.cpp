/*
 * Builds the sit-and-go table's registry of dialogs, tying each name to a factory for its class.
 */
#include "modules/game/snggame/dialog/SNGDialogController.h"

#include "modules/game/snggame/dialog/DialogSettingSNG.h"
#include "modules/game/snggame/dialog/GameInfoSNG.h"
#include "modules/game/snggame/dialog/HandRanks.h"
#include "modules/game/snggame/dialog/SNGGamerInDeskOther.h"
#include "modules/game/snggame/dialog/SngSettle.h"

namespace rarov {

void SNGDialogController::init() {
    DialogController::init();
    // These entries must come after the ordinary manager's, because "othergamer" is registered
    // there too and the later entry has to win.
    registerDialogClass({
        {"gameinfosng", DialogBase::factory<GameInfoSNG>()},
        {"handranks", DialogBase::factory<HandRanks>()},
        {"othergamer", DialogBase::factory<SNGGamerInDeskOther>()},
        {"settingsng", DialogBase::factory<DialogSettingSNG>()},
        {"sng_settle", DialogBase::factory<SngSettle>()},
    });
}

}  // namespace rarov
