// The sit-and-go menu: its rows, auto play greyed for whoever nobody can play for, what each row
// asks for, and leaving (a confirm for a player in the contest, refused while all-in in the hand,
// at once for a watcher or a player who is out).
#include <gtest/gtest.h>

#include "modules/game/snggame/components/MenuSNG.h"
#include "sng/SngFixture.h"

namespace rarov::test {
namespace {

constexpr int kHosting = MenuSNG::MENUITEM_HOSTING, kInfo = MenuSNG::MENUITEM_EVENTINFO, kBack = Menu::MENUITEM_BACK,
              kRanks = Menu::MENUITEM_GAMEDESCRITION, kSetting = Menu::MENUITEM_SETTING, kShop = Menu::MENUITEM_MALL;

class SngMenuTest : public SngFixture {
protected:
    // A tap on the table's menu button; the menu comes 0.3 s later and drops in 0.1 s.
    std::shared_ptr<Menu> openMenu() {
        // Used from a function that returns a value, where gtest's ASSERT macros don't compile. So
        // a missing button is recorded with EXPECT and handed back as null, and callers assert on
        // the result.
        auto button = findNode(*view(), "bnt_menu");
        EXPECT_TRUE(button);
        if (!button) return nullptr;
        tap(*button);
        // The 0.3 s delay and the 0.1 s drop make 0.4 s; the extra 0.05 s lets the rows come to
        // rest before one is tapped.
        advance(0.45);
        return std::dynamic_pointer_cast<Menu>(findNode(*view(), "Menu"));
    }
    // A row counts as enabled only when it both takes touches and is drawn at full opacity, so a
    // row that is merely dimmed or merely untouchable gives false. A missing row fails the test as
    // well as giving false.
    static bool enabled(const Menu& m, int id) {
        auto b = m.itemButton(id);
        EXPECT_TRUE(b) << id;
        return b && b->isTouchEnabled() && b->getOpacity() == 255;
    }
    // Opens the menu afresh for each row. The ASSERTs end only this helper, not the calling test,
    // which goes on to its own checks.
    void tapRow(int id) {
        auto m = openMenu();
        ASSERT_TRUE(m);
        auto b = m->itemButton(id);
        ASSERT_TRUE(b);
        tap(*b);
        advance(0.3);
    }
    // Names in the order they were asked for; stays empty until watchDialogs() is called.
    std::vector<std::string> dialogsAsked;
    void watchDialogs() {
        rt->zt.event.on<ET::OPEN_VIEW_DIALOG>([this](const DialogOpenParams& p) { dialogsAsked.push_back(p.name); });
    }
};

// One kind of viewer: `change` edits the list of players before the table is entered, `autoPlay`
// presets my stored auto play state, and `enabled` is what the auto play row must then be.
struct HostingCase {
    const char* name;
    std::function<void(std::vector<SngPlayer>&)> change;
    bool autoPlay;
    bool enabled;
};
// gtest finds this by argument-dependent lookup and prints the case's name in failures; without it
// the parameter would be shown as raw bytes.
void PrintTo(const HostingCase& c, std::ostream* os) { *os << c.name; }

class SngMenuRowsTest : public SngMenuTest, public ::testing::WithParamInterface<HostingCase> {};

TEST_P(SngMenuRowsTest, RowsAndAutoPlay) {
    const HostingCase& c = GetParam();
    std::vector<SngPlayer> table = players;
    c.change(table);
    enterPush(kRigUin, table, "", 100, true);
    advance(0.5);
    // Set straight in the desk model, before the menu opens, so the row is judged by the stored
    // state and not by an earlier tap.
    if (c.autoPlay) sngDesk()->setSelfAutoPlayState(true);
    auto m = openMenu();
    ASSERT_TRUE(m) << dump();
    std::vector<int> rows;
    for (const auto& item : m->menuData()) rows.push_back(item.id);
    // Comparing whole vectors checks the order too, and catches an extra row as well as a missing
    // one.
    EXPECT_EQ(rows, (std::vector<int>{kRanks, kShop, kInfo, kSetting, kHosting, kBack}));
    EXPECT_EQ(enabled(*m, kHosting), c.enabled);
    // The other five rows stay usable in every case, so a spectator loses only auto play.
    for (int id : {kRanks, kShop, kInfo, kSetting, kBack}) EXPECT_TRUE(enabled(*m, id)) << id;
}

INSTANTIATE_TEST_SUITE_P(Players, SngMenuRowsTest,
                         ::testing::Values(HostingCase{"Seated", [](auto&) {}, false, true},
                                           HostingCase{"AlreadyInAutoPlay", [](auto&) {}, true, false},
                                           HostingCase{"Spectator", [](auto& t) { t.erase(t.begin()); }, false, false},
                                           HostingCase{"Eliminated",
                                                       [](auto& t) {
                                                           t[0].status = GC::USER_STATE_LOSE;
                                                           t[0].rank = 6;
                                                       },
                                                       false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SngMenuTest, EachRowAsksForItsDialogOrRequest) {
    enterPush(kRigUin, players, "", 100, true);
    advance(0.5);
    // Watching starts once the entry has settled, so the list holds just what the taps ask for.
    watchDialogs();
    tapRow(kRanks);
    tapRow(kSetting);
    EXPECT_EQ(dialogsAsked, (std::vector<std::string>{"handranks", "settingsng"}));
    tapRow(kShop);
    // The shop is not a dialog of the table: the row sends a notice to the host.
    EXPECT_EQ(hostNoticesNamed("goShop").size(), 1u);
    tapRow(kHosting);
    EXPECT_EQ(net->count(CMD::CMD_SNG_START_AUTOPlAY), 1u);
    tapRow(kInfo);
    // Must hold before the next step, which answers this request. The info dialog is expected
    // after the reply, as the latest one asked for.
    ASSERT_EQ(net->count(CMD::SNG_DESK_INFO_REQ), 1u);
    net->answer(CMD::SNG_DESK_INFO_REQ, 0, "");
    EXPECT_EQ(dialogsAsked.back(), "gameinfosng");
}

TEST_F(SngMenuTest, TheRankingsAndSettingsRowsOpenTheContestsDialogs) {
    enterPush(kRigUin, players, "", 100, true);
    advance(0.5);
    tapRow(kRanks);
    advance(0.3);
    EXPECT_TRUE(controller()->dialogController->getViewByName("handranks")) << "the hand rankings";
    // The first dialog is closed before the menu is used again, so the settings row is tried from
    // the bare table.
    controller()->dialogController->handleRemoveDialog(RemoveDialogArgs{"handranks"});
    advance(0.3);
    tapRow(kSetting);
    advance(0.3);
    EXPECT_TRUE(controller()->dialogController->getViewByName("settingsng")) << "the contest's settings";
    EXPECT_TRUE(sngView()->getParent()) << "the table stays";
}

// `started` is passed on to the entry push. `confirmKey` is a key into the game's texts, not the
// wording, so a changed translation doesn't break the case.
struct LeaveCase {
    const char* name;
    std::function<void(std::vector<SngPlayer>&)> change;
    bool started;
    const char* confirmKey;  // none: leaves at once
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class SngLeaveTest : public SngMenuTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(SngLeaveTest, ConfirmOrAtOnce) {
    const LeaveCase& c = GetParam();
    std::vector<SngPlayer> table = players;
    c.change(table);
    enterPush(kRigUin, table, "", 100, c.started);
    advance(0.5);
    tapRow(kBack);
    if (!c.confirmKey) {
        EXPECT_FALSE(tipsBox());
        // The tap on the row alone sends the exit request and marks the desk as left by my own
        // choice.
        EXPECT_EQ(net->count(CMD::EXIT), 1u);
        EXPECT_TRUE(desk()->getIsSelfExit());
        return;
    }
    auto box = tipsBox();
    ASSERT_TRUE(box) << dump();
    EXPECT_EQ(box->content()->getString(), text(c.confirmKey));
    // Opening the box sends nothing; the single exit request goes out only after the OK button is
    // tapped.
    EXPECT_EQ(net->count(CMD::EXIT), 0u);
    tap(*box->okButton());
    advance(0.3);
    EXPECT_EQ(net->count(CMD::EXIT), 1u);
    EXPECT_TRUE(desk()->getIsSelfExit());
}

INSTANTIATE_TEST_SUITE_P(
    Players, SngLeaveTest,
    ::testing::Values(LeaveCase{"BeforeTheStart", [](auto&) {}, false, "sng_game_exit_content_notstart"},
                      LeaveCase{"AfterTheStart", [](auto&) {}, true, "sng_game_exit_content_started"},
                      LeaveCase{"Spectator", [](auto& t) { t.erase(t.begin()); }, true, nullptr},
                      LeaveCase{"Eliminated",
                                [](auto& t) {
                                    // Same change as in the menu rows' cases: still listed, but
                                    // out of the contest, so no confirm is due although the
                                    // contest is running.
                                    t[0].status = GC::USER_STATE_LOSE;
                                    t[0].rank = 6;
                                },
                                true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SngMenuTest, LeavingWhileAllInInTheHandIsRefusedUntilTheHandIsOver) {
    std::vector<SngPlayer> table = players;
    table[0].status = GC::USER_STATE_ALLIN;
    enterPush(kRigUin, table, "play_info { status: 1040 }", 100, true);
    advance(0.5);
    tapRow(kBack);
    EXPECT_EQ(toasts.back(), text("risk_pleasebackafterendgame"));
    EXPECT_FALSE(tipsBox());
    EXPECT_EQ(net->count(CMD::EXIT), 0u);
    // The hand is over: the same row asks to confirm.
    desk()->getUserByUin(kRigUin)->status = GC::USER_STATE_READY;
    // The hand's state is held twice, in my user record and in the desk's play info. Both are set
    // to ready before the row is tried again.
    desk()->getPlayInfo()->status = GC::USER_STATE_READY;
    tapRow(kBack);
    EXPECT_TRUE(tipsBox());
}

}  // namespace
}  // namespace rarov::test
