// The room panel at a real table: what a manager sees and what anyone else sees, the pause
// button's states with the pushes, the end button by who is seated, the facts and the clock, the
// members page with its rows, and one member's permissions opened from a row.
#include <gtest/gtest.h>

#include "eng/ui/Button.h"
#include "eng/ui/ListView.h"
#include "modules/game/normalgame/dialog/HouseHolderMain.h"
#include "owner/OwnerRig.h"

namespace rarov::test {
namespace {

using json = nlohmann::json;
// The numbers of the list request and of the request for one member, as requests() and bodies()
// take them. The canned replies name the same numbers as text keys, "8051" and "8053", so a change
// here needs the same change there.
constexpr int kMemberList = 8051, kOneMember = 8053;

// Gold and pale are the on and off texts on the facts page. White and grey mark a pause button
// that can or cannot be tapped. On the members page cyan is the status of a member in the game,
// grey any other status tested here, and white and dark a permission granted or withheld.
const eng::Color3B kGold{145, 255, 237}, kPale{77, 77, 97}, kGrey{165, 165, 165}, kWhite{255, 255, 255},
    kDark{65, 65, 65}, kCyan{1, 221, 245};

// Builds one entry of a reply's user_perms. The statuses used below are 1030, shown as in the
// game, 1010, shown as looking on, and 0, shown as out of the game; chat, sit and enter are 1 or 0
// and each colours one icon of the row.
json member(const std::string& nick, const std::string& openid, int status, int chat, int sit, int enter) {
    return {{"nick", nick}, {"openid", openid}, {"status", status}, {"chat", chat}, {"sit", sit}, {"enter", enter}};
}

// Enters a room with the rig and reads the panel through its widget names. A test enters first,
// may then write into desk(), and opens the panel last.
class RoomPanelTest : public OwnerRig {
protected:
    // Makes the rig's own user the creator unless the test says otherwise, so a test that gives no
    // desk entries sees the panel with its tabs and buttons.
    void enterRoom(const json& commands = json::object(), const json& desk = json::object(),
                   const std::vector<Seated>& players = {}) {
        json d = {{"creator_id", kRigUin}};
        // Copied after the default, so an entry of the test wins: a creator_id passed in desk
        // replaces kRigUin.
        for (const auto& [k, v] : desk.items()) d[k] = v;
        enter(commands, d, json::object(), players);
    }
    std::shared_ptr<HouseHolderMain> panel() const { return dialog<HouseHolderMain>("houseHolderMain"); }
    // Closes a panel left from an earlier case before opening, so that each case looks at a panel
    // built from the desk as it stands now. A failed ASSERT leaves only this helper, not the test
    // that called it.
    void openPanel() {
        close("houseHolderMain");
        open("houseHolderMain");
        ASSERT_TRUE(panel()) << dumpDialogs();
    }
    std::shared_ptr<eng::ui::Button> button(const std::string& name) const {
        return find<eng::ui::Button>("houseHolderMain", name);
    }
    // n is the number in the label's name, lbl_text<n>, which is why the facts tests speak of rows
    // 2 to 15.
    std::string row(int n) const { return shownIn("houseHolderMain", "lbl_text" + std::to_string(n)); }
    // Collects the items by index until the list returns none. The result is empty both for a list
    // without items and when the list widget is not found.
    std::vector<std::shared_ptr<eng::ui::Widget>> rows() const {
        auto list = find<eng::ui::ListView>("houseHolderMain", "lst_vokadmin");
        std::vector<std::shared_ptr<eng::ui::Widget>> out;
        for (std::size_t i = 0; list && list->getItem(i); ++i) out.push_back(list->getItem(i));
        return out;
    }
};

// The rig's user is the same in all three cases; only the desk around it changes. It runs the room
// as its creator or by standing among manager_ids, while 1001 as creator with 1002 as manager
// leaves it a plain player.
TEST_F(RoomPanelTest, AManagerSeesTabsAndButtonsAndAnyoneElseOnlyTheFactsUnderAnotherTitle) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> creator;
        std::vector<std::int64_t> managers;
        bool runsRoom;
    };
    const std::vector<Case> cases = {
        {"the creator", kRigUin, {}, true},
        {"a manager", 1001, {kRigUin}, true},
        {"a player", 1001, {1002}, false},
    };
    // One entry serves all cases, since creator and managers are written straight into the desk
    // and each case opens the panel again.
    enterRoom();
    for (const auto& c : cases) {
        desk()->creator_id = c.creator;
        desk()->manager_ids = c.managers;
        openPanel();
        for (const char* w : {"btn_info", "btn_admin", "btn_pause", "btn_end", "btn_set"})
            EXPECT_EQ(onScreen(find("houseHolderMain", w)), c.runsRoom) << c.name << ": " << w;
        EXPECT_EQ(shownIn("houseHolderMain", "lbl_title"),
                  text(c.runsRoom ? "householder_maintitle" : "householder_desk_title"))
            << c.name;
        // Without the rows of tabs and buttons the frame is 1100 - 960 = 140 lower.
        const float frame = find("houseHolderMain", "dialog_bg_9scale")->getContentSize().height;
        EXPECT_EQ(frame, c.runsRoom ? 1100 : 960) << c.name << ": the frame loses the two rows";
        // The panel opens on the facts for everyone; the members page stays hidden even for a
        // manager until its tab is tapped.
        EXPECT_TRUE(onScreen(find("houseHolderMain", "lbl_text1"))) << c.name;
        EXPECT_FALSE(onScreen(find("houseHolderMain", "panel_admin"))) << c.name;
        shot(c.runsRoom ? std::string("room_panel_") + (c.creator == kRigUin ? "creator" : "manager")
                        : "room_panel_player");
    }
}

