/*
 * Shows the tournament information on three tabs: prizes, blind schedule and basic facts. initUI
 * checks the layout up front, because the later methods look widgets up by name and use them
 * untested. On opening, the panels take their values from one copy of the desk's information, the
 * clock starts, the fixed titles are written, and then titles and values are set side by side,
 * which needs the final text widths. After that, tab buttons switch visibility and a repeating
 * action advances the elapsed time; the other values stay as they were at opening.
 */
#include "modules/game/mttgame/dialog/RuleRewardMTT.h"

#include <algorithm>
#include <utility>

#include "cache/BlindLevelConf.h"
#include "cache/desk/MTTDesk.h"
#include "common/ChipMath.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/ui/ListView.h"
#include "eng/ui/Text.h"
#include "framework/Functions.h"
#include "framework/TextFormat.h"
#include "framework/log/Log.h"
#include "modules/game/mttgame/dialog/MTTDialogPurchase.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// A missing amount is taken as 0 before it is formatted, so callers can pass the optional fields
// as they are.
std::string chipText(std::optional<std::int64_t> v) {
    return Util::getFormatNumber(std::optional<std::int64_t>(chips::held(v.value_or(0), "the tournament information")));
}

// The word for a kind of payment from the game texts, or an empty string when the texts or the
// entry are missing.
std::string moneyWord(int type) {
    const auto& txt = table::rt().gameTxt;
    return txt ? txt->getField("game_use_money_type", std::to_string(type)).value_or("") : std::string();
}

std::shared_ptr<eng::ui::Text> textIn(const std::shared_ptr<eng::ui::Widget>& parent, const char* name) {
    return eng::ui::findWidget<eng::ui::Text>(parent, name);
}

// A label the row doesn't have is passed over. The lists use this for plain cells; a label that is
// also measured or hidden is fetched by itself.
void setText(const std::shared_ptr<eng::ui::Widget>& parent, const char* name, const std::string& text) {
    if (auto label = textIn(parent, name)) label->setString(text);
}

// A node's position is that of its anchor point, so its edges have to be worked out: at x 100 with
// anchor 0.5 and width 40, the left edge is 80 and the right edge 120. Scale doesn't enter, so the
// figures hold for nodes at scale 1.
float leftOf(const eng::Node& n) { return n.getPositionX() - n.getAnchorPoint().x * n.getContentSize().width; }
float rightOf(const eng::Node& n) { return leftOf(n) + n.getContentSize().width; }
// The reverse of leftOf: to bring the left edge of that same node to 80, its position becomes 80 +
// 0.5 * 40 = 100. Because the width enters, the text must be final before a node is placed; a
// later change of text moves the edges again.
void setLeft(eng::Node& n, float x) { n.setPositionX(x + n.getAnchorPoint().x * n.getContentSize().width); }
void setRight(eng::Node& n, float x) { setLeft(n, x - n.getContentSize().width); }

// `value` starts `gap` after the end of `title`.
void placeAfter(const eng::Node& title, eng::Node& value) { setLeft(value, rightOf(title) + RuleRewardMTT::distanceX); }
// `title` ends `gap` before the start of `value`.
void placeBefore(eng::Node& title, const eng::Node& value) {
    setRight(title, leftOf(value) - RuleRewardMTT::distanceX);
}

// The two side by side, `distanceX` apart, centred in a width.
void centreTogether(eng::Node& first, eng::Node& second, float width) {
    // Were the gap 10, texts 60 and 40 wide in a width of 300 would total 110, so the first starts
    // at 95 and the second at 165. The result counts from x 0 of the parent, so both nodes must be
    // direct children of the panel whose width is given.
    const float total = first.getContentSize().width + RuleRewardMTT::distanceX + second.getContentSize().width;
    setLeft(first, (width - total) / 2);
    placeAfter(first, second);
}

