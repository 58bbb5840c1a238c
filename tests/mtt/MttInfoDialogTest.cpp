// The tournament information dialog at a tournament table: opened on the prizes with what the
// model holds, the blind schedule the tournament names with its current and deadline marks, the
// base facts with the entry line, and the elapsed time counting up.
#include <gtest/gtest.h>

#include "acts/ActsTouch.h"
#include "common/Util.h"
#include "eng/ui/ListView.h"
#include "eng/ui/Text.h"
#include "mtt/MttInfoRig.h"
#include "support/SceneDump.h"

namespace rarov::test {
namespace {

std::string labelIn(const std::shared_ptr<eng::ui::Widget>& parent, const char* name) {
    auto t = eng::ui::findWidget<eng::ui::Text>(parent, name);
    return t ? t->getString() : "<none>";
}
// A widget that does not exist counts as not shown, so a false result does not prove that the
// widget is there.
bool shownIn(const std::shared_ptr<eng::ui::Widget>& parent, const char* name) {
    auto w = eng::ui::findWidget(parent, name);
    return w && w->isVisible();
}
// A node's position is that of its anchor point, so the anchor's share of the width is taken off
// to reach the left edge. With x 100, width 40 and anchor 0.5 the edges are 80 and 120. Scale is
// not included, and two nodes compare meaningfully only within the same parent's coordinates.
float leftOf(const eng::Node& n) { return n.getPositionX() - n.getAnchorPoint().x * n.getContentSize().width; }
float rightOf(const eng::Node& n) { return leftOf(n) + n.getContentSize().width; }

class MttInfoDialogTest : public MttInfoRig {
protected:
    // The order matters: the entry push brings the table to its level and settings, the reply is
    // then stored in the desk model, and only then is the dialog opened on both. The info text
    // goes into the reply, while conf, extra and part go into different places of the push.
    std::shared_ptr<RuleRewardMTT> openInfo(const std::string& infoText, int level = 12, const std::string& conf = "",
                                            const std::string& extra = "", const std::string& part = "") {
        mttEnter(level, conf, extra, part);
        storeInfo(infoText);
        open("rewardmtt");
        auto d = info();
        // A fatal assertion cannot be used in a function that returns a value, so this one only
        // records the failure with a dump, and each test asserts the returned pointer again.
        EXPECT_TRUE(d) << dump();
        return d;
    }
    // The dialog is looked up afresh on each call. With no dialog or no such widget the result is
    // "(no name)" with the name filled in, so the failure message tells which one was missing.
    std::string text(const char* name) const {
        auto w = info() ? info()->widgetNamed(name) : nullptr;
        return w ? shownText(*w) : std::string("(no ") + name + ")";
    }
    // This needs an open dialog, since info() is dereferenced without a test. The tests therefore
    // assert the result of openInfo before they call it.
    std::shared_ptr<eng::ui::Widget> w(const char* name) const { return info()->widgetNamed(name); }
};

TEST_F(MttInfoDialogTest, ScheduleOneMarksTheCurrentLevelAndTheDeadline) {
    // The level is left at openInfo's default of 12, past the closing level 9, so the current mark
    // and the deadline mark fall on different rows.
    auto d = openInfo("blind_conf_num: 1 stop_enroll_level: 9 pass_time: 10");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->selectedTab(), RuleRewardMTT::TAB_OPTION::REWARD) << "it opens on the prizes";
    tap(*w("btn_blind"));
    EXPECT_EQ(d->selectedTab(), RuleRewardMTT::TAB_OPTION::BLIND);
    EXPECT_TRUE(w("panel_blind")->isVisible());
    EXPECT_FALSE(w("panel_rewardrules")->isVisible());
    EXPECT_EQ(text("lbl_cur_blind_level"), "Level 12");
    EXPECT_EQ(text("lbl_end_blind_level_des"), "Registration closes at level 9");

