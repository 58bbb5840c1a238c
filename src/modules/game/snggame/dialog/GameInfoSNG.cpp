/*
 * Shows the contest's settings and its prize list on two tabs of one dialog. initUI checks the
 * layout and keeps the widgets, writes the fixed captions and opens the settings tab; initWithData
 * then fills both pages from the current desk, and selectPage only switches between them. The
 * prize rows are clones of hidden templates in the layout, so initUI must have succeeded before
 * any data is written.
 */
#include "modules/game/snggame/dialog/GameInfoSNG.h"

#include <algorithm>
#include <cstdint>

#include "cache/desk/SNGDesk.h"
#include "common/ChipMath.h"
#include "common/Util.h"
#include "eng/ui/ListView.h"
#include "eng/ui/Text.h"
#include "framework/Functions.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

// A missing amount is shown as 0, unlike numberOrEmpty, which leaves the place blank.
std::string chipText(std::optional<std::int64_t> v) {
    return Util::getFormatNumber(std::optional<std::int64_t>(chips::held(v.value_or(0), "the contest information")));
}

std::string numberOrEmpty(std::optional<int> v) { return v ? std::to_string(*v) : std::string(); }

// Gives an empty text when the text table or the entry is missing.
std::string moneyWord(int index) {
    return table::rt().gameTxt
               ? table::rt().gameTxt->getField("game_use_money_type", std::to_string(index)).value_or("")
               : std::string();
}

// A missing label is skipped without an error.
void setText(const std::shared_ptr<eng::ui::Widget>& parent, const char* name, const std::string& text) {
    if (auto label = eng::ui::findWidget<eng::ui::Text>(parent, name)) label->setString(text);
}

}  // namespace

// The argument is ignored; the dialog has a single layout.
eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> GameInfoSNG::createRoot(const std::optional<std::string>&) {
    return loadLayoutOf("sng_reward_gameinfo_Json");
}

eng::ErrorOr<void> GameInfoSNG::initUI() {
    const auto r = refs();
    // All these labels are required up front, because the later methods write to them without a
    // null check. A layout that lacks one fails here.
    ENG_TRY_VOID(r.needAll({"lbl_title",
                            "lbl_gamename",
                            "lbl_peonums",
                            "lbl_signup",
                            "lbl_jifenpai",
                            "lbl_blindtime",
                            "lbl_curentdesk",
                            "lbl_onedesk",
                            "lbl_currentblindlevel",
                            "lbl_desknum",
                            "lbl_gps",
                            "lbl_writename",
                            "lbl_writenums",
                            "lbl_signtext",
                            "lbl_jifenpaitext",
                            "lbl_blindtimetext",
                            "lbl_curentdesktext",
                            "lbl_onedesknum",
                            "lbl_desknum_text",
                            "lbl_gpstext",
                            "lbl_blindleveltext",
                            "lbl_total_reward",
                            "lbl_money",
                            "lbl_rewardnum",
                            "lbl_moneynums"}));
    // Both tabs get the same treatment, through pointers to the members, so the loop fills tabInfo
    // and tabReward themselves.
    for (auto [tab, button, panel] : {std::tuple{&tabInfo, "btn_info", "panel_baseinfo"},
                                      std::tuple{&tabReward, "btn_reward", "panel_rewardrules"}}) {
        ENG_TRY(tab->button, r.need(button));
        ENG_TRY(tab->panel, r.need(panel));
        tab->title = eng::ui::findWidget<eng::ui::Text>(tab->button, "btn_text");
        tab->line = eng::ui::findWidget(tab->button, "btn_select_line");
        if (!tab->title || !tab->line)
            return eng::fail(r.file() + ": '" + button + "' needs the widgets 'btn_text' and 'btn_select_line'");
    }
    ENG_TRY(listview, r.need<eng::ui::ListView>("listview"));
    ENG_TRY(item_top, r.need("item_top"));
    ENG_TRY(item_1, r.need("item_1"));
    ENG_TRY(item_2, r.need("item_2"));
    // Each template must hold both labels, as updateRewardList uses the reward label of a clone
    // unchecked. The templates stay hidden; their clones are made visible one by one.
    for (const auto& row : {item_top, item_1, item_2}) {
        if (!eng::ui::findWidget<eng::ui::Text>(row, "Label_rank") ||
            !eng::ui::findWidget<eng::ui::Text>(row, "Label_reward"))
            return eng::fail(r.file() + ": the prize rows need 'Label_rank' and 'Label_reward'");
        row->setVisible(false);
    }

    // Opened on the contest's settings.
    tabInfo.panel->setVisible(true);
    tabInfo.line->setVisible(true);
    tabReward.panel->setVisible(false);
    tabReward.line->setVisible(false);
    // Has to agree with the panel made visible above: selectPage returns early when asked for the
    // page stored here.
    _page = Page::Info;
    using D = GameInfoSNG;
    addButtonEvent(tabInfo.button.get(), bindSelf<D>([](D& d, eng::ui::Widget*) { d.selectPage(Page::Info); }));
    addButtonEvent(tabReward.button.get(), bindSelf<D>([](D& d, eng::ui::Widget*) { d.selectPage(Page::Reward); }));
    initLocalUITxt();
    return {};
}