// Three desk fields decide the state: is_started, is_paused and immediate_effect. Pausing is
// offered while the room runs, and resuming only once the pause has taken effect, so 1, 1, 0
// already shows the resume title but on a disabled button.
TEST_F(RoomPanelTest, ThePauseButtonFollowsTheStartTheRoomsPauseAndWhetherThePauseTookEffect) {
    struct Case {
        const char* name;
        int started;
        int paused;
        int immediate;
        std::string title;
        bool enabled;
    };
    enterRoom();
    const std::string layoutTitle = button("btn_pause") ? button("btn_pause")->getTitleText() : "";
    const std::vector<Case> cases = {
        {"not started", 0, 0, 1, "", false},
        {"running", 1, 0, 0, text("householder_pausegame"), true},
        {"paused, not yet in effect", 1, 1, 0, text("householder_resumegame"), false},
        {"paused and in effect", 1, 1, 1, text("householder_resumegame"), true},
    };
    for (const auto& c : cases) {
        desk()->is_started = c.started;
        desk()->getCustomizeInfo()->is_paused = c.paused;
        desk()->immediate_effect = c.immediate;
        openPanel();
        auto b = button("btn_pause");
        ASSERT_TRUE(b);
        // The case before the start leaves its title empty, which means that the title is not
        // checked there, only that the button is disabled and grey.
        if (!c.title.empty()) {
            EXPECT_EQ(b->getTitleText(), c.title) << c.name;
        }
        EXPECT_EQ(usable(b), c.enabled) << c.name;
        EXPECT_TRUE(sameColor(b->getColor(), c.enabled ? kWhite : kGrey)) << c.name;
    }
    // A later push that the pause took effect enables resuming.
    desk()->is_started = 1;
    desk()->getCustomizeInfo()->is_paused = 1;
    desk()->immediate_effect = 0;
    openPanel();
    EXPECT_FALSE(usable(button("btn_pause")));
    // The event carries no arguments, so the open panel has to take the new state from the desk.
    // The field must therefore be written before the dispatch.
    desk()->immediate_effect = 1;
    rt->zt.event.dispatch<ET::HOUSEHOLDER_PAUSE_GAME>();
    EXPECT_TRUE(usable(button("btn_pause")));
    // Resumed: back to pausing.
    desk()->getCustomizeInfo()->is_paused = 0;
    // immediate_effect is still 1 here, so is_paused alone turns the button back to pausing.
    rt->zt.event.dispatch<ET::HOUSEHOLDER_PAUSE_GAME>();
    EXPECT_EQ(button("btn_pause")->getTitleText(), text("householder_pausegame"));
    EXPECT_EQ(panel()->pauseMode(), HouseHolderMain::BTNTYPE::PAUSE);
}

// 8036 asks for the pause and 8040 for resuming. Both get an empty reply, so whatever changes on
// the button afterwards comes from the push that the test plays by hand.
TEST_F(RoomPanelTest, ATapSendsPauseOrResumeByTheModeAndTheButtonWaitsForThePush) {
    enterRoom({{"8036", {{"message", json::object()}}}, {"8040", {{"message", json::object()}}}});
    desk()->is_started = 1;
    openPanel();
    tap(button("btn_pause"));
    ASSERT_TRUE(runUntil([&] { return requests(8036) == 1; }, 2));
    EXPECT_EQ(button("btn_pause")->getTitleText(), text("householder_pausegame")) << "the tap changes nothing itself";
    // Plays the push: first the desk as a pause in effect leaves it, then the event that makes the
    // panel look at it.
    desk()->getCustomizeInfo()->is_paused = 1;
    desk()->immediate_effect = 1;
    rt->zt.event.dispatch<ET::HOUSEHOLDER_PAUSE_GAME>();
    tap(button("btn_pause"));
    EXPECT_TRUE(runUntil([&] { return requests(8040) == 1; }, 2));
    // Still one pause request, so the second tap sent the resume request instead of, and not
    // besides, another pause.
    EXPECT_EQ(requests(8036), 1u);
}

