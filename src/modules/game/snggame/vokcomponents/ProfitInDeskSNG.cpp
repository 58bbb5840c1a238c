/*
 * Draws the sit-and-go statistics from the shared profit store into a scrolling list and a few
 * figures. Opening the panel sends a request, and the drawing happens separately in
 * updateWithData. That method clears the old rows, computes the full height of the list, then
 * places player rows, the spectator bar and the spectator grid from the top down before it
 * refreshes the figures. The widgets must have been checked by initUI first, because the drawing
 * code uses them without testing for null.
 */
#include "modules/game/snggame/vokcomponents/ProfitInDeskSNG.h"

#include <algorithm>
#include <cmath>

#include "cache/Cache.h"
#include "common/ChipMath.h"
#include "common/ET.h"
#include "common/Util.h"
#include "eng/ui/ScrollView.h"
#include "eng/ui/Text.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

const Profit* store() {
    Runtime& rt = table::rt();
    // Null when the runtime has no cache; both callers then return without drawing.
    return rt.cache ? &rt.cache->profit : nullptr;
}

std::shared_ptr<eng::ui::Text> textIn(const std::shared_ptr<eng::ui::Widget>& parent, const char* name) {
    return eng::ui::findWidget<eng::ui::Text>(parent, name);
}

void paint(const std::shared_ptr<eng::ui::Text>& label, const char* colorKey, eng::Color3B fallback) {
    if (label) label->setTextColor(eng::Color4B(widgets::color(colorKey, fallback), 255));
}

std::size_t viewerCount(const ViewerRows& rows) {
    // The spectator lists come as a variant of list types, and the visit gives the size whichever
    // one is held.
    return std::visit([](const auto& list) { return list.size(); }, rows);
}

std::string chipText(std::optional<std::int64_t> v) {
    return Util::getFormatNumber(std::optional<std::int64_t>(chips::amount(v.value_or(0), "the sit-and-go panel")));
}

// A stack in big blinds, to a tenth: the server's quotient may run to many places.
std::string bigBlindText(std::optional<double> bb) {
    double v = bb.value_or(0);
    // This must precede the rounding and the cap: std::min would let a NaN through. A missing,
    // negative or non-finite value reads as 0, and 12.345 becomes 12.3.
    if (!std::isfinite(v) || v < 0) v = 0;
    v = std::min(std::round(v * 10) / 10, static_cast<double>(chips::kMax));
    return Util::getFormatNumber(v) + " BB";
}

}  // namespace

std::shared_ptr<ProfitInDeskSNG> ProfitInDeskSNG::make() {
    auto made = ProfitInDesk::create<ProfitInDeskSNG>();
    if (!made) {
        loge("the sit-and-go statistics panel cannot be built: " + made.error().reason, TAG);
        return nullptr;
    }
    return *made;
}

// ---- construction ---------------------------------------------------------------------------------

eng::ErrorOr<void> ProfitInDeskSNG::creatRootNode() { return loadRoot("jsonProfitInDeskSNG"); }

eng::ErrorOr<void> ProfitInDeskSNG::initUI() {
    const auto r = refs();
    // Goes first because the lines below use inherited widgets such as panel, item and scrollView,
    // which this method does not look up itself.
    ENG_TRY_VOID(findSharedWidgets());
    ENG_TRY(lbl_player_num_title, r.need<eng::ui::Text>("lbl_player_num_title"));
    ENG_TRY(lbl_playerNum, r.need<eng::ui::Text>("lbl_playerNum"));
    ENG_TRY(lbl_aveChipsNum, r.need<eng::ui::Text>("lbl_aveChipsNum"));
    ENG_TRY(panel_search, r.need("panel_search"));
    // The headings are the panel's own, not the row template's.
    lbl_rank = std::dynamic_pointer_cast<eng::ui::Text>(panel->getChildByName("lbl_rank"));
    lbl_score = std::dynamic_pointer_cast<eng::ui::Text>(panel->getChildByName("lbl_score"));
    lbl_search = textIn(panel_search, "lbl_search");
    if (!lbl_rank || !lbl_nick || !lbl_score || !lbl_view || !lbl_search)
        return eng::fail(_layoutFile +
                         ": the panel needs its headings 'lbl_rank', 'lbl_nick', 'lbl_score' and the bars' "
                         "'lbl_view' and 'lbl_search'");
    // Checking the template once is enough for all rows: insertItem clones it and uses these
    // children without a null test.
    for (const char* name : {"lbl_rank", "lbl_nick", "lbl_score", "lbl_bigBlind", "img_leave"})
        if (!eng::ui::findWidget(item, name)) return eng::fail(_layoutFile + ": the row 'item' needs '" + name + "'");

    // The spectators scroll with the rows; the ranking bar travels with them but has nothing to
    // open at this table.
    for (const auto& section : {panel_view, panel_search}) {
        // A section has to leave its old parent before it joins the scroll view; the shared
        // pointers keep it alive in between.
        section->removeFromParent(false);
        scrollView->addChild(section);
    }
    panel_view->setVisible(true);
    panel_search->setVisible(false);
    if (auto collect = r.find("btn_open_collect")) collect->setVisible(false);
    // The template itself stays hidden, which is why insertItem makes its clones visible.
    item->setVisible(false);
    item_watch->setVisible(false);
    scrollView->setBounceEnabled(false);
    scrollView->jumpToTop();

    // Titles get their texts first, since initOtherInfo ends by positioning figures and titles
    // against one another.
    initLocalUITxt();
    initOtherInfo();
    return {};
}

