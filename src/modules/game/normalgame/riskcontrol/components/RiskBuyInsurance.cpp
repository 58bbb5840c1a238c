/*
 * Runs the insurance purchase panel, where the player picks outs, sets an amount by slider, track
 * tap or preset, and then buys or declines. A change goes into `_rules`, the RiskPremium that does
 * the arithmetic; showAmounts and placeKnob then redraw from it, and sendSeletedCard reports the
 * new state to the server. A selection relayed from another player is painted by
 * showInsuranceAction instead. For the deciding player `d_ValueArr` holds the selected card values
 * and must match the marks on the cards. Once `_ended` is set, by a decision or the time-out,
 * selection and amount no longer change.
 */
#include "modules/game/normalgame/riskcontrol/components/RiskBuyInsurance.h"

#include <algorithm>
#include <cmath>

#include "cache/desk/Desk.h"
#include "common/Display.h"
#include "common/ET.h"
#include "common/EventArgs.h"
#include "common/Util.h"
#include "eng/ui/CheckBox.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/ListView.h"
#include "eng/ui/Text.h"
#include "framework/Functions.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/Card.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/riskcontrol/components/RiskConstant.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace RC = RiskConstant;

namespace {

constexpr float kMarkScale = 1.5f;
// Lower limit of the shrinking in `fit`: the loop ends here even if the text is still too wide.
constexpr float kMinFont = 10;

// The cast drops the fraction instead of rounding, so 12.9 is shown as 12.
std::string chips(double amount) { return Util::getFormatNumber(static_cast<std::int64_t>(amount)); }

// Shrinks a label one font step at a time until it fits the width.
void fit(const std::shared_ptr<eng::ui::Text>& label, const std::string& text, float width, float size) {
    if (!label) return;
    // Back to the full size on each call, or a short text after a long one would stay small.
    label->setFontSize(size);
    label->setString(text);
    while (label->getContentSize().width > width && label->getFontSize() > kMinFont)
        label->setFontSize(label->getFontSize() - 1);
}

void tint(const std::shared_ptr<eng::ui::Widget>& w, bool on) {
    if (w) w->setColor(on ? RC::WHITE : RC::DEEPGRAY);
}

bool contains(const std::vector<int>& values, int v) {
    return std::find(values.begin(), values.end(), v) != values.end();
}

}  // namespace

bool RiskBuyInsurance::mustBuy() const { return offer()->buy_all_outs.value_or(0) == RC::MUSTBUY; }

// The visibility of the mark is the card's selected state; a card without a mark child counts as
// not selected.
bool RiskBuyInsurance::isMarked(const Card& card) {
    auto m = card.getChildByTag(CARDTAG);
    return m && m->isVisible();
}

