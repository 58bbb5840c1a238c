// The entry of the Omaha table (game type 52): the ordinary enter request under the Omaha enter
// number, an Omaha desk model (four hole cards, the Omaha command map) and an Omaha controller.
#pragma once

#include "modules/game/AbstractGameEntry.h"

namespace rarov {

class OmahaGameEntry : public AbstractGameEntry {
public:
    static constexpr const char* TAG = "OmahaGameEntry";

    OmahaGameEntry() = default;

    std::shared_ptr<cache::Desk> createDesk() override;
    std::shared_ptr<AbstractGameController> createGameController() override;
    // The base's request with its number replaced; nothing when the base builds nothing.
    std::optional<EnterDeskArgs> getEnterDeskArgs(std::optional<int> gameType = std::nullopt) override;
};

}  // namespace rarov
