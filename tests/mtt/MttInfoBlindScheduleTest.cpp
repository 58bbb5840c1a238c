// The two tournament blind schedules row for row, against fixed tables, and as the information
// dialog lists them: every level with its blinds joined by "/" and its ante, in level order.
#include <gtest/gtest.h>

#include <vector>

#include "cache/BlindLevelConf.h"
#include "common/Util.h"
#include "eng/ui/ListView.h"
#include "eng/ui/Text.h"
#include "mtt/MttInfoRig.h"

namespace rarov::test {
namespace {

using cache::BlindLevelConf;

// level, small blind, big blind, ante
const std::vector<BlindLevelConf> kScheduleOne{
    {1, 10, 20, 0},
    {2, 15, 30, 0},
    {3, 20, 40, 0},
    {4, 25, 50, 0},
    {5, 30, 60, 0},
    {6, 40, 80, 0},
    {7, 50, 100, 0},
    {8, 60, 120, 0},
    {9, 75, 150, 0},
    {10, 100, 200, 20},
    {11, 125, 250, 25},
    {12, 150, 300, 30},
    {13, 200, 400, 40},
    {14, 250, 500, 50},
    {15, 300, 600, 60},
    {16, 400, 800, 80},
    {17, 500, 1000, 100},
    {18, 600, 1200, 120},
    {19, 700, 1400, 140},
    {20, 800, 1600, 160},
    {21, 1000, 2000, 200},
    {22, 1250, 2500, 250},
    {23, 1500, 3000, 300},
    {24, 2000, 4000, 400},
    {25, 2500, 5000, 500},
    {26, 3000, 6000, 600},
    {27, 3500, 7000, 700},
    {28, 4000, 8000, 800},
    {29, 5000, 10000, 1000},
    {30, 6000, 12000, 1200},
    {31, 7000, 14000, 1400},
    {32, 8000, 16000, 1600},
    {33, 9000, 18000, 1800},
    {34, 10000, 20000, 2000},
    {35, 12000, 24000, 2400},
    {36, 14000, 28000, 2800},
    {37, 16000, 32000, 3200},
    {38, 18000, 36000, 3600},
    {39, 20000, 40000, 4000},
    {40, 22500, 45000, 4500},
    {41, 25000, 50000, 5000},
    {42, 27500, 55000, 5500},
    {43, 30000, 60000, 6000},
    {44, 35000, 70000, 7000},
    {45, 40000, 80000, 8000},
    {46, 45000, 90000, 9000},
    {47, 50000, 100000, 10000},
    {48, 60000, 120000, 12000},
    {49, 75000, 150000, 15000},
    {50, 100000, 200000, 20000},
};
// The ante here is not a fixed share of the blinds, whereas in the first table it is a tenth of
// the big blind from level 10 on. Levels 3 and 4 share the blinds 75/150 and differ only in the
// ante, 0 against 25, so the blinds alone do not identify a level.
const std::vector<BlindLevelConf> kScheduleTwo{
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

TEST(MttInfoBlindSchedule, BothSchedulesHoldEveryRow) {
    EXPECT_EQ(cache::blindLevelConfListV1(), kScheduleOne);
    EXPECT_EQ(cache::blindLevelConfListV2(), kScheduleTwo);
    // The pairs hold pointers, so the lists are walked in place and both schedules go through the
    // same checks.
    for (const auto& [list, rows] : {std::pair{&cache::blindLevelConfListV1(), &kScheduleOne},
                                     std::pair{&cache::blindLevelConfListV2(), &kScheduleTwo}}) {
        // This check is fatal because the loop indexes both lists by the table's size and would
        // run past the end of a shorter one.
        ASSERT_EQ(list->size(), rows->size());
        for (std::size_t i = 0; i < rows->size(); ++i) {
            SCOPED_TRACE(i);
            // Levels count from 1 without gaps, so index 0 holds level 1 and index 11 holds level
            // 12.
            EXPECT_EQ((*list)[i].level, static_cast<int>(i) + 1);
            // The ratio is tested on the list itself, so a slip made in both the list and the
            // table still shows: 1250 must stand with 2500.
            EXPECT_EQ((*list)[i].small_blind * 2, (*list)[i].big_blind);
            EXPECT_EQ((*list)[i], (*rows)[i]);
        }
    }
    // Addresses are compared, not contents: the lookup must hand out the same list object as the
    // direct accessor, and an equal copy would fail.
    EXPECT_EQ(cache::blindLevelConfList(1), &cache::blindLevelConfListV1());
    EXPECT_EQ(cache::blindLevelConfList(2), &cache::blindLevelConfListV2());
    // An unknown number gives a null pointer, not an empty list, so a caller has to test the
    // result before reading it. The values 0 and 3 lie just outside the valid 1 and 2.
    for (int other : {0, 3, -1, 100}) EXPECT_EQ(cache::blindLevelConfList(other), nullptr) << other;
}

class MttInfoBlindListTest : public MttInfoRig {};

// The runtime's cache exposes the schedules as members of its own, so they are checked apart from
// the free functions above.
TEST_F(MttInfoBlindListTest, TheStoresCarryBothSchedules) {
    EXPECT_EQ(rt->cache->BLIND_LEVEL_CONF_LIST_V1, kScheduleOne);
    EXPECT_EQ(rt->cache->BLIND_LEVEL_CONF_LIST_V2, kScheduleTwo);
}

TEST_F(MttInfoBlindListTest, TheDialogListsEveryRowOfTheScheduleNamed) {
    for (const auto& [num, rows] : {std::pair{1, &kScheduleOne}, std::pair{2, &kScheduleTwo}}) {
        SCOPED_TRACE(num);
        mttEnter(3);
        storeInfo("blind_conf_num: " + std::to_string(num));
        open("rewardmtt");
        auto d = info();
        ASSERT_TRUE(d);
        const auto& items = d->blindList()->getItems();
        // The extra item is the header at index 0, which gives 51 items for schedule 1 and 40 for
        // schedule 2. It also shifts each table row i to list item i + 1.
        ASSERT_EQ(items.size(), rows->size() + 1);
        for (std::size_t i = 0; i < rows->size(); ++i) {
            SCOPED_TRACE(i);
            const BlindLevelConf& r = (*rows)[i];
            const auto& item = items[i + 1];
            auto label = [&](const char* name) { return eng::ui::findWidget<eng::ui::Text>(item, name)->getString(); };
            EXPECT_EQ(label("Label_level"), std::to_string(r.level));
            EXPECT_EQ(label("Label_blind"),
                      Util::getFormatNumber(r.small_blind) + "/" + Util::getFormatNumber(r.big_blind));
            // The ante is held in previous_bet, the fourth value of a table row.
            EXPECT_EQ(label("Label_ante"), Util::getFormatNumber(r.previous_bet));
            // The table was entered at blind level 3, so the current mark may stand on that row
            // alone, whichever schedule is listed.
            EXPECT_EQ(eng::ui::findWidget(item, "img_cur_blind")->isVisible(), r.level == 3);
        }
        d->close();
        advance(0.1);
    }
}

}  // namespace
}  // namespace rarov::test
