/*
 * Forwards to the ordinary card and adds no behaviour of its own.
 */
#include "modules/game/snggame/dialog/SNGGamerInDeskOther.h"

namespace rarov {

void SNGGamerInDeskOther::diferentHandler() { GamerInDeskOther::diferentHandler(); }

}  // namespace rarov