// Smaller by one step while wider than `fits`.
void shrinkToFit(eng::ui::Text& label, float fits) {
    // Setting the font size changes the measured width, so it is read anew each round. The
    // smallest size ends the loop even when the text is still too wide, which bounds the work for
    // a very long number.
    while (label.getContentSize().width > fits && label.getFontSize() > RuleRewardMTT::kMinFontSize)
        label.setFontSize(label.getFontSize() - 1);
}

// Words and colour change together, so a switch reads the same with or without the colour. The
// colours given here serve when the theme names none.
void paintSwitch(const std::shared_ptr<eng::ui::Text>& label, bool on) {
    label->setString(table::text(on ? "householder_uplock" : "householder_lock"));
    label->setTextColor(eng::Color4B(
        on ? widgets::color("game_set_on_color", {145, 255, 237}) : widgets::color("game_set_off_color", {77, 77, 97}),
        255));
}

// Null when there is no desk or it is not a tournament desk; the panels then fall back to their
// empty values.
std::shared_ptr<cache::MTTDesk> mttDesk() { return std::dynamic_pointer_cast<cache::MTTDesk>(table::desk()); }

// The base information rows: title widget, its text, value widget.
struct InfoRow {
    const char* title;
    const char* key;
    const char* value;
};
// One table drives three steps: initUI checks that both widgets of each row exist, initLocalUITxt
// writes the titles, and placeTitles sets each value after its title. A new row therefore needs
// both texts in the layout, or the dialog fails to open, and its value has to be written in
// updateBaseInfoPanel.
constexpr InfoRow kInfoRows[] = {
    {"lbl_gamename", "mtt_game_baseinfo_lbl_gamename", "lbl_writename"},
    {"lbl_cur_prize_pool_title", "mtt_lbl_cur_prize_pool_title", "lbl_cur_prize_pool"},
    {"lbl_margin_title", "mtt_lbl_margin_title", "lbl_margin"},
    {"lbl_money_peo_num_title", "mtt_lbl_money_peo_num_title", "lbl_money_peo_num"},
    {"lbl_peonums_sign_title", "mtt_lbl_peonums_sign_title", "lbl_peonums_sign"},
    {"lbl_peonums_title", "mtt_lbl_peonums_title", "lbl_peonums"},
    {"lbl_peonums_left_title", "mtt_lbl_peonums_left_title", "lbl_peonums_left"},
    {"lbl_saysome", "game_play_time", "lbl_saysome_time"},
    {"lbl_signup", "mtt_game_baseinfo_lbl_signup", "lbl_signtext"},
    {"lbl_jifenpai", "game_begin_chips_txt", "lbl_jifenpaitext"},
    {"lbl_blindtime", "mtt_game_blindtime_txt", "lbl_blindtimetext"},
    {"lbl_curentdesk", "mtt_game_baseinfo_lbl_curentdesk", "lbl_curentdesktext"},
    {"lbl_onedesk", "mtt_game_onedesk_peonums_txt", "lbl_onedesknum"},
    {"lbl_currentblindlevel", "mtt_game_baseinfo_lbl_currentblindlevel", "lbl_blindleveltext"},
    {"lbl_desknum", "mtt_game_baseinfo_lbl_desknum", "lbl_desknum_text"},
    {"lbl_endsign", "mtt_game_endsign_txt", "lbl_endsigntext"},
    {"lbl_rebuynum", "mtt_game_rebuynum_txt", "lbl_rebuynumtext"},
    {"lbl_currebuynum", "mtt_game_currebuynum_txt", "lbl_currebuynumtext"},
    {"lbl_halfsleep", "mtt_game_halfsleep_txt", "lbl_halfsleeptext"},
    {"lbl_addbuynum", "mtt_game_addbuynum_txt", "lbl_addbuytext"},
    {"lbl_curaddbuynum", "mtt_game_curaddbuynum_txt", "lbl_curaddbuytext"},
    {"lbl_gps", "householder_GPS", "lbl_gpstext"},
    {"lbl_manager", "mtt_game_baseinfo_lbl_manager", "lbl_managertext"},
};

}  // namespace