eng::ErrorOr<void> RiskBuyInsurance::initUI() {
    ENG_TRY_VOID(loadGui("risk_New_BuyInsuranceJson"));
    // Made after loadGui, because it looks the widgets up in `gui`.
    table::LayoutRefs refs(gui, guiFile);
    ENG_TRY_VOID(findBaseWidgets());
    ENG_TRY(btn_slider, refs.need("btn_slider"));
    ENG_TRY(panel_switch, refs.need("panel_switch"));
    ENG_TRY(btn_baoben, refs.need("btn_baoben"));
    ENG_TRY(btn_dengli, refs.need("btn_dengli"));
    ENG_TRY(choose, refs.need("choose"));
    ENG_TRY(btn_sure, refs.need("btn_sure"));
    ENG_TRY(btn_othermethod, refs.need("btn_othermethod"));
    ENG_TRY(btn_zhijiefapai, refs.need("btn_zhijiefapai"));
    ENG_TRY(panelbuttom3, refs.need("panelbuttom3"));
    ENG_TRY(checkbox, refs.need<eng::ui::CheckBox>("checkbox"));
    ENG_TRY(lbl_payrate, refs.need<eng::ui::Text>("lbl_payrate"));
    ENG_TRY(lbl_putinmoney, refs.need<eng::ui::Text>("lbl_putinmoney"));
    ENG_TRY(lbl_paymoney, refs.need<eng::ui::Text>("lbl_paymoney"));
    ENG_TRY(lbl_twicecoin, refs.need<eng::ui::Text>("lbl_twicecoin"));
    ENG_TRY(lbl_thridcoin, refs.need<eng::ui::Text>("lbl_thridcoin"));
    ENG_TRY(lbl_surecoin, refs.need<eng::ui::Text>("lbl_surecoin"));
    ENG_TRY(lbl_outstips, refs.need<eng::ui::Text>("lbl_outstips"));
    ENG_TRY(lbl_wait, refs.need<eng::ui::Text>("lbl_wait"));
    // Checked here so that later lookups can rely on them: the slider's end points below are used
    // without a null check.
    ENG_TRY_VOID(refs.needAll({"main_panel", "paneltop", "buttom_panel", "panel_publiccard", "scrollview_outs_equals",
                               "panel_outs_equals", "pannellead", "panelother", "panel_outs", "panel_equals",
                               "hand_card_layer", "img_cointime", "lbl_delay_time", "point_slider_start",
                               "point_slider_end", "lbl_deletpingfen", "lbl_saybaoben", "lbl_saydenglil", "lbl_sure"}));
    auto desk = table::desk();
    if (auto caption = refs.text("lbl_delay_time"))
        caption->setString(
            table::textFormat("insurance_delay_time", {desk ? desk->getInsuranceDelayTime().value_or(0) : 0}));
    // The track is kept as a start and a length, and the knob stands at start plus fraction times
    // length. With end points at 100 and 500, a fraction of 0.25 puts it at 200.
    _start = refs.find("point_slider_start")->getPositionX();
    _length = refs.find("point_slider_end")->getPositionX() - _start;
    const auto info = offer();
    if (isReadOnly()) {
        for (const auto& w : {btn_CostTime, btn_baoben, btn_dengli, btn_othermethod, btn_sure, panelbuttom3})
            w->setVisible(false);
        // The knob lies on the track, so the copy keeps the track in sight but out of reach.
        panel_switch->setTouchEnabled(false);
        btn_slider->setTouchEnabled(false);
        lbl_wait->setVisible(true);
        const eng::Color3B wait = widgets::color("lblTitle_RecordInDesk", eng::Color3B{156, 156, 190});
        lbl_wait->setTextColor(eng::Color4B{wait.r, wait.g, wait.b, 255});
        Display::get().labelWaitingAction(lbl_wait->getVirtualRenderer(), table::text("risk_waittingbuyinsurance"));
    } else {
        if (info->equal_outs_list.empty()) panelbuttom3->setVisible(false);
        // When every out is also a tie out, ticking the box would leave nothing selected, so it is
        // locked from the start.
        if (!info->equal_outs_list.empty() && info->equal_outs_list.size() == info->outs_cards_list.size()) {
            checkbox->setTouchEnabled(false);
            panelbuttom3->setColor(RC::DEEPGRAY);
        }
        lbl_wait->setVisible(false);
        showDelayPrice();
        onlyOneWayHandler();
    }
    // Shown in both modes, as decline for the player and as back on a read-only copy. choseAll may
    // hide it later, since initEvent runs after this.
    btn_zhijiefapai->setVisible(true);
    return {};
}

void RiskBuyInsurance::onlyOneWayHandler() {
    auto desk = table::desk();
    const auto info = offer();
    bool hide = mustBuy() || isReadOnly();
    if (desk) {
        // Exactly one of the three ways is on, so there is no other method to offer: 1, 0, 0 hides
        // the button and 1, 1, 0 does not. The separate limits reject sums such as 2, -1, 0.
        const int a = desk->getInsurance().value_or(0), b = desk->getNeedProtocolpool().value_or(0),
                  c = desk->getNeedMultipleCard().value_or(0);
        hide = hide || (a + b + c == 1 && a <= 1 && b <= 1 && c <= 1);
    }
    // The button is also pointless when the offer allows neither dividing nor several runs.
    hide = hide || (info->can_divide.value_or(0) == 0 && info->can_multi_card.value_or(0) == 0);
    btn_othermethod->setVisible(!hide);
    btn_othermethod->setTouchEnabled(!hide);
    if (!hide) btn_othermethod->setColor(RC::WHITE);
}

