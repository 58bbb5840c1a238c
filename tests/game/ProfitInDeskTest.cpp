// The room statistics panel at the friend-room table, on the manual clock against the test server:
// what the server's statistics reply and pushes make the panel show (rows, marks, the settlement
// list, the spectator grid, the figures), what its taps do, and, against the dealing server, that
// its rows are the server's books after three dealt hands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TestServer.h"
#include "acts/DealtTable.h"
#include "common/CMD.h"
#include "common/ET.h"
#include "common/Util.h"
#include "eng/ui/Button.h"
#include "eng/ui/Layout.h"
#include "eng/ui/RichText.h"
#include "eng/ui/ScrollView.h"
#include "eng/ui/Text.h"
#include "modules/game/normalgame/dialog/DialogController.h"
#include "modules/game/normalgame/vokcomponents/ProfitInDesk.h"

namespace rarov::test {
namespace {

using nlohmann::json;

json player(std::int64_t uin, const std::string& nick, std::int64_t buyIn, std::int64_t win, int justView,
            int status = 1) {
    return {{"uin", uin},
            {"nick", nick},
            {"exchange_chips", buyIn},
            {"win_chips", win},
            {"just_view", justView},
            {"status", status},
            {"openid", std::to_string(uin)}};
}

std::string textOf(const std::shared_ptr<eng::ui::Widget>& row, const char* name) {
    auto t = eng::ui::findWidget<eng::ui::Text>(row, name);
    return t ? t->getString() : "<none>";
}

class ProfitInDeskTest : public DealtTableRig {
protected:
    // The table with me watching; every statistics request is answered with `stats`.
    void enterWith(const json& stats, const json& more = json::object()) {
        json commands = {{"8064", {{"message", stats}}}};
        for (const auto& [cmd, reply] : more.items()) commands[cmd] = reply;
        enterTable({{30001, 0, "Ann"}, {30002, 1, "Ben"}}, 9, json::object(), std::nullopt, commands);
    }
    std::shared_ptr<ProfitInDesk> panelShown() const {
        return std::dynamic_pointer_cast<ProfitInDesk>(view()->profitInDesk());
    }
    // Opens the panel as the table's button does and waits for the slide and the fresh statistics.
    std::shared_ptr<ProfitInDesk> open() {
        const std::size_t asked = requests(CMD::PERIOD_STAT);
        rt->zt.event.dispatch<ET::OPEN_VIEW_PROFIT_IN_DESK>(OpenProfitInDeskArgs{true});
        EXPECT_TRUE(runUntil([&] { return requests(CMD::PERIOD_STAT) > asked; }, 2)) << dump();
        runFor(0.3);
        auto p = panelShown();
        EXPECT_TRUE(p && p->node()->isVisible()) << dump();
        return p;
    }
    void hide() {
        rt->zt.event.dispatch<ET::REMOVE_VIEW_PROFIT_IN_DESK>();
        runFor(0.1);
    }
    static float topOf(const std::shared_ptr<eng::ui::Widget>& w) {
        return w->getPositionY() + w->getContentSize().height;
    }
};

// With nobody at the table, the first left row carries the mark and the list starts half a mark
// lower; every left row is dimmed on the leavers' background. A player at the table pushes the
// leavers under it, the mark with them, and the list starts at its top.
TEST_F(ProfitInDeskTest, LeftPlayersAreMarkedAndDimmed) {
    const json left = {player(40001, "Cid", 1000, -300, 2), player(40002, "Dan", 500, 250, 1)};
    enterWith({{"round_count", 4}, {"data_list", left}});
    auto p = open();
    ASSERT_TRUE(p);
    const auto& rows = p->playerRows();
    ASSERT_EQ(rows.size(), 2u) << dump();
    auto mark = eng::ui::findWidget(rows[0], "img_leave");
    EXPECT_TRUE(mark->isVisible());
    EXPECT_FALSE(eng::ui::findWidget(rows[1], "img_leave")->isVisible());
    const float inner = p->list()->getInnerContainerSize().height;
    EXPECT_FLOAT_EQ(topOf(rows[0]), inner - mark->getContentSize().height / 2);
    for (const auto& row : rows) {
        EXPECT_EQ(eng::ui::findWidget(row, "lbl_nick")->getOpacity(), 120);
        EXPECT_EQ(eng::ui::findWidget(row, "lbl_buyin")->getOpacity(), 120);
        auto bg = std::dynamic_pointer_cast<eng::ui::Layout>(eng::ui::findWidget(row, "pan_color_bg"));
        EXPECT_EQ(bg->getBackGroundColor(), eng::Color3B(16, 16, 23));
    }
    EXPECT_EQ(textOf(rows[0], "lbl_win"), "-300");
    EXPECT_EQ(textOf(rows[1], "lbl_win"), "+250");

    push(CMD::PERIOD_STAT, {{"data_list", {player(30001, "Ann", 2000, 0, 0), left[0], left[1]}}});
    runFor(0.1);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FLOAT_EQ(topOf(rows[0]), p->list()->getInnerContainerSize().height);
    EXPECT_FALSE(eng::ui::findWidget(rows[0], "img_leave")->isVisible());
    EXPECT_EQ(eng::ui::findWidget(rows[0], "lbl_nick")->getOpacity(), 255);
    EXPECT_TRUE(eng::ui::findWidget(rows[1], "img_leave")->isVisible());
    EXPECT_EQ(textOf(rows[0], "lbl_win"), "0");
}

// The settlement list opens with its toggle, grows the list by a row height a settlement, and
// stays open when the panel is hidden and opened again, which fetches fresh statistics.
TEST_F(ProfitInDeskTest, SettlementFoldStaysAcrossHideAndReopen) {
    json settled = json::array();
    for (int i = 0; i < 3; ++i)
        settled.push_back({{"uin", 50001 + i},
                           {"nick", "S" + std::to_string(i)},
                           {"settlement_chips", 800 + i},
                           {"win_chips", -200 + 200 * i}});
    json watchers = json::array();
    for (int i = 0; i < 12; ++i) watchers.push_back(player(60001 + i, "W" + std::to_string(i), 0, 0, 1));
    json rows = watchers;
    for (int i = 0; i < 14; ++i) rows.push_back(player(30001 + i, "P" + std::to_string(i), 1000, 0, 0));
    enterWith({{"data_list", rows}, {"s_data_list", settled}});
    auto p = open();
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->isSettlementOpen());
    EXPECT_TRUE(p->settlementRows().empty());
    const float closed = p->list()->getInnerContainerSize().height;
    ASSERT_GT(closed, p->list()->getContentSize().height) << "the list must be longer than the view";
    const float row = p->playerRows()[0]->getContentSize().height;

