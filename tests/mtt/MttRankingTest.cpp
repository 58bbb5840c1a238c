// The tournament ranking panel on a tournament table: opening it asks for the event's statistics
// by the desk's command map; the stored reply, and every push after it, draws the figures, the
// own or prize box, this table's players, the ranking behind its bar and the spectators.
#include <gtest/gtest.h>

#include <cmath>

#include "acts/ActsTouch.h"
#include "common/Util.h"
#include "eng/ui/Button.h"
#include "eng/ui/ScrollView.h"
#include "eng/ui/Text.h"
#include "mtt/MttInfoRig.h"

namespace rarov::test {
namespace {

// Builds one list entry as message text, with the list's field name in front. The trailing space
// lets entries and plain fields be joined with +. The nick goes between single quotes unescaped,
// so it must not hold a quote itself. std::to_string writes bb with six decimals, so 4.16667 is
// sent as 4.166670.
std::string player(const char* list, std::int64_t uin, const std::string& nick, int rank, std::int64_t chips,
                   int kills = 0, double bb = 10) {
    return std::string(list) + " { uin: " + std::to_string(uin) + " nick: '" + nick +
           "' rank: " + std::to_string(rank) + " remain_chips: " + std::to_string(chips) +
           " kill_num: " + std::to_string(kills) + " bb_num: " + std::to_string(bb) + " openid: 'o" +
           std::to_string(uin) + "' } ";
}
// An entry of desk_data_list, which the panel draws as a table row (INSERT_TYPE_INDESK).
std::string atTable(std::int64_t uin, const std::string& nick, int rank, std::int64_t chips, int kills = 0,
                    double bb = 10) {
    return player("desk_data_list", uin, nick, rank, chips, kills, bb);
}
// An entry of event_data_list, which the panel draws as a ranking row under the bar. A player who
// is in both lists gets two rows.
std::string ranked(std::int64_t uin, const std::string& nick, int rank, std::int64_t chips, int kills = 0,
                   double bb = 10) {
    return player("event_data_list", uin, nick, rank, chips, kills, bb);
}
// An entry of viewer_list. The online flag decides whether the spectator is counted in the title,
// but a spectator who is off line still gets a head.
std::string viewer(std::int64_t uin, const std::string& nick, bool online) {
    return "viewer_list { uin: " + std::to_string(uin) + " nick: '" + nick +
           "' is_online: " + (online ? "true" : "false") + " } ";
}

std::string labelOf(const std::shared_ptr<eng::ui::Widget>& parent, const char* name) {
    auto t = eng::ui::findWidget<eng::ui::Text>(parent, name);
    return t ? t->getString() : "<none>";
}
// Drops the alpha so that the result compares with the Color3B constants. The label must exist, as
// the pointer is used unchecked.
eng::Color3B colorOf(const std::shared_ptr<eng::ui::Widget>& parent, const char* name) {
    const auto c = eng::ui::findWidget<eng::ui::Text>(parent, name)->getTextColor();
    return {c.r, c.g, c.b};
}
// The upper edge of a node whose position is its bottom edge, with y growing upwards: y 100 and
// height 40 give 140. The layout checks compare this with the getPositionY of the node above.
float topOf(const eng::Node& n) { return n.getPositionY() + n.getContentSize().height; }

// The text colours of a row: gold for the player's own rows, plain for the others.
const eng::Color3B kGold{255, 192, 0}, kPlain{156, 156, 190};
// The labels of a row that take the row's colour; a new coloured column belongs here too.
const char* const kColumns[] = {"lbl_rank", "lbl_nick", "lbl_score", "lbl_kill_num", "lbl_bigBlind"};

// Drives the panel from outside, through the events of the table and the answers and pushes of the
// net, and reads the result from its widgets. The tests call openWith first, since the readers
// below need an existing panel.
class MttRankingTest : public MttInfoRig {
protected:
    void SetUp() override {
        MttInfoRig::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // mttEnter would run on a half-built rig.
        if (HasFatalFailure()) return;
        mttEnter(5);
    }
    std::shared_ptr<MTTProfitInDesk> panel() const {
        return std::dynamic_pointer_cast<MTTProfitInDesk>(view()->profitInDesk());
    }
    // Opens the panel as the table's button does; the statistics request is answered with `stats`.
    std::shared_ptr<MTTProfitInDesk> openWith(const std::string& stats) {
        // Counted before the opening, because a test may open the panel several times; only the
        // difference shows that this opening asked exactly once.
        const std::size_t asked = net->count(CMD::CMD_MTT_PERIODSTAT_REQ);
        rt->zt.event.dispatch<ET::OPEN_VIEW_PROFIT_IN_DESK>(OpenProfitInDeskArgs{true});
        advance(0.3);
        EXPECT_EQ(net->count(CMD::CMD_MTT_PERIODSTAT_REQ), asked + 1) << dump();
        // Result 0 is success and carries the body. AFailedRequestKeepsTheContentAndTheClock
        // answers with 5 and no body instead.
        net->answer(CMD::CMD_MTT_PERIODSTAT_REQ, 0, stats);
        advance(0.1);
        auto p = panel();
        // ASSERT cannot be used in a function that returns a value, so a failure is only recorded
        // here and the callers check the returned pointer themselves.
        EXPECT_TRUE(p && p->node()->isVisible()) << dump();
        return p;
    }
    // Hides the panel without ending its life: the tests go on reading its labels and clock
    // afterwards, and pushes still redraw it.
    void hide() {
        rt->zt.event.dispatch<ET::REMOVE_VIEW_PROFIT_IN_DESK>();
        advance(0.1);
    }
    // The server's push 6063, as the link hands it, and the refresh 0.05 s later.
    void statsPush(const std::string& stats) {
        pushMessage(ET::NET_MTT_PERIODSTAT_CHANGED_NOTIFY, CMD::CMD_MTT_PERIODSTAT_CHANGED_NTF, "MttPeriodStatRsp",
                    stats);
        // 0.1 s is longer than the delay of the refresh, so the redraw is done when this returns,
        // yet short enough not to add a full second to the clock.
        advance(0.1);
    }
    // Searches from the panel's root and uses panel() unchecked, so the panel must have been
    // opened before.
    std::shared_ptr<eng::ui::Widget> named(const char* name) const { return eng::ui::findWidget(panel()->gui(), name); }
    std::string text(const char* name) const { return labelOf(panel()->gui(), name); }
    // The rows shown now as "kind:index nick", top to bottom.
    std::vector<std::string> shown() const {
        // The index counts within its own kind, so both the table rows and the ranking rows start
        // at 0. Comparing the whole list checks order, kind and content in one step.
        std::vector<std::string> out;
        for (const auto& r : panel()->shownRows())
            out.push_back(std::string(r.kind == MTTProfitInDesk::INSERT_TYPE_RANK ? "rank:" : "desk:") +
                          std::to_string(r.index) + " " + labelOf(r.widget, "lbl_nick"));
        return out;
    }
};

// The own player is in both lists, so the test covers the own box and both kinds of own row with
// one reply. Ann's rank 0 checks that a row prints the number as it is.
TEST_F(MttRankingTest, AParticipantSeesTheOwnBoxAndEveryColumnOfTheRows) {
    auto p = openWith(atTable(1001, "Ann", 0, 15000, 2, 25) + atTable(kRigUin, "me", 4, 2500, 1, 4.16667) +
                      ranked(1003, "Cy", 1, 12345678, 5, 308.6) + ranked(kRigUin, "me", 4, 2500, 1, 4.16667) +
                      "is_participate_in: true rank: 4 rebuy_times: 2 addon_times: 1 current_jackpot: 50000 "
                      "playing_player_num: 5 signed_up_player_num: 9 average_left_chips: 1500 total_chips: 13500 "
                      "reward_chips: 3000 running_time: 0");
    ASSERT_TRUE(p);
    EXPECT_TRUE(net->bodies(CMD::CMD_MTT_PERIODSTAT_REQ).back().empty()) << "the request has no body";
    EXPECT_TRUE(named("panel_rank")->isVisible());
    EXPECT_FALSE(named("panel_prize")->isVisible());
    EXPECT_EQ(text("lbl_rank_me"), "4");
    EXPECT_EQ(text("lbl_addon_me"), "1 times");
    EXPECT_EQ(text("lbl_rebuy_me"), "2 times");
    // The own prize comes from current_jackpot (50000), while reward_chips (3000) goes to
    // lbl_money_num. The figures in the reply differ so that a mix-up shows.
    EXPECT_EQ(text("lbl_prize_me"), Util::getFormatNumber(std::int64_t{50000}));
    EXPECT_EQ(text("lbl_peo_num"), "5/9");
    EXPECT_EQ(text("lbl_chips_num"), "1500/13500") << "whole numbers without units";
    EXPECT_EQ(text("lbl_money_num"), "3000");
    EXPECT_EQ(text("lbl_match_time"), "Time played 00:00:00");
    // The number counts the entries of event_data_list, here Cy and me, and not the 5 playing or
    // the 9 signed up.
    EXPECT_EQ(text("lbl_search"), "Top 2");
    EXPECT_EQ(text("lbl_kill_peo_num"), "Knockouts");
    // Each value starts 5 to the right of its title. The edges are worked out from position,
    // anchor and width, so the check holds for any anchor: a title at x 100 with anchor 0 and
    // width 80 ends at 180, and its value must begin at 185.
    for (const char* value : {"lbl_peo_num", "lbl_chips_num", "lbl_money_num"}) {
        const std::string titleName = std::string(value) + "_title";
        auto title = named(titleName.c_str());
        auto v = named(value);
        EXPECT_FLOAT_EQ(v->getPositionX() - v->getAnchorPoint().x * v->getContentSize().width,
                        title->getPositionX() + (1 - title->getAnchorPoint().x) * title->getContentSize().width + 5)
            << value;
    }

    const auto rows = p->shownRows();
    // Fatal, because the loop below indexes expected[] by the number of rows.
    ASSERT_EQ(rows.size(), 4u);
    struct Row {
        int kind;
        std::string rank, nick, score, kills, bigBlind;
        bool mine;
    };
    // Big blinds are rounded to one decimal without a trailing zero: 4.16667 reads "4.2 BB" and 25
    // reads "25 BB". Larger numbers go through Util::getFormatNumber, so the expected text follows
    // its units.
    const Row expected[] = {
        {MTTProfitInDesk::INSERT_TYPE_INDESK, "0", "Ann", Util::getFormatNumber(std::int64_t{15000}), "2", "25 BB",
         false},
        {MTTProfitInDesk::INSERT_TYPE_INDESK, "4", "me", "2500", "1", "4.2 BB", true},
        {MTTProfitInDesk::INSERT_TYPE_RANK, "1", "Cy", Util::getFormatNumber(std::int64_t{12345678}), "5",
         Util::getFormatNumber(308.6) + " BB", false},
        {MTTProfitInDesk::INSERT_TYPE_RANK, "4", "me", "2500", "1", "4.2 BB", true},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].kind, expected[i].kind);
        EXPECT_EQ(labelOf(rows[i].widget, "lbl_rank"), expected[i].rank);
        EXPECT_EQ(labelOf(rows[i].widget, "lbl_nick"), expected[i].nick);
        EXPECT_EQ(labelOf(rows[i].widget, "lbl_score"), expected[i].score);
        EXPECT_EQ(labelOf(rows[i].widget, "lbl_kill_num"), expected[i].kills);
        EXPECT_EQ(labelOf(rows[i].widget, "lbl_bigBlind"), expected[i].bigBlind);
        for (const char* column : kColumns)
            EXPECT_EQ(colorOf(rows[i].widget, column), expected[i].mine ? kGold : kPlain) << column;
    }
    // The table's rows, the bar, the ranking, then the spectators 15 under the last ranking row.
    const float h = named("item")->getContentSize().height;
    // Children of the list are placed from the bottom of the inner container, so its height is the
    // y of the content's upper edge.
    const float inner = p->list()->getInnerContainerSize().height;
    EXPECT_FLOAT_EQ(topOf(*rows[0].widget), inner - MTTProfitInDesk::iTopSpaceTitle);
    // From here on each block's upper edge must equal the bottom edge of the one before, which
    // excludes both gaps and overlaps.
    EXPECT_FLOAT_EQ(topOf(*named("panel_search")), rows[1].widget->getPositionY());
    EXPECT_FLOAT_EQ(topOf(*rows[2].widget), named("panel_search")->getPositionY());
    EXPECT_FLOAT_EQ(topOf(*rows[3].widget), rows[2].widget->getPositionY());
    EXPECT_FLOAT_EQ(topOf(*named("panel_view")), rows[3].widget->getPositionY() - MTTProfitInDesk::iTopSpaceTitle);
    // The distance between two neighbouring rows is the height of the "item" template, on which
    // the size estimates of the 10,000 player test also rest.
    EXPECT_FLOAT_EQ(h, rows[0].widget->getPositionY() - rows[1].widget->getPositionY());
    snapshot("mtt_ranking_participant");
}

