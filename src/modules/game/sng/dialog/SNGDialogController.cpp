/*
 * Adds the contest's dialogs to those the ordinary controller registers. The strings are the keys
 * by which a dialog is opened, as with "gameinfosng" in the table controller, so both sides must
 * change together.
 */
#include "modules/game/sng/dialog/SNGDialogController.h"

#include "modules/game/sng/dialog/DialogSettingSNG.h"
#include "modules/game/sng/dialog/GameInfoSNG.h"
#include "modules/game/sng/dialog/HandRanks.h"
#include "modules/game/sng/dialog/SNGGamerInDeskOther.h"
#include "modules/game/sng/dialog/SngSettle.h"

namespace rarov {

void SNGDialogController::init() {
    DialogController::init();
    registerDialogClass({
        {"gameinfosng", DialogBase::factory<GameInfoSNG>()},
        {"handranks", DialogBase::factory<HandRanks>()},
        {"othergamer", DialogBase::factory<SNGGamerInDeskOther>()},
        {"settingsng", DialogBase::factory<DialogSettingSNG>()},
        {"sng_settle", DialogBase::factory<SngSettle>()},
    });
}

}  // namespace rarov