    auto toggle = eng::ui::findWidget<eng::ui::Button>(p->gui(), "btn_open_collect2");
    tap(*toggle);
    runFor(0.05);
    ASSERT_TRUE(p->isSettlementOpen());
    ASSERT_EQ(p->settlementRows().size(), 3u);
    EXPECT_FLOAT_EQ(p->list()->getInnerContainerSize().height, closed + 3 * row);
    EXPECT_EQ(textOf(p->settlementRows()[0], "lbl_buyin"), "800");
    EXPECT_EQ(textOf(p->settlementRows()[2], "lbl_win"), "+200");
    EXPECT_NE(toggle->getNormalFile().find("img_general_collect"), std::string::npos);
    snapshot("profit_settlement_open");

    hide();
    EXPECT_FALSE(p->node()->isVisible());
    const std::size_t asked = requests(CMD::PERIOD_STAT);
    auto again = open();
    EXPECT_EQ(again, p) << "the panel is made once and reused";
    EXPECT_GT(requests(CMD::PERIOD_STAT), asked);
    EXPECT_TRUE(p->isSettlementOpen());
    EXPECT_EQ(p->settlementRows().size(), 3u);

    tap(*toggle);
    runFor(0.05);
    EXPECT_TRUE(p->settlementRows().empty());
    EXPECT_FLOAT_EQ(p->list()->getInnerContainerSize().height, closed);
}

// Two spectators on line and five off line: seven heads, four and three a row, the off-line
// ones dimmed, the title counting two. A tap on a head hides the panel and opens that player's
// card; my own head opens mine.
TEST_F(ProfitInDeskTest, SpectatorGridAndTapOpensTheCard) {
    json rows = {player(60001, "On1", 0, 0, 1, 1), player(kRigUin, "Me", 0, 0, 1, 1)};
    for (int i = 0; i < 5; ++i) rows.push_back(player(60010 + i, "Off" + std::to_string(i), 0, 0, 1, 0));
    enterWith({{"data_list", rows}}, {{"160", {{"message", {{"nick", "On1"}, {"uin", 60001}}}}}});
    auto p = open();
    ASSERT_TRUE(p);
    const auto heads = p->shownHeads();
    ASSERT_EQ(heads.size(), 7u) << dump();
    for (int i = 1; i < 4; ++i) EXPECT_FLOAT_EQ(heads[i]->getPositionY(), heads[0]->getPositionY());
    for (int i = 5; i < 7; ++i) EXPECT_FLOAT_EQ(heads[i]->getPositionY(), heads[4]->getPositionY());
    EXPECT_LT(heads[4]->getPositionY(), heads[0]->getPositionY());
    EXPECT_FLOAT_EQ(heads[4]->getPositionX(), heads[0]->getPositionX());
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(eng::ui::findWidget(heads[i], "lbl_nick")->getOpacity(), i < 2 ? 255 : 100);
    }
    auto viewTitle = eng::ui::findWidget<eng::ui::Text>(eng::ui::findWidget(p->gui(), "panel_view"), "lbl_view");
    ASSERT_TRUE(viewTitle);
    EXPECT_EQ(viewTitle->getString(), "Spectators (2)");