// is_participate_in alone chooses between the two boxes. The rank only decides the text in the own
// box, where 0 and negative values read as a dash.
TEST_F(MttRankingTest, ASpectatorOfTheEventSeesThePrizePoolAndTheOwnRankReadsDashWithoutOne) {
    struct Case {
        std::string stats;
        bool ownBox;
        std::string rank;
    };
    // The second case leaves is_participate_in out, which must count as false. The last one proves
    // that a real rank is still printed.
    const Case cases[] = {
        {"is_participate_in: false current_jackpot: 80000", false, "-"},
        {"current_jackpot: 80000", false, "-"},
        {"is_participate_in: true rank: 0 current_jackpot: 80000", true, "-"},
        {"is_participate_in: true rank: -3 current_jackpot: 80000", true, "-"},
        {"is_participate_in: true rank: 17 current_jackpot: 80000", true, "17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stats);
        auto p = openWith(c.stats);
        ASSERT_TRUE(p);
        EXPECT_EQ(named("panel_rank")->isVisible(), c.ownBox);
        EXPECT_EQ(named("panel_prize")->isVisible(), !c.ownBox);
        // Both labels are filled in every case, even when the box that holds them is hidden.
        EXPECT_EQ(text("lbl_prize_pool"), Util::getFormatNumber(std::int64_t{80000}));
        EXPECT_EQ(text("lbl_rank_me"), c.rank);
        EXPECT_EQ(text("lbl_peo_num"), "0/0") << "absent figures count as 0";
        // Hidden again so that the next case goes through a real opening with its own request,
        // which openWith counts.
        hide();
    }
    openWith("is_participate_in: false current_jackpot: 80000 " + viewer(2001, "On", true));
    snapshot("mtt_ranking_spectator");
}

// The fold is state of the panel and not of the reply: neither hiding nor a fresh reply may reset
// it, and only the toggle changes it.
TEST_F(MttRankingTest, TheFoldStaysAcrossHidingAndReopening) {
    const std::string stats = atTable(1001, "Ann", 2, 900) + ranked(1003, "Cy", 1, 5000) + ranked(1001, "Ann", 2, 900) +
                              viewer(2001, "On", true) + viewer(2002, "Off", false);
    auto p = openWith(stats);
    ASSERT_TRUE(p);
    // This pointer is used again after hiding and reopening, so the test also relies on the panel
    // keeping the same button.
    auto toggle = std::dynamic_pointer_cast<eng::ui::Button>(named("btn_search_open_collect"));
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(p->isRankOpen()) << "unfolded at construction";
    // The button shows what a tap will do: the collect picture while unfolded, the open picture
    // while folded. Only a part of the path is compared, so the folder does not matter.
    EXPECT_NE(toggle->getNormalFile().find("img_general_collect"), std::string::npos);
    EXPECT_EQ(shown(), (std::vector<std::string>{"desk:0 Ann", "rank:0 Cy", "rank:1 Ann"}));
    // Only spectators on line are counted: On is, Off is not, so the title says 1 although two
    // heads are drawn.
    EXPECT_EQ(text("lbl_view"), "Spectators (1)");
    const auto heads = p->shownHeads();
    // Fatal, because heads[1] is read next.
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(eng::ui::findWidget(heads[1], "lbl_nick")->getOpacity(), 100) << "off line, dimmed";

    tap(*toggle);
    EXPECT_FALSE(p->isRankOpen());
    EXPECT_NE(toggle->getNormalFile().find("img_general_open"), std::string::npos);
    EXPECT_EQ(shown(), (std::vector<std::string>{"desk:0 Ann"})) << "the ranking rows are hidden";
    // With the ranking rows gone the spectators move up to the bar, at the same distance they
    // otherwise keep from the last ranking row.
    EXPECT_FLOAT_EQ(topOf(*named("panel_view")),
                    named("panel_search")->getPositionY() - MTTProfitInDesk::iTopSpaceTitle);
    snapshot("mtt_ranking_folded");

    hide();
    p = openWith(stats);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->isRankOpen()) << "the refresh after reopening keeps the fold";
    EXPECT_NE(toggle->getNormalFile().find("img_general_open"), std::string::npos);
    EXPECT_EQ(shown(), (std::vector<std::string>{"desk:0 Ann"}));
    // The title still counts the whole ranking while its rows are hidden.
    EXPECT_EQ(text("lbl_search"), "Top 2");

    tap(*toggle);
    EXPECT_TRUE(p->isRankOpen());
    EXPECT_EQ(shown(), (std::vector<std::string>{"desk:0 Ann", "rank:0 Cy", "rank:1 Ann"}));
    EXPECT_NE(toggle->getNormalFile().find("img_general_collect"), std::string::npos);
}