void RiskBuyInsurance::initLocalUITxt() {
    table::LayoutRefs refs(gui, guiFile);
    // Pairs of widget name and text key; a name that is not found is skipped. The last caption
    // depends on the mode, because that button only leaves a read-only copy.
    const std::pair<const char*, const char*> texts[] = {
        {"title", "buyinsurance_a"},
        {"lbl_timetips", "struddle_tip_desc_7"},
        {"lbl_publiccard", "record_in_desk_lbl_public"},
        {"lbl_deletpingfen", "newrisk_delpingfen"},
        {"lbl_peilv", "stringpeilv1"},
        {"lbl_toubao2", "newrisk_puinmoney"},
        {"lbl_peifu2", "newrisk_paymoney"},
        {"lbl_saybaoben", "newrisk_baoben"},
        {"lbl_saydenglil", "newrisk_dengli"},
        {"lbl_sure", "newrisk_suretobuy"},
        {"lbl_othermethod", "newrisk_othermethod"},
        {"lbl_zhijiefapai", isReadOnly() ? "newrisk_back" : "play_now"}};
    for (const auto& [widget, key] : texts)
        if (auto t = refs.text(widget)) t->setString(table::text(key));
    for (const char* name : {"lbl_saybaoben", "lbl_saydenglil"})
        if (auto t = refs.text(name)) t->setFontSize(21);
}

