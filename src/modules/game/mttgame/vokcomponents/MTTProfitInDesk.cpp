/*
 * Builds and refreshes the tournament statistics panel: headline figures, a ticking match clock,
 * and one scrolling list of this table's players, a foldable ranking and the spectators. initUI
 * finds the widgets and writes placeholder values before any data is read. updateWithData then
 * copies capped lists from the profit store, layoutList turns their sizes into positions, and
 * refillRows binds a small pool of row widgets to the part in view. Scrolling goes straight to
 * refillRows and folding the ranking to layoutList, so both work from the copied lists without
 * reading the store. The clock is an action on the layer, started by updateInfo and stopped by
 * releaseHide.
 */
#include "modules/game/mttgame/vokcomponents/MTTProfitInDesk.h"

#include <algorithm>
#include <cmath>

#include "cache/Cache.h"
#include "common/ChipMath.h"
#include "common/ET.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/ui/Button.h"
#include "eng/ui/ScrollView.h"
#include "eng/ui/Text.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

// Null while the runtime has no cache, so updateWithData and updateInfo test the result and return
// early.
const Profit* store() {
    Runtime& rt = table::rt();
    return rt.cache ? &rt.cache->profit : nullptr;
}

std::shared_ptr<eng::ui::Text> textIn(const std::shared_ptr<eng::ui::Widget>& parent, const char* name) {
    return eng::ui::findWidget<eng::ui::Text>(parent, name);
}

// A missing amount is written as zero chips, not as an empty label.
std::string chipText(std::optional<std::int64_t> v) {
    return Util::getFormatNumber(std::optional<std::int64_t>(chips::amount(v.value_or(0), "the tournament panel")));
}

// A stack in big blinds, to a tenth: the server's quotient may run to many places.
std::string bigBlindText(std::optional<double> bb) {
    // A missing, negative, infinite or NaN quotient counts as 0. Otherwise 12.3456 becomes
    // 123.456, rounds to 123 and leaves 12.3; the cap at chips::kMax is applied last.
    double v = bb.value_or(0);
    if (!std::isfinite(v) || v < 0) v = 0;
    v = std::min(std::round(v * 10) / 10, static_cast<double>(chips::kMax));
    return Util::getFormatNumber(v) + " BB";
}

// Keeps the first rows in their given order and logs how many there were when some are cut. The
// result is a copy in either case, so the panel's lists stay as they are until the next
// updateWithData, whatever happens to the store meanwhile.
template <class Row>
std::vector<Row> capped(const std::vector<Row>& rows, std::size_t most, const char* what) {
    if (rows.size() <= most) return rows;
    logw("the tournament statistics list " + std::string(what) + " has " + std::to_string(rows.size()) + " rows; " +
             std::to_string(most) + " are shown",
         MTTProfitInDesk::TAG);
    return std::vector<Row>(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(most));
}

}  // namespace

// Returns null after logging the reason when the panel cannot be built, for example when initUI
// finds a widget missing from the layout, so the caller has to test the result.
std::shared_ptr<MTTProfitInDesk> MTTProfitInDesk::make() {
    auto made = ProfitInDesk::create<MTTProfitInDesk>();
    if (!made) {
        loge("the tournament statistics panel cannot be built: " + made.error().reason, TAG);
        return nullptr;
    }
    return *made;
}

// ---- construction ---------------------------------------------------------------------------------

eng::ErrorOr<void> MTTProfitInDesk::creatRootNode() { return loadRoot("jsonProfitInDeskMTT"); }