    const auto& rows = d->blindList()->getItems();
    ASSERT_EQ(rows.size(), 51u) << "the header and 50 levels";
    EXPECT_EQ(rows[0]->getName(), "item_top_blind");
    EXPECT_EQ(labelIn(rows[0], "Label_level"), "Level");
    EXPECT_EQ(labelIn(rows[0], "Label_blind"), "Blinds");
    EXPECT_EQ(labelIn(rows[0], "Label_ante"), "Ante");
    // With the header at index 0, a row's index equals its level, which is why 12 and 9 are
    // compared with i directly. Going through all the rows also catches a mark left on a wrong
    // one.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // Two row templates alternate, beginning with the first at level 1, so level 12 is built
        // from item_2_blind.
        EXPECT_EQ(rows[i]->getName(), i % 2 == 1 ? "item_1_blind" : "item_2_blind");
        EXPECT_EQ(shownIn(rows[i], "img_cur_blind"), i == 12);
        EXPECT_EQ(shownIn(rows[i], "lbl_current_blind_level"), i == 12);
        EXPECT_EQ(shownIn(rows[i], "img_deadline"), i == 9);
    }
    EXPECT_EQ(labelIn(rows[12], "Label_level"), "12");
    EXPECT_EQ(labelIn(rows[12], "Label_blind"), "150/300");
    EXPECT_EQ(labelIn(rows[12], "Label_ante"), "30");
    EXPECT_EQ(labelIn(rows[12], "lbl_current_blind_level"), "Now");
    // Level 9 is the last of this schedule without an ante, and the row still shows "0" instead of
    // a blank.
    EXPECT_EQ(labelIn(rows[9], "Label_blind"), "75/150");
    EXPECT_EQ(labelIn(rows[9], "Label_ante"), "0");

    // Each pair of lines stands centred in the panel, its two parts 10 apart.
    const float width = w("panel_blind")->getContentSize().width;
    for (auto [first, second] : {std::pair{"lbl_cur_blind_level_title", "lbl_cur_blind_level"},
                                 std::pair{"img_all_deadline", "lbl_end_blind_level_des"}}) {
        SCOPED_TRACE(first);
        EXPECT_NEAR(leftOf(*w(second)) - rightOf(*w(first)), RuleRewardMTT::distanceX, 0.01);
        // Centring means that the free space left of the first part equals the space right of the
        // second. In a panel 400 wide, a pair 200 wide would run from 100 to 300.
        EXPECT_NEAR(leftOf(*w(first)), width - rightOf(*w(second)), 0.01);
    }
    d->blindList()->jumpToPercentVertical(20);
    snapshot("mtt_info_blinds");
}

TEST_F(MttInfoDialogTest, AnUnknownScheduleLeavesTheListEmptyWithoutAHeader) {
    // A number outside the known schedules and no number at all must end the same way. The two
    // lines above the list are still filled, because they come from the table's level and the
    // closing level, not from the schedule.
    for (const char* conf : {"blind_conf_num: 3 stop_enroll_level: 6", "stop_enroll_level: 6"}) {
        SCOPED_TRACE(conf);
        auto d = openInfo(conf, 4);
        ASSERT_TRUE(d);
        tap(*w("btn_blind"));
        EXPECT_TRUE(d->blindList()->getItems().empty());
        EXPECT_EQ(text("lbl_cur_blind_level"), "Level 4");
        EXPECT_EQ(text("lbl_end_blind_level_des"), "Registration closes at level 6");
        d->close();
        advance(0.1);
        // The old dialog has to be gone before the next pass, or info() could find it again and
        // the second case would be judged on the first one's widgets.
        ASSERT_FALSE(info());
    }
}

