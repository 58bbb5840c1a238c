/*
 * Supplies the Omaha view and dialog manager where the ordinary controller asks for its own, and
 * hands best-hand lighting to the view.
 */
#include "modules/game/omahagame/OmahaGameController.h"

#include "framework/log/Log.h"
#include "modules/game/omahagame/OmahaDialogController.h"
#include "modules/game/omahagame/OmahaGameView.h"

namespace rarov {

std::shared_ptr<GameView> OmahaGameController::createView() {
    auto made = AbstractGameView::create<OmahaGameView>();
    if (!made) {
        // The reason is logged here because the caller receives only a null view.
        loge("the Omaha table cannot be shown: " + made.error().reason, TAG);
        return nullptr;
    }
    return *made;
}

std::shared_ptr<DialogController> OmahaGameController::createDialogController() {
    return IController::make<OmahaDialogController>();
}

void OmahaGameController::showMaxCardsGroup(const std::shared_ptr<User>& seat) {
    if (auto v = view()) v->showMaxCardsGroup(seat);
}

}  // namespace rarov
