// The entry of the ordinary friend-room table (game type 50): the base's enter request, a plain
// desk model per accepted entry. Its table controller comes with the table itself; until then an
// accepted entry has a desk model and no table on screen.
#pragma once

#include "modules/game/AbstractGameEntry.h"

namespace rarov {

class GameEntry : public AbstractGameEntry {
public:
    static constexpr const char* TAG = "GameEntry";

    GameEntry() = default;

    std::shared_ptr<cache::Desk> createDesk() override;
    std::shared_ptr<AbstractGameController> createGameController() override;
};

}  // namespace rarov