TEST_F(MttInfoDialogTest, TheHeadlineIsTheLargerPoolAndThePaidPlacesStandBesideTheirTitle) {
    struct Case {
        std::string info;
        std::string headline, secondTitle, secondValue;
    };
    // The current pool takes the headline only when it is strictly larger. At 30000 against 30000
    // the guarantee wins, and with both absent they count as 0 and 0, which gives "Guaranteed 0"
    // by the same rule. The amount that loses moves to the second line with its own title.
    const Case cases[] = {
        {"current_pool: 50000 margin: 30000", "Prize pool " + Util::getFormatNumber(std::int64_t{50000}), "Guaranteed",
         Util::getFormatNumber(std::int64_t{30000})},
        {"current_pool: 30000 margin: 30000", "Guaranteed " + Util::getFormatNumber(std::int64_t{30000}),
         "Current prize pool", Util::getFormatNumber(std::int64_t{30000})},
        {"current_pool: 1000 margin: 80000", "Guaranteed " + Util::getFormatNumber(std::int64_t{80000}),
         "Current prize pool", "1000"},
        {"", "Guaranteed 0", "Current prize pool", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        auto d = openInfo(c.info + " winners_num: 12");
        ASSERT_TRUE(d);
        EXPECT_EQ(text("lbl_large_pool"), c.headline);
        EXPECT_EQ(text("lbl_small_pool_title"), c.secondTitle);
        EXPECT_EQ(text("lbl_small_pool"), c.secondValue);
        EXPECT_NEAR(leftOf(*w("lbl_small_pool")) - rightOf(*w("lbl_small_pool_title")), 10, 0.01);
        EXPECT_EQ(text("lbl_moneynums"), "12");
        EXPECT_EQ(text("lbl_money"), "Players in the money");
        EXPECT_NEAR(leftOf(*w("lbl_moneynums")) - rightOf(*w("lbl_money")), 10, 0.01);
        d->close();
        advance(0.1);
    }
}

TEST_F(MttInfoDialogTest, ThePrizeListHasAHeaderOnlyWhenItHasPlaces) {
    auto d = openInfo("winners_num: 0");
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->prizeList()->getItems().empty()) << "no places, no header";
    EXPECT_EQ(text("lbl_moneynums"), "0");
    d->close();
    advance(0.1);

    // The third place has no rank, so its label falls back to the row number 3. Its very long
    // prize is there to put the width limit below to the test.
    d = openInfo(
        "winners_num: 3 current_pool: 90000 rank_list { rank: 1 reward: 50000 } "
        "rank_list { rank: 2 reward: 30000 } rank_list { reward: 9999999999999 }");
    ASSERT_TRUE(d);
    const auto& rows = d->prizeList()->getItems();
    ASSERT_EQ(rows.size(), 4u);
    // The header comes first and the two row templates alternate after it, as in the blind list.
    const char* names[] = {"item_top", "item_1", "item_2", "item_1"};
    const char* places[] = {"Rank", "1", "2", "3"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->getName(), names[i]);
        EXPECT_EQ(labelIn(rows[i], "Label_rank"), places[i]) << "a place without a rank shows its row number";
    }
    EXPECT_EQ(labelIn(rows[0], "Label_reward"), "Prize");
    EXPECT_EQ(labelIn(rows[1], "Label_reward"), Util::getFormatNumber(std::int64_t{50000}));
    // Every prize fits half its row less 20.
    const float fits = rows[1]->getContentSize().width / 2 - RuleRewardMTT::kRowMargin;
    // The header at index 0 is skipped, and the limit taken from the first prize row serves for
    // all of them.
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(eng::ui::findWidget(rows[i], "Label_reward")->getContentSize().width, fits) << i;
    snapshot("mtt_info_prizes");
}

TEST_F(MttInfoDialogTest, TheEntryLineFollowsTheCostType) {
    struct Case {
        std::string conf, entry;
    };
    // Type 3 looks only at the ticket count: none means "Free" even with a fee of 500, and one
    // means "Ticket". Type 1 joins the fee and the server fee with "+", and drops the second part
    // when it is 0. Type 2 with both fees at 0 is free, and so is type 0 although it carries a fee
    // of 1000.
    const Case cases[] = {
        {"entry_cost_type: 3 ticket_num: 0 entry_fee: 500", "Free"},
        {"entry_cost_type: 3 ticket_num: 1", "Ticket"},
        {"entry_cost_type: 1 entry_fee: 1000 server_fee: 100", "1000+100 "},
        {"entry_cost_type: 1 entry_fee: 1000 server_fee: 0", "1000 "},
        {"entry_cost_type: 2 entry_fee: 0 server_fee: 0", "Free"},
        {"entry_cost_type: 0 entry_fee: 1000 server_fee: 100", "Free"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conf);
        // The costs travel in the room settings of the entry push, not in the information reply,
        // so they are passed as the third argument.
        auto d = openInfo("name: 'Sunday Million'", 3, c.conf);
        ASSERT_TRUE(d);
        // The comparison is exact, so the space that ends "1000+100 " counts as part of the text.
        EXPECT_EQ(text("lbl_signtext"), c.entry);
        d->close();
        advance(0.1);
    }
}