// ---- construction ---------------------------------------------------------------------------------

eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> RuleRewardMTT::createRoot(const std::optional<std::string>&) {
    return loadLayoutOf("mtt_reward_ruleinfo_Json");
}

// Checks the layout and ties the tab buttons. A missing widget ends in an error here, with its
// name, instead of a null pointer in one of the methods that fill the panels.
eng::ErrorOr<void> RuleRewardMTT::initUI() {
    const auto r = refs();
    // These widgets are not kept in members; the methods below find them by name each time and
    // rely on this check.
    ENG_TRY_VOID(r.needAll({"lbl_title", "lbl_large_pool", "lbl_small_pool_title", "lbl_small_pool", "lbl_money",
                            "lbl_moneynums", "lbl_cur_blind_level_title", "lbl_cur_blind_level",
                            "lbl_end_blind_level_des", "img_all_deadline"}));
    for (const InfoRow& row : kInfoRows) {
        if (!r.text(row.title) || !r.text(row.value))
            return eng::fail(r.file() + ": the base information needs the texts '" + row.title + "' and '" + row.value +
                             "'");
    }
    // Each tab's button and panel, tied to the value that selectTab is called with. A new tab
    // needs its row here and its own button handler below.
    const std::tuple<TAB_OPTION, const char*, const char*> tabs[] = {
        {TAB_OPTION::REWARD, "btn_reward", "panel_rewardrules"},
        {TAB_OPTION::BLIND, "btn_blind", "panel_blind"},
        {TAB_OPTION::BASE, "btn_info", "panel_baseinfo"},
    };
    for (const auto& [which, button, panel] : tabs) {
        // A reference, so the widgets land in the stored tab that redrawTabs later walks over.
        Tab& t = tab(which);
        ENG_TRY(t.button, r.need(button));
        ENG_TRY(t.panel, r.need(panel));
        t.title = textIn(t.button, "btn_text");
        t.line = eng::ui::findWidget(t.button, "btn_select_line");
        if (!t.title || !t.line)
            return eng::fail(r.file() + ": '" + button + "' needs the widgets 'btn_text' and 'btn_select_line'");
    }
    ENG_TRY(listview, r.need<eng::ui::ListView>("listview"));
    ENG_TRY(listview_blind, r.need<eng::ui::ListView>("listview_blind"));
    ENG_TRY(item_top, r.need("item_top"));
    ENG_TRY(item_1, r.need("item_1"));
    ENG_TRY(item_2, r.need("item_2"));
    ENG_TRY(item_top_blind, r.need("item_top_blind"));
    ENG_TRY(item_1_blind, r.need("item_1_blind"));
    ENG_TRY(item_2_blind, r.need("item_2_blind"));
    // These rows serve as templates: the lists show clones of them, and the originals stay hidden.
    // A clone takes the hidden state along, which is why each one is made visible after cloning.
    for (const auto& row : {item_top, item_1, item_2}) {
        if (!textIn(row, "Label_rank") || !textIn(row, "Label_reward"))
            return eng::fail(r.file() + ": the prize rows need 'Label_rank' and 'Label_reward'");
        row->setVisible(false);
    }
    for (const auto& row : {item_top_blind, item_1_blind, item_2_blind}) {
        if (!textIn(row, "Label_level") || !textIn(row, "Label_blind") || !textIn(row, "Label_ante"))
            return eng::fail(r.file() + ": the blind rows need 'Label_level', 'Label_blind' and 'Label_ante'");
        row->setVisible(false);
    }
    // The two alternating rows also carry the marks for the current and the closing level. The
    // header row has none, so it is not asked for them.
    for (const auto& row : {item_1_blind, item_2_blind}) {
        if (!eng::ui::findWidget(row, "img_cur_blind") || !textIn(row, "lbl_current_blind_level") ||
            !eng::ui::findWidget(row, "img_deadline"))
            return eng::fail(r.file() +
                             ": the blind rows need 'img_cur_blind', 'lbl_current_blind_level' and 'img_deadline'");
    }
    // Read once and kept, because the clock's ticks ask for it too: outside this language the play
    // time's title is set against its text again whenever the text changes.
    _isCn = table::rt().zt.device.language == "cn";
    // The handlers are tied after the checks above have passed. Each captures its own tab by
    // value, since the loop variable is gone by the time of a click.
    for (TAB_OPTION which : {TAB_OPTION::REWARD, TAB_OPTION::BLIND, TAB_OPTION::BASE}) {
        addButtonEvent(tab(which).button.get(),
                       bindSelf<RuleRewardMTT>([which](RuleRewardMTT& d, eng::ui::Widget*) { d.selectTab(which); }));
    }
    return {};
}

