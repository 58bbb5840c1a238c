/*
 * Pages through the recorded hands of a table in two tabs, one per record type, with page buttons,
 * a slider and a page label. The selected page lives in the shared `Record` store, not in the
 * panel; taps, drags and new hands change it there and then go through `loadPage`, which shows a
 * stored page or requests it from the server. A reply is put in the store first and drawn only if
 * its page is still the selected one. `init` has to succeed before the other methods run, since
 * they use the widgets it finds without checking them.
 */
#include "modules/game/normalgame/vokcomponents/RecordInDesk.h"

#include <algorithm>
#include <cmath>

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "cache/desk/DeskCmdMap.h"
#include "common/ET.h"
#include "common/Util.h"
#include "eng/Director.h"
#include "eng/ui/Button.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Layout.h"
#include "eng/ui/ListView.h"
#include "eng/ui/Text.h"
#include "eng/ui/Widget.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/vokcomponents/InsuranceDetail.h"
#include "net/Net.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

// Array slots count from 0 while tab numbers count from 1, so tab 1 uses slot 0 of these tables
// and of `tbTab`.
constexpr const char* kTabNames[2] = {"tab_lab1", "tab_lab2"};
constexpr const char* kTabTexts[2] = {"record_in_desk_tab_lab1", "record_in_desk_tab_lab2"};
// Each tab's empty text is named after the other tab.
constexpr const char* kEmptyTexts[2] = {"recordindesk_empty_myrecord_tips", "recordindesk_empty_deskrecord_tips"};

// Null while there is no runtime or no cache. Methods ask for it afresh instead of keeping the
// pointer, and each handles null itself.
Record* store() {
    Runtime* r = Runtime::peek();
    return r && r->cache ? &r->cache->record : nullptr;
}

void tint(eng::ui::Text& label, const char* key, eng::Color3B fallback) {
    label.setTextColor(eng::Color4B(widgets::color(key, fallback), 255));
}

}  // namespace

// ---- construction ---------------------------------------------------------------------------------------

eng::ErrorOr<void> RecordInDesk::init() {
    ENG_TRY(_gui, table::loadLayout("jsonRecordInDesk"));
    // Set before `findWidgets`, whose error messages begin with it.
    _layoutFile = table::resPath("jsonRecordInDesk");
    itemNum = 0;
    ENG_TRY_VOID(findWidgets());

    refs().text("lbl_title")->setString(table::text("record_in_desk_lbl_title"));
    _insuranceLabel->setString(table::text("record_in_desk_lbl_insurance"));
    for (int i = 0; i < 2; ++i) tbTab[static_cast<std::size_t>(i)].label->setString(table::text(kTabTexts[i]));

    // Both templates are hidden, whichever one `getDefaultItem` returns as the list's model; a
    // layout may lack one of them.
    for (const char* name : {"item", "item_omaha"})
        if (auto t = refs().find(name)) t->setVisible(false);
    _template = getDefaultItem();
    if (!_template) return eng::fail(_layoutFile + ": the panel has no row template");
    _list->setItemModel(_template);
    _insuranceLabel->setVisible(false);
    _insuranceCoin->setVisible(false);
    _insuranceExpand->setVisible(false);
    _emptyImg->setVisible(false);
    _emptyLab->setVisible(false);

    // The tab comes first: placing the slider can write a page to the store under
    // `getCurrentTabRecordType()`, which depends on the tab chosen here. Neither call loads a
    // page.
    initRecordTab();
    initChoseRecordData();
    _collect->setVisible(false);
    changeStyle();

    // A touch that ends beside the panel closes it; the panel itself keeps its touches.
    _gui->setTouchEnabled(true);
    // The handlers hold the panel weakly, because the panel owns the widgets that own the
    // handlers; a strong reference would form a cycle and keep it alive.
    _gui->addTouchEventListener(
        eng::bindWeak(weakSelf(), [](RecordInDesk& p, eng::ui::Widget*, eng::ui::TouchEventType t) {
            if (t == eng::ui::TouchEventType::Ended) p.closePanel();
        }));
    _collect->addClickEventListener(
        eng::bindWeak(weakSelf(), [](RecordInDesk& p, eng::ui::Widget*) { p.onCollectTapped(); }));
    _insuranceExpand->addClickEventListener(
        eng::bindWeak(weakSelf(), [](RecordInDesk& p, eng::ui::Widget*) { p.onInsuranceExpand(); }));
    _slider->addTouchEventListener(eng::bindWeak(
        weakSelf(),
        [](RecordInDesk& p, eng::ui::Widget*, eng::ui::TouchEventType t) { p.onSliderTouch(static_cast<int>(t)); }));
    // Opens the page buttons, which `recordBtnHandler` ignores while this is false.
    isCanClickPage = true;
    isInsuranceExpand = false;
    return {};
}