TEST_F(MttInfoDialogTest, TheBaseInformationShowsEveryFactBesideItsTitle) {
    // The facts come from two sources: most are in the reply, while the blind level 7 and the
    // entry costs come with the table push. No location limit is sent, so that line reads "Off". A
    // pass_time of 0 is a known time and shows as "00:00:00", unlike an absent one.
    auto d = openInfo(
        "name: 'Sunday Million' current_pool: 120000 margin: 100000 winners_num: 15 enroll_num: 130 "
        "participate_num: 120 player_curr_num: 47 init_chips: 20000 raise_interval: 600 desk_num: 4 "
        "desk_player_number: 9 cur_desk_num: 6 stop_enroll_level: 9 rebuy_times: 2 total_rebuy_times: 31 "
        "has_half_time: 1 addon_times: 1 total_addon_times: 12 manager_list { nick: 'Ann' } "
        "manager_list { nick: 'Bo' } pass_time: 0",
        7, "entry_cost_type: 1 entry_fee: 1000 server_fee: 100");
    ASSERT_TRUE(d);
    tap(*w("btn_info"));
    EXPECT_TRUE(w("panel_baseinfo")->isVisible());
    // Units are added where the label needs them: an interval of 600 seconds becomes "10 min". The
    // manager names are joined without a separator, so "Ann" and "Bo" make "AnnBo" before the
    // shortening helper is applied.
    const std::pair<const char*, std::string> values[] = {
        {"lbl_writename", "Sunday Million"},
        {"lbl_cur_prize_pool", Util::getFormatNumber(std::int64_t{120000})},
        {"lbl_margin", Util::getFormatNumber(std::int64_t{100000})},
        {"lbl_money_peo_num", "15 players"},
        {"lbl_peonums_sign", "130 players"},
        {"lbl_peonums", "120 players"},
        {"lbl_peonums_left", "47 players"},
        {"lbl_saysome_time", "00:00:00"},
        {"lbl_signtext", "1000+100 "},
        {"lbl_jifenpaitext", "20000"},
        {"lbl_blindtimetext", "10 min"},
        {"lbl_curentdesktext", "Table 4"},
        {"lbl_onedesknum", "9 players"},
        {"lbl_blindleveltext", "7"},
        {"lbl_desknum_text", "6"},
        {"lbl_endsigntext", "9"},
        {"lbl_rebuynumtext", "2 times / 1 player"},
        {"lbl_currebuynumtext", "31 times"},
        {"lbl_halfsleeptext", "On"},
        {"lbl_addbuytext", "1 times / 1 player"},
        {"lbl_curaddbuytext", "12 times"},
        {"lbl_gpstext", "Off"},
        {"lbl_managertext", Util::getShortNick(std::string("AnnBo"), 24, 7)},
    };
    for (const auto& [name, value] : values) EXPECT_EQ(text(name), value) << name;
    EXPECT_EQ(text("lbl_gamename"), "Name");
    EXPECT_EQ(text("lbl_saysome"), "Time played");
    // Each value starts 10 after the end of its title.
    for (auto [title, value] :
         {std::pair{"lbl_gamename", "lbl_writename"}, std::pair{"lbl_endsign", "lbl_endsigntext"},
          std::pair{"lbl_saysome", "lbl_saysome_time"}, std::pair{"lbl_manager", "lbl_managertext"}})
        EXPECT_NEAR(leftOf(*w(value)) - rightOf(*w(title)), 10, 0.01) << value;
    // The alpha value is dropped here, so the comparison covers the red, green and blue parts
    // only.
    auto onOff = [&](const char* name) {
        const auto c = std::dynamic_pointer_cast<eng::ui::Text>(w(name))->getTextColor();
        return eng::Color3B(c.r, c.g, c.b);
    };
    // Half time is on and the location limit is off, so these two lines show both colours of a
    // switch.
    EXPECT_EQ(onOff("lbl_halfsleeptext"), eng::Color3B(145, 255, 237));
    EXPECT_EQ(onOff("lbl_gpstext"), eng::Color3B(77, 77, 97));
    snapshot("mtt_info_base");
}

