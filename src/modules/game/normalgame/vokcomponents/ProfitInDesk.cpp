/*
 * Draws the table's statistics panel: players seated and gone with buy-in and result, a settlement
 * list that folds open, a grid of spectators and a strip of averages. init loads the layout,
 * checks the widgets the later code relies on, and runs the first refresh. Each refresh in
 * updateWithData clears the old rows, measures the whole content, then places everything from the
 * top down, while the row inserts gather the buy-in sums that updateInfo turns into an average.
 * The data is read from the shared cache; opening, closing and restyling go out as events on the
 * table's bus.
 */
#include "modules/game/normalgame/vokcomponents/ProfitInDesk.h"

#include <algorithm>
#include <cmath>

#include "cache/Cache.h"
#include "common/ChipMath.h"
#include "common/ET.h"
#include "common/EventArgs.h"
#include "common/TableEventArgs.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/ui/Button.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Layout.h"
#include "eng/ui/RichText.h"
#include "eng/ui/ScrollView.h"
#include "eng/ui/Text.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

// insertSettlement gives this name to the rich text it puts inside a row's name label, and
// settlementName finds the text again by it.
constexpr const char* kRichName = "rich_nick";

// Null while the runtime has no cache, so each caller tests the result before reading from it.
const Profit* store() {
    Runtime& rt = table::rt();
    return rt.cache ? &rt.cache->profit : nullptr;
}

std::shared_ptr<eng::ui::Text> textIn(const std::shared_ptr<eng::ui::Widget>& parent, const char* name) {
    return eng::ui::findWidget<eng::ui::Text>(parent, name);
}

// A missing label is skipped, and the colour is applied fully opaque. Any dimming is done
// separately through the widget's opacity.
void paint(const std::shared_ptr<eng::ui::Text>& label, const char* colorKey, eng::Color3B fallback) {
    if (label) label->setTextColor(eng::Color4B(widgets::color(colorKey, fallback), 255));
}

// What a list of the server's holds of rows, at most kMaxRows; a longer list is cut with a line.
template <class Row>
std::size_t shownCount(const std::vector<Row>& rows, const char* what) {
    if (rows.size() <= ProfitInDesk::kMaxRows) return rows.size();
    logw("the statistics list " + std::string(what) + " has " + std::to_string(rows.size()) + " rows; " +
             std::to_string(ProfitInDesk::kMaxRows) + " are shown",
         ProfitInDesk::TAG);
    return ProfitInDesk::kMaxRows;
}

// The spectator rows are a variant of list types, so the size has to be taken through a visit.
std::size_t viewerCount(const ViewerRows& rows) {
    return std::visit([](const auto& list) { return list.size(); }, rows);
}

// An amount as the columns show it, "+" before a gain when asked.
std::string chipText(std::optional<std::int64_t> v, bool signedGain) {
    // A missing amount counts as 0. With signedGain, 500 gets a leading "+", while 0 and losses
    // are left as formatted.
    const std::int64_t held = chips::held(v.value_or(0), "the statistics panel");
    const std::string text = Util::getFormatNumber(std::optional<std::int64_t>(held));
    return signedGain && held > 0 ? "+" + text : text;
}

}  // namespace

ProfitInDesk::~ProfitInDesk() = default;

// ---- construction ---------------------------------------------------------------------------------

eng::ErrorOr<void> ProfitInDesk::init() {
    // The order matters: the layer must exist before the layout is added to it, the widgets must
    // be found before the refresh writes to them, and a failure in either loading step ends init
    // before any row is made.
    _layer = eng::Layer::create();
    _layer->setName(TAG);
    _layer->setContentSize(widgets::winSize());
    ENG_TRY_VOID(creatRootNode());
    initData();
    ENG_TRY_VOID(initUI());
    initAni();
    initClick();
    updateWithData();
    changeStyle();
    return {};
}

