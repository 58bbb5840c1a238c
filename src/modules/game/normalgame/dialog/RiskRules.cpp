/*
 * Shows one of three picture panels at a time, chosen by a row of tab buttons. initUI collects
 * each tab's widgets into tbTab in the order of kTabs and loads the pictures; init then connects
 * the buttons and opens tab 1. Every switch goes through selectTab, which repaints all tabs from
 * the chosen number.
 */
#include "modules/game/normalgame/dialog/RiskRules.h"

#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Text.h"
#include "framework/Functions.h"
#include "modules/game/normalgame/components/WidgetSupport.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// The layout names of a tab's button and panel, and the text key of its title.
struct TabNames {
    const char* button;
    const char* text;
    const char* panel;
};
// The row decides the tab number: row 0 is tab 1. The text keys do not follow that order, as tab 2
// uses "risk_rule_btn3". Moving a row also changes which tabs initUI hides on an audit desk.
constexpr TabNames kTabs[RiskRules::kTabCount] = {
    {"btn_card_type", "risk_rule_btn1", "panel_card_type"},
    {"btn_risk_rule", "risk_rule_btn3", "panel_risk_rule"},
    {"btn_play_rule", "risk_rule_btn2", "panel_play_type"},
};

}  // namespace

eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> RiskRules::createRoot(const std::optional<std::string>&) {
    return loadLayoutOf("risk_RulesJson");
}

// The base goes first, because connecting the buttons and selecting a tab both need the widgets
// that initUI stores in tbTab.
eng::ErrorOr<void> RiskRules::init(const DialogOpenParams& params) {
    ENG_TRY_VOID(DialogBase::init(params));
    initOthers();
    selectTab(1);
    return {};
}

eng::ErrorOr<void> RiskRules::initUI() {
    const auto r = refs();
    ENG_TRY(lbl_title, r.need<eng::ui::Text>("lbl_title"));
    for (int i = 0; i < kTabCount; ++i) {
        Tab& t = tbTab[static_cast<std::size_t>(i)];
        ENG_TRY(t.button, r.need(kTabs[i].button));
        ENG_TRY(t.panel, r.need(kTabs[i].panel));
        // Searched inside the tab's own button, since the same two child names occur in each of
        // them.
        t.title = eng::ui::findWidget<eng::ui::Text>(t.button, "btn_text");
        t.line = eng::ui::findWidget(t.button, "btn_select_line");
        if (!t.title || !t.line)
            return eng::fail(r.file() + ": '" + kTabs[i].button +
                             "' needs the widgets 'btn_text' and 'btn_select_line'");
    }
    ENG_TRY(auto cardType, r.need<eng::ui::ImageView>("img_card_type"));
    ENG_TRY(auto riskContent, r.need<eng::ui::ImageView>("img_risk_content"));
    ENG_TRY(auto playType, r.need<eng::ui::ImageView>("img_play_type"));

    auto desk = table::desk();
    // Tab 1 keeps its button and is the one init opens, so the hidden tabs are never needed.
    // Without a desk all three stay.
    if (desk && desk->getIsAudit()) {
        tbTab[1].button->setVisible(false);
        tbTab[2].button->setVisible(false);
    }
    cardType->loadTexture(table::resPath("img_game_explain_card_type"));
    riskContent->loadTexture(table::resPath("img_game_explain_rule"));
    // With no desk or another game type neither test matches, and the picture keeps what the
    // layout gave it.
    const auto gameType = desk ? desk->getGameType() : std::nullopt;
    if (gameType == GC::GAME_TYPE_UNION_HALL) playType->loadTexture(table::resPath("img_game_dz_rule"));
    if (gameType == GC::GAME_TYPE_UNION_OMAHA_HALL) playType->loadTexture(table::resPath("img_game_omaha_rule"));

    styleWidget("panel_content", "global_dialog_content_bg");
    styleWidget("panel_outs", "img_list_bg");
    initLocalUITxt();
    return {};
}

void RiskRules::initLocalUITxt() {
    lbl_title->setString(table::text("dialog_game_rules"));
    for (int i = 0; i < kTabCount; ++i) tbTab[static_cast<std::size_t>(i)].title->setString(table::text(kTabs[i].text));
}

void RiskRules::initOthers() { initEvent(); }

void RiskRules::initEvent() {
    for (int i = 1; i <= kTabCount; ++i)
        addButtonEvent(tbTab[static_cast<std::size_t>(i - 1)].button.get(),
                       bindSelf<RiskRules>([i](RiskRules& d, eng::ui::Widget*) { d.selectTab(i); }));
}

// Tab numbers start at 1 and tbTab at 0. The loop visits every tab, so selecting 2 also hides the
// panels and lines of 1 and 3, whichever was open before.
void RiskRules::selectTab(int index) {
    if (index < 1 || index > kTabCount) return;
    curSelIndex = index;
    for (int i = 1; i <= kTabCount; ++i) {
        const Tab& t = tbTab[static_cast<std::size_t>(i - 1)];
        const bool selected = i == index;
        if (selected) {
            styleWidget(t.title, "tab_title_color");
        } else {
            // The selected style comes off before the plain colour is set, so a tab that was open
            // does not keep it.
            unstyleWidget(t.title);
            t.title->setTextColor(eng::Color4B(widgets::color("tab_title_not_select_color", {102, 102, 102}), 255));
        }
        t.panel->setVisible(selected);
        t.line->setVisible(selected);
    }
}

}  // namespace rarov