// A level's time in minutes keeps its fraction in the short form the purchase window uses.
TEST_F(MttInfoDialogTest, TheBlindTimeShowsPartsOfAMinute) {
    // The interval is in seconds and is divided by 60: 30 gives 0.5 and 90 gives 1.5. Whole
    // minutes carry no decimals, and 0 is shown as "0 min".
    for (const auto& [interval, shown] :
         {std::pair{30, "0.5 min"}, std::pair{90, "1.5 min"}, std::pair{600, "10 min"}, std::pair{0, "0 min"}}) {
        auto d = openInfo("raise_interval: " + std::to_string(interval), 1, "");
        ASSERT_TRUE(d);
        EXPECT_EQ(text("lbl_blindtimetext"), shown) << interval;
        d->close();
        advance(0.1);
    }
}

TEST_F(MttInfoDialogTest, AbsentValuesShowTheirDefaultsAndTheFinalTableItsName) {
    // The last two arguments land at different depths of the push: location_limit at its top
    // level, is_final_table inside the tournament part. The final table flag takes precedence over
    // desk_num, so "Table 4" is not shown.
    auto d = openInfo("desk_num: 4", 1, "", "location_limit: 1", "is_final_table: true");
    ASSERT_TRUE(d);
    EXPECT_EQ(text("lbl_curentdesktext"), "Final Table");
    EXPECT_NEAR(leftOf(*w("lbl_curentdesktext")) - rightOf(*w("lbl_curentdesk")), 10, 0.01);
    EXPECT_EQ(text("lbl_writename"), "");
    // Absent values do not share one default: the number of tables stays blank, while the rebuy
    // counts read 0.
    EXPECT_EQ(text("lbl_desknum_text"), "");
    EXPECT_EQ(text("lbl_rebuynumtext"), "0 times / 1 player");
    EXPECT_EQ(text("lbl_currebuynumtext"), "0 times");
    EXPECT_EQ(text("lbl_halfsleeptext"), "Off");
    EXPECT_EQ(text("lbl_gpstext"), "On");
    EXPECT_EQ(text("lbl_managertext"), "");
    EXPECT_EQ(text("lbl_saysome_time"), "--") << "without an elapsed time the layout's text stays";
    EXPECT_FALSE(d->elapsed());
    // Two seconds are enough for a clock that ticks each second to have changed the text, had one
    // been started.
    advance(2);
    EXPECT_EQ(text("lbl_saysome_time"), "--") << "and no clock runs";
}

// The clock runs whenever the elapsed time is known, whether or not registration has a closing
// level, and stops with the dialog.
TEST_F(MttInfoDialogTest, TheElapsedTimeCountsUpBySecond) {
    for (const char* extra : {" stop_enroll_level: 9", ""}) {
        SCOPED_TRACE(extra);
        auto d = openInfo(std::string("pass_time: 3725") + extra);
        ASSERT_TRUE(d);
        // 3725 seconds are 1 hour, 2 minutes and 5 seconds. The steps of 1 and 60 seconds below
        // bring it to 3786, which is 01:03:06, so the minute carries over and a long step is
        // counted in full.
        EXPECT_EQ(text("lbl_saysome_time"), "01:02:05");
        advance(1.0);
        EXPECT_EQ(text("lbl_saysome_time"), "01:02:06");
        advance(60.0);
        EXPECT_EQ(text("lbl_saysome_time"), "01:03:06");
        // The gap is measured again after the text has changed, since a new time may have another
        // width.
        EXPECT_NEAR(leftOf(*w("lbl_saysome_time")) - rightOf(*w("lbl_saysome")), 10, 0.01);
        // The weak pointer tells whether the dialog is destroyed, not merely closed. The test's
        // own reference has to be released first, or lock() would succeed whatever the clock
        // holds.
        std::weak_ptr<RuleRewardMTT> gone = d;
        d->close();
        d.reset();
        advance(1.0);
        EXPECT_FALSE(gone.lock()) << "the clock holds no reference to the closed dialog";
    }
}

