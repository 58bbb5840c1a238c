// The room's state on the table: the desk information panel, the waiting prompt, the room clock,
// and a table layout that lacks a widget the table needs.
#include <gtest/gtest.h>

#include <fstream>

#include "common/GameConstants.h"
#include "eng/FileUtils.h"
#include "eng/ui/LayoutReader.h"
#include "game/TableFixture.h"
#include "modules/game/normalgame/components/GameCountDownNode.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;

// Drives a table built without a server: enterPush dispatches a text-format entry push on the
// event bus, and the tests then read the labels by their layout names, checking text, visibility
// and position. Where something has to tick or redraw over time, advance moves the manual clock
// between the push and the check. Host settings must be in place before SetUp, because it loads
// them and builds the table. The prompt and clock tests also listen on the bus, so they register
// their handlers before the events they count. The layout test instead makes the manager build the
// view again from an altered file.
class TableDeskInfoTest : public TableFixture {
protected:
    // Gives null when the name is missing or belongs to a widget that is not a Text, and the
    // callers use the result unchecked. A name passed here must exist in the layout as a Text.
    std::shared_ptr<eng::ui::Text> label(const std::string& name) const {
        return std::dynamic_pointer_cast<eng::ui::Text>(findNode(*view(), name));
    }
    float width(const std::string& name) const { return label(name)->getContentSize().width; }
};

TEST_F(TableDeskInfoTest, TheBlindsShowTheAnteInBracketsOnlyWhenThereIsOne) {
    enterPush(kRigUin, {});
    advance(0.1);
    EXPECT_EQ(label("lbl_desk_bigblind")->getString(), "50/100");
    EXPECT_EQ(label("lbl_carry_min")->getString(), "Min:1000");
    EXPECT_EQ(label("lbl_carry_max")->getString(), "Max:2000");
    EXPECT_EQ(label("lbl_desk_creator")->getString(), "Friday Game");
    EXPECT_TRUE(shows(findNode(*view(), "game_info_panel"))) << dump();

    // The 50 and 100 come from the room configuration that enterPush writes itself; the ante, 20,
    // comes from previous_bet in the extra text.
    enterPush(kRigUin, {}, 9, "previous_bet: 20");
    EXPECT_EQ(label("lbl_desk_bigblind")->getString(), "50/100(20)");
    // The blinds and the clock stand as one group, 72 apart, centred with the chip icon's overhang.
    const float blindsRight = label("lbl_desk_bigblind")->getPositionX() + width("lbl_desk_bigblind");
    // The x of both labels is taken as their left edge, so x plus width is the right edge and the
    // difference is the bare gap.
    EXPECT_NEAR(label("lbl_desk_time")->getPositionX() - blindsRight, 72, 0.5);
    auto icon = findNode(*view(), "img_blind_chips");
    // How far the icon sticks out to the left of the blinds label's own x. An icon 40 wide centred
    // at x = -10 would give 20 + 10 = 30, and the group would begin 30 before the label.
    const float overhang = icon->getContentSize().width / 2 - icon->getPositionX();
    const float left = label("lbl_desk_bigblind")->getPositionX() - overhang;
    const float right = label("lbl_desk_time")->getPositionX() + width("lbl_desk_time");
    const float panelWidth = findNode(*view(), "game_info_panel")->getContentSize().width;
    EXPECT_NEAR((left + right) / 2, panelWidth / 2, 0.5) << "centred in the panel";
}