void ProfitInDeskSNG::initLocalUITxt() {
    lbl_title->setString(table::text("profit_in_desk_lbl_title"));
    lbl_totalTimes_title->setString(table::text("profit_in_desk_lbl_totalTimes_title"));
    lbl_aveTime_title->setString(
        table::textFormat("profit_in_desk_lbl_aveTime_title", {table::text("game_average_txt")}));
    lbl_player_num_title->setString(table::text("number_of_people"));
    lbl_aveChips_title->setString(table::text("number_of_average_chips"));
    lbl_rank->setString(table::text("game_rank_txt"));
    lbl_nick->setString(table::text("profit_in_desk_lbl_nick"));
    lbl_score->setString(table::text("profit_in_desk_sng_lbl_score"));
    lbl_search->setString(table::text("profit_in_desk_list_title"));
}

void ProfitInDeskSNG::initOtherInfo() {
    // Placeholders that stand until updateWithData finds a store to read.
    for (const auto& label : {lbl_totalTimes, lbl_aveChipsNum}) label->setString("0");
    lbl_aveTime->setString("0s");
    lbl_playerNum->setString("0/0");
    updateTopPos();
}

void ProfitInDeskSNG::changeStyle() {
    style(panel, "img_global_bg");
    style(img_bg_inner, "global_bg_title");
    style(eng::ui::findWidget(panel_search, "img_search"), "global_bg_title");
    style(eng::ui::findWidget(panel_view, "img_view"), "global_bg_title");
    style(info_line, "img_line");
    style(lbl_title, "title_color");
    style(eng::ui::findWidget(item_watch, "img_head"), "img_headkuang");
}

void ProfitInDeskSNG::initOpen() {
    _layer->setVisible(true);
    // This only asks for fresh statistics; until updateWithData runs, the panel shows what was
    // drawn last.
    table::bus().dispatch<ET::REQUEST_PROFIT>();
}

// ---- refresh --------------------------------------------------------------------------------------

void ProfitInDeskSNG::updateWithData() {
    // Clearing comes before the store check, so without a store the list is empty rather than
    // stale.
    removeAllItem();
    const Profit* p = store();
    if (!p) return;
    const auto& players = p->getSNGInDeskList();
    std::size_t n = players.size();
    if (n > kMaxRows) {
        logw("the sit-and-go statistics list has " + std::to_string(n) + " rows; " + std::to_string(kMaxRows) +
                 " are shown",
             TAG);
        n = kMaxRows;
    }
    // Online and departed spectators share one grid, so they are counted together and capped
    // together.
    const std::size_t w = std::min(viewerCount(p->getOnlineViewList()) + viewerCount(p->getLeaveViewList()), kMaxRows);

    const float h = item->getContentSize().height;
    const float hv = panel_view->getContentSize().height;
    const float hw = item_watch->getContentSize().height;
    // Rounds up in whole numbers before the cast: with 5 heads to a line, 11 spectators need (11 +
    // 4) / 5 = 3 lines and none need 0.
    const auto headRows = static_cast<float>((w + oneRow_num - 1) / oneRow_num);
    // Reserves one row height more than is drawn. Two players at 60, a bar of 40 and one line of
    // heads at 80 give 15 + 180 + 40 + 80 + 15 = 330.
    float height = iTitleSpaceItem + static_cast<float>(n + 1) * h + hv + headRows * hw + iTitleSpaceItem;
    // Positions are measured from the bottom, so a short list needs at least the visible height to
    // start at the top of the view.
    height = std::max(height, scrollView->getContentSize().height);
    scrollView->setInnerContainerSize(eng::Size(scrollView->getContentSize().width, height));

    // Here top is the upper edge of the next row and moves down by one row height per player;
    // after the loop it is the upper edge of the spectator bar.
    float top = height - iTitleSpaceItem;
    for (std::size_t i = 0; i < n; ++i, top -= h) insertItem(players[i], INSERT_TYPE_NOWPLAERS_INDESK, top);

    panel_view->setPosition(eng::Vec2(0, top - hv));
    const float gridTop = top - hv;
    insertWatcher(p->getOnlineViewList(), gridTop);
    insertWatcher(p->getLeaveViewList(), gridTop);
    // The caption counts online spectators alone, although the grid above was sized for both
    // lists.
    lbl_view->setString(table::textFormat(
        "string_view", {static_cast<std::int64_t>(std::min(viewerCount(p->getOnlineViewList()), kMaxRows))}));

    // Figures are refreshed before the positions, because a longer or shorter text changes where
    // its neighbour belongs.
    updateInfo();
    updateTopPos();
}

