// What one page of the hand-record panel shows: the board and its extra runs, one row per player,
// the undealt rest of the board when it was shown to me, the insurance bar and the favourite button.
#include <algorithm>
#include <limits>

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "cache/desk/DeskCmdMap.h"
#include "common/ET.h"
#include "common/EventArgs.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/ui/Button.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Layout.h"
#include "eng/ui/ListView.h"
#include "eng/ui/Text.h"
#include "eng/ui/Widget.h"
#include "modules/game/normalgame/components/Card.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/vokcomponents/InsuranceDetail.h"
#include "modules/game/normalgame/vokcomponents/RecordInDesk.h"
#include "net/Net.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

constexpr const char* kMarkName = "green_bg";
constexpr eng::Color3B kWhite{255, 255, 255};
constexpr eng::Color3B kStripe{31, 31, 39};
constexpr float kTitleFontSize = 28;
// Between a line's title and the board's first card.
constexpr float kTitleRoom = 150;

// Null when there is no runtime or it has no cache, so each caller checks before use. The pointer
// leads into the runtime's cache, so fetch it anew where it is needed rather than keep it.
Record* store() {
    Runtime* r = Runtime::peek();
    return r && r->cache ? &r->cache->record : nullptr;
}

eng::Color4B colour(const char* key, eng::Color3B fallback) { return eng::Color4B(widgets::color(key, fallback), 255); }

// The size of a chip amount, safe for the lowest whole number.
std::int64_t magnitude(std::int64_t n) {
    // Negating the lowest 64-bit value overflows, which is undefined in C++, so that one input
    // gives the highest value instead, one short of the true size.
    if (n == std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::max();
    return n < 0 ? -n : n;
}

// A null widget is skipped, which lets changeStyle pass lookups straight in without checking them.
// The styling itself is left to whoever handles the event on the table bus.
void style(const std::shared_ptr<eng::Node>& widget, const char* key) {
    if (!widget) return;
    TablePokerUpdateWidgetStyleArgs args;
    args.widget = widget;
    args.res_key = StyleKey(std::string(key));
    table::bus().dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(args);
}

// A board line's title, shrunk when it would run into the line's first card.
std::shared_ptr<eng::ui::Text> lineTitle(const std::string& text, float x, float room) {
    auto title = eng::ui::Text::create(text, table::resPath("font1"), kTitleFontSize);
    title->setTextColor(colour("lblTitle_RecordInDesk", {156, 156, 190}));
    title->setAnchorPoint({0, 0.5f});
    title->setPosition(x, RecordInDesk::kLineHeight / 2);
    const float width = title->getContentSize().width;
    // The anchor is the left edge, so shrinking pulls in only the right end. With a room of 150, a
    // title 200 wide gets scale 0.75 and ends 150 after x; a title that fits keeps its full size.
    if (width > room) title->setScale(room / width);
    return title;
}

// An empty value is passed on to the card as it is, and the card is still made visible. The tint
// is not touched here: checkLeftCards sets it after this call and beforCreateCards resets it.
void showCard(CardImageView& card, std::optional<int> value) {
    card.refreshCardValue(value);
    card.setVisible(true);
}

// Decides both a player's group in sortTableFunc and whether insertItem may name the hand type, so
// a change here moves rows as well as labels.
bool hasCards(const RecordRow& row) { return !row.cards.empty() || !row.showcards.empty(); }

}  // namespace

// ---- building and emptying the page view --------------------------------------------------------------------

