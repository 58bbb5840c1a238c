// The tournament scenario (tests/scenarios/mtt-table.json) played against the test server: the
// table of a running tournament with its desk lines and my rank, the in-the-money animation on my
// re-entry once the field is paid, with the hand-for-hand line, then a break counting down.
#include <gtest/gtest.h>

#include <fstream>

#include "eng/Skeleton.h"
#include "eng/ui/Text.h"
#include "game/TableRig.h"
#include "modules/game/mttgame/MTTGameView.h"

namespace rarov::test {
namespace {

class MttScenarioTest : public TableRig {
protected:
    std::string line(const char* name) const {
        auto t = view()->layoutRefs().text(name);
        return t && shows(t) ? t->getString() : "";
    }
    std::string midPrompt() const {
        auto box = findNode(*view(), "img_bg_mid");
        auto label = std::dynamic_pointer_cast<eng::ui::Text>(findNode(*view(), "lbl_content_mid"));
        return shows(box) && label ? label->getString() : "";
    }
};

TEST_F(MttScenarioTest, TheMoneyAnimationThenABreak) {
    std::ifstream file(std::string(RAROV_SOURCE_DIR) + "/tests/scenarios/mtt-table.json");
    ASSERT_TRUE(file);
    serve(nlohmann::json::parse(file));
    guideSeen = true;
    loadAndStart({{"gameType", 53}, {"language", "en"}});
    ASSERT_TRUE(tableBuilt(30));
    ASSERT_TRUE(std::dynamic_pointer_cast<MTTGameView>(view())) << dump();
    ASSERT_EQ(requests(8607), 1);
    runFor(1.5);
    EXPECT_EQ(line("lbl_desk_creator"), "Sunday Major  Table 4");
    EXPECT_EQ(line("lbl_desk_level"), "Blind level 5");
    EXPECT_EQ(line("lbl_cur_rank"), "My rank: #12");

    ASSERT_TRUE(runUntil([&] { return findNode(*view(), "qianquan") != nullptr; }, 10)) << dump();
    auto anim = std::dynamic_pointer_cast<eng::Armature>(findNode(*view(), "qianquan"));
    ASSERT_TRUE(anim);
    EXPECT_TRUE(anim->getBone("qianquan")->isVisible());
    EXPECT_FALSE(anim->getBone("juesai")->isVisible());
    EXPECT_FALSE(line("lbl_desk_stage").empty()) << "hand for hand";
    snapshot("mtt_money");

    ASSERT_TRUE(runUntil([&] { return midPrompt().rfind("Break 0", 0) == 0; }, 15)) << dump();
    EXPECT_FALSE(findNode(*view(), "qianquan")) << "the animation removed itself";
    snapshot("mtt_break");
}

}  // namespace
}  // namespace rarov::test