void RiskBuyInsurance::initData() {
    // The base writes plain totals into the two count labels; recount below replaces them with
    // selected and total.
    RiskBase::initData();
    const auto info = offer();
    auto desk = table::desk();
    RiskPremium::Offer o;
    o.pot = static_cast<double>(potOf(*info).value_or(0));
    o.stake = static_cast<double>(info->bet_chips.value_or(0));
    o.mustBuy = mustBuy();
    // A minimum applies only when buying is compulsory; otherwise it is 0.
    o.carryMin = o.mustBuy ? static_cast<double>(info->min_buy_gold.value_or(0)) : 0;
    // Left unset when the server sends no maximum, since a 0 would read as a limit.
    if (info->max_buy_gold) o.serverMax = static_cast<double>(*info->max_buy_gold);
    o.totalOuts = static_cast<int>(info->outs_cards_list.size());
    if (info->baoben_buy_gold) o.baoben = static_cast<double>(*info->baoben_buy_gold);
    if (info->dengli_buy_gold) o.dengli = static_cast<double>(*info->dengli_buy_gold);
    // The callbacks ask the desk at the time of use and hold it weakly. Once it is gone they
    // answer with odds of 0 and an empty board.
    std::weak_ptr<cache::Desk> weakDesk = desk;
    _rules = std::make_unique<RiskPremium>(
        o,
        [weakDesk](int n) {
            auto d = weakDesk.lock();
            return d ? d->getOddsByOuts(n) : 0.0;
        },
        [weakDesk] {
            auto d = weakDesk.lock();
            return d ? static_cast<int>(d->getShareCards().size()) : 0;
        });
    fit(lbl_putinmoney, "0", 170, 30);
    fit(lbl_paymoney, "0", 228, 30);
    fit(lbl_surecoin, "0", 90, 24);
    fit(lbl_twicecoin, chips(static_cast<double>(info->baoben_buy_gold.value_or(0))), 120, 24);
    fit(lbl_thridcoin, chips(static_cast<double>(info->dengli_buy_gold.value_or(0))), 112, 24);
    _rules->intSlider();

    onlyOutCardsArr = createCardsByLayoutData(widgetNamed("panel_outs"), info->only_Out_list);
    equalCardsArr = createCardsByLayoutData(widgetNamed("panel_equals"), info->equal_outs_list);
    createHandCards();
    createPublicCards();
    // Cards take no taps on a read-only copy or when all buying is compulsory, as the selection is
    // then not the player's to change.
    const bool takesTaps = !isReadOnly() && !mustBuy();
    std::weak_ptr<RiskBuyInsurance> weak = std::static_pointer_cast<RiskBuyInsurance>(shared_from_this());
    for (auto* group : {&onlyOutCardsArr, &equalCardsArr}) {
        for (const auto& card : *group) {
            auto m = eng::ui::ImageView::create(widgets::resPath("risk_newdangercardbg"));
            m->setTag(CARDTAG);
            m->setScale(kMarkScale);
            const eng::Size size = card->getContentSize();
            // The mark starts at the card's right edge: for a card 80 wide and a mark 20 wide, its
            // centre is at 80 + 15 = 95 and it spans 80 to 110.
            m->setPosition(size.width + m->getContentSize().width * kMarkScale / 2, size.height / 2);
            card->addChild(m);
            styleWidget(m, StyleKey(std::string("risk_newdangercardbg")));
            // The mark and the value are set together, so the picture and `d_ValueArr` agree from
            // the start.
            if (DEFAULTALLCHOSE) {
                mark(*card, true);
                d_ValueArr.push_back(card->getValue());
            }
            if (takesTaps)
                card->addTouchListener(
                    [weak](Card& c, eng::Vec2 p) {
                        // The card belongs to the panel, so its listener holds the panel weakly to
                        // avoid a cycle.
                        auto self = weak.lock();
                        if (self && c.getBoundingBox().containsPoint(p)) self->handlerCardClick(c);
                    },
                    nullptr, nullptr, nullptr, 0);
        }
    }
    // Reads the marks, so it has to follow the loop that sets them.
    recount();
    // A tick means that tie outs are left out, and the box starts without one.
    checkbox->setSelected(false);
    fit(lbl_payrate, _rules->chansformRate(), 170, 30);
    lbl_outstips->setVisible(false);
    showAmounts();
    placeKnob();
}