    snapshot("profit_spectators");

    auto dialogs = std::dynamic_pointer_cast<DialogController>(controller()->dialogController);
    ASSERT_TRUE(dialogs);
    tap(*heads[0]);
    EXPECT_FALSE(p->node()->isVisible()) << "the panel hides before the card opens";
    EXPECT_TRUE(dialogs->getViewByName("othergamer")) << dump();
    ASSERT_TRUE(runUntil([&] { return !server->requestsFor(160).empty(); }, 3));
    const auto asked = server->requestsFor(160);
    EXPECT_EQ(wireInt(asked.back()["request"]["other_uin"]), 60001);

    rt->zt.event.dispatch<ET::REMOVE_VIEW_DIALOG>(RemoveDialogArgs{"all"});
    open();
    tap(*p->shownHeads()[1]);
    EXPECT_TRUE(runUntil([&] { return dialogs->getViewByName("mygamer") != nullptr; }, 3)) << dump();
}

// The four figures: the average buy-in over the player rows that bought in, the insurance row's
// hidden buy-in left out; the average time held within 0 and 999 seconds; absent figures are 0.
TEST_F(ProfitInDeskTest, FiguresLeaveTheInsuranceRowOut) {
    json insurance = player(70000, "Insurance", 5000, -120, 0);
    insurance["is_insurance"] = true;
    const json rows = {player(30001, "Ann", 100, 0, 0), player(30002, "Ben", 0, 0, 0), insurance,
                       player(40001, "Cid", 201, 0, 2)};
    enterWith({{"data_list", rows}, {"average_time", 1500}, {"average_pot_chips", 12345}, {"round_count", 9}});
    auto p = open();
    ASSERT_TRUE(p);
    auto figure = [&](const char* name) {
        auto t = eng::ui::findWidget<eng::ui::Text>(p->gui(), name);
        return t ? t->getString() : "<none>";
    };
    EXPECT_EQ(textOf(p->playerRows()[2], "lbl_buyin"), "") << "the insurance row shows no buy-in";
    EXPECT_EQ(textOf(p->playerRows()[2], "lbl_win"), "-120");
    EXPECT_EQ(figure("lbl_aveBuyIn"), "150") << "floor((100 + 201) / 2)";
    EXPECT_EQ(figure("lbl_aveChips"), Util::getFormatNumber(std::optional<std::int64_t>(12345)));
    EXPECT_EQ(figure("lbl_totalTimes"), "9");
    EXPECT_EQ(figure("lbl_aveTime"), "999s");

    struct Case {
        json stats;
        const char* time;
        const char* buyIn;
    };
    const Case cases[] = {
        {{{"average_time", -4}, {"data_list", rows}}, "0s", "150"},
        {{{"average_time", 42}, {"data_list", {insurance}}}, "42s", "0"},
        {{{"round_count", 1}}, "0s", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stats.dump());
        push(CMD::PERIOD_STAT, c.stats);
        runFor(0.1);
        EXPECT_EQ(figure("lbl_aveTime"), c.time);
        EXPECT_EQ(figure("lbl_aveBuyIn"), c.buyIn);
    }
    // Each value stands just after its title.
    auto title = eng::ui::findWidget<eng::ui::Text>(p->gui(), "lbl_totalTimes_title");
    auto value = eng::ui::findWidget<eng::ui::Text>(p->gui(), "lbl_totalTimes");
    EXPECT_NEAR(value->getPositionX() - value->getAnchorPoint().x * value->getContentSize().width,
                title->getPositionX() + (1 - title->getAnchorPoint().x) * title->getContentSize().width + 5, 0.01);
}