void RecordInDesk::buildPageView() {
    _pageViewBuilt = true;
    auto line1 = eng::ui::Layout::create();
    line1->setContentSize({kLineWidth, kLineHeight});
    line1->addChild(lineTitle(table::text("record_in_desk_lbl_public"), 15, kTitleRoom));
    const float scale = GC::CARD_SCALE::RECORD_BOARD;
    std::vector<float> xs;
    for (int n = 1; n <= kBoardCards; ++n) {
        auto card = CardImageView::create();
        card->setName("share_card_normal" + std::to_string(n));
        card->setScale(scale);
        const float w = card->getContentSize().width * scale;
        // A double gap between the flop and the turn.
        const float x = n == 1 ? 175 + w / 2 : xs.back() + w + (n == 4 ? 10 : 5);
        xs.push_back(x);
        card->setPosition(x, kLineHeight / 2);
        card->setVisible(false);
        line1->addChild(card);
        _board.push_back(card);
    }
    cardPanelArr[0] = line1;
    for (int r = 2; r <= 3; ++r) {
        auto line = eng::ui::Layout::create();
        line->setName("panPublicMultiCard" + std::to_string(r));
        line->setContentSize({kLineWidth, kLineHeight});
        line->addChild(lineTitle(table::text("record_in_desk_lbl_public" + std::to_string(r)), 30, 2 * kTitleRoom));
        for (int k = 1; k <= 2; ++k) {
            auto card = CardImageView::create();
            card->setName("multiple_card_normal" + std::to_string(k));
            card->setScale(scale);
            card->setPosition(xs[static_cast<std::size_t>(2 + k)], 40);
            card->setVisible(false);
            line->addChild(card);
        }
        line->setVisible(false);
        cardPanelArr[static_cast<std::size_t>(r - 1)] = line;
    }
    for (const auto& line : cardPanelArr) _public->addChild(line);
    for (int i = 0; i < kRowSlots; ++i) _list->pushBackDefaultItem();
    // Taken after the nine pushes so that it holds them all. insertItem indexes this vector
    // directly, and its size is what showPage relies on when it caps the rows at kRowSlots.
    _rows = _list->getItems();
    for (const auto& slot : _rows) slot->setVisible(false);
}

// Returns the page view to a blank one-line board before new data goes in. The row slots are not
// hidden here; showPage fills the ones it needs and hides the rest.
void RecordInDesk::beforCreateCards() {
    if (!_pageViewBuilt) buildPageView();
    for (const auto& line : cardPanelArr) line->setVisible(false);
    // Undealt cards were tinted grey by checkLeftCards, and the same card objects serve the next
    // page, so the tint has to go back to white along with the visibility.
    for (const auto& card : _board) {
        card->setVisible(false);
        card->setColor(widgets::color("pureWhiteColor", kWhite));
    }
    while (auto mark = cardPanelArr[0]->getChildByName(kMarkName)) mark->removeFromParent(true);
    // drawRuns may have made this area two or three lines high for the page before. Back at one
    // line, the three lines stand at y 0, -100 and -200, with the two extra ones hidden.
    _public->setContentSize({kLineWidth, kLineHeight});
    for (std::size_t r = 0; r < cardPanelArr.size(); ++r)
        cardPanelArr[r]->setPositionY(kLineHeight - kLineHeight * static_cast<float>(r + 1));
    updateListViewContentSize();
    // insertItem uses this count as the index of the next slot, so without the reset a new page
    // would carry on after the rows of the last one.
    itemNum = 0;
    changeStyle();
}

// ---- showing a page -----------------------------------------------------------------------------------------

void RecordInDesk::update(const std::any& page) {
    // The pointer form of any_cast gives null for an empty value or one of another type instead of
    // throwing, and showPage takes null as nothing to show.
    const auto* held = std::any_cast<Record::PagePtr>(&page);
    showPage(held ? *held : nullptr);
}