void RiskBuyInsurance::initEvent() {
    std::weak_ptr<RiskBuyInsurance> weak = std::static_pointer_cast<RiskBuyInsurance>(shared_from_this());
    // Wraps a function without captures, so that a button reaches the panel only while it still
    // exists.
    auto bind = [weak](void (*fn)(RiskBuyInsurance&)) {
        return [weak, fn](eng::ui::Widget*) {
            if (auto self = weak.lock()) fn(*self);
        };
    };
    // Without a delay left when the panel is built, the button gets no handler at all.
    if (offer()->delay_left_count.value_or(0) > 0 && !isReadOnly())
        addButtonEvent(btn_CostTime.get(), bind([](RiskBuyInsurance& s) { s.delayTimeHandler(); }));
    addButtonEvent(btn_baoben.get(), bind([](RiskBuyInsurance& s) { s.preset(true, s.btn_baoben); }));
    addButtonEvent(btn_dengli.get(), bind([](RiskBuyInsurance& s) { s.preset(false, s.btn_dengli); }));
    addButtonEvent(btn_sure.get(), bind([](RiskBuyInsurance& s) { s.handlerClickBuyInsurance(true, false); }));
    addButtonEvent(btn_zhijiefapai.get(), bind([](RiskBuyInsurance& s) {
                       if (!s.isReadOnly()) {
                           s.handlerClickBuyInsurance(false, false);
                           return;
                       }
                       // Leaving a read-only copy sends no decision; it opens the tips layer and
                       // closes the panel.
                       RiskLayerParams tip;
                       tip.name = RC::RiskTips;
                       tip.type = RC::MAIN;
                       tip.lbltype = "insurance";
                       table::bus().dispatch<ET::SHOW_RISKCONTROLE_LAYER>(tip);
                       s.closeSelf();
                   }));
    // The panel stays open here: the tap only asks the server for the main choice.
    addButtonEvent(btn_othermethod.get(), [weak](eng::ui::Widget*) {
        if (auto self = weak.lock())
            sendRequest(cache::DeskCmdKey::goInsuranceMainUICmd, nlohmann::json::object(), self->toastRefusal());
    });
    checkbox->addEventListener([weak](eng::ui::CheckBox*, eng::ui::CheckBoxEventType type) {
        if (auto self = weak.lock()) self->handlerCheckBox(type == eng::ui::CheckBoxEventType::Selected);
    });
    if (!isReadOnly()) {
        btn_slider->setTouchEnabled(_rules->sliderEnabled());
        btn_slider->addTouchEventListener([weak](eng::ui::Widget* w, eng::ui::TouchEventType type) {
            auto self = weak.lock();
            if (!self || !w->getParent()) return;
            switch (type) {
            case eng::ui::TouchEventType::Began:
                // Knob and finger positions are remembered at the press, so the knob moves by the
                // finger's distance and does not jump under it. With the knob at 200 and a press
                // at 210, a move to 250 puts it at 240.
                self->_pressKnobX = self->btn_slider->getPositionX();
                self->_pressTouchX = w->getParent()->convertToNodeSpace(w->getTouchBeganPosition()).x;
                break;
            case eng::ui::TouchEventType::Moved:
                self->dragTo(self->_pressKnobX +
                             (w->getParent()->convertToNodeSpace(w->getTouchMovePosition()).x - self->_pressTouchX));
                break;
            // A cancelled touch counts as a release, so the amount is still settled and sent.
            case eng::ui::TouchEventType::Ended:
            case eng::ui::TouchEventType::Canceled: self->endDrag(); break;
            }
        });
        addButtonEvent(panel_switch.get(), [weak](eng::ui::Widget* w) {
            auto self = weak.lock();
            if (!self) return;
            // The touch is converted into the knob's parent space, where knob positions are set.
            self->tapTrackAt(self->btn_slider->getParent()->convertToNodeSpace(w->getTouchEndPosition()).x);
        });
    }
    // Done last, so that it overrides the visibility chosen by initUI.
    if (mustBuy()) choseAll();
}

// Changes only what is shown for a compulsory purchase; the selection itself is made in initData.
void RiskBuyInsurance::choseAll() {
    btn_othermethod->setVisible(false);
    btn_othermethod->setTouchEnabled(false);
    // The player cannot decline a compulsory purchase, but a watcher still needs the button to
    // leave.
    btn_zhijiefapai->setVisible(isReadOnly());
    lbl_outstips->setVisible(true);
    // This text stays, because showAmounts returns before the tip when buying is compulsory.
    lbl_outstips->setString(table::text("risk_buyalloutsandwaitting"));
    const eng::Color3B c = widgets::color("game_set_off_color", eng::Color3B{244, 191, 74});
    lbl_outstips->setTextColor(eng::Color4B{c.r, c.g, c.b, 255});
    panelbuttom3->setVisible(false);
}

void RiskBuyInsurance::changeStyle() {
    RiskBase::changeStyle();
    CheckBoxStyleKey key;
    key.backGround = "img_risk_checkbox_bg";
    key.backGroundCross = "img_risk_checkbox_selected";
    styleWidget(checkbox, StyleKey(key));
}

// Changes the look only. Callers keep `d_ValueArr` in step themselves, which lets a relayed
// selection be painted without touching it.
void RiskBuyInsurance::mark(Card& card, bool on) {
    if (auto m = card.getChildByTag(CARDTAG)) m->setVisible(on);
    card.setColor(on ? RC::WHITE : RC::LIGHTGARY);
}