TEST_F(TableDeskInfoTest, ALongGroupAndRoomNameAreCutTogetherUntilTheyFit) {
    // Since the extra text holds its own cm_data, enterPush leaves out the default room settings,
    // and the long name is the one that arrives.
    enterPush(kRigUin, {}, 9,
              "group_id: 5 group_name: 'The Saturday Night Regulars Club' "
              "cm_data { name: 'A Very Long Friendly Room Name Indeed' remain_time: 60 }");
    const float room = width("lbl_desk_creator");
    const float group = width("lbl_desk_groupname");
    // The two names together may take 450 of the 750 units.
    EXPECT_LE(room + group, 0.6f * 750) << label("lbl_desk_creator")->getString() << " | "
                                        << label("lbl_desk_groupname")->getString();
    EXPECT_TRUE(label("lbl_desk_groupname")->isVisible());
    EXPECT_NE(label("lbl_desk_creator")->getString().find(".."), std::string::npos) << "the name was cut";
    // Group on the left, 20 apart, the pair centred on the panel.
    const float groupRight = label("lbl_desk_groupname")->getPositionX() + group / 2;
    // These two labels are measured from their centres, hence the half widths, unlike the blinds
    // and the clock above.
    const float roomLeft = label("lbl_desk_creator")->getPositionX() - room / 2;
    EXPECT_NEAR(roomLeft - groupRight, 20, 0.5);

    // The same view gets a second push here, so the label must be emptied and hidden again, not
    // just left unset.
    enterPush(kRigUin, {}, 9, "group_id: 0");
    EXPECT_EQ(label("lbl_desk_groupname")->getString(), "") << "no group, no group label";
    EXPECT_FALSE(label("lbl_desk_groupname")->isVisible());
}

TEST_F(TableDeskInfoTest, TheInviteCodeShowsOnADebugHost) {
    enterPush(kRigUin, {});
    EXPECT_TRUE(label("lbl_desk_invitecode")->isVisible()) << "the desktop host is a debug host by default";
    EXPECT_EQ(label("lbl_desk_invitecode")->getString(), rt->gameTxt->format("game_desk_desc_2", {"004521"}));
}

class TableOnAReleaseHostTest : public TableDeskInfoTest {
protected:
    // The constructor runs before SetUp, which passes hostChanges to load; a change made in the
    // test body would come too late.
    TableOnAReleaseHostTest() { hostChanges = {{"debug", false}}; }
};

TEST_F(TableOnAReleaseHostTest, TheInviteCodeStaysHidden) {
    enterPush(kRigUin, {});
    EXPECT_FALSE(label("lbl_desk_invitecode")->isVisible());
    EXPECT_TRUE(label("lbl_desk_creator")->isVisible());
}

TEST_F(TableDeskInfoTest, ThePanelStaysHiddenWhileMyActionPanelIsUp) {
    enterPush(kRigUin, {});
    view()->turnControls().setMyselfOperator(true);
    view()->updateDeskTxtInfo();
    advance(0.1);
    EXPECT_FALSE(findNode(*view(), "game_info_panel")->isVisible());
    view()->turnControls().setMyselfOperator(false);
    view()->updateDeskTxtInfo();
    advance(0.1);
    EXPECT_TRUE(findNode(*view(), "game_info_panel")->isVisible());
}

// One room state and what showWaitStartGame must do with it: key names the game text expected as
// the prompt, and clockStops says whether the room clock must have stopped afterwards.
struct PromptCase {
    const char* name;
    std::string fields;  // of the entry push
    const char* key;
    bool clockStops;
};

TEST_F(TableDeskInfoTest, TheWaitingPromptSaysWhatTheRoomWaitsFor) {
    std::vector<std::string> prompts;
    rt->zt.event.on<ET::UPDATE_GAME_PROMPT_MID>([&](const PromptMidArgs& a) { prompts.push_back(a.content); });
    // The first case sets is_paused together with is_ready, settle_status 2 and is_started 0, so
    // it also fixes the precedence: the pause text must win, and the clock must keep running
    // although the settling and ready states stop it on their own.
    const std::vector<PromptCase> cases = {
        {"paused wins over everything",
         "is_started: 0 settle_status: 2 cm_data { is_paused: 1 is_ready: 1 remain_time: 60 }", "householder_pausegame",
         false},
        {"not started by its owner", "is_started: 0 cm_data { remain_time: 60 }", "waiting_for_founder_start_game",
         false},
        {"a divided pot being settled", "is_started: 1 settle_status: 1 cm_data { remain_time: 60 }",
         "protocol_pool_settling", false},
        {"several runs being settled", "is_started: 1 settle_status: 2 cm_data { remain_time: 60 }",
         "multi_card_settling", true},
        {"ready for its owner", "is_started: 1 cm_data { is_ready: 1 remain_time: 60 }", "login008", true},
        {"anything else", "is_started: 1 cm_data { remain_time: 60 }", "login007", false},
    };
    for (const auto& c : cases) {
        enterPush(kRigUin, {}, 9, c.fields);
        // The cases share one view, and some of them stop the clock. Starting it again at 60 keeps
        // one case's stop from passing as the next one's.
        view()->updateGameLeftTime(60);
        // Drops prompts raised by the entry push, so that the count of one below belongs to the
        // direct call alone.
        prompts.clear();
        view()->showWaitStartGame();
        ASSERT_EQ(prompts.size(), 1u) << c.name;
        EXPECT_EQ(prompts[0], text(c.key)) << c.name;
        EXPECT_EQ(!view()->countDown()->isCounting(), c.clockStops) << c.name;
        EXPECT_FALSE(findNode(*view(), "lbl_desk_pool_chip")->isVisible()) << "the pot label hides";
    }
}