eng::ErrorOr<void> RecordInDesk::findWidgets() {
    const auto r = refs();
    // Some of these names are later looked up and used with no null check, such as the two slider
    // end points in `initRecordSlider`, so a layout without them must fail here.
    ENG_TRY_VOID(r.needAll({"panel", "lbl_title", "panel_top", "panel_tab", "panel_record_btn", "btn_record1",
                            "btn_record2", "btn_record3", "btn_record4", "point_slider_start", "point_slider_end",
                            "img_sliderbg", "img_insurance_expand"}));
    for (int i = 0; i < 2; ++i) {
        Tab& t = tbTab[static_cast<std::size_t>(i)];
        ENG_TRY(t.label, r.need<eng::ui::Text>(kTabNames[i]));
        t.selected = eng::ui::findWidget(t.label, "selected_img");
        if (!t.selected) return eng::fail(_layoutFile + ": '" + kTabNames[i] + "' needs the widget 'selected_img'");
        // The first tab is tied to the desk's records and the second to the player's own; page
        // counts, selections and requests take their type from here.
        t.recordType = i == 0 ? Record::deskRecordType : Record::myRecordType;
        t.label->setTouchEnabled(true);
    }
    // Widget names count from 1 and slots from 0: `btn_record1` goes to slot 0.
    for (int n = 1; n <= kPageButtons; ++n)
        _pageButtons[static_cast<std::size_t>(n - 1)] = r.find("btn_record" + std::to_string(n));
    ENG_TRY(lblPage, r.need<eng::ui::Text>("lbl_page"));
    ENG_TRY(_slider, r.need("btn_slider"));
    ENG_TRY(_emptyImg, r.need("empty_no_game_img"));
    ENG_TRY(_emptyLab, r.need<eng::ui::Text>("empty_no_game_lab"));
    ENG_TRY(_list, r.need<eng::ui::ListView>("listview"));
    ENG_TRY(_column, r.need<eng::ui::Layout>("panel_vertical_line"));
    ENG_TRY(_public, r.need<eng::ui::Layout>("pan_public"));
    ENG_TRY(_insuranceBg, r.need("img_insurance_bg"));
    ENG_TRY(_insuranceLabel, r.need<eng::ui::Text>("lbl_insurance"));
    ENG_TRY(_insuranceCoin, r.need<eng::ui::Text>("lbl_insurancecoin"));
    ENG_TRY(_insuranceExpand, r.need<eng::ui::Button>("btn_insurance_expand"));
    // The check above proves only that the name exists; this one also needs it to lie inside the
    // button and be a picture.
    _insuranceExpandImg = eng::ui::findWidget<eng::ui::ImageView>(_insuranceExpand, "img_insurance_expand");
    if (!_insuranceExpandImg) return eng::fail(_layoutFile + ": 'img_insurance_expand' is not a picture");
    ENG_TRY(_collect, r.need<eng::ui::Button>("btn_collectLicensing"));
    return {};
}

std::shared_ptr<eng::Node> RecordInDesk::node() { return _gui; }

void RecordInDesk::remove() {
    if (_gui) _gui->removeFromParent(true);
}

std::shared_ptr<eng::ui::Widget> RecordInDesk::widget(const std::string& name) const { return refs().find(name); }

eng::ErrorOr<std::shared_ptr<InsuranceDetail>> RecordInDesk::getInsuranceDetail() {
    return InsuranceDetail::create<InsuranceDetail>(*this);
}

std::shared_ptr<eng::ui::Widget> RecordInDesk::getDefaultItem() { return refs().find("item"); }