// Every widget the other methods use without a test is looked up and checked here, so a layout
// that lacks one fails at construction rather than at the first refresh.
eng::ErrorOr<void> MTTProfitInDesk::initUI() {
    const auto r = refs();
    ENG_TRY_VOID(findFrameWidgets());
    ENG_TRY(pan_info, r.need("pan_info"));
    ENG_TRY(lbl_peo_num_title, r.need<eng::ui::Text>("lbl_peo_num_title"));
    ENG_TRY(lbl_peo_num, r.need<eng::ui::Text>("lbl_peo_num"));
    ENG_TRY(lbl_chips_num_title, r.need<eng::ui::Text>("lbl_chips_num_title"));
    ENG_TRY(lbl_chips_num, r.need<eng::ui::Text>("lbl_chips_num"));
    ENG_TRY(lbl_money_num_title, r.need<eng::ui::Text>("lbl_money_num_title"));
    ENG_TRY(lbl_money_num, r.need<eng::ui::Text>("lbl_money_num"));
    ENG_TRY(lbl_match_time, r.need<eng::ui::Text>("lbl_match_time"));
    ENG_TRY(info_line, r.need("info_line"));
    ENG_TRY(panel_prize, r.need("panel_prize"));
    ENG_TRY(panel_rank, r.need("panel_rank"));
    ENG_TRY(lbl_prize_pool, r.need<eng::ui::Text>("lbl_prize_pool"));
    ENG_TRY(lbl_rank_me, r.need<eng::ui::Text>("lbl_rank_me"));
    ENG_TRY(lbl_addon_me, r.need<eng::ui::Text>("lbl_addon_me"));
    ENG_TRY(lbl_rebuy_me, r.need<eng::ui::Text>("lbl_rebuy_me"));
    ENG_TRY(lbl_prize_me, r.need<eng::ui::Text>("lbl_prize_me"));
    // These five titles are not kept in fields. Checking them here lets initLocalUITxt look them
    // up by name and write to them directly.
    ENG_TRY_VOID(r.needAll({"lbl_prize_pool_title", "lbl_rank_me_title", "lbl_addon_me_title", "lbl_rebuy_me_title",
                            "lbl_prize_me_title"}));
    ENG_TRY(scrollView, r.need<eng::ui::ScrollView>("scrollView"));
    ENG_TRY(item, r.need("item"));
    ENG_TRY(panel_search, r.need("panel_search"));
    ENG_TRY(panel_view, r.need("panel_view"));
    ENG_TRY(item_watch, r.need("item_watch"));
    // The headings are the panel's own, not the row template's.
    lbl_rank = std::dynamic_pointer_cast<eng::ui::Text>(panel->getChildByName("lbl_rank"));
    lbl_nick = std::dynamic_pointer_cast<eng::ui::Text>(panel->getChildByName("lbl_nick"));
    lbl_score = std::dynamic_pointer_cast<eng::ui::Text>(panel->getChildByName("lbl_score"));
    lbl_kill_peo_num = std::dynamic_pointer_cast<eng::ui::Text>(panel->getChildByName("lbl_kill_peo_num"));
    lbl_view = textIn(panel_view, "lbl_view");
    lbl_search = textIn(panel_search, "lbl_search");
    btn_search_open_collect = eng::ui::findWidget<eng::ui::Button>(panel_search, "btn_search_open_collect");
    if (!lbl_rank || !lbl_nick || !lbl_score || !lbl_kill_peo_num || !lbl_view || !lbl_search ||
        !btn_search_open_collect)
        return eng::fail(_layoutFile +
                         ": the panel needs its headings 'lbl_rank', 'lbl_nick', 'lbl_score', 'lbl_kill_peo_num', "
                         "the bars' 'lbl_view' and 'lbl_search' and the toggle 'btn_search_open_collect'");
    // insertItem writes to these five texts in each clone of the row without testing them, so the
    // template must have them all.
    for (const char* name : {"lbl_rank", "lbl_nick", "lbl_score", "lbl_kill_num", "lbl_bigBlind"})
        if (!textIn(item, name)) return eng::fail(_layoutFile + ": the row 'item' needs the text '" + name + "'");
    if (!eng::ui::findWidget(item_watch, "img_head") || !textIn(item_watch, "lbl_nick"))
        return eng::fail(_layoutFile + ": 'item_watch' needs 'img_head' and 'lbl_nick'");
    // layoutList and refillRows divide by this height to find how many rows fit and which are in
    // view; zero would break both.
    if (item->getContentSize().height <= 0) return eng::fail(_layoutFile + ": the row 'item' has no height");

    // The two bars become children of the scroll view, so they move with the rows and layoutList
    // can place them in the same coordinates. Removing them without cleanup keeps their callbacks
    // and actions across the move.
    for (const auto& section : {panel_search, panel_view}) {
        section->removeFromParent(false);
        scrollView->addChild(section);
        section->setVisible(true);
    }
    // Both items serve as templates: the player rows on screen are clones of the first, and the
    // original stays hidden.
    item->setVisible(false);
    item_watch->setVisible(false);
    scrollView->setBounceEnabled(false);
    scrollView->jumpToTop();
    // Moving the list binds the pooled rows again to what is now in view. The weak pointer keeps
    // the scroll view, which the panel owns, from owning the panel in return.
    scrollView->addEventListener([weak = weak_from_this()](eng::ui::ScrollView*, eng::ui::ScrollViewEventType type) {
        if (type != eng::ui::ScrollViewEventType::ContainerMoved) return;
        if (auto self = std::static_pointer_cast<MTTProfitInDesk>(weak.lock())) self->refillRows();
    });

    // The titles get their texts first, because initOtherInfo ends by placing the values against
    // them and the place depends on the title's final width.
    initLocalUITxt();
    initOtherInfo();
    return {};
}