// The order matters. The panels write the values and note whether this is the final table, the
// clock writes the first time text, and the titles get their words; placeTitles comes after them
// because it measures the finished texts. Drawing the tabs changes no text and can come last.
void RuleRewardMTT::initWithData(const std::any&) {
    auto desk = mttDesk();
    const cache::MttGameInfoPtr stored = desk ? desk->getMTTGameInfo() : nullptr;
    if (!stored) logw("the tournament information is not in the model; the dialog shows empty values", TAG);
    // An empty set of information stands in when the desk has none, so the panels deal with
    // missing fields but never with a missing object.
    const cache::MttGameInfo info = stored ? *stored : cache::MttGameInfo{};
    updateRewardPanel(info);
    updateBlindPanel(info);
    updateBaseInfoPanel(info);
    startClock(info.pass_time);
    initLocalUITxt();
    placeTitles();
    // Set directly, not through selectTab, which would return without drawing if the prize tab
    // were already the stored one.
    _tab = TAB_OPTION::REWARD;
    redrawTabs();
}

void RuleRewardMTT::changeStyle() {
    DialogBase::changeStyle();
    styleWidget(listview, "img_list_bg");
    styleWidget(listview_blind, "img_list_bg");
}

// Writes the words that don't depend on the tournament's state. The title of the small pool is
// left out on purpose of the flow: updateRewardPanel has already chosen it, since it changes with
// which amount is larger.
void RuleRewardMTT::initLocalUITxt() {
    const auto r = refs();
    r.text("lbl_title")->setString(table::text("mtt_game_baseinfo_lbl_title"));
    tab(TAB_OPTION::REWARD).title->setString(table::text("mtt_game_baseinfo_lbl_prize"));
    tab(TAB_OPTION::BLIND).title->setString(table::text("mtt_blinds_list_txt"));
    tab(TAB_OPTION::BASE).title->setString(table::text("mtt_game_baseinfo_lbl_baseinfo"));
    for (const InfoRow& row : kInfoRows) r.text(row.title)->setString(table::text(row.key));
    r.text("lbl_money")->setString(table::textFormat("mtt_game_money_peonums_txt", {table::text("game_peonums_txt")}));
    r.text("lbl_cur_blind_level_title")->setString(table::text("mtt_lbl_cur_blind_level_title"));
}

// Sets titles and values side by side by their measured widths, as translated words differ in
// length. Calling it before the texts are written would leave gaps or overlaps.
void RuleRewardMTT::placeTitles() {
    const auto r = refs();
    placeAfter(*r.text("lbl_small_pool_title"), *r.text("lbl_small_pool"));
    // Here the number keeps its place and the title is moved to end before it, the other way round
    // from the line above.
    placeBefore(*r.text("lbl_money"), *r.text("lbl_moneynums"));
    const float blindWidth = tab(TAB_OPTION::BLIND).panel->getContentSize().width;
    centreTogether(*r.text("lbl_cur_blind_level_title"), *r.text("lbl_cur_blind_level"), blindWidth);
    // The deadline mark and its line are centred even when updateBlindPanel has hidden them; with
    // an empty text this has no visible effect.
    centreTogether(*r.find("img_all_deadline"), *r.text("lbl_end_blind_level_des"), blindWidth);
    for (const InfoRow& row : kInfoRows) placeAfter(*r.text(row.title), *r.text(row.value));
    // At the final table the title stands against its text rather than the text after the title.
    if (_finalTable) placeBefore(*r.text("lbl_curentdesk"), *r.text("lbl_curentdesktext"));
    if (!_isCn && _elapsed) placeBefore(*r.text("lbl_saysome"), *r.text("lbl_saysome_time"));
    // From now on the clock may place its own title. The first time text was written before this
    // point, when the layout was still unfinished.
    _titlesPlaced = true;
}