void RecordInDesk::showPage(const Record::PagePtr& page) {
    // This comes before the null check, so even a null page folds an open insurance detail back to
    // the player rows. The board, the rows and the totals then keep what they held.
    clearListviewInsurance();
    if (!page) return;
    beforCreateCards();
    if (!page->record_list.empty()) {
        const auto rows = sortTableFunc(page->record_list);
        const int dealt = drawBoard(rows.front());
        for (const auto& row : rows) {
            // insertItem does not check its slot index, so this stop keeps it inside the nine
            // slots. Players sorted after the ninth are not shown.
            if (itemNum >= kRowSlots) break;
            insertItem(row);
        }
        // Slots past the last player may still hold someone from a longer page, so they are
        // hidden.
        for (std::size_t i = static_cast<std::size_t>(itemNum); i < _rows.size(); ++i) _rows[i]->setVisible(false);
        checkLeftCards(page->rest_cards, page->op_uin, dealt);
        drawRuns(rows.front(), dealt);
        is_collected = page->is_collected;
    } else {
        for (const auto& slot : _rows) slot->setVisible(false);
    }
    totalInsurance = page->insurance_num_one;
    risk_deal = page->risk_deal.value_or(0);
    updateInsuranceBar();
    if (is_collected) updateBtnCollect(*is_collected);

    const float rowHeight = _template->getContentSize().height;
    const bool scrolls = _list->getContentSize().height < rowHeight * static_cast<float>(itemNum);
    _list->setTouchEnabled(scrolls);
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        auto bg = std::dynamic_pointer_cast<eng::ui::Layout>(eng::ui::findWidget(_rows[i], "pan_color_bg"));
        if (!bg) continue;
        // The stripe goes by slot, not by player: the second, fourth, sixth and eighth slots are
        // filled and the first stays plain. The plain ones are set explicitly as well.
        if (i % 2 == 1) {
            bg->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::Solid);
            bg->setBackGroundColor(kStripe);
        } else {
            bg->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::None);
        }
    }
    layoutPageColumn();
    updateListViewContentSize();
    _list->doLayout();
    // A new page starts at its first row instead of the scroll position left by the page before.
    // It comes last because the list must have its final height and layout by then.
    _list->jumpToTop();
}

// Puts my row first, then players with cards to show, then the rest, the last two groups by
// falling net win. For A (-50, cards), B (+200, no cards), me (-10) and C (+30, cards) the result
// is me, C, A, B. Equal wins keep their incoming order, and a missing win counts as 0.
std::vector<RecordRow> RecordInDesk::sortTableFunc(const std::vector<RecordRow>& rows) {
    std::vector<RecordRow> mine, shown, others;
    for (const auto& row : rows) {
        // Only the first row that is mine takes the top place; a second one would be grouped and
        // sorted like any other player's.
        if (table::isMe(row.uin) && mine.empty()) {
            mine.push_back(row);
        } else if (hasCards(row)) {
            shown.push_back(row);
        } else {
            others.push_back(row);
        }
    }
    const auto byNet = [](const RecordRow& a, const RecordRow& b) {
        return a.netwin.value_or(0) > b.netwin.value_or(0);
    };
    std::stable_sort(shown.begin(), shown.end(), byNet);
    std::stable_sort(others.begin(), others.end(), byNet);
    mine.insert(mine.end(), shown.begin(), shown.end());
    mine.insert(mine.end(), others.begin(), others.end());
    return mine;
}