// Any index other than 2 counts as the first tab, so the result is valid even before a tab is
// selected.
int RecordInDesk::getCurrentTabRecordType() const {
    return tbTab[static_cast<std::size_t>(currentTabIndex == 2 ? 1 : 0)].recordType;
}

// ---- tabs -------------------------------------------------------------------------------------------------

void RecordInDesk::initRecordTab() {
    // Opens on the tab whose type the store last had selected, or on the desk's records when there
    // is no store.
    Record* rec = store();
    const int type = rec ? rec->getCurSelTypeAndIndex().first : Record::deskRecordType;
    selectTab(type == Record::deskRecordType ? 1 : 2);
    for (int i = 1; i <= 2; ++i)
        tbTab[static_cast<std::size_t>(i - 1)].label->addClickEventListener(
            eng::bindWeak(weakSelf(), [i](RecordInDesk& p, eng::ui::Widget*) { p.onTabTapped(i); }));
}

// Changes only the look and `currentTabIndex`, which must be 1 or 2. The store's selected type is
// left alone, so `onTabTapped` sets that itself.
void RecordInDesk::selectTab(int index) {
    for (int i = 1; i <= 2; ++i) {
        Tab& t = tbTab[static_cast<std::size_t>(i - 1)];
        const bool on = i == index;
        t.selected->setVisible(on);
        if (on) {
            tint(*t.label, "lblGreyColor_RecordInDesk2", {145, 255, 237});
        } else {
            tint(*t.label, "lblGreyColor_RecordInDesk", {63, 154, 139});
        }
    }
    currentTabIndex = index;
    showEmptyMarks(index);
}

void RecordInDesk::showEmptyMarks(int index) {
    Record* rec = store();
    const int type = tbTab[static_cast<std::size_t>(index - 1)].recordType;
    // A missing store counts as empty. The text is replaced only when it is about to be seen.
    const bool empty = !rec || rec->getPageCountByType(type) == 0;
    _emptyImg->setVisible(empty);
    _emptyLab->setVisible(empty);
    if (empty) _emptyLab->setString(table::text(kEmptyTexts[index - 1]));
}

void RecordInDesk::onTabTapped(int index) {
    if (index == currentTabIndex) return;
    Record* rec = store();
    // Checked before `selectTab`, so that without a store the highlight stays on the old tab.
    if (!rec) return;
    selectTab(index);
    const int type = getCurrentTabRecordType();
    // Must precede `initChoseRecordData`, which reads the type back from the store to find the
    // page count and selection.
    rec->setCurSelTypeAndIndex(type);
    initChoseRecordData();
    // Read after `initChoseRecordData`, which has already selected the latest page if the tab had
    // none. With 12 pages and no selection this gives 12.
    const auto sel = rec->getSelIndexByType(type);
    const std::int64_t count = rec->getPageCountByType(type);
    // The tab has no hands, so the rows and insurance widgets left by the other tab are cleared
    // here; no page load will replace them.
    if (!sel && count == 0) {
        beforCreateCards();
        _insuranceLabel->setVisible(false);
        _insuranceCoin->setVisible(false);
        _insuranceExpand->setVisible(false);
        for (const auto& slot : _rows) slot->setVisible(false);
        return;
    }
    const std::int64_t at = sel.value_or(count);
    if (at == 0) return;
    loadPage(at, type, Loader::Tab);
}

// ---- page label and page buttons ---------------------------------------------------------------------------

void RecordInDesk::setPageLabel(std::int64_t index, std::int64_t count) {
    lblPage->setString(std::to_string(index) + "/" + std::to_string(count));
}

void RecordInDesk::initChoseRecordData() {
    for (int n = 1; n <= kPageButtons; ++n) {
        const auto& b = _pageButtons[static_cast<std::size_t>(n - 1)];
        if (!b) continue;
        b->addClickEventListener(eng::bindWeak(weakSelf(), [n](RecordInDesk& p, eng::ui::Widget*) {
            if (p.totalPage <= 1) return;
            p.recordBtnHandler(n);
        }));
    }
    Record* rec = store();
    const int type = rec ? rec->getCurSelTypeAndIndex().first : Record::deskRecordType;
    totalPage = rec ? rec->getPageCountByType(type) : 0;
    // With no selection the latest page is taken: 12 pages give the label "12/12". An index of 0
    // means there is nothing to select and is not written to the store.
    const std::int64_t index = rec ? rec->getSelIndexByType(type).value_or(totalPage) : 0;
    if (rec && index != 0) rec->setSelIndexByType(index, type);
    setPageLabel(index, totalPage);
    initRecordSlider();
}

