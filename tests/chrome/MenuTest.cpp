// The table menu as a player sees it: the rows it opens with for each state of the player, the
// greyed rows, what a tap on a row asks for, the confirm box while playing, and the slide.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "chrome/ChromeFixture.h"
#include "modules/game/normalgame/components/MenuNormal.h"

namespace rarov::test {
namespace {

class MenuTest : public ChromeFixture {
protected:
    void SetUp() override {
        ChromeFixture::SetUp();
        watchSettlementChecks();
    }
    // The menu button asks for the settlement flag; the recorder stands in for the controller.
    void watchSettlementChecks() {
        rt->zt.event.on<ET::CMD_CHECK_ACTION>([this] { ++settlementChecks; });
    }
    // A new table view, with the desk model's hand state back to none.
    void reload() {
        manager().reloadGameView();
        watchSettlementChecks();
        desk()->setSettlement(false);
        desk()->setReverseShowCardsOrder(std::nullopt);
        desk()->is_audit.reset();
        desk()->getPlayInfo()->status.reset();
        desk()->setIsGaming(false);
    }
    // A tap on the table's menu button; the menu comes 0.3 s later and drops in 0.1 s.
    std::shared_ptr<Menu> openMenu() {
        tapOn(findNode(*view(), "bnt_menu"));
        advance(0.45);
        return menu();
    }
    std::shared_ptr<Menu> menu() const { return std::dynamic_pointer_cast<Menu>(findNode(*view(), "Menu")); }
    static std::vector<int> rows(const Menu& m) {
        std::vector<int> ids;
        for (const auto& item : m.menuData()) ids.push_back(item.id);
        return ids;
    }
    // The rows drawn faint and untouchable.
    static std::set<int> greyed(const Menu& m) {
        std::set<int> out;
        for (const auto& item : m.menuData()) {
            auto b = m.itemButton(item.id);
            EXPECT_TRUE(b);
            if (!b) continue;
            EXPECT_EQ(b->isTouchEnabled(), b->getOpacity() == 255) << "row " << item.id;
            if (!b->isTouchEnabled()) out.insert(item.id);
        }
        return out;
    }
    int settlementChecks = 0;
};

constexpr int kStand = MenuNormal::MENUITEM_STANDUP, kSupply = MenuNormal::MENUITEM_SUPPLY,
              kHouse = MenuNormal::MENUITEM_HOUSEHOLDER, kAway = MenuNormal::MENUITEM_LEAVETABLE,
              kBack = MenuNormal::MENUITEM_CANCELLEAVETABLE, kSettle = MenuNormal::MENUITEM_COUNTLEAVE,
              kExit = Menu::MENUITEM_BACK, kRules = Menu::MENUITEM_GAMEDESCRITION, kSetting = Menu::MENUITEM_SETTING,
              kShop = Menu::MENUITEM_MALL;

struct RowsCase {
    const char* name;
    std::optional<int> myStatus;  // none: a spectator
    std::function<void(cache::Desk&)> setup;
    std::vector<int> rows;
    std::set<int> greyed;
};

TEST_F(MenuTest, TheRowsAndTheirStatesFollowThePlayerAtTheMomentItOpens) {
    const std::vector<int> nine = {kAway, kStand, kSupply, kRules, kShop, kHouse, kSetting, kSettle, kExit};
    const auto none = [](cache::Desk&) {};
    const std::vector<RowsCase> cases = {
        {"a spectator", std::nullopt, none, nine, {kAway, kStand, kSupply, kSettle}},
        {"a spectator, the settlement flag set",
         std::nullopt,
         [](cache::Desk& d) { d.setSettlement(true); },
         nine,
         {kAway, kStand, kSupply}},
        {"seated and ready", GC::USER_STATE_READY, none, nine, {kSettle}},
        {"away with the seat kept: the come-back row",
         GC::USER_STATE_OCCUPY_LEAVE,
         [](cache::Desk& d) { d.getUserByUin(kRigUin)->occupy_status = GC::OCCUPY_STATUS::OCCUPY_ING; },
         {kBack, kStand, kSupply, kRules, kShop, kHouse, kSetting, kSettle, kExit},
         {kSettle}},
        {"away without the seat kept", GC::USER_STATE_OCCUPY_LEAVE, none, nine, {kAway, kSettle}},
        {"all-in in a running hand",
         GC::USER_STATE_ALLIN,
         [](cache::Desk& d) { d.getPlayInfo()->status = GC::USER_STATE_ALLIN; },
         nine,
         {kStand, kExit, kSettle}},
        {"folded while the hands are turned up",
         GC::USER_STATE_GIVEUP,
         [](cache::Desk& d) { d.setReverseShowCardsOrder(1); },
         nine,
         {kSettle}},
        {"in the hand while the hands are turned up",
         GC::USER_STATE_INGAME,
         [](cache::Desk& d) { d.setReverseShowCardsOrder(1); },
         nine,
         {kStand, kExit, kSettle}},
        {"waiting to join, outside a locked hand", GC::USER_STATE_STAND_WAIT, none, nine, {kStand, kSettle}},
        {"waiting to join, in a locked hand",
         GC::USER_STATE_STAND_WAIT,
         [](cache::Desk& d) { d.setReverseShowCardsOrder(1); },
         nine,
         {kSettle}},
        {"an audit desk",
         GC::USER_STATE_READY,
         [](cache::Desk& d) { d.is_audit = 1; },
         {kAway, kStand, kRules, kShop, kSetting, kExit},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.myStatus) {
            enterWithMe(*c.myStatus);
        } else {
            enterPush(kRigUin,
                      {{1001, 1, "ann", 1000, GC::USER_STATE_INGAME}, {1002, 2, "bob", 1000, GC::USER_STATE_INGAME}});
        }
        c.setup(*desk());
        const int checksBefore = settlementChecks;
        auto m = openMenu();
        ASSERT_TRUE(m) << dump();
        EXPECT_EQ(rows(*m), c.rows);
        EXPECT_EQ(greyed(*m), c.greyed);
        EXPECT_FLOAT_EQ(m->menu_height, c.rows.size() == 9 ? 860.0f : 590.0f);
        EXPECT_EQ(settlementChecks - checksBefore, desk()->getIsAudit() ? 0 : 1) << "the settlement flag is asked for";
        view()->hideMenu();
        advance(0.2);
        EXPECT_FALSE(menu()) << "the menu is taken off the table";
        reload();
    }
}

TEST_F(MenuTest, ItDropsInBelowTheTopLeftAndIsBuiltAfreshAtEachOpening) {
    enterWithMe(GC::USER_STATE_READY);
    auto m = openMenu();
    ASSERT_TRUE(m);
    const float top = m->winSize.height - Menu::kShowBelowTop;
    EXPECT_FLOAT_EQ(m->menuLayer()->getPositionY(), top - m->menu_height) << "it slid down by its height";
    EXPECT_FLOAT_EQ(m->menuLayer()->getPositionX(), Menu::kShowX);
    EXPECT_FALSE(std::static_pointer_cast<eng::ui::Widget>(findNode(*view(), "bnt_menu"))->isTouchEnabled())
        << "the menu button does not react while the menu is open";
    snapshot("chrome_menu_open");

    // A touch outside the rows closes it; the next opening reads the model anew.
    tapAt({600, 300});
    advance(0.2);
    EXPECT_FALSE(menu());
    desk()->getUserByUin(kRigUin)->occupy_status = GC::OCCUPY_STATUS::OCCUPY_ING;
    desk()->getUserByUin(kRigUin)->status = GC::USER_STATE_OCCUPY_LEAVE;
    auto again = openMenu();
    ASSERT_TRUE(again);
    EXPECT_NE(again, m);
    EXPECT_EQ(rows(*again).front(), kBack);
}

struct TapCase {
    int row;
    std::string expected;  // what the tap asked for
};

TEST_F(MenuTest, ATapHidesTheMenuAndThenAsksForTheRowsAction) {
    std::vector<std::string> asked;
    // A new view registers the controller's handlers again: the recorders go in after it.
    const auto watch = [&] {
        auto& bus = rt->zt.event;
        bus.on<ET::GAME_MENU_ACTION>(
            [&](const MenuActionArgs& a) { asked.push_back(a.type + (a.send ? " sent" : "")); });
        bus.on<ET::OCCUPY_SEAT_REQ>(
            [&](const OccupySeatReqArgs& a) { asked.push_back("occupy " + std::to_string(*a.action)); });
        bus.on<ET::NET_DESK_COUNTLEAVE>([&] { asked.push_back("settle and leave"); });
        bus.on<ET::OPEN_VIEW_DIALOG>([&](const DialogOpenParams& p) {
            asked.push_back("dialog " + p.name + (p.zorder ? " at " + std::to_string(*p.zorder) : ""));
        });
    };
    const std::vector<TapCase> cases = {
        {kAway, "occupy 1"},           {kStand, "stand"},    {kSupply, "dialog supply at 9999"},
        {kRules, "dialog riskrules"},  {kShop, "shop"},      {kSetting, "dialog setting"},
        {kSettle, "settle and leave"}, {kExit, "exit sent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        watch();
        enterWithMe(GC::USER_STATE_READY);
        desk()->setSettlement(true);
        desk()->getUserByUin(kRigUin)->chips = 1234;
        asked.clear();
        const std::size_t shopsBefore = hostNotices("goShop");
        auto m = openMenu();
        ASSERT_TRUE(m);
        tapOn(m->itemButton(c.row));
        if (hostNotices("goShop") > shopsBefore) asked.push_back("shop");
        EXPECT_EQ(asked, std::vector<std::string>{c.expected});
        EXPECT_FALSE(view()->isMenuOpen()) << "the tap hid the menu first";
        advance(0.2);
        EXPECT_FALSE(menu());
        if (c.row == kExit) {
            EXPECT_TRUE(desk()->getIsSelfExit()) << "not playing: the exit goes at once";
        }
        if (c.row == kStand) {
            EXPECT_EQ(desk()->desk_chips, 1234) << "my chips are kept before standing up";
        }
        reload();
    }

    // Away with the seat kept, the first row brings me back.
    watch();
    enterWithMe(GC::USER_STATE_OCCUPY_LEAVE);
    desk()->getUserByUin(kRigUin)->occupy_status = GC::OCCUPY_STATUS::OCCUPY_ING;
    asked.clear();
    auto m = openMenu();
    tapOn(m->itemButton(kBack));
    EXPECT_EQ(asked, std::vector<std::string>{"occupy 0"});
}

TEST_F(MenuTest, LeavingOrStandingUpInARunningHandAsksFirst) {
    std::vector<MenuActionArgs> actions;
    for (auto [row, textKey, type] :
         {std::tuple{kExit, "game_exit_content", "exit"}, std::tuple{kStand, "game_stand_content", "stand"}}) {
        SCOPED_TRACE(type);
        rt->zt.event.on<ET::GAME_MENU_ACTION>([&](const MenuActionArgs& a) { actions.push_back(a); });
        auto& opened = watchDialogs();
        enterWithMe(GC::USER_STATE_INGAME);
        desk()->setIsGaming(true);
        actions.clear();
        opened.clear();
        tapOn(openMenu()->itemButton(row));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].name, "simpleTipsDialog");
        const auto* tips = std::any_cast<SimpleTipsData>(&opened[0].data);
        ASSERT_TRUE(tips);
        EXPECT_EQ(tips->content, text(textKey));
        EXPECT_TRUE(actions.empty()) << "nothing happens before the OK";
        EXPECT_FALSE(desk()->getIsSelfExit());
        ASSERT_TRUE(tips->sureCb);
        tips->sureCb();
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(actions[0].type, type);
        EXPECT_EQ(actions[0].send, row == kExit);
        EXPECT_EQ(desk()->getIsSelfExit(), row == kExit);
        reload();
    }
}

TEST_F(MenuTest, AGreyedRowTakesNoTapAndTheTouchClosesTheMenu) {
    std::vector<MenuActionArgs> actions;
    rt->zt.event.on<ET::GAME_MENU_ACTION>([&](const MenuActionArgs& a) { actions.push_back(a); });
    enterPush(kRigUin, {{1001, 1, "ann", 1000, GC::USER_STATE_INGAME}});
    auto m = openMenu();
    ASSERT_TRUE(m);
    tapOn(m->itemButton(kStand));
    EXPECT_TRUE(actions.empty()) << "a spectator cannot stand up";
    EXPECT_FALSE(view()->isMenuOpen());
}

// Against the test server: the settlement flag the menu button asks for, and the owner's panel,
// which opens only once the server has answered the room query.
class MenuServerTest : public TableRig {
protected:
    std::shared_ptr<Menu> openMenu() {
        // The new-player guide comes 3.5 s after the entry; these tests are done before.
        tapOn(findNode(*view(), "bnt_menu"));
        runFor(0.45);
        return std::dynamic_pointer_cast<Menu>(findNode(*view(), "Menu"));
    }
};

TEST_F(MenuServerTest, TheOwnersRowOpensThePanelOnlyAfterTheRoomQuerySucceeds) {
    const nlohmann::json room = {{"carry_min", 300}, {"carry_max", 900}, {"need_buyin_authority", 1}};
    enterTable({{kRigUin, 0, "me", 1000, 1020}}, 9, nlohmann::json::object(), std::nullopt,
               {{"8104", {{"message", {{"is_settlement", 1}}}}},
                {"8035", nlohmann::json::array({{{"message", room}}, {{"ret", 1101}}})}});
    std::vector<std::string> opened;
    rt->zt.event.on<ET::OPEN_VIEW_DIALOG>([&](const DialogOpenParams& p) { opened.push_back(p.name); });

    auto m = openMenu();
    ASSERT_TRUE(m) << dump();
    EXPECT_EQ(requests(8104), 1u) << "the menu button asks whether I may settle and leave";
    EXPECT_TRUE(m->itemButton(MenuNormal::MENUITEM_COUNTLEAVE)->isTouchEnabled()) << "the answer came before the menu";
    tapOn(m->itemButton(MenuNormal::MENUITEM_HOUSEHOLDER));
    EXPECT_TRUE(opened.empty()) << "nothing opens before the answer";
    ASSERT_TRUE(runUntil([&] { return !opened.empty(); }, 2));
    EXPECT_EQ(opened, std::vector<std::string>{"houseHolderMain"});
    EXPECT_EQ(requests(8035), 1u);
    EXPECT_EQ(desk()->getRoomCarryMin(), 300);
    EXPECT_EQ(desk()->getRoomCarryMax(), 900);

    // Refused: no panel, no notice.
    opened.clear();
    const auto toastsBefore = notices.seen.size();
    runFor(0.2);
    EXPECT_FALSE(findNode(*view(), "Menu")) << "the first menu has slid out";
    auto again = openMenu();
    ASSERT_TRUE(again) << dump();
    tapOn(again->itemButton(MenuNormal::MENUITEM_HOUSEHOLDER));
    ASSERT_TRUE(runUntil([&] { return requests(8035) == 2; }, 2));
    runFor(0.3);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(notices.seen.size(), toastsBefore);
}

}  // namespace
}  // namespace rarov::test
