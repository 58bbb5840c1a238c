// The controller of the Omaha table (game type 52). It is the ordinary table's controller: the
// pushes are the ordinary ones, and every request already takes its number from the desk's
// command map, which the Omaha desk fills with the Omaha numbers. It makes the Omaha view and
// dialog manager, and after each board deal has the view light my best hand.
#pragma once

#include <memory>

#include "modules/game/normalgame/GameController.h"

namespace rarov {

class OmahaGameController : public GameController {
public:
    static constexpr const char* TAG = "OmahaGameController";

    std::shared_ptr<GameView> createView() override;
    std::shared_ptr<DialogController> createDialogController() override;
    void showMaxCardsGroup(const std::shared_ptr<User>& seat) override;

protected:
    OmahaGameController() = default;
    friend class IController;
};

}  // namespace rarov
