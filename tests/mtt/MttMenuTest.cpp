// The tournament menu: which purchase row comes first by the blind level, when it is greyed, auto
// play greyed for whoever nobody can play for, what each row asks for, and leaving (refused while
// a purchase awaits approval or while I am all-in in the hand, asked once the event has started,
// at once otherwise).
#include <gtest/gtest.h>

#include <functional>

#include "modules/game/mttgame/dialog/MTTDialogPurchase.h"
#include "mtt/MttDialogRig.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;

// Each test enters a tournament table from a text configuration and contest state, opens the menu
// through its on-screen button, then checks the row ids, whether a row is greyed, or what a tap on
// it sets off. The fixture carries that path, and parameter tables vary the level, stack, player
// list or event status around one test body. Pot, auto play and pending approval are set on the
// table between entering it and opening the menu. Effects are read back from the recorded
// requests, toasts, host notices and open dialogs.
constexpr int kRebuy = MenuMTT::MENUITEM_REPURCHASE, kAddon = MenuMTT::MENUITEM_INCRSPURCHASE,
              kInfo = MenuMTT::MENUITEM_EVENTINFO, kHosting = MenuMTT::MENUITEM_HOSTING, kBack = Menu::MENUITEM_BACK,
              kRanks = Menu::MENUITEM_GAMEDESCRITION, kSetting = Menu::MENUITEM_SETTING, kShop = Menu::MENUITEM_MALL;

// The level cases hang on stop_enroll_level 2: rebuys are offered up to level 2, the add-on at
// level 3 alone, nothing from level 4. The stack cases hang on init_chips 1000, which a rebuying
// player's chips and pot are measured against.
const std::string kConf =
    "init_chips: 1000 stop_enroll_level: 2 max_rebuy_times: 2 max_addon_times: 1 rebuy_gold: 100 addon_gold: 200 "
    "addon_chips: 1500 rebuy_cost_type: 1 addon_cost_type: 1";

class MttMenuTest : public MttDialogRig {
protected:
    // Finds the opened menu by node name after 0.45 s of test time. The result is null when the
    // button is missing or the node is not a Menu, so callers assert on it before use.
    std::shared_ptr<Menu> openMenu() {
        auto button = findNode(*view(), "bnt_menu");
        EXPECT_TRUE(button);
        if (!button) return nullptr;
        tap(*button);
        advance(0.45);
        return std::dynamic_pointer_cast<Menu>(findNode(*view(), "Menu"));
    }
    // Keeps the menu's own order, so comparing the whole vector catches a moved, missing or extra
    // row alike.
    static std::vector<int> rows(const Menu& m) {
        std::vector<int> out;
        for (const auto& item : m.menuData()) out.push_back(item.id);
        return out;
    }
    // A row counts as enabled when it takes touches and is drawn at full opacity. A missing button
    // records a failure besides returning false, so a case that expects a greyed row cannot pass
    // because the row is absent.
    static bool enabled(const Menu& m, int id) {
        auto b = m.itemButton(id);
        EXPECT_TRUE(b) << id;
        return b && b->isTouchEnabled() && b->getOpacity() == 255;
    }
    // Opens the menu anew for each tap. A failed ASSERT here returns from this helper only, so the
    // calling test carries on and its own checks fail too.
    void tapRow(int id) {
        auto m = openMenu();
        ASSERT_TRUE(m) << dump();
        auto b = m->itemButton(id);
        ASSERT_TRUE(b) << id;
        tap(*b);
        advance(0.3);
    }
    // Status 3 is the state in which leaving needs a confirmation. One rebuy is already given, so
    // the contest argument adds other fields, such as the level.
    void started(std::vector<MttRigPlayer> players, const std::string& contest = "") {
        mttEnter(players, kConf, "contest_status: 3 remain_rebuy_times: 1 " + contest);
    }
};

// Puts the six fixed rows behind an optional purchase row: after({kRebuy}) is seven ids starting
// with kRebuy, after({}) is a menu with no purchase row.
std::vector<int> after(std::vector<int> first) {
    for (int id : {kRanks, kShop, kInfo, kSetting, kHosting, kBack}) first.push_back(id);
    return first;
}