// With no ranking rows the fold has nothing to hide, but the toggle must still flip its state and
// leave the layout valid.
TEST_F(MttRankingTest, AnEmptyRankingCountsNoneAndItsToggleOnlyMovesTheSpectators) {
    auto p = openWith(atTable(1001, "Ann", 2, 900) + viewer(2001, "On", true));
    ASSERT_TRUE(p);
    EXPECT_EQ(text("lbl_search"), "Top 0");
    EXPECT_EQ(p->rankNum, 0);
    EXPECT_FALSE(p->rankBeginTag);
    auto bar = named("panel_search");
    auto spectators = named("panel_view");
    // The panel starts unfolded, so the first tap gives false and the second true. An empty
    // ranking takes no height, so the spectators stand right under the bar in both states.
    for (bool open : {false, true}) {
        tap(*named("btn_search_open_collect"));
        EXPECT_EQ(p->isRankOpen(), open);
        EXPECT_EQ(shown(), (std::vector<std::string>{"desk:0 Ann"}));
        EXPECT_FLOAT_EQ(topOf(*spectators), bar->getPositionY() - MTTProfitInDesk::iTopSpaceTitle);
    }
}

TEST_F(MttRankingTest, APushWithoutTableRowsKeepsThemAndRedrawsTheRest) {
    auto p = openWith(atTable(1001, "Ann", 3, 900) + atTable(1002, "Bo", 2, 1200) + ranked(1003, "Cy", 1, 5000) +
                      viewer(2001, "On", true));
    ASSERT_TRUE(p);
    EXPECT_EQ(shown(), (std::vector<std::string>{"desk:0 Ann", "desk:1 Bo", "rank:0 Cy"}));

    // The push has no desk_data_list, so Ann and Bo stay as they were, while the ranking, the
    // spectators and the figures are taken from it.
    statsPush(ranked(1004, "Di", 1, 7000) + ranked(1003, "Cy", 2, 5000) + ranked(1002, "Bo", 3, 1200) +
              viewer(2001, "On", true) + viewer(2005, "Ed", true) + "playing_player_num: 3 signed_up_player_num: 9");
    EXPECT_EQ(shown(), (std::vector<std::string>{"desk:0 Ann", "desk:1 Bo", "rank:0 Di", "rank:1 Cy", "rank:2 Bo"}));
    EXPECT_EQ(text("lbl_search"), "Top 3");
    EXPECT_EQ(text("lbl_view"), "Spectators (2)");
    EXPECT_EQ(text("lbl_peo_num"), "3/9");

    // A push with table rows replaces them; one pushed while hidden redraws the panel too.
    hide();
    statsPush(atTable(1002, "Bo", 2, 1300) + ranked(1002, "Bo", 2, 1300));
    EXPECT_EQ(shown(), (std::vector<std::string>{"desk:0 Bo", "rank:0 Bo"}));
    // Unlike the table rows, a missing viewer_list is not kept but empties the spectators.
    EXPECT_EQ(text("lbl_view"), "Spectators (0)");
}