// Counts the marks on the cards, not `d_ValueArr`, so it is also right after a relay has been
// painted.
void RiskBuyInsurance::recount() {
    const auto marked = [](const std::vector<std::shared_ptr<Card>>& cards) {
        return static_cast<int>(std::count_if(cards.begin(), cards.end(), [](const auto& c) { return isMarked(*c); }));
    };
    lbl_outschosednums->setString(
        table::textFormat("newrisk_fanchaotips", {marked(onlyOutCardsArr), static_cast<int>(onlyOutCardsArr.size())}));
    lbl_equalchosednums->setString(
        table::textFormat("newrisk_equalCardstips", {marked(equalCardsArr), static_cast<int>(equalCardsArr.size())}));
}

void RiskBuyInsurance::lockBox() {
    if (equalCardsArr.empty()) return;
    const auto info = offer();
    // Ticking the box removes the tie outs, so it is locked while nothing else is selected. With 7
    // as the only tie out, a selection of 7 locks it and one of 7 and 12 does not. An empty
    // selection does not lock it.
    bool allEqual = !d_ValueArr.empty();
    for (int v : d_ValueArr) allEqual = allEqual && contains(info->equal_outs_list, v);
    checkbox->setTouchEnabled(!allEqual);
    panelbuttom3->setColor(allEqual ? RC::DEEPGRAY : RC::WHITE);
}

void RiskBuyInsurance::handlerCardClick(Card& card) {
    if (_ended || isReadOnly() || mustBuy()) return;
    const bool was = isMarked(card);
    // The last selected out cannot be removed.
    if (was && d_ValueArr.size() <= 1) return;
    mark(card, !was);
    // Removes all entries of this value, so a duplicate cannot stay selected behind an unmarked
    // card.
    if (was)
        d_ValueArr.erase(std::remove(d_ValueArr.begin(), d_ValueArr.end(), card.getValue()), d_ValueArr.end());
    else
        d_ValueArr.push_back(card.getValue());
    recount();
    if (!equalCardsArr.empty()) {
        // The box follows the cards: it is ticked once no tie out is marked and unticked as soon
        // as one is.
        const bool anyEqual =
            std::any_of(equalCardsArr.begin(), equalCardsArr.end(), [](const auto& c) { return isMarked(*c); });
        checkbox->setSelected(!anyEqual);
    }
    lockBox();
    afterSelection();
}

void RiskBuyInsurance::handlerCheckBox(bool ticked) {
    if (_ended || isReadOnly() || mustBuy()) return;
    const auto& equals = offer()->equal_outs_list;
    // With 5 and 7 selected and tie outs 7 and 8, ticking leaves 5, while unticking gives 5, 7 and
    // 8.
    if (ticked) {
        std::vector<int> kept;
        for (int v : d_ValueArr)
            if (!contains(equals, v)) kept.push_back(v);
        // The box is locked while only tie outs are selected; a stale tap keeps one out.
        if (kept.empty()) {
            // Only the box is put back; the selection and the marks have not been changed yet.
            checkbox->setSelected(false);
            return;
        }
        d_ValueArr = std::move(kept);
    } else {
        // Adds only what is missing, so a tie out that was picked by hand is not entered twice.
        for (const auto& c : equalCardsArr)
            if (!contains(d_ValueArr, c->getValue())) d_ValueArr.push_back(c->getValue());
    }
    for (const auto& c : equalCardsArr) mark(*c, !ticked);
    recount();
    afterSelection();
}

void RiskBuyInsurance::afterSelection() {
    const bool any = !d_ValueArr.empty();
    btn_slider->setTouchEnabled(any && _rules->sliderEnabled());
    // The rules need only the number of outs, and must have it before the premium, rate and
    // fraction are read below.
    _rules->changeSelection(static_cast<int>(d_ValueArr.size()));
    // Buying needs at least one out and a premium above 0.
    const bool buyable = any && _rules->premium() > 0;
    btn_sure->setTouchEnabled(buyable);
    tint(btn_sure, buyable);
    fit(lbl_payrate, _rules->chansformRate(), 170, 30);
    showAmounts();
    placeKnob();
    sendSeletedCard();
}