// ---- tabs -----------------------------------------------------------------------------------------

void RuleRewardMTT::selectTab(TAB_OPTION t) {
    // A click on the open tab changes nothing, so the panels are not redrawn for it.
    if (t == _tab) return;
    _tab = t;
    redrawTabs();
}

// Puts each tab into its unselected look and then dresses the chosen one. Nothing has to be
// remembered about the tab that was open before, and the same code serves the first draw. It
// relies on _tab being set already.
void RuleRewardMTT::redrawTabs() {
    for (Tab& t : _tabs) {
        t.panel->setVisible(false);
        unstyleWidget(t.title);
        t.title->setTextColor(eng::Color4B(widgets::color("tab_title_not_select_color", {102, 102, 102}), 255));
        t.line->setVisible(false);
    }
    Tab& on = tab(_tab);
    on.panel->setVisible(true);
    styleWidget(on.title, "tab_title_color");
    on.line->setVisible(true);
}

// ---- the three panels -------------------------------------------------------------------------------

void RuleRewardMTT::updateRewardPanel(const cache::MttGameInfo& info) {
    // Puts the larger of prize pool and guaranteed margin in the headline and the other one below
    // it. With a pool of 80000 and a margin of 100000 the margin leads; at 120000 the pool does.
    // Equal amounts leave the margin in front, as the test is strict.
    const auto r = refs();
    const std::int64_t pool = chips::amount(info.current_pool.value_or(0), "the tournament information");
    const std::int64_t margin = chips::amount(info.margin.value_or(0), "the tournament information");
    if (pool > margin) {
        r.text("lbl_large_pool")->setString(table::textFormat("mtt_lbl_cur_prize_pool_txt", {chipText(pool)}));
        r.text("lbl_small_pool_title")->setString(table::text("mtt_lbl_margin_title"));
        r.text("lbl_small_pool")->setString(chipText(margin));
    } else {
        r.text("lbl_large_pool")->setString(table::textFormat("mtt_lbl_margin_title_txt", {chipText(margin)}));
        r.text("lbl_small_pool_title")->setString(table::text("mtt_lbl_cur_prize_pool_title"));
        r.text("lbl_small_pool")->setString(chipText(pool));
    }
    r.text("lbl_moneynums")->setString(std::to_string(info.winners_num.value_or(0)));

    // Emptied first, so filling the panel again would not add a second set of rows. Without prizes
    // the list stays wholly empty, with no header either.
    listview->removeAllItems();
    const auto& prizes = info.rank_list;
    if (prizes.empty()) return;
    // Each row is a cloned widget, so the number of rows is capped; the log keeps the full count
    // that the player doesn't see.
    std::size_t shown = prizes.size();
    if (shown > kMaxPrizeRows) {
        logw("the prize list has " + std::to_string(shown) + " places; " + std::to_string(kMaxPrizeRows) + " are shown",
             TAG);
        shown = kMaxPrizeRows;
    }
    auto header = item_top->clone();
    header->setVisible(true);
    setText(header, "Label_rank", table::text("game_rank_txt"));
    setText(header, "Label_reward", table::text("mtt_game_reward_txt"));
    listview->pushBackCustomItem(header);
    // The reward has half of the row's width less a margin. Both row templates are measured by the
    // first one, so they should be equally wide.
    const float fits = item_1->getContentSize().width / 2 - kRowMargin;
    for (std::size_t i = 1; i <= shown; ++i) {
        const cache::RankReward& prize = prizes[i - 1];
        // Counting from 1 gives the first prize the first template, the second prize the other,
        // and so on in turn.
        auto row = (i % 2 == 1 ? item_1 : item_2)->clone();
        row->setVisible(true);
        // A prize without a rank takes its position in the list: the third entry reads 3.
        setText(row, "Label_rank", std::to_string(prize.rank.value_or(static_cast<int>(i))));
        auto reward = textIn(row, "Label_reward");
        reward->setString(chipText(prize.reward));
        shrinkToFit(*reward, fits);
        listview->pushBackCustomItem(row);
    }
}

