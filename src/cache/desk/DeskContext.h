// What the desk model needs of the player stores: my uin, the two balances my own enter push
// carries, the quick-raise presets of the player's settings, and the tournament notice flags.
// The runtime wires these to the `Cache` stores when it makes a desk; a missing function reads as
// "none" and writes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rarov::cache {

struct DeskContext {
    // `uin` of the logged-in player; none before the first login.
    std::function<std::optional<std::int64_t>()> myUin;
    // `gold` and `diamond_amount` of the player record.
    std::function<void(std::int64_t)> setMyGold;
    std::function<void(std::int64_t)> setMyDiamondAmount;
    // The preference store's quick-raise slots 1 to count.
    std::function<void(int count)> setDefaultCustomAddBetValueList;
    std::function<std::vector<std::string>(int count)> getCustomAddBetList;
    std::function<std::vector<std::string>(int count)> getRealCustomAddBetList;
    // `setEventId` of the tournament notice flags, which drops the flags of another event (an
    // absent id is another event too).
    std::function<void(std::optional<std::int64_t> eventId)> setMttEventId;
};

}  // namespace rarov::cache