// Fills the next free slot and advances itemNum. The caller must make sure that itemNum is below
// the number of slots. Slots are reused from page to page, so what depends on the row has to be
// set or cleared here, or the previous player's value would stay.
void RecordInDesk::insertItem(const RecordRow& row) {
    const auto& slot = _rows[static_cast<std::size_t>(itemNum)];
    slot->setVisible(true);
    ++itemNum;
    const bool mine = table::isMe(row.uin);
    const int tag = row.tag_type.value_or(0);
    // Another player's buried hand stays closed even if the row carries its cards: no value is
    // read for the card images and no hand type is named. My own buried hand is still shown to me.
    const bool buriedOther = !mine && tag == GC::PLAY_TAG_TYPE::BURIED;
    const auto text = [&](const char* name) { return eng::ui::findWidget<eng::ui::Text>(slot, name); };

    if (auto nick = text("lbl_nick")) {
        nick->setString(Util::getShortNick(table::remarkName(row.openid, row.nick), nick->getFontSize(), 5));
        nick->setTextColor(mine ? colour("lblGoldColor", {255, 192, 0})
                                : colour("lblNickNameColor_RecordInDesk", {153, 153, 153}));
    }
    if (auto profit = text("lbl_profit")) {
        const std::int64_t n = row.netwin.value_or(0);
        if (n == 0) {
            profit->setString(Util::getFormatNumber(n));
            profit->setTextColor(eng::Color4B(kWhite, 255));
        } else if (n < 0) {
            profit->setString(Util::getFormatNumber(n));
            profit->setTextColor(colour("loseColor_RecordInDesk", {255, 97, 97}));
        } else {
            // Only a win needs a sign added; a loss is formatted from the negative number itself.
            // A missing net win is treated as 0 and drawn in white.
            profit->setString("+" + Util::getFormatNumber(n));
            profit->setTextColor(colour("winColor_RecordInDesk", {39, 225, 137}));
        }
    }
    if (auto playTag = text("lbl_play_tag")) playTag->setString(table::text("play_tag_str" + std::to_string(tag)));
    if (auto coin = text("lbl_coin")) {
        const std::int64_t n = row.insurancenum.value_or(0);
        coin->setVisible(n != 0);
        if (n > 0) coin->setString(table::text("risk_insurancewintxt") + Util::getFormatNumber(n));
        // The text in front already tells a loss, so the amount goes in without its sign. A zero
        // or missing amount leaves the label hidden.
        if (n < 0) coin->setString(table::text("risk_insurancelosetxt") + Util::getFormatNumber(magnitude(n)));
    }
    if (auto cardType = text("lbl_card_type")) {
        cardType->setString("");
        cardType->setVisible(false);
        // The name list is looked up at max + 1: 0 or a missing max asks for item 1, while -1
        // gives 0 and is refused by the check below. The sum is made in 64 bits, and the check
        // also keeps a negative number from turning into a huge index.
        const std::int64_t at = static_cast<std::int64_t>(row.max.value_or(0)) + 1;
        if (hasCards(row) && !buriedOther && at > 0) {
            if (auto name = widgets::textItem("string008", static_cast<std::size_t>(at))) {
                cardType->setString(*name);
                cardType->setVisible(true);
            }
        }
    }
    auto desk = table::desk();
    // With no desk at hand two cards are assumed. The clamp limits the lookups to img_card1 to
    // img_card4, whatever the desk reports.
    const int cardCount = std::clamp(desk ? desk->HAND_CARD_NUM : 2, 0, 4);
    for (int i = 1; i <= cardCount; ++i) {
        auto image = eng::ui::findWidget<eng::ui::ImageView>(slot, "img_card" + std::to_string(i));
        if (!image) continue;
        const auto at = static_cast<std::size_t>(i - 1);
        std::optional<int> value;
        if (!buriedOther) {
            // The choice is made per place, not per hand: showcards fills in only where cards is
            // too short. With cards {a} and showcards {b, c} the player gets a and c.
            if (at < row.cards.size()) {
                value = row.cards[at];
            } else if (at < row.showcards.size()) {
                value = row.showcards[at];
            }
        }
        const auto face = Card::faceFile(value);
        // The image is shown whether or not there is a face: res002 stands in when faceFile yields
        // no file.
        image->loadTexture(face ? *face : table::resPath("res002"));
        image->setScale(GC::CARD_SCALE::RECORD_HAND);
        image->setVisible(true);
    }
    if (auto flag = eng::ui::findWidget(slot, "Img_me_flag")) flag->setVisible(mine);
    if (auto head = eng::ui::findWidget(slot, "img_head_bg")) {
        // The slot may still carry the head of the player it showed before, and that has to go
        // before a new one is put in.
        if (auto old = head->getChildByTag(Util::kHeadTag)) old->removeFromParent(true);
        UserHeadOptions options;
        options.url = true;
        options.circle = true;
        options.add = true;
        options.scale = 60;
        Util::updateUserHead(head.get(), row.portrait, row.sex, options);
    }
}

int RecordInDesk::drawBoard(const RecordRow& first) {
    if (first.share_cards.empty()) return 0;
    cardPanelArr[0]->setVisible(true);
    const int dealt = static_cast<int>(std::min<std::size_t>(first.share_cards.size(), kBoardCards));
    for (int i = 0; i < dealt; ++i)
        showCard(*_board[static_cast<std::size_t>(i)], first.share_cards[static_cast<std::size_t>(i)]);
    return dealt;
}