// Writes the current level and the closing level above the list, then one row for each level of
// the schedule. Those two lines are set before the schedule is looked up, so they appear even when
// no schedule is found.
void RuleRewardMTT::updateBlindPanel(const cache::MttGameInfo& info) {
    const auto r = refs();
    auto desk = mttDesk();
    // Levels start at 1: without a current level (0) no row is marked.
    const int current = desk ? desk->getBlindLevel() : 0;
    // Before the first level is known the line reads 1, though the marking below still uses 0.
    r.text("lbl_cur_blind_level")->setString(table::textFormat("mtt_lbl_cur_blind_level", {current > 0 ? current : 1}));
    // Without a closing level the line would name none.
    auto deadline = r.text("lbl_end_blind_level_des");
    const bool closes = info.stop_enroll_level.has_value();
    deadline->setVisible(closes);
    r.find("img_all_deadline")->setVisible(closes);
    deadline->setString(closes ? table::textFormat("mtt_lbl_end_blind_level_des", {*info.stop_enroll_level}) : "");

    listview_blind->removeAllItems();
    // A missing schedule number is looked up as 0. When nothing is found the list stays empty, and
    // the log speaks up just when the server did name a number.
    const cache::BlindLevelConfList* schedule = cache::blindLevelConfList(info.blind_conf_num.value_or(0));
    if (!schedule) {
        if (info.blind_conf_num)
            logw("no blind schedule " + std::to_string(*info.blind_conf_num) + "; the blind list stays empty", TAG);
        return;
    }
    auto header = item_top_blind->clone();
    header->setVisible(true);
    setText(header, "Label_level", table::text("mtt_blinds_list_level_txt"));
    setText(header, "Label_blind", table::text("mtt_blinds_list_blinds_txt"));
    setText(header, "Label_ante", table::text("mtt_blinds_list_ante_txt"));
    listview_blind->pushBackCustomItem(header);
    // The same half-row rule as in the prize list, here for the small and big blind written in one
    // cell.
    const float fits = item_1_blind->getContentSize().width / 2 - kRowMargin;
    const std::string nowText = table::text("mtt_blinds_list_current_txt");
    std::size_t i = 0;
    for (const cache::BlindLevelConf& level : *schedule) {
        // The row's place, kept apart from the level's own number, so the two templates take turns
        // even if the schedule's numbers skip.
        ++i;
        auto row = (i % 2 == 1 ? item_1_blind : item_2_blind)->clone();
        row->setVisible(true);
        setText(row, "Label_level", std::to_string(level.level));
        auto blinds = textIn(row, "Label_blind");
        blinds->setString(
            formatText("%s/%s", {Util::getFormatNumber(level.small_blind), Util::getFormatNumber(level.big_blind)}));
        shrinkToFit(*blinds, fits);
        setText(row, "Label_ante", Util::getFormatNumber(level.previous_bet));
        const bool isCurrent = current == level.level;
        eng::ui::findWidget(row, "img_cur_blind")->setVisible(isCurrent);
        auto mark = textIn(row, "lbl_current_blind_level");
        mark->setString(nowText);
        mark->setVisible(isCurrent);
        // An empty optional equals no number, so without a closing level no row gets the deadline
        // mark.
        eng::ui::findWidget(row, "img_deadline")->setVisible(info.stop_enroll_level == level.level);
        listview_blind->pushBackCustomItem(row);
    }
}