void MTTProfitInDesk::initLocalUITxt() {
    const auto r = refs();
    lbl_title->setString(table::text("profit_in_desk_lbl_title"));
    lbl_peo_num_title->setString(table::text("mtt_lbl_peo_num_title"));
    lbl_chips_num_title->setString(table::text("mtt_lbl_chips_num_title"));
    lbl_money_num_title->setString(table::text("mtt_lbl_money_num_title"));
    r.text("lbl_prize_pool_title")->setString(table::text("mtt_lbl_prize_pool_title"));
    r.text("lbl_rank_me_title")->setString(table::text("mtt_lbl_rank_me_title"));
    r.text("lbl_addon_me_title")->setString(table::text("mtt_lbl_addon_me_title"));
    r.text("lbl_rebuy_me_title")->setString(table::text("mtt_lbl_rebuy_me_title"));
    r.text("lbl_prize_me_title")->setString(table::text("mtt_lbl_prize_me_title"));
    lbl_rank->setString(table::text("game_rank_txt"));
    lbl_nick->setString(table::text("profit_in_desk_lbl_nick"));
    lbl_score->setString(table::text("profit_in_desk_sng_lbl_score"));
    lbl_kill_peo_num->setString(table::text("profit_in_desk_mtt_lbl_kill_peo_num"));
}

// Puts the panel in its state before any data: ranking unfolded, figures at zero, clock text at
// zero but no clock running.
void MTTProfitInDesk::initOtherInfo() {
    isopen = true;
    btn_search_open_collect->loadTextures(table::resPath("img_general_collect"), "", "");
    btn_search_open_collect->addClickEventListener([weak = weak_from_this()](eng::ui::Widget*) {
        if (auto self = std::static_pointer_cast<MTTProfitInDesk>(weak.lock())) self->openOrCloseRank();
    });
    lbl_peo_num->setString("0/0");
    lbl_chips_num->setString("0/0");
    lbl_money_num->setString("0");
    writeMatchTime(0);
    updateTopPos();
}

// ---- refresh --------------------------------------------------------------------------------------

void MTTProfitInDesk::removeAllItem() {
    // Pooled rows are hidden and kept for reuse, not destroyed. Setting the used count to zero
    // makes the next insertItem start again from the first slot.
    ProfitInDeskSNG::removeAllItem();
    for (const auto& row : _pool) row->setVisible(false);
    _poolUsed = 0;
}

// Takes a fresh copy of the store's lists, then lays out the list, and places the headline values
// last, once updateInfo has given them their texts. Without a store the rows are hidden and the
// figures keep their previous texts.
void MTTProfitInDesk::updateWithData() {
    rankBeginTag.reset();
    rankNum = 0;
    removeAllItem();
    const Profit* p = store();
    if (!p) return;
    _deskRows = capped(p->getMTTNowList(), kMaxRows, "of this table");
    _rankRows = capped(p->getMTTRankList(), kMaxRankRows, "of the ranking");
    _online = capped(p->getMTTOnlineViewList(), kMaxRows, "of spectators on line");
    // Spectators on line and off line share one limit, with those on line served first: if
    // kMaxRows were 200 and 150 were on line, at most 50 off line would follow. The list on line
    // is already capped, so the subtraction cannot go below zero.
    _offline = capped(p->getMTTleaveViewList(), kMaxRows - _online.size(), "of spectators off line");
    rankNum = static_cast<int>(_rankRows.size());
    // Stays unset, rather than zero, when the ranking is empty.
    if (rankNum > 0) rankBeginTag = rankNum;
    lbl_search->setString(table::textFormat("mtt_game_rank_look_num", {static_cast<std::int64_t>(rankNum)}));

    layoutList();
    // The bar counts only the spectators on line, although the grid below it also holds those off
    // line.
    lbl_view->setString(table::textFormat("string_view", {static_cast<std::int64_t>(_online.size())}));
    updateInfo();
    updateTopPos();
}

