// The tournament blind schedules: fixed tables of the client, chosen by a tournament's
// `blind_conf_num` (1 or 2). The dealing test server takes its levels from the same tables, so
// both ends agree on every level's blinds and ante.
#pragma once

#include <cstdint>
#include <vector>

namespace rarov::cache {

struct BlindLevelConf {
    int level = 0;
    std::int64_t small_blind = 0;
    std::int64_t big_blind = 0;
    std::int64_t previous_bet = 0;  // the ante

    bool operator==(const BlindLevelConf&) const = default;
};

using BlindLevelConfList = std::vector<BlindLevelConf>;

// Schedule 1: 50 levels, antes from level 10 on. Schedule 2: 39 levels.
const BlindLevelConfList& blindLevelConfListV1();
const BlindLevelConfList& blindLevelConfListV2();
// The schedule a tournament names; null for any other number.
const BlindLevelConfList* blindLevelConfList(int confNum);

}  // namespace rarov::cache
