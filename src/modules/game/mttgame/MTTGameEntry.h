// The entry of the tournament table (game type 53): its own enter request (the event, the table
// to watch and whose seat a watcher follows, all from the host; nothing when resuming), a
// tournament desk model and a tournament table controller per accepted entry. Unlike the other
// entries it sends no position and leaves the host's open method alone.
#pragma once

#include "modules/game/AbstractGameEntry.h"

namespace rarov {

class MTTGameEntry : public AbstractGameEntry {
public:
    static constexpr const char* TAG = "MTTGameEntry";

    MTTGameEntry() = default;

    std::shared_ptr<cache::Desk> createDesk() override;
    std::shared_ptr<AbstractGameController> createGameController() override;
    std::optional<EnterDeskArgs> getEnterDeskArgs(std::optional<int> gameType = std::nullopt) override;
};

}  // namespace rarov
