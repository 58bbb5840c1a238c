/*
 * Forwards the hook to the ordinary dialog and adds nothing of its own.
 */
#include "modules/game/sng/dialog/SNGGamerInDeskOther.h"

namespace rarov {

void SNGGamerInDeskOther::diferentHandler() { GamerInDeskOther::diferentHandler(); }

}  // namespace rarov
