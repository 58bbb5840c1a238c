// What a tournament rebuy or add-on costs the player: the room's gold price and the service on
// top of it, `service_rate` percent rounded down. The purchase window and the dealing server both
// charge by this one function, so the balance shown is the balance taken.
#pragma once

#include <cmath>
#include <cstdint>

namespace rarov {

inline std::int64_t mttPurchasePrice(std::int64_t gold, double serviceRate) {
    if (gold <= 0) return 0;
    const double service = std::floor(static_cast<double>(gold) * serviceRate / 100.0);
    return gold + (service > 0 ? static_cast<std::int64_t>(service) : 0);
}

}  // namespace rarov