void RiskBuyInsurance::afterFraction(double provisional) {
    // Taps are switched on here but not off. At zero the button only turns grey, and a tap on it
    // is left for handlerClickBuyInsurance to judge.
    if (provisional > 0) btn_sure->setTouchEnabled(true);
    tint(btn_sure, provisional > 0);
    showAmounts();
    placeKnob();
}

void RiskBuyInsurance::dragTo(float knobX) {
    // The length is a divisor below, so an empty track is refused.
    if (_ended || _length <= 0) return;
    // Position as a share of the track: start 100, length 400 and a knob at 300 give 0.5. Beyond
    // the ends it falls outside 0 to 1 and is passed on as it is.
    const double p = (knobX - _start) / _length;
    // The value is provisional and is not sent while the drag goes on; endDrag settles and sends
    // it.
    afterFraction(_rules->selectToPercent(p));
}

void RiskBuyInsurance::endDrag() {
    if (_ended) return;
    // Released first, so that the premium read next is the settled one and a drag ends in a single
    // message.
    _rules->release();
    afterFraction(_rules->premium());
    sendSeletedCard();
}

void RiskBuyInsurance::tapTrackAt(float x) {
    if (_ended || _length <= 0 || d_ValueArr.empty()) return;
    // When the rules do not take the tap, nothing is redrawn or sent.
    if (!_rules->tapTrack((x - _start) / _length)) return;
    afterFraction(_rules->premium());
    sendSeletedCard();
}

void RiskBuyInsurance::preset(bool baoben, const std::shared_ptr<eng::ui::Widget>& button) {
    if (_ended || d_ValueArr.empty()) return;
    choose->setVisible(true);
    // One highlight serves both presets and is moved onto the tapped button.
    choose->setPosition(button->getPosition());
    _rules->handlerBaoBenDenLi(baoben ? _rules->baoBen() : _rules->dengLi());
    tint(btn_sure, true);
    showAmounts();
    placeKnob();
    sendSeletedCard();
}

void RiskBuyInsurance::showAmounts() {
    const RiskPremium& r = *_rules;
    fit(lbl_putinmoney, chips(r.premium()), 170, 30);
    fit(lbl_paymoney, chips(r.payout()), 228, 30);
    fit(lbl_surecoin, chips(r.premium()), 90, 24);
    // The preset buttons are hidden on a read-only copy, so their amounts and states are left
    // alone there.
    if (!isReadOnly()) {
        fit(lbl_twicecoin, chips(r.baoBen()), 120, 24);
        // Dashes stand in when the rules give no amount to show for this preset.
        fit(lbl_thridcoin, r.dengLiShown() ? chips(r.dengLi()) : "--", 112, 24);
        btn_baoben->setTouchEnabled(r.baoBenUsable());
        btn_dengli->setTouchEnabled(r.dengLiUsable());
        tint(btn_baoben, r.baoBenUsable());
        tint(btn_dengli, r.dengLiUsable());
    }
    // The tip line then belongs to the fixed text of choseAll.
    if (mustBuy()) return;
    lbl_outstips->setVisible(r.tipShown());
    if (r.tipShown()) {
        const double o = r.uncoveredOdds();
        // Whole odds are shown without a decimal and others with one: 8 gives "8" and 7.5 gives
        // "7.5".
        const std::string odds = o == std::floor(o) ? std::to_string(static_cast<long long>(o)) : [o] {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%0.1f", o);
            return std::string(buf);
        }();
        lbl_outstips->setString(
            table::textFormat("risk_leftcardshowtxt", {r.uncoveredOuts(), odds, chips(r.autoBuy())}));
    }
}

void RiskBuyInsurance::placeKnob() {
    // The reverse of dragTo. The knob is placed by the fraction the rules hold, not by the finger.
    btn_slider->setPositionX(_start + static_cast<float>(_rules->fraction()) * _length);
}