void RecordInDesk::drawRuns(const RecordRow& first, int dealt) {
    const std::size_t runs = std::min<std::size_t>(first.multi_share_cards.size(), 3);
    if (runs == 0) return;
    // The area grows by one line per run and the lines are stacked from the top down. Two runs
    // give a height of 200 with lines at y 100 and 0; three give 300 with lines at 200, 100 and 0.
    const float height = kLineHeight * static_cast<float>(runs);
    _public->setContentSize({kLineWidth, height});
    for (std::size_t r = 0; r < cardPanelArr.size(); ++r)
        cardPanelArr[r]->setPositionY(height - kLineHeight * static_cast<float>(r + 1));
    // Run 1 completes the board on line 1.
    cardPanelArr[0]->setVisible(true);
    // Run 1 carries on from the cards already dealt: with 3 on the board its first card goes to
    // index 3, the turn, and the next to index 4, the river. Anything beyond the fifth place is
    // dropped.
    int at = dealt;
    for (int card : first.multi_share_cards[0].share_card) {
        if (at >= kBoardCards) break;
        showCard(*_board[static_cast<std::size_t>(at++)], card);
    }
    // Runs 2 and 3 stand in the turn and river columns of their own lines.
    for (std::size_t r = 1; r < runs; ++r) {
        const auto& line = cardPanelArr[r];
        line->setVisible(true);
        auto one = std::dynamic_pointer_cast<CardImageView>(line->getChildByName("multiple_card_normal1"));
        auto two = std::dynamic_pointer_cast<CardImageView>(line->getChildByName("multiple_card_normal2"));
        const auto& cards = first.multi_share_cards[r].share_card;
        // beforCreateCards hides the extra lines but not the cards on them, so both are hidden
        // here first. Otherwise a run with one card could show the turn card of an earlier page
        // beside it.
        one->setVisible(false);
        two->setVisible(false);
        if (cards.size() >= 2) {
            showCard(*one, cards[0]);
            showCard(*two, cards[1]);
        } else if (cards.size() == 1) {
            // A run with a single card holds only the river, so it stands in the second column and
            // the turn column stays empty.
            showCard(*two, cards[0]);
        }
    }
}

void RecordInDesk::checkLeftCards(const std::optional<std::vector<int>>& rest, std::optional<std::int64_t> opUin,
                                  int dealt) {
    // The undealt rest is drawn only when the page names me as the one it belongs to and there is
    // at least one card in it.
    if (!rest || !opUin || !table::isMe(opUin) || rest->empty()) return;
    cardPanelArr[0]->setVisible(true);
    const auto grey = widgets::color("lblGreyColor1_RecordInDesk", {155, 155, 155});
    for (int i = dealt; i < kBoardCards; ++i) {
        const auto at = static_cast<std::size_t>(i - dealt);
        auto& card = *_board[static_cast<std::size_t>(i)];
        // The rest starts at the first undealt place: after 3 dealt cards, rest[0] goes to index 3
        // and rest[1] to index 4. If it is shorter than the places left, the others are shown
        // without a value.
        showCard(card, at < rest->size() ? std::optional<int>((*rest)[at]) : std::nullopt);
        card.setColor(grey);
    }
    // The mark of the first undealt card: the whole board, the turn and river, or the river.
    int kind = -1;
    float x = 0;
    const auto cardX = [&](int n) { return _board[static_cast<std::size_t>(n - 1)]->getPositionX(); };
    if (dealt == 0) {
        kind = 0;
        x = (cardX(1) + cardX(5)) / 2;
    } else if (dealt == 3) {
        kind = 2;
        x = (cardX(4) + cardX(5)) / 2;
    } else if (dealt == 4) {
        kind = 1;
        x = cardX(5);
    }
    // With 1, 2 or 5 dealt cards no mark is placed. The return also protects the lookup of
    // _board[dealt] below, which with 5 would be past the end.
    if (kind < 0) return;
    auto mark = eng::ui::ImageView::create();
    mark->loadTexture(table::resPattern("img_left_card", {kind}));
    mark->setName(kMarkName);
    mark->setAnchorPoint({0.5f, 0});
    const auto& first = *_board[static_cast<std::size_t>(dealt)];
    // Takes the lower edge of the card from its centre and scaled height: centre 50, height 120
    // and scale 0.5 give 20. The mark is anchored at its own bottom middle, so it sits on that
    // edge.
    const float bottom = first.getPositionY() - first.getContentSize().height * first.getScaleY() / 2;
    mark->setPosition(x, bottom);
    cardPanelArr[0]->addChild(mark, 10);
}

