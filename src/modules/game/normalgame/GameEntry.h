// The entry of the ordinary friend-room table (game type 50): the base's enter request, a plain
// desk model and a fresh table controller per accepted entry.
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