// A count no tournament reaches starts the clock at its cap, which ticks on without overflowing.
TEST_F(MttInfoDialogTest, AnEndlessElapsedTimeIsHeld) {
    // This is the largest signed 64-bit value, to which not even one second could be added.
    auto d = openInfo("pass_time: 9223372036854775807");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->elapsed(), RuleRewardMTT::kMaxClockSeconds);
    advance(1.0);
    // The cap limits the starting value only: the next tick goes one past it and is not held back.
    EXPECT_EQ(d->elapsed(), RuleRewardMTT::kMaxClockSeconds + 1);
    EXPECT_EQ(text("lbl_saysome_time"), Util::getTimeStr(static_cast<double>(RuleRewardMTT::kMaxClockSeconds + 1)));
}

TEST_F(MttInfoDialogTest, ATabTappedTwiceChangesNothingMore) {
    auto d = openInfo("blind_conf_num: 2");
    ASSERT_TRUE(d);
    // The count is taken once the dialog is open, so requests sent while entering the table do not
    // matter to the comparison at the end.
    const std::size_t requests = net->sent.size();
    // The select line and title colour of the three tabs and the visibility of the three panels
    // are written into one string, so a single comparison covers them all and a failure prints the
    // difference. A tab that is not selected reads "btn_reward - 102,102,102; ".
    auto state = [&] {
        std::string out;
        for (const char* tab : {"btn_reward", "btn_blind", "btn_info"}) {
            const auto title = eng::ui::findWidget<eng::ui::Text>(w(tab), "btn_text");
            const auto c = title->getTextColor();
            out += std::string(tab) + (shownIn(w(tab), "btn_select_line") ? " line " : " - ") + std::to_string(c.r) +
                   "," + std::to_string(c.g) + "," + std::to_string(c.b) + "; ";
        }
        for (const char* panel : {"panel_rewardrules", "panel_blind", "panel_baseinfo"})
            out += std::string(panel) + (w(panel)->isVisible() ? " shown; " : " hidden; ");
        return out;
    };
    const std::string opened = state();
    EXPECT_TRUE(w("panel_rewardrules")->isVisible());
    EXPECT_FALSE(w("panel_blind")->isVisible());
    tap(*w("btn_reward"));
    EXPECT_EQ(state(), opened) << "the selected tab does nothing";

    tap(*w("btn_blind"));
    const std::string blind = state();
    // This shows that the string does react to a change of tab; without it, the equality checks on
    // repeated taps could pass while proving nothing.
    EXPECT_NE(blind, opened);
    EXPECT_TRUE(w("panel_blind")->isVisible());
    EXPECT_FALSE(w("panel_rewardrules")->isVisible());
    EXPECT_FALSE(w("panel_baseinfo")->isVisible());
    EXPECT_TRUE(shownIn(w("btn_blind"), "btn_select_line"));
    EXPECT_FALSE(shownIn(w("btn_reward"), "btn_select_line"));
    const auto grey = eng::ui::findWidget<eng::ui::Text>(w("btn_reward"), "btn_text")->getTextColor();
    EXPECT_EQ(grey, eng::Color4B(102, 102, 102, 255));
    // The second tap is tried on a tab chosen by hand as well as on the one selected at opening.
    tap(*w("btn_blind"));
    EXPECT_EQ(state(), blind);
    EXPECT_EQ(d->blindList()->getItems().size(), 40u) << "schedule 2: the header and 39 levels";

    tapAt({375, 20});
    advance(0.1);
    // The test still holds the dialog through d, so the check asks whether the dialog controller
    // has let go of it, not whether it is destroyed.
    EXPECT_FALSE(info()) << "a tap beside it closes it";
    EXPECT_EQ(net->sent.size(), requests) << "the dialog sends nothing";
}

}  // namespace
}  // namespace rarov::test