// ---- the insurance bar and the list heights --------------------------------------------------------------------

void RecordInDesk::updateInsuranceBar() {
    const bool shown = risk_deal != 0;
    _insuranceLabel->setVisible(shown);
    _insuranceCoin->setVisible(shown);
    _insuranceExpand->setVisible(shown);
    if (!shown) return;
    const std::int64_t a = totalInsurance.value_or(0);
    if (a == 0) {
        _insuranceCoin->setVisible(false);
        _insuranceLabel->setString(table::text("record_risk_title"));
    } else {
        _insuranceLabel->setString(table::text("record_in_desk_lbl_insurance"));
        _insuranceCoin->setString(a > 0 ? "+" + Util::getFormatNumber(a) : Util::getFormatNumber(a));
        _insuranceCoin->setTextColor(a > 0 ? colour("winColor_RecordInDesk", {39, 225, 137})
                                           : colour("loseColor_RecordInDesk", {255, 97, 97}));
    }
    // Placed after the label has its text, since the two possible texts differ in width. A label
    // at x 20 and 100 wide puts the amount at 132.
    _insuranceCoin->setPositionX(_insuranceLabel->getPositionX() + _insuranceLabel->getContentSize().width + 12);
}

void RecordInDesk::onInsuranceExpand() {
    isInsuranceExpand = !isInsuranceExpand;
    if (isInsuranceExpand) {
        _insuranceExpandImg->loadTexture(table::resPath("profit_record_collect"));
        // Each opening builds the detail afresh, so the one kept hidden by the last closing is
        // taken out of the column first.
        if (listview_risk) listview_risk->node()->removeFromParent(true);
        listview_risk.reset();
        auto made = getInsuranceDetail();
        if (!made) {
            logw(made.error().reason, TAG);
        } else {
            // The member must be set before the sizing call, which gives the free height to
            // listview_risk and would otherwise leave the new detail unsized.
            listview_risk = *made;
            _column->addChild(listview_risk->node());
            updateListViewContentSize(listview_risk->node());
            _list->setVisible(false);
            listview_risk->node()->setVisible(true);
        }
    } else {
        _insuranceExpandImg->loadTexture(table::resPath("profit_record_open"));
        _list->setVisible(true);
        // Closing only hides the detail; it is dropped at the next opening or when another page is
        // shown.
        if (listview_risk) listview_risk->node()->setVisible(false);
        updateListViewContentSize(_list);
    }
    layoutPageColumn();
}

// Folds the detail away and gives the height back to the rows. The detail is released before the
// sizing call, so only the list is measured there.
void RecordInDesk::clearListviewInsurance() {
    if (listview_risk) {
        listview_risk->node()->removeFromParent(true);
        listview_risk.reset();
    }
    _list->setVisible(true);
    updateListViewContentSize(_list);
    isInsuranceExpand = false;
    _insuranceExpandImg->loadTexture(table::resPath("profit_record_open"));
}

// Shares out the height the fixed panels leave in the window. No target, or the list itself, gives
// all of it to the rows and 0 to the detail; another target does the reverse. Panel heights are
// read at the moment of the call, so it must run again when one changes, as showPage does after
// drawing the runs.
void RecordInDesk::updateListViewContentSize(const std::shared_ptr<eng::Node>& target) {
    float used = 0;
    for (const char* name : {"panel_top", "pan_public", "img_insurance_bg", "panel_record_btn", "panel_tab"})
        if (auto w = refs().find(name)) used += w->getContentSize().height;
    // If the fixed panels need more than the window has, the free height becomes 0 rather than
    // negative.
    const float free = std::max(0.0f, widgets::winSize().height - used);
    const bool rows = !target || target == _list;
    _list->setContentSize({kLineWidth, rows ? free : 0});
    if (listview_risk) listview_risk->setListViewContentSize({kLineWidth, rows ? 0 : free});
    layoutPageColumn();
}