eng::ErrorOr<void> ProfitInDesk::loadRoot(const char* resKey) {
    ENG_TRY(_gui, table::loadLayout(resKey));
    // Kept so that later errors about missing widgets can name the layout they came from.
    _layoutFile = table::resPath(resKey);
    _layer->addChild(_gui);
    return {};
}

eng::ErrorOr<void> ProfitInDesk::creatRootNode() { return loadRoot("jsonProfitInDesk"); }

void ProfitInDesk::initData() {
    itemNum = 0;
    cur_watch_index = 0;
    buyinSum = 0;
    buyinNum = 0;
    setNum = 0;
    settlement_table.clear();
    settlementIsOpen = false;
}

// Finds the outer widgets first, because findSharedWidgets looks up the headings as direct
// children of panel.
eng::ErrorOr<void> ProfitInDesk::findFrameWidgets() {
    const auto r = refs();
    // The layout's own top widget is the area beside the panel.
    if (_gui->getName() == "root") {
        root = _gui;
    } else {
        ENG_TRY(root, r.need("root"));
    }
    ENG_TRY(panel, r.need("panel"));
    ENG_TRY(img_bg_inner, r.need("img_bg_inner"));
    ENG_TRY(lbl_title, r.need<eng::ui::Text>("lbl_title"));
    return {};
}

eng::ErrorOr<void> ProfitInDesk::findSharedWidgets() {
    const auto r = refs();
    ENG_TRY_VOID(findFrameWidgets());
    ENG_TRY(pan_info, r.need("pan_info"));
    ENG_TRY(lbl_totalTimes_title, r.need<eng::ui::Text>("lbl_totalTimes_title"));
    ENG_TRY(lbl_totalTimes, r.need<eng::ui::Text>("lbl_totalTimes"));
    ENG_TRY(lbl_aveTime_title, r.need<eng::ui::Text>("lbl_aveTime_title"));
    ENG_TRY(lbl_aveTime, r.need<eng::ui::Text>("lbl_aveTime"));
    ENG_TRY(lbl_aveChips_title, r.need<eng::ui::Text>("lbl_aveChips_title"));
    ENG_TRY(info_line, r.need("info_line"));
    ENG_TRY(scrollView, r.need<eng::ui::ScrollView>("scrollView"));
    ENG_TRY(item, r.need("item"));
    ENG_TRY(panel_view, r.need("panel_view"));
    // Hidden later and used only as the template that placeWatcher clones for each spectator slot.
    ENG_TRY(item_watch, r.need("item_watch"));
    // The headings are the panel's own, not the row template's.
    lbl_nick = std::dynamic_pointer_cast<eng::ui::Text>(panel->getChildByName("lbl_nick"));
    // This lookup and the one for lbl_nick may give null here; initUI tests both before using
    // them.
    lbl_view = textIn(panel_view, "lbl_view");
    // Checked once on the template, so placeWatcher can use both parts of each clone without
    // testing them.
    if (!eng::ui::findWidget(item_watch, "img_head") || !textIn(item_watch, "lbl_nick"))
        return eng::fail(_layoutFile + ": 'item_watch' needs 'img_head' and 'lbl_nick'");
    return {};
}