TEST_F(TableDeskInfoTest, TheRoomClockCountsDownOnceASecondAndTellsTheDialogs) {
    std::vector<std::string> told;
    // Registered before the push, because the starting text 00:00:03 is expected in the list as
    // well.
    rt->zt.event.on<ET::HOUSEHOLDER_SET_GAME_LEFTTIME>([&](const GameLeftTimeTextArgs& a) { told.push_back(a.text); });
    enterPush(kRigUin, {}, 9, "cm_data { remain_time: 3 }");
    EXPECT_EQ(label("lbl_desk_time")->getString(), "00:00:03");
    for (const char* t : {"00:00:02", "00:00:01", "00:00:00"}) {
        advance(1.0);
        EXPECT_EQ(label("lbl_desk_time")->getString(), t);
    }
    // Three more seconds would show any tick after zero: the list must still hold just the four
    // texts.
    advance(3.0);
    EXPECT_EQ(told, (std::vector<std::string>{"00:00:03", "00:00:02", "00:00:01", "00:00:00"}));
    EXPECT_FALSE(view()->countDown()->isCounting()) << "the ticking ends one second after zero";

    // Going to the background drops the clock for good.
    view()->updateGameLeftTime(100);
    rt->zt.event.dispatch<ET::GET_INTO_BACKGROUND>();
    // 100 seconds read 00:01:40. Had this call been accepted, the label would show 00:00:50 or
    // less after it.
    view()->updateGameLeftTime(50);
    advance(2.0);
    EXPECT_EQ(label("lbl_desk_time")->getString(), "00:01:40") << "no clock starts again on this view";
}

TEST_F(TableDeskInfoTest, ALayoutWithoutAWidgetTheTableNeedsShowsNoTableAndSaysWhich) {
    // An updated copy of the table layout, first in the search paths, lacks the menu button.
    const std::string rel = "ui/UIMain/playGame_1.ExportJson";
    std::ifstream shipped(resourceRoot() + "/res/" + rel);
    ASSERT_TRUE(shipped) << "the shipped layout";
    nlohmann::json layout = nlohmann::json::parse(shipped);
    auto& children = layout["root"]["children"];
    // Looks at the direct children of the root. The default in value() keeps a child without a
    // name from throwing.
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](const nlohmann::json& w) { return w.value("name", "") == "bnt_menu"; }),
                   children.end());
    std::filesystem::create_directories(dir.path() / "override/ui/UIMain");
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // table reads it.
    std::ofstream(dir.path() / "override" / rel) << layout.dump();
    auto* files = director->getFileUtils();
    files->addSearchPath((dir.path() / "override").string() + "/", true);
    // Both the file lookups and the reader's layouts are purged; a kept entry could bring back the
    // shipped layout and its menu button.
    files->purgeCachedEntries();
    eng::ui::LayoutReader::getInstance()->purge();

    std::vector<std::string> errors;
    rt->zt.log.setSink([&](const std::string& line) {
        if (line.find("ERROR") != std::string::npos) errors.push_back(line);
    });
    manager().reloadGameView();
    EXPECT_EQ(view(), nullptr) << "no half-built table";
    bool named = false;
    // One line has to carry both the file and the quoted widget name; two separate errors would
    // not do.
    for (const auto& e : errors)
        named = named || (e.find(rel) != std::string::npos && e.find("'bnt_menu'") != std::string::npos);
    EXPECT_TRUE(named) << "the error names the file and the widget";
    // The reader is a shared instance, so the altered layout is dropped before another test uses
    // it.
    eng::ui::LayoutReader::getInstance()->purge();
}

}  // namespace
}  // namespace rarov::test
