/*
 * Drives one panel in two modes split by isReadOnly(): the leader picks, proposes or deals, while
 * the copy only mirrors the pick relayed through the desk. A pick runs through chooseCount, which
 * stores multicard_count and relays it, and then clickSureFenChi proposes that count and switches
 * to the waiting look. A refusal enters through afterClickSureHandler() and restores the choice
 * with the count kept. _ended marks that the leader dealt or the time ran out; after that, picks,
 * proposals and refusals are ignored.
 */
#include "modules/game/normalgame/riskcontrol/components/RiskMultipleCard.h"

#include <cmath>
#include <cstdio>

#include "cache/desk/Desk.h"
#include "common/Display.h"
#include "common/ET.h"
#include "common/Util.h"
#include "eng/ui/Button.h"
#include "eng/ui/CheckBox.h"
#include "eng/ui/RichText.h"
#include "eng/ui/Text.h"
#include "framework/Functions.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/riskcontrol/components/RiskConstant.h"

namespace rarov {

namespace RC = RiskConstant;

namespace {

// The win rate as the server gives it, without trailing zeros.
std::string percent(std::optional<double> p) {
    // A missing, infinite or not-a-number rate gives an empty caption, not "nan%".
    if (!p || !std::isfinite(*p)) return "";
    char buf[32];
    // The two fixed decimals guarantee a point, which stops the stripping of zeros: 12.50 becomes
    // "12.5%", and 100.00 becomes "100." and then "100%", so zeros of the whole part are kept.
    std::snprintf(buf, sizeof buf, "%.2f", *p);
    std::string s(buf);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s + "%";
}

// How far a box with its caption reaches from the box's left edge, so that a moved box keeps the
// pair centred.
float pairWidth(const eng::ui::CheckBox& box, const eng::ui::Text* label) {
    // The caption is a child of the box, so its x already counts from the box's left edge. A box
    // 40 wide with a caption at 50 that is 100 wide reaches 150; without a caption only the 40
    // counts.
    const float boxWidth = box.getContentSize().width;
    if (!label) return boxWidth;
    return label->getPositionX() + label->getContentSize().width;
}

}  // namespace

eng::ErrorOr<void> RiskMultipleCard::initUI() {
    ENG_TRY_VOID(loadGui("risk_New_MultipleCardJson"));
    table::LayoutRefs refs(gui, guiFile);
    ENG_TRY_VOID(findBaseWidgets());
    ENG_TRY(btn_othermethod, refs.need("btn_othermethod"));
    ENG_TRY(btn_zhijiefapai, refs.need("btn_zhijiefapai"));
    ENG_TRY(btn_sure, refs.need<eng::ui::Button>("btn_sure"));
    ENG_TRY(lbl_wait, refs.need<eng::ui::Text>("lbl_wait"));
    ENG_TRY(lbl_buslv, refs.need<eng::ui::Text>("lbl_buslv"));
    ENG_TRY(checkbox_twice, refs.need<eng::ui::CheckBox>("checkbox_twice"));
    ENG_TRY(checkbox_third, refs.need<eng::ui::CheckBox>("checkbox_third"));
    ENG_TRY(panel4, refs.need("panel4"));
    ENG_TRY(panel1, refs.need("panel1"));
    ENG_TRY_VOID(refs.needAll({"main_panel", "panel_publiccard", "scrollview_outs_equals", "pannellead", "panelother",
                               "panel_outs", "panel_equals", "hand_card_layer", "img_cointime", "lbl_delay_time",
                               "lbl_twice", "lbl_third", "lbl_bulvsay"}));
    // The laid-out places are saved before anything moves the boxes: afterClickSureHandler(true)
    // shifts one, and showBoxesInPlace, already called below for the copy, puts both back.
    _twicePlace = checkbox_twice->getPosition();
    _thirdPlace = checkbox_third->getPosition();
    auto desk = table::desk();
    if (auto caption = refs.text("lbl_delay_time"))
        caption->setString(
            table::textFormat("insurance_delay_time", {desk ? desk->getInsuranceDelayTime().value_or(0) : 0}));
    // The copy shows the waiting text and both boxes but hides what only the leader uses.
    // btn_zhijiefapai stays, since there it serves as the way back to the notice.
    if (isReadOnly()) {
        showStatus("risk_waittingmultiplecardtxt", true);
        for (const auto& w : {btn_CostTime, btn_othermethod, std::static_pointer_cast<eng::ui::Widget>(btn_sure),
                              std::static_pointer_cast<eng::ui::Widget>(lbl_buslv), panel4})
            w->setVisible(false);
        btn_zhijiefapai->setVisible(true);
        showBoxesInPlace();
    } else {
        panel4->setVisible(true);
        lbl_buslv->setVisible(true);
        showDelayPrice();
        showStatus("newrisk_chosemultiplecardsnum", false);
        onlyOneWayHandler();
    }
    return {};
}

void RiskMultipleCard::showDelayPrice() {
    RiskBase::showDelayPrice();
    // The first delay of the runs is shown without a price.
    if (nextDelay() != 1) return;
    if (lbl_coincosttime) lbl_coincosttime->setString("");
    if (auto icon = widgetNamed("img_cointime")) icon->setVisible(false);
}

void RiskMultipleCard::onlyOneWayHandler() {
    auto desk = table::desk();
    bool onlyOne = false;
    if (desk) {
        // The way back to the choice is hidden only when exactly one way is 1 and the other two
        // are 0, a missing value counting as 0. {0, 0, 1} hides it and {1, 0, 1} keeps it; a value
        // other than 0 or 1 fits neither count, so it keeps the button too. Without a desk the
        // button also stays.
        const int ways[] = {desk->getInsurance().value_or(0), desk->getNeedProtocolpool().value_or(0),
                            desk->getNeedMultipleCard().value_or(0)};
        int on = 0, off = 0;
        for (int w : ways) {
            on += w == 1 ? 1 : 0;
            off += w == 0 ? 1 : 0;
        }
        onlyOne = on == 1 && off == 2;
    }
    if (onlyOne) {
        // This method hides the button but does not show it again, so a caller that had hidden it
        // must make it visible first, as afterClickSureHandler() does.
        btn_othermethod->setVisible(false);
        return;
    }
    btn_othermethod->setTouchEnabled(true);
    btn_othermethod->setColor(RC::WHITE);
}

void RiskMultipleCard::initLocalUITxt() {
    table::LayoutRefs refs(gui, guiFile);
    // The last caption depends on the mode because the same button does two things in dealNow: it
    // deals for the leader and goes back for the copy.
    const std::pair<const char*, const char*> texts[] = {
        {"lbl_publiccard", "record_in_desk_lbl_public"},
        {"lbl_timetips", "struddle_tip_desc_7"},
        {"lbl_twice", "newrisk_twicecard"},
        {"lbl_third", "newrisk_thirdcard"},
        {"lbl_bulvsay", "newrisk_suceessrate"},
        {"title", "buyinsurance_a"},
        {"lbl_othermethod", "newrisk_othermethod"},
        {"lbl_zhijiefapai", isReadOnly() ? "newrisk_back" : "play_now"}};
    for (const auto& [widget, key] : texts)
        if (auto t = refs.text(widget)) t->setString(table::text(key));
    btn_sure->setTitleText(table::text("newrisk_surefapai"));
}

void RiskMultipleCard::initData() {
    RiskBase::initData();
    const auto info = offer();
    lbl_buslv->setString(percent(info->outs_probability));
    createHandCards();
    createPublicCards();
    createCardsByLayoutData(widgetNamed("panel_outs"), info->only_Out_list);
    createCardsByLayoutData(widgetNamed("panel_equals"), info->equal_outs_list);
    // Both boxes start clear to match multicard_count at 0. The confirm button is only greyed
    // here; a tap with no count picked is answered by the toast in clickSureFenChi.
    checkbox_twice->setSelected(false);
    checkbox_third->setSelected(false);
    btn_sure->setColor(RC::GRAY);
    createPotLine();
}

void RiskMultipleCard::createPotLine() {
    const auto pot = potOf(*offer());
    // An unknown pot leaves the amount empty while the rest of the line is still shown.
    const std::string amount = Util::escapeColorRun(pot ? Util::getFormatNumber(*pot) : "");
    auto rich = Util::createRichText(table::textFormat("newrisk_tips1_multiple", {amount}), kPotLineFont,
                                     table::resPath("font1"));
    if (!rich) return;
    rich->setName(kPotLineName);
    // The line gets a fixed area and stays hidden until the delayed step below has placed it, so
    // it is not seen jumping from its first position.
    rich->ignoreContentAdaptWithSize(false);
    rich->setContentSize({kPotLineWidth, kPotLineHeight});
    rich->setAnchorPoint({0, 1});
    rich->setVisible(false);
    panel1->addChild(rich);
    std::weak_ptr<eng::ui::RichText> weakRich = rich;
    std::weak_ptr<eng::ui::Widget> weakPanel = panel1;
    // Centred once the text is laid out and its size known.
    performWithDelay(
        panel1.get(),
        [weakRich, weakPanel] {
            // The anchor is the top left corner, so y is the text's upper edge. In a panel of 640
            // by 300, a text of 400 by 60 goes to x = 120 and y = 180: it covers 120 to 520 across
            // and 180 down to 120, the middle being 320 and 150.
            auto r = weakRich.lock();
            auto p = weakPanel.lock();
            if (!r || !p) return;
            const eng::Size text = r->getRealSize();
            const eng::Size area = p->getContentSize();
            r->setPosition((area.width - text.width) / 2, (area.height + text.height) / 2);
            r->setVisible(true);
        },
        kPlaceWait);
}

void RiskMultipleCard::initEvent() {
    std::weak_ptr<RiskMultipleCard> weak = std::static_pointer_cast<RiskMultipleCard>(shared_from_this());
    // Wraps a plain function so that each button shares the same weak lock. The lambdas passed in
    // must capture nothing, or they would not convert to the function pointer.
    auto bind = [weak](void (*fn)(RiskMultipleCard&)) {
        return [weak, fn](eng::ui::Widget*) {
            if (auto self = weak.lock()) fn(*self);
        };
    };
    // The paid delay is bound only for the leader and only while the offer has delays left.
    if (offer()->delay_left_count.value_or(0) > 0 && !isReadOnly())
        addButtonEvent(btn_CostTime.get(), bind([](RiskMultipleCard& s) { s.delayTimeHandler(); }));
    addButtonEvent(btn_othermethod.get(), bind([](RiskMultipleCard& s) {
                       // The panel stays until the server's back-to-choice notice replaces it.
                       sendRequest(cache::DeskCmdKey::goInsuranceMainUICmd, nlohmann::json::object(), s.toastRefusal());
                   }));
    addButtonEvent(btn_zhijiefapai.get(), bind([](RiskMultipleCard& s) { s.dealNow(); }));
    addButtonEvent(btn_sure.get(), bind([](RiskMultipleCard& s) { s.clickSureFenChi(RC::BUY); }));
    // The copy gets no box listeners; its boxes change only through showInsuranceAction.
    if (isReadOnly()) return;
    checkbox_twice->addEventListener([weak](eng::ui::CheckBox*, eng::ui::CheckBoxEventType) {
        if (auto self = weak.lock()) self->chooseCount(RC::TWOCARD);
    });
    checkbox_third->addEventListener([weak](eng::ui::CheckBox*, eng::ui::CheckBoxEventType) {
        if (auto self = weak.lock()) self->chooseCount(RC::THREECARD);
    });
}

// When clickSureFenChi returns false, because the panel has ended or the offer has no order id,
// the leader's layer is left open.
void RiskMultipleCard::dealNow() {
    if (!isReadOnly()) {
        if (!clickSureFenChi(RC::NOTBUY)) return;
        table::bus().dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(RiskLayerParams{});
        return;
    }
    // The copy goes back to the player's notice.
    RiskLayerParams tip;
    tip.name = RC::RiskTips;
    tip.type = RC::MAIN;
    tip.lbltype = "multicard";
    GameEvent& bus = table::bus();
    // Removal goes before showing: its parameters are empty and name no layer, so sent second it
    // would arrive with the notice already up.
    bus.dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(RiskLayerParams{});
    bus.dispatch<ET::SHOW_RISKCONTROLE_LAYER>(tip);
}

void RiskMultipleCard::selectBox(int count) {
    // A tap flips the box; the tapped one stays selected even when it already was.
    checkbox_twice->setSelected(count == RC::TWOCARD);
    checkbox_third->setSelected(count == RC::THREECARD);
}

// Each tap relays the pick, even a repeated one, so the copies can follow. This is not the
// proposal yet, which needs the confirm button.
void RiskMultipleCard::chooseCount(int count) {
    if (_ended || isReadOnly()) return;
    multicard_count = count;
    selectBox(count);
    btn_sure->setTouchEnabled(true);
    btn_sure->setColor(RC::WHITE);
    btn_sure->setTitleText(table::textFormat("newrisk_ratenums", {count}));
    sendRequest(cache::DeskCmdKey::userInsuranceActionCmd, {{"multicard_count", count}}, toastRefusal());
}

// BUY needs a picked count, NOTBUY does not. Both need an order id and a panel that has not ended.
bool RiskMultipleCard::clickSureFenChi(int choice) {
    if (_ended || !offer()->order_id) return false;
    if (choice == RC::NOTBUY) {
        // Set before sending, so that the end of the countdown does not deal a second time.
        _ended = true;
        sendRequest(cache::DeskCmdKey::userComFirmRiskTypeCmd, {{"type", RC::DIRECTOR}});
        return true;
    }
    if (multicard_count == 0) {
        table::toast(table::text("newrisk_pleasechosemuptiple"));
        return false;
    }
    // Hides the buttons before the request goes out, so the proposal cannot be tapped twice.
    // _ended stays false on purpose of the flow: a refusal can still restore the choice, and
    // timeOutHandler can still deal.
    afterClickSureHandler(true);
    // A refused or lost proposal leaves the panel waiting until the countdown ends.
    sendRequest(cache::DeskCmdKey::leadToBehindRiskReqCmd,
                {{"type", RC::MUL_CARD}, {"divide_count", kDivideCount}, {"multicard_count", multicard_count}},
                toastRefusal(ReplyTo::Layer, "risk_multiplecard_req_fail", TimeOutText::Fallback));
    return true;
}

// labelWaitingAction receives the opposite of `waiting` as its last argument; keep the negation
// when adding a call.
void RiskMultipleCard::showStatus(const std::string& key, bool waiting) {
    Display::get().labelWaitingAction(lbl_wait->getVirtualRenderer(), table::text(key), !waiting);
}

// Undoes all that the waiting look did to the boxes: one hidden, the other locked and moved to the
// middle.
void RiskMultipleCard::showBoxesInPlace() {
    checkbox_twice->setVisible(true);
    checkbox_third->setVisible(true);
    const bool touchable = !isReadOnly();
    checkbox_twice->setTouchEnabled(touchable);
    checkbox_third->setTouchEnabled(touchable);
    checkbox_twice->setPosition(_twicePlace);
    checkbox_third->setPosition(_thirdPlace);
}

void RiskMultipleCard::afterClickSureHandler(bool waiting) {
    if (!waiting) {
        afterClickSureHandler();
        return;
    }
    for (const auto& w : {btn_othermethod, btn_zhijiefapai, std::static_pointer_cast<eng::ui::Widget>(btn_sure)})
        w->setVisible(false);
    showStatus("risk_waitingprotocolpool1", true);
    // Any count other than TWOCARD is taken as the third box. Within this class the call comes
    // after clickSureFenChi has turned away a count of 0.
    const bool twice = multicard_count == RC::TWOCARD;
    const auto& kept = twice ? checkbox_twice : checkbox_third;
    (twice ? checkbox_third : checkbox_twice)->setVisible(false);
    kept->setVisible(true);
    // The proposal is out: its count stands until the others answer.
    kept->setTouchEnabled(false);
    auto* parent = kept->getParent();
    if (!parent) return;
    // As a child, the caption moves along with its box. If it is not found, the box alone is
    // centred.
    auto* label = dynamic_cast<eng::ui::Text*>(kept->getChildByName(twice ? "lbl_twice" : "lbl_third").get());
    const float width = pairWidth(*kept, label);
    const float boxWidth = kept->getContentSize().width;
    // The box's anchor is its middle: the pair's middle goes to the parent's.
    kept->setPosition({parent->getContentSize().width / 2 - width / 2 + boxWidth / 2, kept->getPositionY()});
}

// multicard_count and the selected box are left as they were, so the leader can propose the same
// count again without a new tap. The copy and an ended panel return before the toast.
void RiskMultipleCard::afterClickSureHandler() {
    if (isReadOnly() || _ended) return;
    table::toast(table::text("risk_refusemultipletxt"));
    showStatus("newrisk_chosemultiplecardsnum", false);
    btn_othermethod->setVisible(true);
    btn_zhijiefapai->setVisible(true);
    btn_sure->setVisible(true);
    showBoxesInPlace();
    // Must follow the setVisible(true) on btn_othermethod above, as it hides that button again
    // when there is no other way.
    onlyOneWayHandler();
}

void RiskMultipleCard::showInsuranceAction() {
    auto desk = table::desk();
    auto relay = desk ? desk->getInsuranceActionInfo() : nullptr;
    // The leader's own panel is where the pick comes from; a late echo must not undo a newer tap.
    if (!relay || (!isReadOnly() && table::isMe(relay->uin))) return;
    // Relays of other kinds of action are skipped, and so is a count that is missing or is neither
    // of the two on the boxes. Only the boxes follow a relay; multicard_count stays unchanged.
    if (relay->type != RC::MULTIPLE) return;
    const int count = relay->multicard_count.value_or(0);
    if (count != RC::TWOCARD && count != RC::THREECARD) return;
    selectBox(count);
}

// Only a leader whose panel has not ended sends the deal, even while a proposal is waiting. The
// panel ends and closes in every case, also when nothing could be sent for lack of an order id.
void RiskMultipleCard::timeOutHandler() {
    if (!_ended && !isReadOnly() && isLeader()) clickSureFenChi(RC::NOTBUY);
    _ended = true;
    closeSelf();
}

}  // namespace rarov