struct RowsCase {
    const char* name;
    std::string contest;  // the tournament part of the entry
    std::vector<int> rows;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in a
// failure instead of the raw bytes.
void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

class MttMenuRowsTest : public MttMenuTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(MttMenuRowsTest, OnePurchaseRowByTheBlindLevel) {
    const RowsCase& c = GetParam();
    mttEnter(table(500), kConf, "contest_status: 3 " + c.contest);
    auto m = openMenu();
    ASSERT_TRUE(m) << dump();
    EXPECT_EQ(rows(*m), c.rows);
}

// Level 2 still offers the rebuy although an add-on is left, and level 3 offers only the add-on
// although two rebuys are left. With the current level's own count at 0 the other kind does not
// step in: level 1 with no rebuys but one add-on lists nothing.
INSTANTIATE_TEST_SUITE_P(
    Levels, MttMenuRowsTest,
    ::testing::Values(
        RowsCase{"NoLevelYetOffersARebuy", "remain_rebuy_times: 1", after({kRebuy})},
        RowsCase{"LastLateLevelOffersARebuy", "level { level: 2 } remain_rebuy_times: 1 remain_addon_times: 1",
                 after({kRebuy})},
        RowsCase{"TheLevelAfterOffersTheAddOnOnly", "level { level: 3 } remain_rebuy_times: 2 remain_addon_times: 1",
                 after({kAddon})},
        RowsCase{"NoRebuysLeft", "level { level: 1 } remain_rebuy_times: 0 remain_addon_times: 1", after({})},
        RowsCase{"NoAddOnsLeft", "level { level: 3 } remain_addon_times: 0", after({})},
        RowsCase{"PastTheAddOnLevel", "level { level: 4 } remain_rebuy_times: 2 remain_addon_times: 1", after({})}),
    [](const auto& info) { return std::string(info.param.name); });

// The contest state claims one rebuy left, but the room's max_rebuy_times of 0 wins and no
// purchase row appears.
TEST_F(MttMenuTest, ARoomWithoutRebuysOffersNoneAtLevelZero) {
    mttEnter(table(500), "init_chips: 1000 stop_enroll_level: 0 max_rebuy_times: 0", "remain_rebuy_times: 1");
    auto m = openMenu();
    ASSERT_TRUE(m);
    EXPECT_EQ(rows(*m), after({}));
}

// Differs from the previous test only in max_rebuy_times 1. With no level sent and a last late
// level of 0, the comparison 0 against 0 still allows the rebuy, so 0 must not be treated as "no
// late levels".
TEST_F(MttMenuTest, TheRebuyAtLevelZeroWithTheLastLateLevelZero) {
    mttEnter(table(500), "init_chips: 1000 stop_enroll_level: 0 max_rebuy_times: 1", "remain_rebuy_times: 1");
    auto m = openMenu();
    ASSERT_TRUE(m);
    EXPECT_EQ(rows(*m), after({kRebuy}));
    EXPECT_TRUE(enabled(*m, kRebuy));
    snapshot("mtt_menu_rebuy");
}

struct StateCase {
    const char* name;
    std::int64_t chips;
    std::int64_t pot;
    std::string contest;
    bool listed;
    bool enabled;
};
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class MttMenuStateTest : public MttMenuTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(MttMenuStateTest, ThePurchaseRowIsShownAndGreyedOrNot) {
    const StateCase& c = GetParam();
    auto players = table(c.chips);
    // The first player in the table's list is me. Erasing that entry before the table is entered
    // makes me a watcher.
    if (!c.listed) players.erase(players.begin());
    // The expected row is read from the case's own text: "level: 3" means the add-on and anything
    // else a rebuy. A new add-on case must keep that exact spelling.
    const bool addon = c.contest.find("level: 3") != std::string::npos;
    mttEnter(players, kConf, "remain_rebuy_times: 1 remain_addon_times: 1 " + c.contest);
    mtt()->setPotChips(c.pot);
    auto m = openMenu();
    ASSERT_TRUE(m) << dump();
    const int row = addon ? kAddon : kRebuy;
    // Greying never removes the row, so it must come first in disabled cases too. This has to be
    // an ASSERT, because the next check looks up that row's button.
    ASSERT_EQ(rows(*m).front(), row);
    EXPECT_EQ(enabled(*m, row), c.enabled);
}

// A rebuy is greyed once stack plus pot reaches the starting chips: 900 + 100 = 1000 is greyed,
// 899 + 100 = 999 is not. The add-on ignores the stack, so 5000 chips leave it enabled. Statuses 5
// and 6 and lose_rebuy_addon grey the row even at 100 chips, while a watcher's row stays enabled
// at 5000.
INSTANTIATE_TEST_SUITE_P(
    Stacks, MttMenuStateTest,
    ::testing::Values(StateCase{"StackAndPotReachTheStart", 900, 100, "contest_status: 3", true, false},
                      StateCase{"StackAndPotBelowTheStart", 899, 100, "contest_status: 3", true, true},
                      StateCase{"BustedStack", 0, 0, "contest_status: 3", true, true},
                      StateCase{"BigStack", 5000, 0, "contest_status: 3", true, false},
                      StateCase{"AWatcherMayAlwaysAsk", 5000, 0, "contest_status: 3", false, true},
                      StateCase{"InTheMoney", 100, 0, "contest_status: 5", true, false},
                      StateCase{"FinalTable", 100, 0, "contest_status: 6", true, false},
                      StateCase{"LostMark", 100, 0, "contest_status: 3 lose_rebuy_addon: 1", true, false},
                      StateCase{"AddOnInTheMoney", 100, 0, "contest_status: 5 level { level: 3 }", true, false},
                      StateCase{"AddOnWithABigStack", 5000, 0, "contest_status: 3 level { level: 3 }", true, true},
                      StateCase{"AddOnLostMark", 100, 0, "contest_status: 3 level { level: 3 } lose_rebuy_addon: 1",
                                true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The change function edits the player list before entry, while autoPlay is switched on afterwards
// on the live table.
struct HostingCase {
    const char* name;
    std::function<void(std::vector<MttRigPlayer>&)> change;
    bool autoPlay;
    bool enabled;
};
void PrintTo(const HostingCase& c, std::ostream* os) { *os << c.name; }

class MttMenuHostingTest : public MttMenuTest, public ::testing::WithParamInterface<HostingCase> {};

TEST_P(MttMenuHostingTest, AutoPlayOnlyForAPlayerInTheEvent) {
    const HostingCase& c = GetParam();
    auto players = table();
    c.change(players);
    started(players);
    if (c.autoPlay) mtt()->setSelfAutoPlayState(true);
    auto m = openMenu();
    ASSERT_TRUE(m);
    EXPECT_EQ(enabled(*m, kHosting), c.enabled);
    // The other fixed rows stay enabled in each case, so a greyed auto play row cannot come from
    // the whole menu being disabled.
    for (int id : {kRanks, kShop, kInfo, kSetting, kBack}) EXPECT_TRUE(enabled(*m, id)) << id;
}

// Being listed is not enough: the player with the lose status is still in the list, yet the row is
// greyed as it is for a watcher. It is also greyed when auto play is already on.
INSTANTIATE_TEST_SUITE_P(Players, MttMenuHostingTest,
                         ::testing::Values(HostingCase{"Playing", [](auto&) {}, false, true},
                                           HostingCase{"AlreadyInAutoPlay", [](auto&) {}, true, false},
                                           HostingCase{"Watching", [](auto& t) { t.erase(t.begin()); }, false, false},
                                           HostingCase{"Lost", [](auto& t) { t[0].status = GC::USER_STATE_LOSE; },
                                                       false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MttMenuTest, EachRowAsksForItsWindowDialogOrRequest) {
    started(table(500), "level { level: 1 }");
    // The listeners hold these counters by reference, so neither event may be dispatched after the
    // test body has returned.
    int infoAsked = 0, autoPlayAsked = 0;
    rt->zt.event.on<ET::OPEN_MTT_GAME_INFO_LAYER>([&] { ++infoAsked; });
    rt->zt.event.on<ET::MATCH_EVENT_AUTO_PLAY_REQUEST>([&] { ++autoPlayAsked; });

    // Level 1 with one rebuy left lists the row, and 500 chips, below the starting 1000, keep it
    // enabled.
    tapRow(kRebuy);
    auto window = dialog<MTTDialogPurchase>("mtt_purchase");
    ASSERT_TRUE(window) << dump();
    EXPECT_EQ(window->data().purchaseType, GC::MTT_REPURCHASE_TYPE);
    EXPECT_FALSE(window->data().isAuto);
    EXPECT_FALSE(visible("mtt_purchase", "panel_touch")) << "a window opened by hand closes on a background tap";
    // Each dialog is removed before the next row is tapped, so the next openMenu starts from the
    // bare table. The shop, information and auto play rows are checked through notices and events,
    // and need no such step.
    dialogs()->handleRemoveDialog(RemoveDialogArgs{"mtt_purchase"});

    tapRow(kRanks);
    EXPECT_TRUE(dialog("handranks"));
    dialogs()->handleRemoveDialog(RemoveDialogArgs{"handranks"});
    tapRow(kSetting);
    EXPECT_TRUE(dialog("settingsng"));
    dialogs()->handleRemoveDialog(RemoveDialogArgs{"settingsng"});
    tapRow(kShop);
    EXPECT_EQ(hostNoticesNamed("goShop").size(), 1u);
    tapRow(kInfo);
    EXPECT_EQ(infoAsked, 1);
    tapRow(kHosting);
    EXPECT_EQ(autoPlayAsked, 1);
}

TEST_F(MttMenuTest, TheAddOnRowOpensTheAddOnWindow) {
    // Level 3 is one past the last late level, the only level at which this row is listed.
    started(table(500), "level { level: 3 } remain_addon_times: 1");
    tapRow(kAddon);
    auto window = dialog<MTTDialogPurchase>("mtt_purchase");
    ASSERT_TRUE(window) << dump();
    EXPECT_EQ(window->data().purchaseType, GC::MTT_INCRSPURCHASE_TYPE);
    EXPECT_FALSE(window->data().isAuto);
    EXPECT_EQ(window->remainingSeconds(), 0) << "no countdown by hand";
}

struct LeaveCase {
    const char* name;
    std::function<void(std::vector<MttRigPlayer>&)> change;
    int contestStatus;
    const char* confirmKey;  // none: leaves at once
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class MttLeaveTest : public MttMenuTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(MttLeaveTest, AskedOnceTheEventHasStarted) {
    const LeaveCase& c = GetParam();
    auto players = table();
    c.change(players);
    mttEnter(players, kConf, "contest_status: " + std::to_string(c.contestStatus));
    tapRow(kBack);
    // A null key means the exit request goes out with the tap on the row and no box appears.
    // Otherwise the box must come first, and the same request follows only after OK.
    if (!c.confirmKey) {
        EXPECT_FALSE(tipsBox());
        EXPECT_EQ(net->count(CMD::CMD_MTT_EXIT_DESK_REQ), 1u);
        EXPECT_TRUE(desk()->getIsSelfExit());
        return;
    }
    auto box = tipsBox();
    ASSERT_TRUE(box) << dump();
    EXPECT_EQ(box->content()->getString(), text(c.confirmKey));
    EXPECT_EQ(net->count(CMD::CMD_MTT_EXIT_DESK_REQ), 0u);
    // The self-exit flag has to change together with the request: unset while the question is
    // open, set once OK is tapped.
    EXPECT_FALSE(desk()->getIsSelfExit());
    tap(*box->okButton());
    advance(0.3);
    EXPECT_EQ(net->count(CMD::CMD_MTT_EXIT_DESK_REQ), 1u);
    EXPECT_TRUE(desk()->getIsSelfExit());
}

// What counts is being listed, not still playing: a lost player who is still in the list is asked,
// while a watcher of the same started event leaves at once. A listed player in an event with
// status 1 leaves at once too.
INSTANTIATE_TEST_SUITE_P(Players, MttLeaveTest,
                         ::testing::Values(LeaveCase{"Started", [](auto&) {}, 3, "sng_game_exit_content_started"},
                                           LeaveCase{"StartedAndOutButListed",
                                                     [](auto& t) { t[0].status = GC::USER_STATE_LOSE; }, 3,
                                                     "sng_game_exit_content_started"},
                                           LeaveCase{"NotStarted", [](auto&) {}, 1, nullptr},
                                           LeaveCase{"Watching", [](auto& t) { t.erase(t.begin()); }, 3, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MttMenuTest, LeavingWhileAllInInTheHandIsRefused) {
    auto players = table();
    // With event status 3 this player would otherwise get the confirmation box. Being all-in
    // during the hand replaces it with a toast, so there is nothing to confirm and no request.
    players[0].status = GC::USER_STATE_ALLIN;
    mttEnter(players, kConf, "contest_status: 3", "play_info { status: 1040 }");
    tapRow(kBack);
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), text("risk_pleasebackafterendgame"));
    EXPECT_FALSE(tipsBox());
    EXPECT_EQ(net->count(CMD::CMD_MTT_EXIT_DESK_REQ), 0u);
}

TEST_F(MttMenuTest, LeavingWhileAPurchaseAwaitsApprovalIsRefused) {
    started(table());
    mtt()->setAuthingType(GC::MTT_INCRSPURCHASE_AUTH_TYPE);
    tapRow(kBack);
    auto box = tipsBox();
    ASSERT_TRUE(box) << dump();
    // The message names the kind of purchase that is waiting, here the add-on, because its
    // approval type was set above.
    EXPECT_EQ(box->content()->getString(),
              *rt->gameTxt->format("mtt_exit_no_permission", {text("mtt_game_incrspurchase_tile")}));
    // OK only dismisses this box, unlike the one in the ordinary exit. It must be gone before the
    // second half, or tipsBox could return the old box.
    tap(*box->okButton());
    advance(0.3);
    EXPECT_EQ(net->count(CMD::CMD_MTT_EXIT_DESK_REQ), 0u);
    EXPECT_FALSE(desk()->getIsSelfExit());
    // Another kind of approval is not a purchase's: the ordinary road.
    mtt()->setAuthingType(1);
    tapRow(kBack);
    ASSERT_TRUE(tipsBox());
    EXPECT_EQ(tipsBox()->content()->getString(), text("sng_game_exit_content_started"));
}

}  // namespace
}  // namespace rarov::test