eng::ErrorOr<void> ProfitInDesk::initUI() {
    const auto r = refs();
    ENG_TRY_VOID(findSharedWidgets());
    ENG_TRY(lbl_aveChips, r.need<eng::ui::Text>("lbl_aveChips"));
    ENG_TRY(lbl_aveBuyIn_title, r.need<eng::ui::Text>("lbl_aveBuyIn_title"));
    ENG_TRY(lbl_aveBuyIn, r.need<eng::ui::Text>("lbl_aveBuyIn"));
    ENG_TRY(panel_view_settlement, r.need("panel_view_settlement"));
    lbl_buyin = std::dynamic_pointer_cast<eng::ui::Text>(panel->getChildByName("lbl_buyin"));
    lbl_win = std::dynamic_pointer_cast<eng::ui::Text>(panel->getChildByName("lbl_win"));
    btn_open_collect2 = eng::ui::findWidget<eng::ui::Button>(panel_view_settlement, "btn_open_collect2");
    // These came from lookups that return null rather than an error, and the code below
    // dereferences them, so init has to fail here if one is absent.
    if (!lbl_nick || !lbl_buyin || !lbl_win || !btn_open_collect2 || !lbl_view ||
        !textIn(panel_view_settlement, "lbl_view"))
        return eng::fail(_layoutFile +
                         ": the panel needs its headings 'lbl_nick', 'lbl_buyin', 'lbl_win', "
                         "the sections' 'lbl_view' and the toggle 'btn_open_collect2'");
    // Rows are clones of item, so checking the template once lets insertItem and insertSettlement
    // use these children directly.
    for (const char* name : {"lbl_nick", "lbl_buyin", "lbl_win", "pan_color_bg", "img_leave"})
        if (!eng::ui::findWidget(item, name)) return eng::fail(_layoutFile + ": the row 'item' needs '" + name + "'");

    // Both sections scroll with the rows.
    for (const auto& section : {panel_view_settlement, panel_view}) {
        // Detached without cleanup because the section is added again at once; the shared pointers
        // keep it alive while it has no parent.
        section->removeFromParent(false);
        scrollView->addChild(section);
    }
    // The templates stay in the tree but unseen. Clones copy that hidden state, which is why each
    // insert makes its clone visible.
    item->setVisible(false);
    item_watch->setVisible(false);
    scrollView->setBounceEnabled(false);
    scrollView->jumpToTop();

    // Titles are filled before initOtherInfo, since that positions values by the width of the
    // title text.
    initLocalUITxt();
    initOtherInfo();
    btn_open_collect2->loadTextures(table::resPath("img_general_open"), "", "");
    // The button is held by this object, so a strong pointer in its handler would form a cycle and
    // neither would be freed.
    btn_open_collect2->addClickEventListener([weak = weak_from_this()](eng::ui::Widget*) {
        if (auto self = weak.lock()) self->openOrClose();
    });
    return {};
}

void ProfitInDesk::initLocalUITxt() {
    const std::string average = table::text("game_average_txt");
    lbl_title->setString(table::text("profit_in_desk_lbl_title"));
    lbl_totalTimes_title->setString(table::text("profit_in_desk_lbl_totalTimes_title"));
    lbl_aveTime_title->setString(table::textFormat("profit_in_desk_lbl_aveTime_title", {average}));
    lbl_aveChips_title->setString(table::textFormat("profit_in_desk_lbl_aveChips_title", {average}));
    lbl_aveBuyIn_title->setString(table::text("profit_in_desk_lbl_aveBuyIn_title"));
    lbl_nick->setString(table::text("profit_in_desk_lbl_nick"));
    lbl_buyin->setString(table::text("profit_in_desk_lbl_buyin"));
    lbl_win->setString(table::text("profit_in_desk_lbl_win"));
    textIn(panel_view_settlement, "lbl_view")->setString(table::text("string_settlement"));
}

// Zeros stand in the strip until a refresh finds data; updateWithData returns early without a
// cache and leaves them as they are.
void ProfitInDesk::initOtherInfo() {
    for (const auto& label : {lbl_totalTimes, lbl_aveTime, lbl_aveChips, lbl_aveBuyIn}) label->setString("0");
    updateTopPos();
}

void ProfitInDesk::initAni() {
    // Without cascading, the opacity would apply to the root widget alone and its children would
    // not fade in with it.
    _gui->setCascadeOpacityEnabled(true);
    _gui->setOpacity(0);
    _gui->runAction(eng::FadeIn::create(kFadeIn));
}

void ProfitInDesk::initClick() {
    root->setTouchEnabled(true);
    // A click on the area beside the panel asks for removal by event; the panel does not take
    // itself off the screen.
    root->addClickEventListener([](eng::ui::Widget*) {
        table::playEffect("BTN");
        table::bus().dispatch<ET::REMOVE_VIEW_PROFIT_IN_DESK>();
    });
}