void RecordInDesk::recordBtnHandler(int button) {
    Record* rec = store();
    // The lock drops taps made while an earlier button's page is still awaited.
    if (totalPage <= 1 || !isCanClickPage || !rec) return;
    const auto [type, sel] = rec->getCurSelTypeAndIndex();
    if (!sel) return;
    const std::int64_t s = *sel;
    std::int64_t target = 0;
    // The buttons go to the first, previous, next and last page. At either end the two that lead
    // outwards return early, before the lock is taken.
    switch (button) {
    case 1:
        if (s - 1 <= 0) return;
        target = 1;
        break;
    case 2:
        if (s - 1 <= 0) return;
        target = s - 1;
        break;
    case 3:
        if (s + 1 > totalPage) return;
        target = s + 1;
        break;
    case 4:
        if (s + 1 > totalPage) return;
        target = totalPage;
        break;
    default: return;
    }
    isCanClickPage = false;
    // Stored before loading, because `isSelection` compares the reply with this value and would
    // otherwise discard the page.
    rec->setSelIndexByType(target, type);
    loadPage(target, type, Loader::PageButton);
}

// ---- slider -----------------------------------------------------------------------------------------------

void RecordInDesk::initRecordSlider() {
    Record* rec = store();
    // 0: nothing selected.
    std::int64_t s = 0;
    if (rec)
        if (auto sel = rec->getSelIndexByType(rec->getCurSelTypeAndIndex().first)) s = *sel;
    // Pages count from 1, so the range starts at 1 once something is selected. With page 5 of 12
    // selected, `carryMin` is 1, `carryOff` is 11, and the thumb goes to 4/11 of the track.
    carryMin = s >= 1 ? 1 : 0;
    carryMax = totalPage;
    carryOff = carryMax - carryMin;
    carry_limit = 1;
    posxStart = refs().find("point_slider_start")->getPositionX();
    posxEnd = refs().find("point_slider_end")->getPositionX();
    posxOff = posxEnd - posxStart;
    posxSlider = _slider->getPositionX();
    // With at most one page to choose from there is no span to divide by, so the thumb rests at
    // the end and takes no touches.
    if (carryOff <= 0) {
        _slider->setTouchEnabled(false);
        selectToPercent(1);
    } else {
        _slider->setTouchEnabled(true);
        selectToPercent(static_cast<double>(s - carryMin) / static_cast<double>(carryOff));
    }
}

double RecordInDesk::caculatePercent(double p) const {
    if (carryOff <= 0) return 1;
    const double v = p * static_cast<double>(carryOff) + static_cast<double>(carryMin);
    double w = std::floor(v);
    // From .51 up the thumb takes the next page; exactly half way stays.
    if (std::floor((v - w) * 100) > 50) w += 1;
    return (w - static_cast<double>(carryMin)) / static_cast<double>(carryOff);
}

void RecordInDesk::selectToPercent(double p) {
    p = std::clamp(p, 0.0, 1.0);
    if (carryOff <= 0) p = 1;
    m_percent = p;
    // Turns the snapped fraction back into a page number. For page 5 of 12, 4/11 times 12 is 4.36,
    // rounded up to 5; page 1 gives 0 and is lifted to `carryMin`. The small tolerance keeps a
    // product a hair above a whole number, through floating-point error, from being rounded up to
    // the next page.
    const double product = caculatePercent(p) * static_cast<double>(carryMax);
    const double whole = std::floor(product);
    auto k = static_cast<std::int64_t>((product - whole) * 100000 < 1 ? whole : std::ceil(product));
    if (k >= carryMax) k = carryMax;
    if (k <= carryMin) k = carryMin;
    // Reaching another page cancels the pending delayed load, so the rest period starts again for
    // the new page. The new selection is stored at once, though nothing is loaded here.
    if (k != prevChipSelected) {
        prevChipSelected = k;
        Util::targetStopDelayRun(_gui.get(), kDragTimerTag);
        actionTag.reset();
        isIntvMoveSlider = false;
        if (Record* rec = store(); rec && k != 0) rec->setSelIndexByType(k, getCurrentTabRecordType());
    }
    // Only a drag updates the label from here; other callers write it themselves.
    if (isCanShowCurrentPage) setPageLabel(k, totalPage);
    // The thumb follows the finger unsnapped; only the page snaps.
    _slider->setPositionX(static_cast<float>(m_percent) * posxOff + posxStart);
}