// The price of entry in words. No room, the type for no money, or a total of 0 or less gives the
// word for free entry; a ticket gives its word without a number. Otherwise fee and service are
// shown apart, 1000 and 100 joined by a plus, or the fee alone when there is no service charge.
std::string RuleRewardMTT::entryText(const cache::MttRoomConfig* room) {
    const int type = room ? room->entry_cost_type.value_or(GC::GAME_USE_MONEY_TYPE_NONE) : GC::GAME_USE_MONEY_TYPE_NONE;
    const std::int64_t fee = chips::amount(room ? room->entry_fee.value_or(0) : 0, "the entry fee");
    const std::int64_t service = chips::amount(room ? room->server_fee.value_or(0) : 0, "the entry fee");
    std::int64_t amount = 0;
    if (type == GC::GAME_USE_MONEY_TYPE_TICKET) {
        // The room can't be null here: without one the type was set to the one for no money above.
        // The count is used just to tell whether a ticket is needed at all.
        amount = room->ticket_num.value_or(0);
    } else if (type != GC::GAME_USE_MONEY_TYPE_NONE) {
        amount = chips::add(fee, service, "the entry fee");
    }
    if (amount <= 0) return moneyWord(GC::GAME_USE_MONEY_TYPE_NONE);
    if (type == GC::GAME_USE_MONEY_TYPE_TICKET) return moneyWord(GC::GAME_USE_MONEY_TYPE_TICKET);
    // The unit after the amount is left empty: the fee is in the tournament's own currency.
    const std::string unit;
    if (service <= 0) return formatText("%s %s", {chipText(fee), unit});
    return formatText("%s+%s %s", {chipText(fee), chipText(service), unit});
}