void ProfitInDeskSNG::insertItem(const MatchPlayerRow& row, int kind, float top) {
    (void)kind;  // a sit-and-go table has one kind of row
    auto widget = item->clone();
    widget->setVisible(true);
    widget->setTag(itemNum);
    widget->setName("profit_row_" + std::to_string(itemNum));
    // The row is positioned by its lower edge, so its height is taken off the given top.
    widget->setPosition(eng::Vec2(0, top - item->getContentSize().height));
    scrollView->addChild(widget);
    _rows.push_back(widget);
    ++itemNum;

    auto rank = textIn(widget, "lbl_rank");
    auto nick = textIn(widget, "lbl_nick");
    auto score = textIn(widget, "lbl_score");
    auto bigBlind = textIn(widget, "lbl_bigBlind");
    // A missing place becomes 0, and zero or less is drawn as "--".
    const int place = row.rank.value_or(0);
    rank->setString(place <= 0 ? "--" : std::to_string(place));
    nick->setString(Util::getShortNick(table::remarkName(row.openid, row.nick), nick->getFontSize(), kNickChars));
    score->setString(chipText(row.remain_chips));
    bigBlind->setString(bigBlindText(row.bb_num));
    eng::ui::findWidget(widget, "img_leave")->setVisible(false);
    for (const auto& label : {rank, nick, score}) label->setOpacity(255);
    // The player's own row stands out by gold name and place; chips and big blinds keep the
    // template's colour.
    if (table::isMe(row.uin)) {
        paint(nick, "lblGoldColor", {255, 192, 0});
        paint(rank, "lblGoldColor", {255, 192, 0});
    } else {
        paint(nick, "textContentColor", {156, 156, 190});
        paint(rank, "textContentColor2", {156, 156, 190});
    }
}

void ProfitInDeskSNG::updateInfo() {
    const Profit* p = store();
    if (!p) return;
    lbl_totalTimes->setString(std::to_string(p->round_count.value_or(0)));
    // Keeps the text short and free of a minus sign: 1500 shows as 999s and -3 as 0s.
    const std::int64_t seconds = std::clamp<std::int64_t>(p->average_time.value_or(0), 0, kMaxAverageTime);
    lbl_aveTime->setString(std::to_string(seconds) + "s");
    // Players still in, then those signed up, so 5 left of 9 reads "5/9".
    lbl_playerNum->setString(std::to_string(p->playing_player_num.value_or(0)) + "/" +
                             std::to_string(p->signed_up_player_num.value_or(0)));
    lbl_aveChipsNum->setString(chipText(p->average_left_chips));
}

void ProfitInDeskSNG::updateTopPos() {
    placeAfterTitle(*lbl_totalTimes_title, *lbl_totalTimes);
    placeAfterTitle(*lbl_player_num_title, *lbl_playerNum);
    placeAfterTitle(*lbl_aveChips_title, *lbl_aveChipsNum);
    // The average time runs the other way round: its title is placed from the value, while the
    // three above place the value from the title.
    placeBeforeValue(*lbl_aveTime_title, *lbl_aveTime);
}

}  // namespace rarov