void RecordInDesk::layoutPageColumn() { _column->forceDoLayout(); }

// ---- the favourite ------------------------------------------------------------------------------------------

void RecordInDesk::onCollectTapped() {
    Record* rec = store();
    if (!rec) return;
    const auto [type, sel] = rec->getCurSelTypeAndIndex();
    // With no page selected the index falls back to the page count, which is the last page. The
    // page itself is then looked up under the type of the open tab, so an index past that tab's
    // count ends the tap.
    const std::int64_t index = sel.value_or(rec->getPageCountByType(type));
    const int shown = getCurrentTabRecordType();
    if (index > rec->getPageCountByType(shown)) return;
    // The request asks for the opposite of the present state; an unknown state counts as not
    // collected and asks for 1.
    const int setCollect = is_collected.value_or(0) == 0 ? 1 : 0;
    auto page = rec->getDataByIndex(index, shown);
    if (!page || !page->hand_id) return;
    requestCollectLicensing(*page->hand_id, setCollect);
}

void RecordInDesk::requestCollectLicensing(std::int64_t handId, int setCollect) {
    Runtime& rt = table::rt();
    auto desk = table::desk();
    const auto cmd = desk ? desk->getReqCmd(cache::DeskCmdKey::handsCardCollectCmd) : std::nullopt;
    // Without a command or a connection nothing is sent, and the button is not locked either.
    if (!cmd || !rt.gameNet) return;
    NetRequest req;
    req.cmd = *cmd;
    req.body = {{"collect_name", ""}, {"hand_id", handId}, {"set_collect", setCollect}};
    // The reply may come after the panel is closed, so the callback holds it weakly. It keeps the
    // hand's own id, because the page on view may have changed by then.
    req.callback = [weak = weakSelf(), handId](const NetReply& reply) {
        Record::PagePtr page;
        // The cache is updated before the panel is looked up, so a successful change is kept even
        // when the panel is already gone.
        if (reply.ret == 0)
            if (Record* r = store()) page = r->updateWithOperCollect(reply.model.get(), handId);
        auto self = weak.lock();
        if (!self) return;
        if (reply.ret != 0) {
            table::toast(table::errorText(reply.ret));
            return;
        }
        // If the cache gives back no page, the panel keeps the state it had and the button is
        // redrawn from that.
        if (page) self->is_collected = page->is_collected;
        self->collectLicensingOperSucc(self->is_collected.value_or(0));
    };
    rt.gameNet->send(std::move(req));
    // One request per tap: the button rests a moment before it takes another.
    _collect->setTouchEnabled(false);
    std::weak_ptr<eng::ui::Button> button = _collect;
    // The lock ends after half a second whether or not the reply has come. The button is held
    // weakly so that the pending call does not keep it alive.
    Util::targetDelayRun(_gui.get(), kCollectLock, [button] {
        if (auto b = button.lock()) b->setTouchEnabled(true);
    });
}

// For a confirmed change only. showPage calls updateBtnCollect directly, so turning a page redraws
// the button without a toast.
void RecordInDesk::collectLicensingOperSucc(int state) {
    updateBtnCollect(state);
    flyToast(state);
}

void RecordInDesk::updateBtnCollect(int state) {
    const std::string file = table::resPattern("btn_collectLicensing", {state});
    _collect->loadTextures(file, file, "");
    // Showing the button here means that it appears once a state is known. The state is part of
    // the picture's file name, and one picture serves both the normal and the pressed look.
    _collect->setVisible(true);
}

void RecordInDesk::flyToast(int state) {
    table::toast(table::text(state == 0 ? "games_record_cancelcollect" : "games_record_collected"));
}

// ---- table style -------------------------------------------------------------------------------------------

void RecordInDesk::changeStyle() {
    style(refs().find("panel"), "img_global_bg");
    style(_insuranceBg, "global_bg_title");
    style(refs().find("img_sliderbg"), "img_sliderback");
    for (const auto& slot : _rows) style(eng::ui::findWidget(slot, "Img_me_flag"), "img_me_flag");
}

}  // namespace rarov