// Besides moving the thumb this can change the stored selection, through `selectToPercent`.
void RecordInDesk::placeThumbAtPage(std::int64_t index) {
    if (carryOff <= 0) {
        selectToPercent(1);
        return;
    }
    selectToPercent(static_cast<double>(index - carryMin) / static_cast<double>(carryOff));
}

void RecordInDesk::onSliderTouch(int event) {
    using T = eng::ui::TouchEventType;
    switch (static_cast<T>(event)) {
    case T::Began:
        isCanShowCurrentPage = true;
        // The thumb's and the finger's starting places are both kept, so the thumb moves by the
        // finger's offset instead of jumping under it.
        posxSlider = _slider->getPositionX();
        posBeganX = _slider->getTouchBeganPosition().x;
        isIntvMoveSlider = false;
        break;
    case T::Moved: {
        isIntvMoveSlider = true;
        if (posxOff == 0) return;
        const std::int64_t before = prevChipSelected;
        // With a track from 20 to 220, a thumb at 100 and a finger moved 20 to the right, this is
        // (100 + 20 - 20) / 200 = 0.5.
        selectToPercent((posxSlider + (_slider->getTouchMovePosition().x - posBeganX) - posxStart) / posxOff);
        Record* rec = store();
        const auto sel = rec ? rec->getSelIndexByType(rec->getCurSelTypeAndIndex().first) : std::nullopt;
        // A load is scheduled only when this move changed the page and no timer is pending.
        // `selectToPercent` has just lowered `isIntvMoveSlider`, so a further move has to raise it
        // before the timer will load.
        if (sel != before && !actionTag) {
            actionTag = kDragTimerTag;
            Util::targetDelayRun(_gui.get(), kDragRest,
                                 eng::bindWeak(weakSelf(),
                                               [](RecordInDesk& p) {
                                                   // A thumb held still on its page waits for the release.
                                                   if (!p.isIntvMoveSlider) return;
                                                   p.afterBtnHandler();
                                                   p.actionTag.reset();
                                               }),
                                 kDragTimerTag);
        }
        break;
    }
    case T::Ended:
    case T::Canceled:
        posxSlider = _slider->getPositionX();
        // The release snaps the thumb to its page. The label flag is lowered only afterwards, so
        // this last step still updates the label.
        selectToPercent(caculatePercent(m_percent));
        isCanShowCurrentPage = false;
        afterBtnHandler();
        // Lowered after the load, so that a timer still pending from the drag finds it false and
        // does not load the page again.
        isIntvMoveSlider = false;
        break;
    }
}

// Loads whatever page the store has selected now, so a delayed call gets the page reached last,
// not the one that started the timer.
void RecordInDesk::afterBtnHandler() {
    Record* rec = store();
    if (!rec) return;
    const auto [type, sel] = rec->getCurSelTypeAndIndex();
    if (!sel || *sel == 0) return;
    loadPage(*sel, type, Loader::Slider);
}

// ---- the page loader --------------------------------------------------------------------------------------

bool RecordInDesk::isSelection(std::int64_t index, int type) const {
    Record* rec = store();
    if (!rec || type != getCurrentTabRecordType()) return false;
    // No selection stands for the latest page: with 12 pages and none selected, only index 12
    // matches.
    return rec->getSelIndexByType(type).value_or(rec->getPageCountByType(type)) == index;
}