// Positions are worked out from the top edge downwards while y grows upwards: desk rows, search
// bar, ranking, view bar, spectators. With a height of 1000, a top space of 10, three desk rows of
// 50 and a bar of 40, the desk starts at 990, the bar spans 840 down to 800, and the ranking
// starts at 800.
void MTTProfitInDesk::layoutList() {
    removeAllItem();
    const float h = item->getContentSize().height;
    const float b = panel_search->getContentSize().height;
    const float hv = panel_view->getContentSize().height;
    const float hw = item_watch->getContentSize().height;
    const std::size_t n = _deskRows.size();
    const std::size_t shownRanks = isopen ? _rankRows.size() : 0;
    const std::size_t w = _online.size() + _offline.size();
    // Division rounded up, so a partly filled line of heads still gets its full height: with five
    // to a line, 11 spectators take (11 + 4) / 5 = 3 lines.
    const auto headRows = static_cast<float>((w + oneRow_num - 1) / oneRow_num);
    // Folded, the list ends under the bar: the hidden ranking leaves no empty stretch to scroll.
    float height = iTopSpaceTitle + static_cast<float>(n + shownRanks) * h + hv + b + headRows * (iTopSpaceTitle + hw) +
                   kBottomSpace;
    // A short list is stretched to the height of the view. Everything hangs from this height, so
    // its rows still begin at the top rather than at the bottom.
    height = std::max(height, scrollView->getContentSize().height);
    scrollView->setInnerContainerSize(eng::Size(scrollView->getContentSize().width, height));

    _deskTop = height - iTopSpaceTitle;
    const float barTop = _deskTop - static_cast<float>(n) * h;
    panSearch_cur_posy = barTop - b;
    panel_search->setPosition(eng::Vec2(0, panSearch_cur_posy));
    _rankTop = panSearch_cur_posy;
    const float viewTop = _rankTop - static_cast<float>(shownRanks) * h - iTopSpaceTitle;
    panel_view->setPosition(eng::Vec2(0, viewTop - hv));

    const float gridTop = viewTop - hv;
    insertWatcher(ViewerRows(_online), gridTop);
    insertWatcher(ViewerRows(_offline), gridTop);

    // As many rows as the visible part of the list can hold, cut at both edges and split by the bar.
    const auto need = static_cast<std::size_t>(std::ceil(scrollView->getContentSize().height / h)) + 3;
    // The pool only grows, up to what the view needs, however long the lists are: a view of 400
    // with rows of 50 needs 8 + 3 = 11. _bound gains an entry with each row, because the two are
    // read by the same index.
    while (_pool.size() < need) {
        auto row = item->clone();
        row->setName("profit_row_" + std::to_string(_pool.size()));
        row->setTag(static_cast<int>(_pool.size()));
        row->setVisible(false);
        scrollView->addChild(row);
        _pool.push_back(row);
        _bound.emplace_back();
    }
    // The section tops have just changed, so rows bound for the earlier layout would be in the
    // wrong place.
    refillRows();
}

