/*
 * Passes initialisation straight to the ordinary dialog controller, adding no step.
 */
#include "modules/game/omahagame/OmahaDialogController.h"

namespace rarov {

void OmahaDialogController::init() { DialogController::init(); }

}  // namespace rarov