// The restyling is left to whoever handles the event. A null widget is ignored, which lets
// changeStyle pass on lookups such as img_view that init never checked.
void ProfitInDesk::style(const std::shared_ptr<eng::Node>& widget, const std::string& resKey) {
    if (!widget) return;
    TablePokerUpdateWidgetStyleArgs args;
    args.widget = widget;
    args.res_key = StyleKey(resKey);
    table::bus().dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(args);
}

void ProfitInDesk::changeStyle() {
    style(panel, "img_global_bg");
    style(img_bg_inner, "global_bg_title");
    style(eng::ui::findWidget(panel_view, "img_view"), "global_bg_title");
    style(eng::ui::findWidget(panel_view_settlement, "img_view"), "global_bg_title");
    style(info_line, "img_line");
    style(lbl_title, "title_color");
}

// ---- the side-panel contract --------------------------------------------------------------------

void ProfitInDesk::initOpen() {
    // Shows what is already laid out and asks for fresh data; nothing is redrawn here, so new
    // figures appear with the next updateWithData.
    _layer->setVisible(true);
    table::bus().dispatch<ET::REQUEST_PROFIT>();
}

void ProfitInDesk::remove() { table::bus().dispatch<ET::REMOVE_VIEW_PROFIT_IN_DESK>(); }

void ProfitInDesk::openOrClose() {
    // Flipped before the refresh, because updateWithData reads the flag to decide whether
    // settlement rows take up space.
    settlementIsOpen = !settlementIsOpen;
    updateWithData();
    btn_open_collect2->loadTextures(table::resPath(settlementIsOpen ? "img_general_collect" : "img_general_open"), "",
                                    "");
}

// ---- refresh --------------------------------------------------------------------------------------

void ProfitInDesk::removeAllItem() {
    // Player and settlement rows are destroyed and rebuilt on each refresh, while spectator heads
    // are only hidden, to be reused slot by slot in placeWatcher.
    for (const auto& row : _rows) row->removeFromParent(true);
    _rows.clear();
    for (const auto& row : settlement_table) row->removeFromParent(true);
    settlement_table.clear();
    for (const auto& head : _heads) head->setVisible(false);
    // Emptied together with cur_watch_index, so that slot i of the heads and entry i of the
    // spectators always describe the same person.
    _watchers.clear();
    itemNum = 0;
    cur_watch_index = 0;
    // The sums must restart at zero, or each refresh would add the same buy-ins to the average
    // again.
    buyinSum = 0;
    buyinNum = 0;
}