// Binds the pool afresh to the rows in view, desk rows first and then the ranking if it is
// unfolded. It runs on each movement of the list, and before the first layout, when the pool is
// empty, it does nothing.
void MTTProfitInDesk::refillRows() {
    if (!item || _pool.empty()) return;
    for (std::size_t i = 0; i < _poolUsed; ++i) _pool[i]->setVisible(false);
    _poolUsed = 0;
    const float h = item->getContentSize().height;
    // The part of the list in view, in the inner container's space.
    const float low = -scrollView->getInnerContainerPosition().y;
    const float high = low + scrollView->getContentSize().height;
    auto place = [&](const std::vector<MatchPlayerRow>& rows, float firstTop, int kind) {
        if (rows.empty()) return;
        // Row i spans [firstTop - (i+1)h, firstTop - ih]; it shows when that reaches into (low, high).
        const float fromTop = firstTop - high;
        const float toTop = firstTop - low;
        // With rows of 50, firstTop 1000 and a view from 500 to 900, the distances are 100 and
        // 500, so rows 2 to 9 are bound. A section that starts below the view gives a negative
        // distance, clamped to zero, and so an empty range; one wholly above it gives a first
        // index past its last row.
        const auto first = static_cast<std::size_t>(std::max(0.0f, std::floor(fromTop / h)));
        const auto last = std::min(rows.size(), static_cast<std::size_t>(std::max(0.0f, std::ceil(toTop / h))));
        for (std::size_t i = first; i < last && _poolUsed < _pool.size(); ++i) {
            // insertItem is not given the index, only the row, so it takes the index from here;
            // this has to be set before the call.
            _binding = Bound{kind, i};
            insertItem(rows[i], kind, firstTop - static_cast<float>(i) * h);
        }
    };
    place(_deskRows, _deskTop, INSERT_TYPE_INDESK);
    if (isopen) place(_rankRows, _rankTop, INSERT_TYPE_RANK);
}

// Takes the next free pooled widget and overwrites everything a previous binding left on it:
// position, texts and colour. A call with the pool used up is ignored.
void MTTProfitInDesk::insertItem(const MatchPlayerRow& row, int kind, float top) {
    if (_poolUsed >= _pool.size()) return;
    const std::size_t slot = _poolUsed++;
    const auto& widget = _pool[slot];
    _bound[slot] = Bound{kind, _binding.index};
    widget->setVisible(true);
    // The position is the row's lower edge: a top of 900 with a height of 50 gives 850.
    widget->setPosition(eng::Vec2(0, top - item->getContentSize().height));
    ++itemNum;

    auto rank = textIn(widget, "lbl_rank");
    auto nick = textIn(widget, "lbl_nick");
    auto score = textIn(widget, "lbl_score");
    auto kills = textIn(widget, "lbl_kill_num");
    auto bigBlind = textIn(widget, "lbl_bigBlind");
    rank->setString(std::to_string(row.rank.value_or(0)));
    nick->setString(Util::getShortNick(table::remarkName(row.openid, row.nick), kNickFontSize, kNickChars));
    score->setString(chipText(row.remain_chips));
    kills->setString(std::to_string(row.kill_num.value_or(0)));
    bigBlind->setString(bigBlindText(row.bb_num));
    // The colour is set for other players too, since the widget may have shown the user's own row
    // in gold before the list moved.
    const bool mine = table::isMe(row.uin);
    const eng::Color4B color(
        mine ? widgets::color("lblGoldColor", {255, 192, 0}) : widgets::color("textContentColor", {156, 156, 190}),
        255);
    for (const auto& label : {rank, nick, score, kills, bigBlind}) label->setTextColor(color);
}

// Lists the bound rows from top to bottom with the section and index each one shows. The widgets
// are the pooled ones themselves, so the next refill may bind them to other rows.
std::vector<MTTProfitInDesk::ShownRow> MTTProfitInDesk::shownRows() const {
    std::vector<ShownRow> out;
    for (std::size_t i = 0; i < _poolUsed; ++i) out.push_back({_bound[i].kind, _bound[i].index, _pool[i]});
    std::stable_sort(out.begin(), out.end(), [](const ShownRow& a, const ShownRow& b) {
        return a.widget->getPositionY() > b.widget->getPositionY();
    });
    return out;
}

// Folding keeps the ranking's rows in memory and only leaves them out of the layout, so unfolding
// brings them back without a new refresh. Everything below the bar moves, which is why the whole
// list is laid out again.
void MTTProfitInDesk::openOrCloseRank() {
    isopen = !isopen;
    btn_search_open_collect->loadTextures(table::resPath(isopen ? "img_general_collect" : "img_general_open"), "", "");
    layoutList();
}