// Writes the texts that do not depend on the contest; the values beside them come from
// updateBaseInfo and updateRewardList.
void GameInfoSNG::initLocalUITxt() {
    const auto r = refs();
    r.text("lbl_title")->setString(table::text("mtt_game_baseinfo_lbl_title"));
    tabInfo.title->setString(table::text("mtt_game_baseinfo_lbl_baseinfo"));
    tabReward.title->setString(table::text("mtt_game_baseinfo_lbl_prize"));
    const std::pair<const char*, const char*> captions[] = {
        {"lbl_gamename", "mtt_game_baseinfo_lbl_gamename"},
        {"lbl_peonums", "game_entrants_txt"},
        {"lbl_signup", "mtt_game_baseinfo_lbl_signup"},
        {"lbl_jifenpai", "game_begin_chips_txt"},
        {"lbl_blindtime", "mtt_game_blindtime_txt"},
        {"lbl_curentdesk", "mtt_game_baseinfo_lbl_curentdesk"},
        {"lbl_onedesk", "sng_game_onedesk_peonums_txt"},
        {"lbl_currentblindlevel", "mtt_game_baseinfo_lbl_currentblindlevel"},
        {"lbl_desknum", "mtt_game_baseinfo_lbl_desknum"},
        {"lbl_gps", "householder_GPS"},
        {"lbl_total_reward", "mtt_game_baseinfo_lbl_total_reward"},
    };
    for (const auto& [widget, key] : captions) r.text(widget)->setString(table::text(key));
    // One translated text is placed inside another.
    r.text("lbl_money")->setString(table::textFormat("mtt_game_money_peonums_txt", {table::text("game_peonums_txt")}));
    // Written on the template, so the header cloned from it later already carries the column
    // titles.
    setText(item_top, "Label_rank", table::text("game_rank_txt"));
    setText(item_top, "Label_reward", table::text("mtt_game_reward_txt"));
}

// The tab titles are styled with the settings tab as the selected one, matching the page initUI
// opens.
void GameInfoSNG::changeStyle() {
    DialogBase::changeStyle();
    styleWidget(tabInfo.panel, "global_dialog_content_bg");
    styleWidget(tabReward.panel, "global_dialog_content_bg");
    styleWidget(listview, "img_list_bg");
    styleWidget(tabInfo.title, "tab_title_color");
    styleWidget(tabReward.title, "tab_title_not_select_color");
    styleWidget(tabInfo.line, "tab_bottom_line");
    styleWidget(tabReward.line, "tab_bottom_line");
}

// The data passed in is not used; the contest is read from the desk. Without a sit-and-go desk or
// stored information, a default record fills the pages with zeros and blanks. The copy gives both
// pages the same state.
void GameInfoSNG::initWithData(const std::any&) {
    auto sng = std::dynamic_pointer_cast<cache::SNGDesk>(table::desk());
    const cache::SngGameInfoPtr stored = sng ? sng->getSNGameInfo() : nullptr;
    const cache::SngGameInfo info = stored ? *stored : cache::SngGameInfo{};
    updateBaseInfo(info);
    updateRewardList(info);
}