// Who is seated is given at entry, so every case enters a room of its own. With me and ann seated
// the button is off, and ann alone is enough to disable it.
TEST_F(RoomPanelTest, TheEndButtonIsUsableOnlyWithNobodyOrOnlyMeSeated) {
    struct Case {
        const char* name;
        std::vector<Seated> players;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {"nobody seated", {}, true},
        {"only me", {{kRigUin, 0, "me"}}, true},
        {"me and another", {{kRigUin, 0, "me"}, {1001, 1, "ann"}}, false},
        {"another, me standing", {{1001, 1, "ann"}}, false},
    };
    for (const auto& c : cases) {
        enterRoom({{"8017", {{"message", json::object()}}}}, json::object(), c.players);
        openPanel();
        EXPECT_EQ(usable(button("btn_end")), c.enabled) << c.name;
        // The tap only asks; the request 8017 is awaited after OK in the question dialog.
        if (c.enabled) {
            tap(button("btn_end"));
            ASSERT_TRUE(dialog("simpleTipsDialog")) << c.name;
            EXPECT_EQ(shownIn("simpleTipsDialog", "text_content"), text("game_end_question"));
            tap(find("simpleTipsDialog", "btn_ok"));
            EXPECT_TRUE(runUntil([&] { return requests(8017) == 1; }, 2)) << c.name << ": OK ends the game";
        }
        // Gives the next case a fresh rig, so that its count of 8017 starts at zero and no player
        // of this case is left seated. The order matters: the loop ends set up, as gtest expects
        // before its own TearDown.
        TearDown();
        SetUp();
    }
}

// Each row is compared with a desk entry given here or a value the rig supplies. The 1800 seconds
// of last_time come out as 1800 / 3600 = 0.5 h, while 50/100 is named by no entry above and rests
// on the rig.
TEST_F(RoomPanelTest, TheFactsComeFromTheRoomAndTheClockFollowsTheTable) {
    enterRoom({}, {{"previous_bet", 20},
                   {"need_multiplecard", 1},
                   {"insurance", 0},
                   {"need_buyin_authority", 1},
                   {"location_limit", 1},
                   {"bury_card", 0},
                   {"must_straddle", 1},
                   {"carry_min", 1000},
                   {"carry_max", 4000},
                   {"cm_data", {{"name", "Friday Game"}, {"last_time", 1800}}}});
    openPanel();
    EXPECT_EQ(row(2), "0.5 h");
    EXPECT_EQ(row(3), "20");
    EXPECT_EQ(row(4), "50/100");
    EXPECT_EQ(row(5), "1000");
    EXPECT_EQ(row(6), "4000");
    EXPECT_EQ(row(11), text("game_type_name_nomal"));
    struct Flag {
        int row;
        bool on;
    };
    // Row 11 is skipped because it holds the game type. Four entries above are switched on and
    // four rows are expected on, 7, 10, 12 and 13; the others must show the off text in the pale
    // colour.
    for (const Flag f : {Flag{7, true}, Flag{8, false}, Flag{9, false}, Flag{10, true}, Flag{12, true}, Flag{13, true},
                         Flag{14, false}}) {
        EXPECT_EQ(row(f.row), text(f.on ? "householder_uplock" : "householder_lock")) << "row " << f.row;
        auto l = find("houseHolderMain", "lbl_text" + std::to_string(f.row));
        EXPECT_TRUE(sameColor(l->getColor(), f.on ? kGold : kPale)) << "row " << f.row;
    }
    EXPECT_EQ(shownIn("houseHolderMain", "label_nick"), "Friday Game");
    EXPECT_EQ(row(15), "00:00:00") << "a room without remain_time";
    // The event brings the clock as finished text, and the row must show it unchanged.
    rt->zt.event.dispatch<ET::HOUSEHOLDER_SET_GAME_LEFTTIME>(GameLeftTimeTextArgs{"01:59:58"});
    EXPECT_EQ(row(15), "01:59:58");
    // The settings button hands the clock on.
    tap(button("btn_set"));
    ASSERT_TRUE(dialog("houseHolderSet"));
    EXPECT_EQ(shownIn("houseHolderSet", "label_counttime"), "01:59:58");
}