// Player names are text: mark-up characters in a settlement name or index show as they are, my
// own row keeps its format's gold run, and a long index is cut.
TEST_F(ProfitInDeskTest, MarkupInNamesIsShownAsText) {
    const std::string sly = "<font color=#FF0000>x";
    const json settled = {{{"uin", 50001}, {"nick", sly}, {"nick_index", "</font>"}, {"settlement_chips", 10}},
                          {{"uin", kRigUin}, {"nick", "M&amp;"}, {"settlement_chips", 20}},
                          {{"uin", 50003}, {"nick", "Ann"}, {"nick_index", std::string(300, '9')}}};
    enterWith({{"data_list", {player(30001, sly, 100, 0, 0)}}, {"s_data_list", settled}});
    auto p = open();
    ASSERT_TRUE(p);
    p->openOrClose();
    ASSERT_EQ(p->settlementRows().size(), 3u);
    const std::string shortSly = Util::getShortNick(sly, 24, ProfitInDesk::kNickChars);
    EXPECT_EQ(ProfitInDesk::settlementName(*p->settlementRows()[0]), shortSly + " (</font>)");
    EXPECT_EQ(ProfitInDesk::settlementName(*p->settlementRows()[1]), "M&amp;");
    auto mine = eng::ui::findWidget<eng::ui::RichText>(p->settlementRows()[1], "rich_nick");
    ASSERT_TRUE(mine && !mine->getElements().empty());
    EXPECT_EQ(mine->getElements()[0]->getColor(), eng::Color3B(255, 192, 0));
    // An index from the server is cut before it is drawn.
    EXPECT_EQ(ProfitInDesk::settlementName(*p->settlementRows()[2]),
              "Ann (" + Util::cutText(std::string(300, '9'), ProfitInDesk::kIndexChars) + ")");
    EXPECT_EQ(textOf(p->playerRows()[0], "lbl_nick"), shortSly);
}

// Against the dealing server: after three dealt hands the panel shows the server's books, row
// for row, and the statistics pushed after each hand keep it up to date while it is open.
TEST_F(ProfitInDeskTest, RowsMatchTheDealersBooksAfterThreeHands) {
    testserver::DealerOptions d = testserver::DealerOptions::demoTable();
    d.seats = 6;
    d.playerUin = kRigUin;
    d.botStyle = testserver::BotStyle::Random;
    d.churn = 0.5;
    d.think = 0.2;
    d.dealPause = 0.5;
    d.boardPause = 0.3;
    d.collectPause = 0.3;
    d.handGap = 0.5;
    d.hands = 3;
    serve(scenario(json::object()), d);
    guideSeen = true;
    loadAndStart();
    ASSERT_TRUE(tableBuilt());
    auto* dealer = server->dealer();
    ASSERT_NE(dealer, nullptr);
    auto p = open();
    ASSERT_TRUE(p);
    ASSERT_TRUE(runUntil([&] { return dealer->handsFinished() >= 3; }, 120)) << dump();
    runFor(1);

    const json books = dealer->ledger().statistics(0);
    std::vector<json> now, left;
    for (const auto& r : books["data_list"]) {
        if (r["just_view"] == 0)
            now.push_back(r);
        else if (r["exchange_chips"].get<std::int64_t>() > 0)
            left.push_back(r);
    }
    ASSERT_FALSE(left.empty()) << "the churn should have sent a bot away: " << books.dump();
    const auto& rows = p->playerRows();
    ASSERT_EQ(rows.size(), now.size() + left.size()) << books.dump() << dump();
    std::vector<json> all = now;
    all.insert(all.end(), left.begin(), left.end());
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].dump());
        EXPECT_EQ(textOf(rows[i], "lbl_nick"), Util::getShortNick(all[i]["nick"].get<std::string>(), 24, 5));
        EXPECT_EQ(textOf(rows[i], "lbl_buyin"),
                  Util::getFormatNumber(std::optional<std::int64_t>(all[i]["exchange_chips"].get<std::int64_t>())));
        const std::int64_t win = all[i]["win_chips"];
        EXPECT_EQ(textOf(rows[i], "lbl_win"),
                  (win > 0 ? "+" : "") + Util::getFormatNumber(std::optional<std::int64_t>(win)));
    }
    EXPECT_EQ(eng::ui::findWidget<eng::ui::Text>(p->gui(), "lbl_totalTimes")->getString(), "3");
    // Each bot that left was settled with the chips it took.
    p->openOrClose();
    ASSERT_EQ(p->settlementRows().size(), books["s_data_list"].size());
    for (std::size_t i = 0; i < p->settlementRows().size(); ++i)
        EXPECT_EQ(textOf(p->settlementRows()[i], "lbl_buyin"),
                  Util::getFormatNumber(
                      std::optional<std::int64_t>(books["s_data_list"][i]["settlement_chips"].get<std::int64_t>())));
}

}  // namespace
}  // namespace rarov::test