// The clock runs on its own between replies, so the test follows three things apart: the text, the
// running flag and the count behind the text.
TEST_F(MttRankingTest, TheRunningTimeTicksWhileShownAndStopsWhileHidden) {
    auto p = openWith("running_time: 3725");
    ASSERT_TRUE(p);
    // 3725 s are 1 h (3600), 2 min (120) and 5 s.
    EXPECT_EQ(text("lbl_match_time"), "Time played 01:02:05");
    advance(1.0);
    EXPECT_EQ(text("lbl_match_time"), "Time played 01:02:06");
    advance(2.0);
    EXPECT_EQ(text("lbl_match_time"), "Time played 01:02:08");

    hide();
    EXPECT_FALSE(p->isClockRunning());
    advance(5.0);
    EXPECT_EQ(text("lbl_match_time"), "Time played 01:02:08") << "hidden, the clock stands";
    statsPush("running_time: 4000");
    // 4000 s are 1 h, 6 min and 40 s.
    EXPECT_EQ(text("lbl_match_time"), "Time played 01:06:40") << "a push while hidden redraws the time";
    advance(3.0);
    EXPECT_EQ(text("lbl_match_time"), "Time played 01:06:40") << "but starts no clock";

    p = openWith("running_time: 4010");
    EXPECT_EQ(text("lbl_match_time"), "Time played 01:06:50");
    advance(1.0);
    EXPECT_EQ(text("lbl_match_time"), "Time played 01:06:51") << "shown again, it goes on from the server's time";

    // A refresh without a running time writes zero and leaves the clock running.
    statsPush("running_time: 0");
    // Only the text becomes zero; the running clock keeps its own count, which stands at 4011
    // here.
    EXPECT_EQ(text("lbl_match_time"), "Time played 00:00:00");
    EXPECT_TRUE(p->isClockRunning());
    advance(1.0);
    // The next tick takes the kept count from 4011 to 4012, which overwrites the zero: 1 h, 6 min
    // and 52 s.
    EXPECT_EQ(text("lbl_match_time"), "Time played 01:06:52");

    p->beginCountDown(-1);
    EXPECT_FALSE(p->isClockRunning()) << "a negative start runs no clock";

    // A count no event reaches starts the clock at its cap, which ticks on without overflowing.
    statsPush("running_time: 9223372036854775807");
    // The largest 64-bit value is cut down to the cap. statsPush lets only 0.1 s pass, so no tick
    // has been added yet.
    EXPECT_EQ(p->clockSeconds(), MTTProfitInDesk::kMaxClockSeconds);
    advance(1.0);
    // The cap limits the starting value and not the ticks, so the count may pass it.
    EXPECT_EQ(p->clockSeconds(), MTTProfitInDesk::kMaxClockSeconds + 1);
}