// The three replies under 8051 are used up in turn, one for each visit to the members page: three
// members, none, and three again. This shows that the list and the empty image replace each other
// in both directions.
TEST_F(RoomPanelTest, TheMembersPageListsEachReplyAndShowsTheEmptyImageForNone) {
    const json three = {{"message",
                         {{"user_perms",
                           {member("ann", "oA", 1030, 1, 1, 1), member("bob", "oB", 1010, 0, 1, 1),
                            member("a very long nickname", "oC", 0, 1, 0, 0)}}}}};
    enterRoom({{"8051", {three, {{"message", json::object()}}, three}}});
    openPanel();
    EXPECT_EQ(requests(kMemberList), 0u) << "the list is fetched only for the members page";
    tap(button("btn_admin"));
    ASSERT_TRUE(runUntil([&] { return rows().size() == 3; }, 2)) << dumpDialogs();
    EXPECT_TRUE(panel()->membersShown());
    EXPECT_FALSE(onScreen(find("houseHolderMain", "img_no_adminer")));
    shot("room_panel_members");

    struct Row {
        std::string nick;
        std::string status;
        eng::Color3B statusColor;
        std::array<eng::Color3B, 3> icons;
    };
    // The icons stand in the order voice, sit down, get in, matching chat, sit and enter of the
    // reply. Bob has chat 0, so only his first icon is dark; the third member has sit and enter 0,
    // so the last two are.
    const std::vector<Row> want = {
        {"ann", text("admin_status_ingame"), kCyan, {kWhite, kWhite, kWhite}},
        {"bob", text("admin_status_look"), kGrey, {kDark, kWhite, kWhite}},
        {"a very long ..", text("admin_status_outgame"), kGrey, {kWhite, kDark, kDark}},
    };
    const auto shownRows = rows();
    for (std::size_t i = 0; i < want.size(); ++i) {
        auto r = shownRows[i];
        EXPECT_EQ(shown(eng::ui::findWidget(r, "lbl_status")), want[i].status) << i;
        EXPECT_TRUE(sameColor(eng::ui::findWidget(r, "lbl_status")->getColor(), want[i].statusColor)) << i;
        // k steps through the expected colours along with the widget names, so the two must keep
        // the same order.
        int k = 0;
        for (const char* icon : {"img_voice", "img_sitdown", "img_getin"}) {
            auto w = eng::ui::findWidget(r, icon);
            EXPECT_TRUE(w->isVisible()) << i << icon;
            EXPECT_TRUE(sameColor(w->getColor(), want[i].icons[k++])) << i << icon;
        }
    }
    EXPECT_EQ(shown(eng::ui::findWidget(shownRows[0], "lbl_nick")), "ann");
    EXPECT_NE(shown(eng::ui::findWidget(shownRows[2], "lbl_nick")).find(".."), std::string::npos)
        << "a long nick is cut";

    // Back to the facts and again to the members: an empty reply, then three again.
    tap(button("btn_info"));
    tap(button("btn_admin"));
    // The list is also empty while a reply is awaited, so the second request is part of the
    // condition.
    ASSERT_TRUE(runUntil([&] { return requests(kMemberList) == 2 && rows().empty(); }, 2));
    EXPECT_TRUE(onScreen(find("houseHolderMain", "img_no_adminer")));
    tap(button("btn_info"));
    tap(button("btn_admin"));
    ASSERT_TRUE(runUntil([&] { return rows().size() == 3; }, 2));
    EXPECT_FALSE(onScreen(find("houseHolderMain", "img_no_adminer")));
}

// Follows one member from the list to the permissions dialog: the row of ann, who is "oA", must
// ask for exactly that openid and then open vokadmin.
TEST_F(RoomPanelTest, AMemberRowsManageAreaOpensThatMembersPermissions) {
    enterRoom({{"8051", {{"message", {{"user_perms", {member("ann", "oA", 1030, 1, 0, 1)}}}}}},
               {"8053", {{"message", {{"user_perms", {{"chat", 1}, {"sit", 0}, {"enter", 1}}}}}}}});
    openPanel();
    tap(button("btn_admin"));
    // The reply cannot have been handled right after the tap, so the rows are read here before
    // time runs on.
    EXPECT_TRUE(rows().empty()) << "no row before the reply";
    ASSERT_TRUE(runUntil([&] { return rows().size() == 1; }, 2));
    tap(eng::ui::findWidget(rows()[0], "panel_manager"));
    ASSERT_TRUE(runUntil([&] { return requests(kOneMember) == 1; }, 2));
    ASSERT_TRUE(runUntil([&] { return dialog("vokadmin") != nullptr; }, 2));
    // The body holds the openid and nothing else; the nick and the permissions known from the list
    // are not sent along.
    EXPECT_EQ(bodies(kOneMember).at(0), json({{"openid", "oA"}}));
}

}  // namespace
}  // namespace rarov::test
