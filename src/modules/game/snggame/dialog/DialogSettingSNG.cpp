/*
 * Closes the dialog by name; kName must match the name MenuSNG opens.
 */
#include "modules/game/snggame/dialog/DialogSettingSNG.h"

#include "common/ET.h"

namespace rarov {

void DialogSettingSNG::close() { table::bus().dispatch<ET::REMOVE_VIEW_DIALOG>(RemoveDialogArgs{kName}); }

}  // namespace rarov