void ProfitInDesk::updateWithData() {
    // Clearing comes before the cache test, so without a cache the list ends up empty rather than
    // stale.
    removeAllItem();
    const Profit* p = store();
    if (!p) return;
    const auto& now = p->getNowList();
    const auto& left = p->getLeaveList();
    const auto& settled = p->getSettlementList();
    const std::size_t n = shownCount(now, "at the table");
    const std::size_t l = shownCount(left, "of those who left");
    const std::size_t s = settlementIsOpen ? shownCount(settled, "of settlements") : 0;
    std::size_t w = viewerCount(p->getOnlineViewList()) + viewerCount(p->getLeaveViewList());
    // The cap covers online and departed spectators together, matching the limit in insertWatcher,
    // so the height reserved below fits the heads actually placed.
    w = std::min(w, kMaxRows);

    const float h = item->getContentSize().height;
    const auto mark = eng::ui::findWidget(item, "img_leave");
    // With nobody at the table the first row is a marked left row: its mark stands out above it.
    const float m = n == 0 && l > 0 ? mark->getContentSize().height / 2 : 0;
    const float hs = panel_view_settlement->getContentSize().height;
    const float hv = panel_view->getContentSize().height;
    const float hw = item_watch->getContentSize().height;
    // Division rounded up: with 5 to a row, 11 spectators give (11 + 4) / 5 = 3 rows, 10 give 2,
    // and none give 0.
    const auto headRows = static_cast<float>((w + oneRow_num - 1) / oneRow_num);
    // From the top: the rows, the settlement section and its rows, a gap, the spectators, a margin.
    float height = top_space + static_cast<float>(s + n + l) * h + m + hs + itemSpace_y + hv +
                   headRows * (itemSpace_y + hw) + itemSpace_y;
    // Never shorter than the view itself. Coordinates grow upwards from the container's bottom, so
    // a shorter container would not reach the top of the view.
    height = std::max(height, scrollView->getContentSize().height);
    scrollView->setInnerContainerSize(eng::Size(scrollView->getContentSize().width, height));

    // top is the upper edge of the next thing to place and moves down as each is placed. With
    // height 1000, top_space 10, no mark and rows of 50, the first row spans 990 to 940 and the
    // second 940 to 890. The steps from here on must use the same parts as the height sum above,
    // or the content would overflow or leave a hole.
    float top = height - top_space - m;
    for (std::size_t i = 0; i < n; ++i, top -= h) insertItem(now[i], false, false, top);
    for (std::size_t i = 0; i < l; ++i, top -= h) insertItem(left[i], true, i == 0, top);

    panel_view_settlement->setPosition(eng::Vec2(0, top - hs));
    top -= hs;
    // s is 0 while the section is closed, so only its heading takes up room.
    for (std::size_t i = 0; i < s; ++i, top -= h) insertSettlement(settled[i], top);
    top -= itemSpace_y;

    panel_view->setPosition(eng::Vec2(0, top - hv));
    const float gridTop = top - hv;
    // Both calls share one gridTop, and cur_watch_index runs on between them, so departed
    // spectators follow the online ones in the same grid without starting a new row.
    insertWatcher(p->getOnlineViewList(), gridTop);
    insertWatcher(p->getLeaveViewList(), gridTop);
    // The heading counts online spectators only, although the grid also holds those who left.
    lbl_view->setString(table::textFormat(
        "string_view", {static_cast<std::int64_t>(std::min(viewerCount(p->getOnlineViewList()), kMaxRows))}));

    // Has to follow the row inserts, which fill buyinSum and buyinNum. updateTopPos comes after it
    // because new figures change the label widths.
    updateInfo();
    updateTopPos();
}

void ProfitInDesk::insertItem(const ProfitRow& row, bool left, bool firstLeft, float top) {
    auto widget = item->clone();
    widget->setVisible(true);
    // itemNum runs on from the seated players to those who left, so tags and names stay distinct
    // within one refresh.
    widget->setTag(itemNum);
    widget->setName("profit_row_" + std::to_string(itemNum));
    widget->setPosition(eng::Vec2(0, top - item->getContentSize().height));
    scrollView->addChild(widget);
    _rows.push_back(widget);
    ++itemNum;

    auto nick = textIn(widget, "lbl_nick");
    auto buyin = textIn(widget, "lbl_buyin");
    auto win = textIn(widget, "lbl_win");
    nick->setString(Util::getShortNick(table::remarkName(row.openid, row.nick), nick->getFontSize(), kNickChars));
    // An insurance row shows an empty buy-in, while its result is still shown and coloured like
    // the others.
    buyin->setString(row.is_insurance.value_or(false) ? "" : chipText(row.exchange_chips, false));
    const std::int64_t result = chips::held(row.win_chips.value_or(0), "the statistics panel");
    win->setString(chipText(result, true));
    if (result > 0) {
        paint(win, "win_color", {128, 220, 139});
    } else if (result < 0) {
        paint(win, "lose_color", {255, 97, 97});
    } else {
        paint(win, "equl_color", {156, 156, 190});
    }
    const bool mine = table::isMe(row.uin);
    // Name and buy-in share a colour, gold for the viewer's own row. Only these two are dimmed for
    // someone who left; the result keeps full strength.
    for (const auto& label : {nick, buyin}) {
        if (mine) {
            paint(label, "lblGoldColor", {255, 192, 0});
        } else {
            paint(label, "textContentColor", {156, 156, 190});
        }
        label->setOpacity(left ? kLeftOpacity : 255);
    }
    if (left) {
        if (auto bg = std::dynamic_pointer_cast<eng::ui::Layout>(eng::ui::findWidget(widget, "pan_color_bg")))
            bg->setBackGroundColor(widgets::color("profit_leave", {16, 16, 23}));
    }
    auto mark = eng::ui::findWidget(widget, "img_leave");
    // Only the first departed row carries the mark, so it works as the divider between those
    // seated and those gone.
    mark->setVisible(firstLeft);
    if (firstLeft) {
        if (auto picture = std::dynamic_pointer_cast<eng::ui::ImageView>(mark))
            picture->loadTexture(table::resPath("img_leave"));
        style(mark, "profitInfoImg_left");
    }

    // The insurance row is the room's, not a player's: its hidden buy-in stays out of the average.
    const std::int64_t bought = row.exchange_chips.value_or(0);
    // Rows with no buy-in count neither in the sum nor in the number. Buy-ins of 200, 400 and none
    // give 600 over 2, an average of 300. Departed players count as well.
    if (bought > 0 && !row.is_insurance.value_or(false)) {
        buyinNum += 1;
        buyinSum = chips::add(buyinSum, bought, "the statistics panel");
    }
}