void RecordInDesk::loadPage(std::int64_t index, int type, Loader user) {
    Record* rec = store();
    if (!rec) return;
    if (auto page = rec->getDataByIndex(index, type)) {
        // Tab changes and new hands have set the label before coming here. The thumb is moved only
        // for page buttons, as a drag has already placed it.
        if (user == Loader::PageButton || user == Loader::Slider) setPageLabel(index, totalPage);
        if (user == Loader::PageButton) placeThumbAtPage(index);
        showPage(page);
        if (user == Loader::PageButton) isCanClickPage = true;
        return;
    }
    Runtime& rt = table::rt();
    auto desk = table::desk();
    const auto cmd = desk ? desk->getReqCmd(cache::DeskCmdKey::gameLastRecordCmd) : std::nullopt;
    if (!cmd || !rt.gameNet) {
        // No reply will come to release the lock, so it is released here; otherwise the page
        // buttons would stay dead.
        if (user == Loader::PageButton) isCanClickPage = true;
        return;
    }
    NetRequest req;
    req.cmd = *cmd;
    req.body = {{"hands_index", index}, {"hand_type", type}};
    // Holds the panel weakly, since it may be gone when the reply comes, and remembers the table,
    // since the store may have moved on to another one by then.
    req.callback = [weak = weakSelf(), index, type, user, deskId = rec->desk_id](const NetReply& reply) {
        // A page that came is kept for the table it was asked at, even when nobody looks.
        Record* r = store();
        Record::PagePtr got;
        if (reply.ret == 0 && r && r->desk_id == deskId) got = r->updateWithData(reply.model.get(), true, type, index);
        auto self = weak.lock();
        if (!self) return;
        self->onPageReply(reply, index, type, user, got);
    };
    rt.gameNet->send(std::move(req));
}

void RecordInDesk::onPageReply(const NetReply& reply, std::int64_t index, int type, Loader user,
                               const Record::PagePtr& got) {
    // Released before the early returns below, so a failed or outdated reply cannot leave the page
    // buttons locked.
    if (user == Loader::PageButton) isCanClickPage = true;
    if (reply.ret != 0) {
        table::toast(table::errorText(reply.ret));
        return;
    }
    // A late reply for a page no longer selected stays in the store and is not shown.
    if (!got || !isSelection(index, type)) return;
    if (user == Loader::PageButton || user == Loader::Slider) setPageLabel(index, totalPage);
    if (user == Loader::PageButton) placeThumbAtPage(index);
    showPage(got);
}

// ---- new hands and closing ---------------------------------------------------------------------------------

void RecordInDesk::updatePageCounts() {
    Record* rec = store();
    if (!rec) return;
    const int type = getCurrentTabRecordType();
    const std::int64_t n = rec->getPageCountByType(type);
    const auto s = rec->getSelIndexByType(type);
    const std::int64_t old = totalPage;
    // With no pages yet the label, slider and empty marks stay as they are.
    if (n <= 0) return;
    std::int64_t k = 1;
    if (n == 1) {
        totalPage = 1;
        // A panel opened with nothing selected has a range starting at 0; the first hand moves
        // that start to 1.
        carryMin = 1;
        setPageLabel(1, 1);
    } else {
        totalPage = n;
        // Only a reader of the latest hand (or of nothing) follows the new one.
        k = !s || *s + 1 == n ? n : *s;
        setPageLabel(k, n);
        carryMax = n;
        carryOff = n - carryMin;
        if (carryOff > 0) _slider->setTouchEnabled(true);
        // Needed even when the page stays the same, because the span has grown: page 5 moves from
        // 4/10 of the track to 4/11. It uses the `carryOff` set just above.
        placeThumbAtPage(k);
    }
    _emptyImg->setVisible(false);
    _emptyLab->setVisible(false);
    // `k` differs from the old selection only when it is the newest page, so `n` is the page to
    // load. A reader who stayed on an older hand triggers no request.
    if (old < totalPage && k != s) loadPage(n, type, Loader::NewHand);
}

void RecordInDesk::closePanel() {
    // Only announces the wish to close; taking the panel off its parent is left to `remove`.
    table::bus().dispatch<ET::REMOVE_VIEW_RECORD_IN_DESK>();
    table::playEffect("BTN");
}

}  // namespace rarov