// Fills the values of the basic facts; the titles come later from initLocalUITxt. Missing counts
// of people, chips and purchases read as 0, while a missing name, table count or closing level
// leaves its text blank.
void RuleRewardMTT::updateBaseInfoPanel(const cache::MttGameInfo& info) {
    const auto r = refs();
    auto desk = mttDesk();
    auto peopleText = [](std::optional<int> n) { return table::textFormat("peo_num_txt", {n.value_or(0)}); };
    r.text("lbl_writename")->setString(info.name ? Util::getShortNick(info.name, kNameFontSize, kNameChars) : "");
    r.text("lbl_cur_prize_pool")->setString(chipText(info.current_pool));
    r.text("lbl_margin")->setString(chipText(info.margin));
    r.text("lbl_money_peo_num")->setString(peopleText(info.winners_num));
    r.text("lbl_peonums_sign")->setString(peopleText(info.enroll_num));
    r.text("lbl_peonums")->setString(peopleText(info.participate_num));
    r.text("lbl_peonums_left")->setString(peopleText(info.player_curr_num));
    // Null when the desk's room information is of another kind, which entryText takes as free
    // entry.
    auto room = desk ? std::dynamic_pointer_cast<const cache::MttRoomConfig>(desk->getRoomInfo()) : nullptr;
    r.text("lbl_signtext")->setString(entryText(room.get()));
    r.text("lbl_jifenpaitext")->setString(std::to_string(info.init_chips.value_or(0)));
    // The interval is divided by 60 to give minutes: 90 reads "1.5" and 600 reads "10". A missing
    // interval counts as 0.
    r.text("lbl_blindtimetext")
        ->setString(table::textFormat("mtt_game_info_min",
                                      {MTTDialogPurchase::shortRatio(info.raise_interval.value_or(0), 60)}));
    // Kept in a member because placeTitles, which runs later, asks for it as well. At the final
    // table the words replace the table number.
    _finalTable = desk && desk->isFinalTable();
    r.text("lbl_curentdesktext")
        ->setString(_finalTable ? table::text("mtt_final_table")
                                : table::textFormat("mtt_game_current_desk", {info.desk_num.value_or(0)}));
    r.text("lbl_onedesknum")->setString(table::textFormat("desk_player_number", {info.desk_player_number.value_or(0)}));
    // A level not yet known reads as 1, in line with the headline of the blind tab.
    const auto level = desk ? desk->getCurrentBlindLevel() : std::nullopt;
    r.text("lbl_blindleveltext")->setString(std::to_string(level.value_or(1)));
    r.text("lbl_desknum_text")->setString(info.cur_desk_num ? std::to_string(*info.cur_desk_num) : "");
    r.text("lbl_endsigntext")->setString(info.stop_enroll_level ? std::to_string(*info.stop_enroll_level) : "");
    r.text("lbl_rebuynumtext")->setString(table::textFormat("mtt_game_persontime", {info.rebuy_times.value_or(0), 1}));
    r.text("lbl_currebuynumtext")
        ->setString(table::textFormat("mtt_rebuy_or_addon_times_txt", {info.total_rebuy_times.value_or(0)}));
    // A missing mark compares unequal to 1 and shows the switch as off.
    paintSwitch(r.text("lbl_halfsleeptext"), info.has_half_time == 1);
    r.text("lbl_addbuytext")->setString(table::textFormat("mtt_game_persontime", {info.addon_times.value_or(0), 1}));
    r.text("lbl_curaddbuytext")
        ->setString(table::textFormat("mtt_rebuy_or_addon_times_txt", {info.total_addon_times.value_or(0)}));
    paintSwitch(r.text("lbl_gpstext"), desk && desk->isGPSLimit());
    std::string managers;
    // Takes no more managers than fit the text. One without a nick adds nothing but still uses up
    // a place, and the joined names are shortened once more as a whole.
    const std::size_t shownManagers = std::min(info.manager_list.size(), kMaxManagers);
    for (std::size_t i = 0; i < shownManagers; ++i) managers += info.manager_list[i].nick.value_or("");
    r.text("lbl_managertext")->setString(Util::getShortNick(managers, kManagerFontSize, kNameChars));
}

// ---- the elapsed-time clock -------------------------------------------------------------------------

void RuleRewardMTT::startClock(std::optional<std::int64_t> passTime) {
    // Without a usable time the clock never starts: _elapsed stays empty, and showElapsed, which
    // reads it untested, is not called.
    if (!passTime || *passTime < 0) return;
    // Limits the starting value alone; the ticks count on from there.
    _elapsed = std::min(*passTime, kMaxClockSeconds);
    showElapsed();
    // Ends an earlier clock before a new one starts, as two of them would add two seconds each
    // second.
    stopActionByTag(kClockTag);
    auto tick = eng::CallFunc::create(bindSelf<RuleRewardMTT>([](RuleRewardMTT& d) {
        if (!d._elapsed) return;
        *d._elapsed += 1;
        d.showElapsed();
    }));
    // Adds a second locally after each delay, without asking the server: a passed time of 3599
    // shows at once and becomes 3600 one second later.
    auto clock = eng::RepeatForever::create(eng::Sequence::create(eng::DelayTime::create(1.0f), tick));
    clock->setTag(kClockTag);
    runAction(clock);
}

// Writes the time and needs _elapsed to hold a value, which startClock sets before its call and
// the tick tests. The text's width can change with each second, so outside Chinese the title is
// moved along with it.
void RuleRewardMTT::showElapsed() {
    const auto r = refs();
    auto time = r.text("lbl_saysome_time");
    time->setString(Util::getTimeStr(static_cast<double>(*_elapsed)));
    // Before the titles are placed the time text has not found its place yet.
    if (!_isCn && _titlesPlaced) placeBefore(*r.text("lbl_saysome"), *time);
}

}  // namespace rarov