void ProfitInDesk::insertSettlement(const SettlementRow& row, float top) {
    auto widget = item->clone();
    widget->setVisible(true);
    widget->setTag(setNum++);
    // Named by the list's size before the row is added, so the names restart at 0 after each
    // clearing.
    widget->setName("settlement_row_" + std::to_string(settlement_table.size()));
    widget->setPosition(eng::Vec2(0, top - item->getContentSize().height));
    eng::ui::findWidget(widget, "img_leave")->setVisible(false);
    scrollView->addChild(widget);
    settlement_table.push_back(widget);

    auto nick = textIn(widget, "lbl_nick");
    auto buyin = textIn(widget, "lbl_buyin");
    auto win = textIn(widget, "lbl_win");
    const bool mine = table::isMe(row.uin);
    // A name is text even where it holds mark-up characters.
    const std::string name = Util::escapeFontTag(
        Util::getShortNick(table::remarkName(row.openid, row.nick), nick->getFontSize(), kNickChars));
    const std::string index = Util::escapeFontTag(Util::cutText(row.nick_index.value_or(""), kIndexChars));
    const bool indexed = !index.empty();
    // Four wordings: the viewer's own row or another's, each with or without an index. The index
    // is tested after cutting and escaping, so a missing one and an empty one are treated alike.
    const char* format = mine ? (indexed ? "settlement_name_index_my" : "settlement_name_not_index_my")
                              : (indexed ? "settlement_name_index" : "settlement_name_not_index");
    const std::string shown =
        mine || indexed ? table::textFormat(format, {name, index}) : table::textFormat(format, {name});
    auto [rich, plain] = Util::createRichTextByHtml(shown, nick->getFontSize());
    (void)plain;
    // The label is blanked but kept: it still gives the rich text its parent, place, font size and
    // colour.
    nick->setString("");
    if (rich) {
        rich->setName(kRichName);
        // Laid out first, so the anchor centres the line it makes on the label's place.
        rich->formatText();
        rich->setAnchorPoint(eng::Vec2(0, 0.5f));
        rich->setPosition(eng::Vec2(0, nick->getContentSize().height / 2));
        const eng::Color4B c = nick->getTextColor();
        rich->setColor(eng::Color3B(c.r, c.g, c.b));
        nick->addChild(rich);
    }

    buyin->setString(chipText(row.settlement_chips, false));
    // Unlike insertItem, other players' amounts and a result of zero keep the colour that the
    // template gives them.
    if (mine) paint(buyin, "lblGoldColor", {255, 192, 0});
    const std::int64_t result = chips::held(row.win_chips.value_or(0), "the statistics panel");
    win->setString(chipText(result, true));
    if (result > 0) paint(win, "win_color", {128, 220, 139});
    if (result < 0) paint(win, "lose_color", {255, 97, 97});
}

