// The entry of the sit-and-go table (game type 51): the ordinary enter request, which, when it
// enters an existing table, carries whether the player only watches and whose seat a watcher
// follows; a sit-and-go desk model and a sit-and-go table controller per accepted entry.
#pragma once

#include "modules/game/AbstractGameEntry.h"

namespace rarov {

class SNGameEntry : public AbstractGameEntry {
public:
    static constexpr const char* TAG = "SNGameEntry";

    SNGameEntry() = default;

    std::shared_ptr<cache::Desk> createDesk() override;
    std::shared_ptr<AbstractGameController> createGameController() override;
    std::optional<EnterDeskArgs> getEnterDeskArgs(std::optional<int> gameType = std::nullopt) override;
};

}  // namespace rarov
