/*
 * Provides two blind schedules as static lists, each built on first use and shared by its callers.
 * Schedule 1 is computed from a row of big blinds, while schedule 2 is spelled out because its
 * antes keep no fixed ratio to the blinds. The lookup by number returns the address of one of
 * these lists, so its caller owns nothing and must test for null.
 */
#include "cache/BlindLevelConf.h"

#include <array>

namespace rarov::cache {

const BlindLevelConfList& blindLevelConfListV1() {
    // The lambda runs once, when the function is first called; the reference returned stays valid
    // until static objects are destroyed at exit.
    static const BlindLevelConfList list = [] {
        static constexpr std::array<std::int64_t, 50> bigBlinds{
            20,    30,    40,    50,    60,    80,    100,   120,    150,    200,    250,   300,   400,
            500,   600,   800,   1000,  1200,  1400,  1600,  2000,   2500,   3000,   4000,  5000,  6000,
            7000,  8000,  10000, 12000, 14000, 16000, 18000, 20000,  24000,  28000,  32000, 36000, 40000,
            45000, 50000, 55000, 60000, 70000, 80000, 90000, 100000, 120000, 150000, 200000};
        BlindLevelConfList rows;
        rows.reserve(bigBlinds.size());
        for (std::size_t i = 0; i < bigBlinds.size(); ++i) {
            const int level = static_cast<int>(i) + 1;
            const std::int64_t bb = bigBlinds[i];
            // The ante is a tenth of the big blind from level 10, where index 9 holds 200: the row
            // is {10, 100, 200, 20}. These are integer divisions and come out exact for this
            // table; an odd big blind would lose half a chip.
            rows.push_back({level, bb / 2, bb, level >= 10 ? bb / 10 : 0});
        }
        return rows;
    }();
    return list;
}

const BlindLevelConfList& blindLevelConfListV2() {
    // Columns are level, small blind, big blind and ante. Level 4 repeats the blinds of level 3
    // and only adds an ante of 25, so blinds alone don't identify a level.
    static const BlindLevelConfList list{
        {1, 25, 50, 0},
        {2, 50, 100, 0},
        {3, 75, 150, 0},
        {4, 75, 150, 25},
        {5, 100, 200, 25},
        {6, 150, 300, 50},
        {7, 200, 400, 50},
        {8, 250, 500, 75},
        {9, 300, 600, 75},
        {10, 400, 800, 100},
        {11, 500, 1000, 100},
        {12, 600, 1200, 200},
        {13, 800, 1600, 200},
        {14, 1000, 2000, 300},
        {15, 1200, 2400, 400},
        {16, 1500, 3000, 500},
        {17, 2000, 4000, 500},
        {18, 2500, 5000, 500},
        {19, 3000, 6000, 1000},
        {20, 4000, 8000, 1000},
        {21, 5000, 10000, 1000},
        {22, 6000, 12000, 1000},
        {23, 8000, 16000, 2000},
        {24, 10000, 20000, 3000},
        {25, 12000, 24000, 4000},
        {26, 15000, 30000, 5000},
        {27, 20000, 40000, 5000},
        {28, 25000, 50000, 5000},
        {29, 30000, 60000, 10000},
        {30, 40000, 80000, 10000},
        {31, 50000, 100000, 15000},
        {32, 60000, 120000, 20000},
        {33, 75000, 150000, 25000},
        {34, 100000, 200000, 25000},
        {35, 125000, 250000, 25000},
        {36, 150000, 300000, 50000},
        {37, 200000, 400000, 50000},
        {38, 250000, 500000, 75000},
        {39, 300000, 600000, 75000},
    };
    return list;
}

const BlindLevelConfList* blindLevelConfList(int confNum) {
    switch (confNum) {
    case 1: return &blindLevelConfListV1();
    case 2: return &blindLevelConfListV2();
    default: return nullptr;
    }
}

}  // namespace rarov::cache