// Reads a row's displayed name back by joining the text pieces of its rich text, leaving out
// elements of other kinds. Gives an empty string when the row has no rich text.
std::string ProfitInDesk::settlementName(const eng::ui::Widget& row) {
    auto nick = row.getChildByName("lbl_nick");
    auto rich = nick ? std::dynamic_pointer_cast<eng::ui::RichText>(nick->getChildByName(kRichName)) : nullptr;
    if (!rich) return "";
    std::string out;
    for (const auto& e : rich->getElements())
        if (auto text = std::dynamic_pointer_cast<eng::ui::RichElementText>(e)) out += text->getText();
    return out;
}

void ProfitInDesk::insertWatcher(const ViewerRows& rows, float gridTop) {
    // The lambda is generic because the variant's lists have different row types; each row is
    // reduced to a common Watcher, with its online state settled by checkIsOnLine.
    std::visit(
        [&](const auto& list) {
            for (const auto& row : list) {
                // The return leaves only this list's visit. A second call then stops at its first
                // row, as the index is already at the limit.
                if (static_cast<std::size_t>(cur_watch_index) >= kMaxRows) return;
                placeWatcher(Watcher{row.uin, row.openid, row.nick, row.portrait, row.sex, checkIsOnLine(row)},
                             gridTop);
            }
        },
        rows);
}

void ProfitInDesk::placeWatcher(const Watcher& who, float gridTop) {
    const auto i = static_cast<std::size_t>(cur_watch_index);
    // Heads are never removed and the index rises by one per spectator, so i is at most the number
    // of heads and one new head is always enough.
    if (i == _heads.size()) {
        auto head = item_watch->clone();
        head->setTag(static_cast<int>(i));
        head->setName("watch_" + std::to_string(i));
        head->setTouchEnabled(true);
        // The handler keeps the slot number, not the person, because a head is reused for whoever
        // holds that slot after a refresh. The bounds test covers a slot that is no longer filled.
        head->addClickEventListener([weak = weak_from_this(), i](eng::ui::Widget*) {
            // The locked pointer is held through the call, so the panel object outlives
            // onWatcherPressed even if the removal it requests drops the other owners.
            auto self = weak.lock();
            if (self && i < self->_watchers.size()) self->onWatcherPressed(self->_watchers[i]);
        });
        scrollView->addChild(head);
        _heads.push_back(head);
    }
    _watchers.push_back(who);
    auto head = _heads[i];
    ++cur_watch_index;

    const eng::Size size = item_watch->getContentSize();
    const float width = panel_view->getContentSize().width;
    // Spreads the centres so that the outer heads keep the margin on both sides. With width 640,
    // margin 20, heads of 100 and 5 to a row, the step is (640 - 2 * 70) / 4 = 125 and the centres
    // run from 70 to 570. oneRow_num must be above 1, or this divides by zero.
    const float step = (width - 2 * (kWatchMargin + size.width / 2)) / static_cast<float>(oneRow_num - 1);
    const auto column = static_cast<float>(i % oneRow_num);
    // Integer division happens before the cast, so the row is whole: with 5 to a row, slot 7 is
    // column 2 of row 1, both counted from 0.
    const auto row = static_cast<float>(i / oneRow_num);
    const float centreX = kWatchMargin + size.width / 2 + column * step;
    const float topY = gridTop - itemSpace_y - row * (size.height + itemSpace_y);
    // Turns the centre and upper edge into the lower left corner.
    head->setPosition(eng::Vec2(centreX - size.width / 2, topY - size.height));
    head->setVisible(true);

    auto nick = textIn(head, "lbl_nick");
    nick->setString(Util::getShortNick(table::remarkName(who.openid, who.nick), nick->getFontSize(), kNickChars));
    auto picture = eng::ui::findWidget(head, "img_head");
    UserHeadOptions options;
    options.add = true;
    options.circle = true;
    options.scale = kHeadWidth;
    options.url = true;
    Util::updateUserHead(picture.get(), who.portrait, who.sex, options);
    const std::uint8_t opacity = who.online ? 255 : kOfflineOpacity;
    nick->setOpacity(opacity);
    // Cascading carries the dimming to the picture's children too. The opacity is set on each
    // refresh, since a reused head may have shown someone with a different online state.
    picture->setCascadeOpacityEnabled(true);
    picture->setOpacity(opacity);
}