// ---- figures and the clock ------------------------------------------------------------------------

void MTTProfitInDesk::updateInfo() {
    const Profit* p = store();
    if (!p) return;
    // A positive running time restarts the clock from the store's count, so each refresh with the
    // panel visible also corrects any drift in the local ticking.
    const std::int64_t running = p->running_time.value_or(0);
    writeMatchTime(running);
    // Hidden, the clock waits for the refresh that follows the next opening.
    if (running > 0 && _layer->isVisible()) beginCountDown(running);
    lbl_peo_num->setString(std::to_string(p->playing_player_num.value_or(0)) + "/" +
                           std::to_string(p->signed_up_player_num.value_or(0)));
    lbl_chips_num->setString(std::to_string(chips::amount(p->average_left_chips.value_or(0), "the tournament panel")) +
                             "/" + std::to_string(chips::amount(p->total_chips.value_or(0), "the tournament panel")));
    lbl_money_num->setString(chipText(p->reward_chips));
    lbl_prize_pool->setString(chipText(p->current_jackpot));
    const std::int64_t myRank = p->rank.value_or(0);
    // A rank of zero or less, or a missing one, means no place yet and is shown as a dash.
    lbl_rank_me->setString(myRank > 0 ? std::to_string(myRank) : "-");
    lbl_addon_me->setString(table::textFormat("mtt_rebuy_addon_nums", {p->addon_times.value_or(0)}));
    lbl_rebuy_me->setString(table::textFormat("mtt_rebuy_addon_nums", {p->rebuy_times.value_or(0)}));
    lbl_prize_me->setString(chipText(p->current_jackpot));
    // Exactly one of the two panels is visible; a missing flag counts as not taking part and shows
    // the prize panel.
    const bool takesPart = p->is_participate_in.value_or(false);
    panel_rank->setVisible(takesPart);
    panel_prize->setVisible(!takesPart);
}

// Has to run after the titles and values have been given their texts, since their widths decide
// where each value goes.
void MTTProfitInDesk::updateTopPos() {
    placeAfterTitle(*lbl_peo_num_title, *lbl_peo_num);
    placeAfterTitle(*lbl_chips_num_title, *lbl_chips_num);
    placeAfterTitle(*lbl_money_num_title, *lbl_money_num);
}

void MTTProfitInDesk::writeMatchTime(std::optional<std::int64_t> seconds) {
    lbl_match_time->setString(
        table::textFormat("mtt_lbl_match_time_txt", {Util::getTimeStr(static_cast<double>(seconds.value_or(0)))}));
}

// Counts up despite its name: started at 90, it writes 91 after the first second. It does not
// write the starting value, so updateInfo does that before calling it. A missing or negative time
// leaves the clock stopped.
void MTTProfitInDesk::beginCountDown(std::optional<std::int64_t> seconds) {
    // The previous clock must go first; two running together would both add to _clock, and the
    // time would advance two seconds in each.
    _layer->stopActionByTag(kClockTag);
    _clock.reset();
    if (!seconds || *seconds < 0) return;
    // The cap leaves room for the count to go on growing by one each second without overflowing.
    _clock = std::min(*seconds, kMaxClockSeconds);
    auto tick = eng::CallFunc::create([weak = weak_from_this()] {
        auto self = std::static_pointer_cast<MTTProfitInDesk>(weak.lock());
        if (!self || !self->_clock) return;
        *self->_clock += 1;
        self->writeMatchTime(self->_clock);
    });
    auto clock = eng::RepeatForever::create(eng::Sequence::create(eng::DelayTime::create(1.0f), tick));
    clock->setTag(kClockTag);
    _layer->runAction(clock);
}

// Asks the layer for the action itself rather than testing _clock, and answers false when there is
// no layer.
bool MTTProfitInDesk::isClockRunning() const { return _layer && _layer->getActionByTag(kClockTag) != nullptr; }

// Stops the ticking and forgets the count, while the label keeps its last text. Nothing here
// resumes the clock: it starts again when updateInfo runs with the layer visible and a positive
// running time.
void MTTProfitInDesk::releaseHide() {
    _layer->stopActionByTag(kClockTag);
    _clock.reset();
}

}  // namespace rarov
