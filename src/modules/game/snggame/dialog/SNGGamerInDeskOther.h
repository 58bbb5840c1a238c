// Another player's card at a sit-and-go table ("othergamer"): the ordinary card, under the
// sit-and-go manager's registry so that the tournament can replace it in turn.
#pragma once

#include "modules/game/normalgame/dialog/GamerInDeskOther.h"

namespace rarov {

class SNGGamerInDeskOther : public GamerInDeskOther {
public:
    static constexpr const char* TAG = "SNGGamerInDeskOther";

    // The ordinary card's: the remark-and-manager button for a player I may manage.
    void diferentHandler() override;

protected:
    explicit SNGGamerInDeskOther(const DialogOpenParams& params) : GamerInDeskOther(params) {}
    friend class DialogBase;
};

}  // namespace rarov