void ProfitInDesk::onWatcherPressed(const Watcher& who) {
    // The panel is asked to go before the player card is opened; the viewer's own head opens a
    // different dialog from the others.
    table::bus().dispatch<ET::REMOVE_VIEW_PROFIT_IN_DESK>();
    DialogOpenParams params;
    params.name = table::isMe(who.uin) ? "mygamer" : "othergamer";
    params.data = PlayerCardData{who.uin, who.openid};
    table::bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
}

std::vector<std::shared_ptr<eng::ui::Widget>> ProfitInDesk::shownHeads() const {
    std::vector<std::shared_ptr<eng::ui::Widget>> out;
    // Heads left over from a longer earlier list stay in _heads but hidden, so visibility tells
    // which are in use.
    for (const auto& head : _heads)
        if (head->isVisible()) out.push_back(head);
    return out;
}

void ProfitInDesk::updateInfo() {
    const Profit* p = store();
    if (!p) return;
    lbl_aveChips->setString(chipText(p->average_pot_chips, false));
    // The average is a whole-number division, and the test avoids dividing by zero when no row had
    // a buy-in.
    lbl_aveBuyIn->setString(chipText(buyinNum > 0 ? buyinSum / buyinNum : 0, false));
    // Held between 0 and 999, so -5 shows as "0s" and 1200 as "999s"; a missing time also shows as
    // "0s".
    const std::int64_t seconds = std::clamp<std::int64_t>(p->average_time.value_or(0), 0, 999);
    lbl_aveTime->setString(std::to_string(seconds) + "s");
    lbl_totalTimes->setString(std::to_string(p->round_count.value_or(0)));
}

void ProfitInDesk::placeAfterTitle(const eng::ui::Text& title, eng::ui::Text& value) {
    // The title's right edge, whatever its anchor. A title at x 100 with anchor 0 and width 80
    // ends at 180; with a gap of 10, a value 40 wide anchored at 0.5 goes to 210, so its left edge
    // is at 190.
    const float end = title.getPositionX() + (1 - title.getAnchorPoint().x) * title.getContentSize().width;
    value.setPositionX(end + kTitleGap + value.getAnchorPoint().x * value.getContentSize().width);
}

void ProfitInDesk::placeBeforeValue(eng::ui::Text& title, const eng::ui::Text& value) {
    // The mirror of placeAfterTitle: the value stays put and the title moves. A value at 500 with
    // anchor 1 and width 60 starts at 440; with a gap of 10, a title 100 wide anchored at 0 goes
    // to 330 and ends at 430.
    const float start = value.getPositionX() - value.getAnchorPoint().x * value.getContentSize().width;
    title.setPositionX(start - kTitleGap - (1 - title.getAnchorPoint().x) * title.getContentSize().width);
}

// Must run again whenever one of these texts changes, since the places depend on the current
// widths. The average time is the exception in direction: its title is fitted to the value.
void ProfitInDesk::updateTopPos() {
    placeAfterTitle(*lbl_totalTimes_title, *lbl_totalTimes);
    placeAfterTitle(*lbl_aveChips_title, *lbl_aveChips);
    placeAfterTitle(*lbl_aveBuyIn_title, *lbl_aveBuyIn);
    placeBeforeValue(*lbl_aveTime_title, *lbl_aveTime);
}

}  // namespace rarov