// A desk without a sit-and-go room configuration counts as having no fees. When the two fees add
// up to 0 or less, the first money word replaces the amounts.
std::string GameInfoSNG::entryFeeLine(const cache::Desk* desk) {
    // A sit-and-go room knows neither a cost type nor tickets: the line is always the two fees.
    auto room = desk ? std::dynamic_pointer_cast<const cache::SngRoomConfig>(desk->getRoomInfo()) : nullptr;
    const std::int64_t entry = chips::amount(room ? room->entry_fee.value_or(0) : 0, "the entry fee");
    const std::int64_t server = chips::amount(room ? room->server_fee.value_or(0) : 0, "the entry fee");
    if (chips::add(entry, server, "the entry fee") <= 0) return moneyWord(0);
    const std::string word;
    // The server fee appears only when it is above 0: fees of 100 and 10 begin the line with
    // 100+10, fees of 100 and 0 with 100 alone.
    std::string line = server > 0 ? formatText("%s+%s %s", {chipText(entry), chipText(server), word})
                                  : formatText("%s %s", {chipText(entry), word});
    // Without the word the line would end in its separator.
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

void GameInfoSNG::updateBaseInfo(const cache::SngGameInfo& info) {
    const auto r = refs();
    auto desk = table::desk();
    auto sng = std::dynamic_pointer_cast<cache::SNGDesk>(desk);
    r.text("lbl_writename")->setString(info.name ? Util::getShortNick(info.name, kNameFontSize, kNameChars) : "");
    // Players still in, then players signed up: 6 of 9 reads 6/9, and missing counts read 0.
    r.text("lbl_writenums")
        ->setString(std::to_string(info.playing_player_num.value_or(0)) + "/" +
                    std::to_string(info.signed_up_player_num.value_or(0)));
    r.text("lbl_signtext")->setString(entryFeeLine(desk.get()));
    r.text("lbl_jifenpaitext")->setString(chipText(info.init_chips));
    // Whole minutes by integer division: 300 gives 5, 90 gives 1, and a missing interval gives 0.
    r.text("lbl_blindtimetext")
        ->setString(table::textFormat("mtt_game_info_min", {info.raise_interval.value_or(0) / 60}));
    // A missing desk number leaves the line blank instead of showing the pattern with a made-up
    // number.
    r.text("lbl_curentdesktext")->setString(info.desk_num ? table::textFormat("desk_num", {*info.desk_num}) : "");
    // A table for 9 reads 9-max.
    r.text("lbl_onedesknum")
        ->setString(info.desk_player_number ? std::to_string(*info.desk_player_number) + "-max" : "");
    r.text("lbl_desknum_text")->setString(numberOrEmpty(info.cur_desk_num));
    const bool limited = desk && desk->isGPSLimit();
    auto gps = r.text("lbl_gpstext");
    gps->setString(table::text(limited ? "householder_uplock" : "householder_lock"));
    gps->setTextColor(eng::Color4B(limited ? widgets::color("game_set_on_color", {145, 255, 237})
                                           : widgets::color("game_set_off_color", {77, 77, 97}),
                                   255));
    // Without a known level, the first one is shown.
    const auto level = sng ? sng->getCurrentBlindLevel() : std::nullopt;
    r.text("lbl_blindleveltext")->setString(std::to_string(level.value_or(1)));
}

// The totals are written before the list is looked at, so they appear even without prizes. The old
// rows are removed first, so a second call replaces them; an empty prize list then leaves no
// header either.
void GameInfoSNG::updateRewardList(const cache::SngGameInfo& info) {
    const auto r = refs();
    r.text("lbl_rewardnum")->setString(chipText(info.total_pool));
    r.text("lbl_moneynums")->setString(std::to_string(info.winners_num.value_or(0)));
    listview->removeAllItems();
    const auto& prizes = info.rankReward_list;
    if (prizes.empty()) return;
    std::size_t shown = prizes.size();
    if (shown > kMaxPrizeRows) {
        logw("the prize list has " + std::to_string(shown) + " places; " + std::to_string(kMaxPrizeRows) + " are shown",
             TAG);
        shown = kMaxPrizeRows;
    }
    auto header = item_top->clone();
    header->setVisible(true);
    listview->pushBackCustomItem(header);
    // The reward may take half the row's width less a margin. The limit is measured on item_1 and
    // used for both row kinds.
    const float fits = item_1->getContentSize().width / 2 - kRewardMargin;
    for (std::size_t i = 1; i <= shown; ++i) {
        const cache::RankReward& prize = prizes[i - 1];
        // Counting from 1, odd rows copy item_1 and even rows item_2, so the two looks alternate.
        auto row = (i % 2 == 1 ? item_1 : item_2)->clone();
        row->setVisible(true);
        // A prize without a rank takes its position in the list: the third entry reads 3.
        setText(row, "Label_rank", std::to_string(prize.rank.value_or(static_cast<int>(i))));
        auto reward = eng::ui::findWidget<eng::ui::Text>(row, "Label_reward");
        reward->setString(chipText(prize.reward));
        // The font shrinks one step at a time until the amount fits. The stop at size 1 ends the
        // loop even when the text can never fit.
        while (reward->getContentSize().width > fits && reward->getFontSize() > 1)
            reward->setFontSize(reward->getFontSize() - 1);
        listview->pushBackCustomItem(row);
    }
}

void GameInfoSNG::selectPage(Page page) {
    // A tap on the open tab changes nothing.
    if (page == _page) return;
    _page = page;
    Tab& on = page == Page::Info ? tabInfo : tabReward;
    Tab& off = page == Page::Info ? tabReward : tabInfo;
    on.panel->setVisible(true);
    off.panel->setVisible(false);
    styleWidget(on.title, "tab_title_color");
    on.line->setVisible(true);
    // The title of the tab being left gives up its style and then gets its colour directly, with a
    // grey passed along for widgets::color.
    unstyleWidget(off.title);
    off.title->setTextColor(eng::Color4B(widgets::color("tab_title_not_select_color", {102, 102, 102}), 255));
    off.line->setVisible(false);
}

}  // namespace rarov