TEST_F(MttRankingTest, AFailedRequestKeepsTheContentAndTheClock) {
    auto p = openWith(atTable(1001, "Ann", 3, 900) + ranked(1003, "Cy", 1, 5000) + "running_time: 100");
    ASSERT_TRUE(p);
    // Asks for the statistics again without reopening, so the rows and the clock of the first
    // reply are still there when the error comes.
    rt->zt.event.dispatch<ET::REQUEST_PROFIT>();
    net->answer(CMD::CMD_MTT_PERIODSTAT_REQ, 5);
    advance(1.0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"desk:0 Ann", "rank:0 Cy"}));
    // 100 s from the first reply plus one tick make 101 s, so the clock has neither stopped nor
    // started anew.
    EXPECT_EQ(text("lbl_match_time"), "Time played 00:01:41");
    EXPECT_TRUE(p->isClockRunning());
}

// An event of 10,000 players: the list holds only the rows in view, and scrolling re-fills them
// with the players that come into view.
TEST_F(MttRankingTest, TenThousandRankedPlayersScrollToTheEnd) {
    constexpr int kPlayers = 10000;
    std::string stats = atTable(kRigUin, "me", 42, 3000) + atTable(1001, "Ann", 7, 9000);
    // Player i has rank i, row index i - 1 and 100000 - i chips, so each expected label can be
    // worked out from the index of a row alone.
    for (int i = 1; i <= kPlayers; ++i) stats += ranked(100000 + i, "P" + std::to_string(i), i, 100000 - i);
    stats += viewer(2001, "On", true) + viewer(2002, "Off", false);
    auto p = openWith(stats);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->rankNum, kPlayers);
    EXPECT_EQ(text("lbl_search"), "Top 10000");
    const float h = named("item")->getContentSize().height;
    const float view = p->list()->getContentSize().height;
    // The pool may hold the rows that fill the view and three to spare. With a view of 900 and
    // rows of 80, that is 12 + 3 = 15 widgets for 10,000 players.
    EXPECT_LE(p->poolSize(), static_cast<std::size_t>(std::ceil(view / h)) + 3) << "no row per player";

    // Checks the rows shown at the present scroll position and returns the index of the last
    // ranking row among them. Without a ranking row it records a failure and returns 0.
    auto checkWindow = [&](const char* where) -> std::size_t {
        SCOPED_TRACE(where);
        const auto rows = p->shownRows();
        // The rows shown cover the part of the list in view, one under the other, each with its
        // own player.
        const float low = -p->list()->getInnerContainerPosition().y;
        // The inner container moves by a negative offset, so the negated offset is the bottom of
        // the view in the rows' own coordinates: at -5000 with a view of 900, the window runs from
        // 5000 to 5900.
        const float high = low + view;
        // Holds pointers into rows, so it must not outlive that copy.
        std::vector<const MTTProfitInDesk::ShownRow*> ranking;
        for (const auto& r : rows) {
            // Strict comparisons: a row that only touches the edge of the view does not count as
            // visible.
            EXPECT_GT(topOf(*r.widget), low);
            EXPECT_LT(r.widget->getPositionY(), high);
            if (r.kind == MTTProfitInDesk::INSERT_TYPE_RANK) ranking.push_back(&r);
        }
        if (ranking.empty()) {
            ADD_FAILURE() << "no ranking row in view";
            return 0;
        }
        for (std::size_t i = 0; i < ranking.size(); ++i) {
            const auto& r = *ranking[i];
            // Widgets are used again while scrolling, so the text must fit the index the row has
            // now; a leftover from an earlier player would fail here.
            EXPECT_EQ(labelOf(r.widget, "lbl_nick"), "P" + std::to_string(r.index + 1));
            EXPECT_EQ(labelOf(r.widget, "lbl_rank"), std::to_string(r.index + 1));
            if (i > 0) {
                EXPECT_EQ(r.index, ranking[i - 1]->index + 1);
                EXPECT_FLOAT_EQ(topOf(*r.widget), ranking[i - 1]->widget->getPositionY());
            }
        }
        return ranking.back()->index;
    };
    EXPECT_EQ(shown().front(), "desk:0 me");

    p->list()->jumpToPercentVertical(50);
    const std::size_t middle = checkWindow("the middle");
    // The returned row is the last in view and not the one at the centre, and the table rows, the
    // bar and the spectators shift the middle a little, so the tolerance is one view of rows plus
    // two.
    EXPECT_NEAR(static_cast<double>(middle), kPlayers / 2.0, view / h + 2);

    p->list()->jumpToBottom();
    checkWindow("the end");
    // Below the last player stand the spectators.
    const auto rows = p->shownRows();
    const auto& last = rows.back();
    EXPECT_EQ(last.index, static_cast<std::size_t>(kPlayers - 1));
    EXPECT_EQ(labelOf(last.widget, "lbl_nick"), "P10000");
    // The last player has 100000 - 10000 = 90000 chips.
    EXPECT_EQ(labelOf(last.widget, "lbl_score"), Util::getFormatNumber(std::int64_t{90000}));
    EXPECT_FLOAT_EQ(topOf(*named("panel_view")), last.widget->getPositionY() - MTTProfitInDesk::iTopSpaceTitle);
    EXPECT_EQ(p->shownHeads().size(), 2u);
    snapshot("mtt_ranking_end");

    // Folded, the list ends under the bar.
    p->list()->jumpToTop();
    // At the end of the list the bar is thousands of rows above the view, so the list goes back to
    // the top before its toggle is tapped.
    tap(*named("btn_search_open_collect"));
    EXPECT_FALSE(p->isRankOpen());
    // The scrolled height must shrink with the fold; otherwise the list could be scrolled into a
    // long empty space.
    EXPECT_LT(p->list()->getInnerContainerSize().height, static_cast<float>(kPlayers) * h);
    for (const auto& r : p->shownRows()) EXPECT_EQ(r.kind, MTTProfitInDesk::INSERT_TYPE_INDESK);
}

}  // namespace
}  // namespace rarov::test