void RiskBuyInsurance::sendSeletedCard() {
    // Only the leader's own live panel reports, so a read-only copy cannot send back what it was
    // shown.
    if (_ended || isReadOnly() || !isLeader()) return;
    // The amount goes out as the rules' relay step, not as the premium, and is flagged as not
    // bought.
    nlohmann::json body{{"order_gold", _rules->relayStep()}, {"bought", RC::NOTBUY}, {"buy_cards", d_ValueArr}};
    // A reply to a panel that is gone has nothing left to tell.
    sendRequest(cache::DeskCmdKey::userInsuranceActionCmd, std::move(body), toastRefusal());
}

// Buying and declining share this path and the same command; `bought` in the message tells them
// apart.
void RiskBuyInsurance::handlerClickBuyInsurance(bool buy, bool timeOut) {
    if (_ended) return;
    RiskPremium::Purchase p = _rules->handlerClickBuyInsurance(buy, timeOut);
    // Declining needs no outs or amount. A tap that cannot be sent leaves the panel open for
    // another try, but at the time-out the panel closes with nothing sent.
    if (buy && (d_ValueArr.empty() || !p.sendable)) {
        table::toast(table::text("newrisk_pleasechoseamount"));
        if (timeOut) {
            _ended = true;
            closeSelf();
        }
        return;
    }
    // Set before sending, so a second tap cannot send the decision twice.
    _ended = true;
    nlohmann::json body{{"order_gold", p.order_gold},
                        {"claim_gold", p.claim_gold},
                        {"bought", p.bought},
                        {"buy_cards", d_ValueArr},
                        {"system_back", p.system_back}};
    // The panel closes right after sending, so the reply holds the host, which lives longer, and
    // holds it weakly.
    std::weak_ptr<RiskLayerHost> weakHost = _host;
    sendRequest(cache::DeskCmdKey::buyInsuranceCmd, std::move(body), [weakHost](const NetReply& reply) {
        if (reply.ret == 0) return;
        table::toast(table::errorText(reply.ret, "tip_error_desc_7"));
        // The purchase did not count: the panel is offered again while the countdown runs.
        auto host = weakHost.lock();
        if (!host || host->countdownLeft() <= 0) return;
        RiskLayerParams again;
        again.name = RC::RiskBuyInsurance;
        table::bus().dispatch<ET::SHOW_RISKCONTROLE_LAYER>(again);
    });
    closeSelf();
}

void RiskBuyInsurance::timeOutHandler() {
    if (!_ended && isLeader() && !isReadOnly()) {
        // At the time-out a compulsory purchase is bought and any other is declined. With the
        // time-out flag set both paths end the panel, so the lines below serve watchers and a
        // panel that has already ended.
        handlerClickBuyInsurance(mustBuy(), true);
        if (_ended) return;
    }
    _ended = true;
    closeSelf();
}

void RiskBuyInsurance::showInsuranceAction() {
    auto desk = table::desk();
    auto relay = desk ? desk->getInsuranceActionInfo() : nullptr;
    // The player's own relay is skipped, since this panel is its source. Before initData there are
    // no rules to apply a relay to.
    if (!relay || table::isMe(relay->uin) || !_rules) return;
    // The relay is a full selection, not a change: cards that are not in its list lose their mark.
    for (auto* group : {&onlyOutCardsArr, &equalCardsArr})
        for (const auto& c : *group) mark(*c, contains(relay->cardlist, c->getValue()));
    recount();
    // Counts the marked cards on this panel rather than the relay's list, so a value without a
    // card here adds nothing.
    int outs = 0;
    for (auto* group : {&onlyOutCardsArr, &equalCardsArr})
        for (const auto& c : *group) outs += isMarked(*c) ? 1 : 0;
    // The rules take the relayed step and count before the rate, amounts and knob are drawn from
    // them.
    _rules->showInsuranceAction(relay->order_gold.value_or(0), outs);
    fit(lbl_payrate, _rules->chansformRate(), 170, 30);
    showAmounts();
    placeKnob();
}

}  // namespace rarov
