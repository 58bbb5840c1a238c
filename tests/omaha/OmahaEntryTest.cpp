// The Omaha entry: game type 52 makes it, its enter request is the ordinary one under 8900, and
// it gives the Omaha desk model and controller.
#include <gtest/gtest.h>

#include "cache/desk/OmahaDesk.h"
#include "common/CMD.h"
#include "common/GameConstants.h"
#include "modules/ModuleManager/ModuleManager.h"
#include "modules/game/normalgame/GameEntry.h"
#include "modules/game/omahagame/OmahaGameController.h"
#include "modules/game/omahagame/OmahaGameEntry.h"
#include "support/ModuleRig.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;

// Loads enter parameters into the rig, then checks what the entry made from them hands back: an
// enter request, a desk model and a controller. The request test goes through the module manager,
// so the choice of class by game type is covered too, while the other two construct the entry
// directly. Parameters have to be loaded before the entry is asked for anything.
class OmahaEntryTest : public ModuleRig {};

TEST_F(OmahaEntryTest, GameType52EntersUnder8900WithTheOrdinaryBody) {
    load({{"inputMethod", GC::METHOD_ENTER_DESK}, {"inviteCode", "004521"}, {"enterSource", 50}});
    auto entry = manager().initGameEntry(GC::GAME_TYPE_UNION_OMAHA_HALL);
    ASSERT_TRUE(std::dynamic_pointer_cast<OmahaGameEntry>(entry));
    EXPECT_EQ(entry->getGameType(), GC::GAME_TYPE_UNION_OMAHA_HALL);
    auto args = entry->getEnterDeskArgs();
    ASSERT_TRUE(args);
    EXPECT_EQ(args->cmd, CMD::CMD_OMAHA_USER_ENTER_DESK);
    // The plain entry is built under the same loaded parameters, so comparing whole bodies catches
    // any field the Omaha entry adds, drops or changes; only the command number may differ.
    const auto ordinary = GameEntry().getEnterDeskArgs();
    ASSERT_TRUE(ordinary);
    EXPECT_EQ(args->body, ordinary->body) << args->body.dump();
    EXPECT_EQ(args->body.value("invite_code", ""), "004521");
}

TEST_F(OmahaEntryTest, NoOpenMethodNoRequest) {
    load({{"inputMethod", 0}});
    EXPECT_FALSE(OmahaGameEntry().getEnterDeskArgs());
}

TEST_F(OmahaEntryTest, MakesTheOmahaDeskAndController) {
    load();
    OmahaGameEntry entry;
    auto desk = std::dynamic_pointer_cast<cache::OmahaDesk>(entry.createDesk());
    ASSERT_TRUE(desk);
    EXPECT_EQ(desk->HAND_CARD_NUM, 4);
    EXPECT_TRUE(std::dynamic_pointer_cast<OmahaGameController>(entry.createGameController()));
}

}  // namespace
}  // namespace rarov::test
