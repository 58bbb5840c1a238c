/*
 * Adds the tournament's dialog names to the inherited manager: after the sit-and-go registration
 * has run, each of the four names is tied to a factory that builds its dialog class when it is
 * opened.
 */
#include "modules/game/mttgame/dialog/MTTDialogController.h"

#include "modules/game/mttgame/dialog/MTTDialogPurchase.h"
#include "modules/game/mttgame/dialog/MttSettle.h"
#include "modules/game/mttgame/dialog/RuleRewardMTT.h"
#include "modules/game/snggame/dialog/HandRanks.h"

namespace rarov {

void MTTDialogController::init() {
    SNGDialogController::init();
    registerDialogClass({
        {"handranks", DialogBase::factory<HandRanks>()},
        {"mtt_purchase", DialogBase::factory<MTTDialogPurchase>()},
        {"mtt_settle", DialogBase::factory<MttSettle>()},
        {"rewardmtt", DialogBase::factory<RuleRewardMTT>()},
    });
}

}  // namespace rarov
