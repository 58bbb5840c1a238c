// The rules dialog: its tabs by audit mode, the play rules' picture by game type, and a tap on a
// tab showing that tab's panel, line and title colour alone.
#include <gtest/gtest.h>

#include "dialogs/DialogRig.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/LayoutReader.h"
#include "modules/game/normalgame/dialog/RiskRules.h"

namespace rarov::test {
namespace {

// Opens the rules dialog over a friend room and reads its widgets back by name. One test changes
// the desk's game type and audit flag before each opening and compares tab visibility and
// pictures; the other taps through the tabs and compares a snapshot of all three after each tap.
// The name arrays count from 0 while the dialog's own tab numbers count from 1, hence the tab - 1
// in the lookups.
const char* const kTabs[] = {"btn_card_type", "btn_risk_rule", "btn_play_rule"};
// Same order as kTabs, so one index gives a tab and its panel; the third pair differs in wording,
// play_rule against play_type.
const char* const kPanels[] = {"panel_card_type", "panel_risk_rule", "panel_play_type"};

class RiskRulesTest : public DialogRig {
protected:
    void SetUp() override {
        DialogRig::SetUp();
        enter();
    }
    // Looked up afresh on each call, so it turns null once the dialog is closed, which the tap
    // test relies on at its end.
    std::shared_ptr<RiskRules> rules() const { return dialog<RiskRules>("riskrules"); }
    // A missing widget, or one that is not an image, gives "(none)", so the comparison fails with
    // a readable value instead of a crash.
    std::string picture(const std::string& name) const {
        auto image = widget<eng::ui::ImageView>("riskrules", name);
        return image ? image->getTextureFile() : "(none)";
    }
    // Which tab shows: its panel and its line, and the titles' colours, for each tab.
    struct Shown {
        // Entry 0 belongs to tab 1.
        std::vector<bool> panels, lines;
        std::vector<eng::Color3B> titles;
    };
    Shown shownTabs() const {
        Shown s;
        for (int i = 1; i <= RiskRules::kTabCount; ++i) {
            const auto& t = rules()->tab(i);
            s.panels.push_back(t.panel->isVisible());
            s.lines.push_back(t.line->isVisible());
            const auto c = t.title->getTextColor();
            // Only red, green and blue are kept, to compare with the Color3B values expected.
            s.titles.push_back({c.r, c.g, c.b});
        }
        return s;
    }
};

struct KindCase {
    const char* name;
    int gameType;
    bool audit;
    std::vector<bool> tabs;
    std::string playRules;  // empty: the layout's own picture
};

TEST_F(RiskRulesTest, TheTabsFollowTheAuditModeAndThePlayRulesTheGameType) {
    const std::vector<KindCase> cases = {
        {"hold'em", 50, false, {true, true, true}, "ui/dialog/img_game_dz_rule.png"},
        {"Omaha", 52, false, {true, true, true}, "ui/dialog/img_game_omaha_rule.png"},
        {"another game type: the layout's own picture", 51, false, {true, true, true}, ""},
        {"an audit desk shows the ranking alone", 50, true, {true, false, false}, "ui/dialog/img_game_dz_rule.png"},
    };
    // Reads the default picture from the layout file itself, so the case for game type 51 needs no
    // file name written here.
    const std::string layoutsOwn = [] {
        auto loaded = eng::ui::LayoutReader::getInstance()->load("ui/UIMain/risk_rules.ExportJson");
        auto image = loaded ? eng::ui::findWidget<eng::ui::ImageView>(loaded->root, "img_play_type") : nullptr;
        return image ? image->getTextureFile() : std::string();
    }();
    for (const auto& c : cases) {
        // The desk is set before the opening, and every case opens the dialog anew, so nothing
        // carries over from the case before.
        desk()->setGameType(c.gameType);
        desk()->is_audit = c.audit ? 1 : 0;
        open("riskrules");
        ASSERT_TRUE(rules()) << c.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(widget("riskrules", kTabs[i])->isVisible(), c.tabs[i]) << c.name << " " << kTabs[i];
        EXPECT_EQ(picture("img_card_type"), "ui/dialog/img_game_explain_card_type.png") << c.name;
        EXPECT_EQ(picture("img_risk_content"), "ui/dialog/img_game_explain_rule.png") << c.name;
        EXPECT_EQ(picture("img_play_type"), c.playRules.empty() ? layoutsOwn : c.playRules) << c.name;
        EXPECT_EQ(rules()->curSelIndex, 1) << c.name << ": it opens on the ranking";
        close("riskrules");
    }
}

TEST_F(RiskRulesTest, ATapOnATabShowsItsPanelAloneWithItsTitleInTheSelectedColour) {
    open("riskrules");
    runFor(0.2);
    const eng::Color3B on{255, 255, 255}, off{102, 102, 102};
    // Tab 3 is tapped twice in a row to show that tapping the selected tab leaves it selected.
    const std::vector<std::pair<int, std::vector<eng::Color3B>>> taps = {
        {3, {off, off, on}}, {3, {off, off, on}}, {2, {off, on, off}}, {1, {on, off, off}}};
    for (const auto& [tab, titles] : taps) {
        tap(widget("riskrules", kTabs[tab - 1]));
        EXPECT_EQ(rules()->curSelIndex, tab);
        std::vector<bool> only(3, false);
        // For tab 3 this gives {false, false, true}, expected of both the panels and the lines.
        only[static_cast<std::size_t>(tab - 1)] = true;
        const Shown s = shownTabs();
        EXPECT_EQ(s.panels, only) << "tab " << tab;
        EXPECT_EQ(s.lines, only) << "tab " << tab;
        EXPECT_EQ(s.titles, titles) << "tab " << tab;
        EXPECT_TRUE(shows(widget("riskrules", kPanels[tab - 1])));
    }
    EXPECT_EQ(textOf("riskrules", "lbl_title"), "Game Rules");
    EXPECT_EQ(shownText(*rules()->tab(2).title), "Insurance Rules");
    tapAt(kOutside);
    EXPECT_FALSE(rules()) << "opened without data, a tap outside closes it";
}

}  // namespace
}  // namespace rarov::test
