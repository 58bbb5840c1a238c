// The sit-and-go ranking panel on a sit-and-go table: opening it asks for the contest statistics
// by the desk's command map, and the stored reply draws the players with their places, stacks and
// big blinds, the spectators and the four figures.
#include <gtest/gtest.h>

#include "eng/ui/ScrollView.h"
#include "eng/ui/Text.h"
#include "sng/SngDialogRig.h"

namespace rarov::test {
namespace {

// One entry of the repeated player list in protobuf text format. The trailing space lets entries
// and further fields be joined with +. std::to_string writes `bb` with six decimals, so 4.16667 is
// sent as 4.166670 and the rounding is left to the panel. A nick must not contain a single quote,
// which would end the string early.
std::string player(std::int64_t uin, const std::string& nick, int rank, std::int64_t chips, double bb) {
    return "desk_data_list { uin: " + std::to_string(uin) + " nick: '" + nick + "' rank: " + std::to_string(rank) +
           " remain_chips: " + std::to_string(chips) + " bb_num: " + std::to_string(bb) + " openid: 'o" +
           std::to_string(uin) + "' kill_num: 1 } ";
}
// A spectator's entry, joined the same way; the flag is spelled out as true or false.
std::string viewer(std::int64_t uin, const std::string& nick, bool online) {
    return "viewer_list { uin: " + std::to_string(uin) + " nick: '" + nick +
           "' is_online: " + (online ? "true" : "false") + " } ";
}

// A missing label, or a widget that is not a Text, gives a marker string, so the comparison fails
// with a readable message instead of crashing on null.
std::string labelOf(const std::shared_ptr<eng::ui::Widget>& parent, const char* name) {
    auto t = eng::ui::findWidget<eng::ui::Text>(parent, name);
    return t ? t->getString() : "<none>";
}
// Drops the alpha so that colours compare by red, green and blue alone. The label has to exist.
eng::Color3B colorOf(const std::shared_ptr<eng::ui::Widget>& parent, const char* name) {
    auto t = eng::ui::findWidget<eng::ui::Text>(parent, name);
    const auto c = t->getTextColor();
    return {c.r, c.g, c.b};
}

class SngRankingTest : public SngDialogRig {
protected:
    void SetUp() override {
        SngDialogRig::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this stops before
        // entering a table that was never built.
        if (HasFatalFailure()) return;
        sngEnter(9, "first_gold: 5000", user(kRigUin, 0, "me") + user(1001, 1, "Ann"));
    }
    // Null when there is no panel, or when the table's panel is not the sit-and-go kind.
    std::shared_ptr<ProfitInDeskSNG> panelShown() const {
        return std::dynamic_pointer_cast<ProfitInDeskSNG>(view()->profitInDesk());
    }
    // Opens the panel as the table's button does; the statistics request is answered with `stats`.
    std::shared_ptr<ProfitInDeskSNG> openWith(const std::string& stats) {
        // Counted before opening, so a test may open the panel several times and each opening must
        // send exactly one more request.
        const std::size_t asked = net->count(CMD::CMD_SNG_PERIOD_STAT_REQ);
        rt->zt.event.dispatch<ET::OPEN_VIEW_PROFIT_IN_DESK>(OpenProfitInDeskArgs{true});
        advance(0.3);
        EXPECT_EQ(net->count(CMD::CMD_SNG_PERIOD_STAT_REQ), asked + 1) << dump();
        net->answer(CMD::CMD_SNG_PERIOD_STAT_REQ, 0, stats);
        advance(0.1);
        auto p = panelShown();
        EXPECT_TRUE(p && p->node()->isVisible()) << dump();
        return p;
    }
    std::shared_ptr<eng::ui::Widget> named(const std::shared_ptr<ProfitInDeskSNG>& p, const char* name) const {
        return eng::ui::findWidget(p->gui(), name);
    }
};

TEST_F(SngRankingTest, TheRowsShowPlaceStackAndBigBlinds) {
    // The ranks come as 0, 3, 2 and the rows are expected in that same order: the panel keeps the
    // server's order and does not sort by place.
    auto p = openWith(player(1001, "Ann", 0, 15000, 25) + player(kRigUin, "me", 3, 2500, 4.16667) +
                      player(1003, "Cy", 2, 12345678, 308.6) +
                      "round_count: 12 average_time: 31 "
                      "average_left_chips: 9948 playing_player_num: 5 signed_up_player_num: 9");
    ASSERT_TRUE(p);
    EXPECT_TRUE(net->bodies(CMD::CMD_SNG_PERIOD_STAT_REQ).back().empty()) << "the request has no body";
    const auto& rows = p->playerRows();
    // Has to stop the test on a mismatch, since the loop below indexes the three expected rows by
    // the same number.
    ASSERT_EQ(rows.size(), 3u) << dump();
    struct Row {
        std::string rank, nick, score, bigBlind;
    };
    // Rank 0 means no place yet and shows as dashes. 2500 is below 10,000 and stays whole; 4.16667
    // big blinds round to 4.2, while 25 shows no decimal.
    const Row expected[] = {
        {"--", "Ann", Util::getFormatNumber(std::int64_t{15000}), "25 BB"},
        {"3", "me", "2500", "4.2 BB"},
        {"2", "Cy", Util::getFormatNumber(std::int64_t{12345678}), Util::getFormatNumber(308.6) + " BB"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(labelOf(rows[i], "lbl_rank"), expected[i].rank);
        EXPECT_EQ(labelOf(rows[i], "lbl_nick"), expected[i].nick);
        EXPECT_EQ(labelOf(rows[i], "lbl_score"), expected[i].score);
        EXPECT_EQ(labelOf(rows[i], "lbl_bigBlind"), expected[i].bigBlind);
        EXPECT_FALSE(eng::ui::findWidget(rows[i], "img_leave")->isVisible());
    }
    // The table above takes the long numbers from the same formatter the expectation is about, so
    // one result is pinned here as a literal.
    EXPECT_EQ(labelOf(rows[0], "lbl_score"), "15K") << "a stack from 10,000 up shows in thousands";
    // My name and place are gold; my stack and big blinds keep the template's colours.
    const eng::Color3B gold{255, 192, 0}, plain{156, 156, 190};
    EXPECT_EQ(colorOf(rows[1], "lbl_nick"), gold);
    EXPECT_EQ(colorOf(rows[1], "lbl_rank"), gold);
    // Compared with the row template itself, so a restyled layout doesn't break the check.
    EXPECT_EQ(colorOf(rows[1], "lbl_score"), colorOf(named(p, "item"), "lbl_score"));
    EXPECT_EQ(colorOf(rows[1], "lbl_bigBlind"), colorOf(named(p, "item"), "lbl_bigBlind"));
    EXPECT_EQ(colorOf(rows[0], "lbl_nick"), plain);
    EXPECT_EQ(colorOf(rows[0], "lbl_rank"), plain);

    // From the reply: round_count 12, average_time 31 with its unit, 5 still playing of 9 signed
    // up, and an average stack of 9948, just under the point where thousands are shortened.
    EXPECT_EQ(labelOf(p->gui(), "lbl_totalTimes"), "12");
    EXPECT_EQ(labelOf(p->gui(), "lbl_aveTime"), "31s");
    EXPECT_EQ(labelOf(p->gui(), "lbl_playerNum"), "5/9");
    EXPECT_EQ(labelOf(p->gui(), "lbl_aveChipsNum"), "9948");
    // The rows hold labels named lbl_rank and lbl_score too; a search from the panel's root must
    // meet the column headings first.
    EXPECT_EQ(labelOf(p->gui(), "lbl_rank"), "Rank");
    EXPECT_EQ(labelOf(p->gui(), "lbl_score"), "Chips");
    EXPECT_EQ(labelOf(p->gui(), "lbl_player_num_title"), "Players");
    EXPECT_FALSE(named(p, "panel_search")->isVisible()) << "no ranking list at this table";
    // Each value stands 5 after its title.
    auto title = std::dynamic_pointer_cast<eng::ui::Text>(named(p, "lbl_player_num_title"));
    auto value = named(p, "lbl_playerNum");
    // Left edge of the value against right edge of the title, worked out from the anchors so it
    // holds for any alignment. A title at x 100, 40 wide and anchored at 0, ends at 140, so its
    // value must begin at 145.
    EXPECT_FLOAT_EQ(value->getPositionX() - value->getAnchorPoint().x * value->getContentSize().width,
                    title->getPositionX() + (1 - title->getAnchorPoint().x) * title->getContentSize().width + 5);
    snapshot("sng_ranking");
}

TEST_F(SngRankingTest, FiguresAreHeldAndAbsentOnesAreZero) {
    struct Case {
        std::string stats;
        std::string aveTime, players, aveChips, hands;
    };
    // The time is held between 0 and 999: 1200 shows 999s and -5 shows 0s. A field left out of the
    // reply counts as 0, so two playing with no sign-up figure reads 2/0.
    const Case cases[] = {
        {"average_time: 1200", "999s", "0/0", "0", "0"},
        {"average_time: -5 playing_player_num: 2", "0s", "2/0", "0", "0"},
        {"average_left_chips: 25000 round_count: 3 signed_up_player_num: 6", "0s", "0/6", "25K", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stats);
        auto p = openWith(c.stats);
        ASSERT_TRUE(p);
        EXPECT_EQ(labelOf(p->gui(), "lbl_aveTime"), c.aveTime);
        EXPECT_EQ(labelOf(p->gui(), "lbl_playerNum"), c.players);
        EXPECT_EQ(labelOf(p->gui(), "lbl_aveChipsNum"), c.aveChips);
        EXPECT_EQ(labelOf(p->gui(), "lbl_totalTimes"), c.hands);
        // Closed after each case so that the next openWith() is a real opening with a request of
        // its own.
        rt->zt.event.dispatch<ET::REMOVE_VIEW_PROFIT_IN_DESK>();
        advance(0.1);
    }
}

// With nobody listed at the table only the spectators show, at the top of the list; off-line
// spectators are dimmed and left out of the title's count.
TEST_F(SngRankingTest, SpectatorsAloneAndOffLineOnesDimmed) {
    auto p = openWith(viewer(2001, "On", true) + viewer(2002, "Off1", false) + viewer(2003, "Off2", false) +
                      viewer(2004, "Off3", false));
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->playerRows().empty());
    auto section = named(p, "panel_view");
    ASSERT_TRUE(section->isVisible());
    // Heights run upwards from the bottom of the scrolled area, so the section's top edge is its y
    // plus its height, and the list's top is the inner height.
    const float inner = p->list()->getInnerContainerSize().height;
    EXPECT_FLOAT_EQ(section->getPositionY() + section->getContentSize().height,
                    inner - ProfitInDeskSNG::iTitleSpaceItem);
    const auto heads = p->shownHeads();
    // All four spectators get a head, off-line ones included; only the first is on-line, hence
    // opacity 255 for index 0 and 100 for the rest.
    ASSERT_EQ(heads.size(), 4u);
    for (std::size_t i = 0; i < heads.size(); ++i)
        EXPECT_EQ(eng::ui::findWidget(heads[i], "lbl_nick")->getOpacity(), i == 0 ? 255 : 100) << i;
    EXPECT_EQ(labelOf(section, "lbl_view"), "Spectators (1)");
    snapshot("sng_ranking_spectators");

    // A later reply replaces everything: the players come back above the spectators.
    rt->zt.event.dispatch<ET::REMOVE_VIEW_PROFIT_IN_DESK>();
    advance(0.1);
    // `section` still points at the widget from the first opening and is read again below, which
    // relies on the panel reusing its widgets when reopened.
    p = openWith(player(1001, "Ann", 1, 900, 22.5));
    ASSERT_EQ(p->playerRows().size(), 1u);
    EXPECT_TRUE(p->shownHeads().empty());
    EXPECT_EQ(labelOf(section, "lbl_view"), "Spectators (0)");
    // A smaller y is lower on the screen.
    EXPECT_LT(section->getPositionY(), p->playerRows()[0]->getPositionY());
}

}  // namespace
}  // namespace rarov::test
