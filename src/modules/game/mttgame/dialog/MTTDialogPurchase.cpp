/*
 * Runs the rebuy and add-on window from the desk's room settings and my account. The opening data
 * picks the kind of purchase and whether a countdown runs; updateUI then works out price and
 * balance first, because the texts, the coin panel and the OK button depend on them. Two bus
 * events refresh parts of the window until remove() drops them. OK and Skip send a request and
 * close at once, so the purchase reply is handled by a free function that holds the desk weakly
 * and never touches the dialog.
 */
#include "modules/game/mttgame/dialog/MTTDialogPurchase.h"

#include <cstdio>
#include <string>

#include "cache/Cache.h"
#include "cache/desk/MTTDesk.h"
#include "common/CMD.h"
#include "common/ChipMath.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/ui/Button.h"
#include "eng/ui/RichText.h"
#include "eng/ui/Text.h"
#include "framework/Functions.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "net/Net.h"
#include "net/Pb.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// Null when the current desk is missing or is not a tournament desk, so callers test the result
// before using it.
std::shared_ptr<cache::MTTDesk> mttDesk() { return std::dynamic_pointer_cast<cache::MTTDesk>(table::desk()); }

// Returns a copy, with an empty configuration standing in for a missing one. Callers can then read
// the optional fields through value_or without testing the desk or its configuration first.
cache::MttRoomConfig room(const cache::MTTDesk* desk) {
    return desk && desk->mttRoomConfig ? *desk->mttRoomConfig : cache::MttRoomConfig{};
}

// Changes touch and look together, so a greyed button can't be pressed and a full one can.
void setEnabled(eng::ui::Button& b, bool on) {
    b.setTouchEnabled(on);
    b.setOpacity(on ? 255 : MTTDialogPurchase::kDisabledOpacity);
}

// The purchase reply, after the window has gone: the desk it was asked at takes the remaining
// count, and I hear how it went unless a manager must approve it first.
void onBought(const std::weak_ptr<cache::Desk>& asked, bool rebuy, const NetReply& reply) {
    auto desk = std::dynamic_pointer_cast<cache::MTTDesk>(asked.lock());
    if (!desk || desk != table::desk()) return;
    if (reply.ret != 0) {
        table::toast(table::errorText(reply.ret));
        return;
    }
    // Success without a body carries no counts and no chips, so the desk keeps what it had.
    if (!reply.model) return;
    // Stays empty when the reply lacks the field for this kind; the desk's count is then left
    // alone rather than set to 0.
    const auto remain = pb::getInt(*reply.model, rebuy ? "remain_rebuy_times" : "remain_addon_times");
    // The counts are the server's 32-bit fields.
    if (remain && rebuy) desk->setRemainRebuyTimes(static_cast<int>(*remain));
    if (remain && !rebuy) desk->setRemainAddonTimes(static_cast<int>(*remain));
    const int authType = rebuy ? GC::MTT_REPURCHASE_AUTH_TYPE : GC::MTT_INCRSPURCHASE_AUTH_TYPE;
    if (desk->getNeedBuyinAuthority() == GC::GAME_NEED_BUYIN_AUTHORITY && !desk->getIsManagerByUin(table::myUin())) {
        // The server took the request but a manager has yet to approve it; until then (the next
        // entry push clears the mark) the menu keeps me from leaving.
        desk->setAuthingType(authType);
        return;
    }
    // The chips received, told with the kind of purchase; a reply without the amount counts as 0.
    Util::floatTxt(static_cast<int>(pb::getInt(*reply.model, "exchanged").value_or(0)), authType);
}

}  // namespace

// The countdown gets a node of its own, made here and joined to the window in initUI, so stopping
// it by tag can't hit an action that runs on the dialog itself.
MTTDialogPurchase::MTTDialogPurchase(const DialogOpenParams& params) : DialogBase(params) {
    _timerNode = eng::Node::create();
    _timerNode->setName("timerNode");
}

// The layout name passed in is ignored: this window has one layout for both kinds and both ways of
// opening.
eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> MTTDialogPurchase::createRoot(const std::optional<std::string>&) {
    return loadLayoutOf("jsonDialogPurchaseMTT");
}

// Fetches the widgets before building on them, since the later methods use these pointers without
// a test. A new widget used by updateUI has to be fetched here too.
eng::ErrorOr<void> MTTDialogPurchase::initUI() {
    const auto r = refs();
    ENG_TRY(btn_ok, r.need<eng::ui::Button>("btn_ok"));
    ENG_TRY(btn_cancel, r.need<eng::ui::Button>("btn_cancel"));
    ENG_TRY(lbl_title, r.need<eng::ui::Text>("lbl_title"));
    ENG_TRY(lbl_txt, r.need<eng::ui::Text>("lbl_txt"));
    ENG_TRY(lbl_remain_time, r.need<eng::ui::Text>("lbl_remain_time"));
    ENG_TRY(lbl_info, r.need<eng::ui::Text>("lbl_info"));
    ENG_TRY(lbl_tips, r.need<eng::ui::Text>("lbl_tips"));
    ENG_TRY(lbl_name1, r.need<eng::ui::Text>("lbl_name1"));
    ENG_TRY(lbl_name2, r.need<eng::ui::Text>("lbl_name2"));
    ENG_TRY(lbl_own_coin, r.need<eng::ui::Text>("lbl_own_coin"));
    ENG_TRY(lbl_use_coin, r.need<eng::ui::Text>("lbl_use_coin"));
    ENG_TRY(pan_coin, r.need("pan_coin"));
    ENG_TRY(panel_content, r.need("panel_content"));
    ENG_TRY(panel_touch, r.need("panel_touch"));
    addChild(_timerNode);

    // The two texts with coloured runs stand where their labels are, at the labels' width.
    const auto richIn = [](const std::shared_ptr<eng::ui::Text>& label, const char* name) {
        auto rich = eng::ui::RichText::create();
        rich->setName(name);
        // Turns off sizing to the content, so the size set next holds and a long text wraps at the
        // label's width instead of running on in one line.
        rich->ignoreContentAdaptWithSize(false);
        rich->setContentSize(label->getContentSize());
        rich->setAnchorPoint(label->getAnchorPoint());
        rich->setPosition(label->getPosition());
        // The label is hidden, not removed: updateUI still reads fonts and sizes from the labels
        // when it fills the rich texts.
        label->setVisible(false);
        if (auto* parent = label->getParent()) parent->addChild(rich, label->getLocalZOrder());
        return rich;
    };
    _richTxt = richIn(lbl_txt, "rich_txt");
    _richTips = richIn(lbl_tips, "rich_tips");

    // In an automatic window a background tap lands here and closes nothing.
    panel_touch->setTouchEnabled(true);
    panel_touch->setSwallowTouches(true);
    using D = MTTDialogPurchase;
    addButtonEvent(btn_ok.get(), bindSelf<D>([](D& d, eng::ui::Widget*) { d.okClicked(); }));
    addButtonEvent(btn_cancel.get(), bindSelf<D>([](D& d, eng::ui::Widget*) { d.requestCancelBuy(); }));
    return {};
}

void MTTDialogPurchase::changeStyle() {
    DialogBase::changeStyle();
    styleWidget(panel_content, "global_dialog_content_bg");
}

// Subscribes to the two refresh events, takes the opening data and draws. The subscriptions made
// here are undone in remove(), so the two places must name the same events.
void MTTDialogPurchase::initWithData(const std::any& data) {
    using D = MTTDialogPurchase;
    table::bus().on<ET::MTT_REBUY_ADDON_REMAIN_UPDATE>(bindSelf<D>([](D& d) { d.updateRebuyAddonRemainTimes(); }));
    table::bus().on<ET::MTT_REBUY_ADDON_CHARGE_UPDATE>(bindSelf<D>([](D& d) { d.chargeUpdate(); }));
    // The pointer form of any_cast gives null for empty data or another type instead of throwing,
    // which leads to the fallback below.
    if (const auto* given = std::any_cast<MttPurchaseData>(&data)) {
        _data = *given;
    } else {
        logw("the purchase window was opened without its data; a rebuy by hand is shown", TAG);
        _data = MttPurchaseData{GC::MTT_REPURCHASE_TYPE, false, 0};
    }
    updateUI();
}

// Everything but the add-on type counts as a rebuy, so an unexpected type still gives a window
// with one consistent kind.
bool MTTDialogPurchase::isRebuy() const { return _data.purchaseType != GC::MTT_INCRSPURCHASE_TYPE; }

// No tournament desk, or a count not yet known, reads as 0, which greys the OK button.
int MTTDialogPurchase::remainingPurchases() const {
    auto desk = mttDesk();
    if (!desk) return 0;
    return (isRebuy() ? desk->getRemainRebuyTimes() : desk->getRemainAddonTimes()).value_or(0);
}

std::string MTTDialogPurchase::title() const {
    return table::text(isRebuy() ? "mtt_game_repurchase_tile" : "mtt_game_incrspurchase_tile");
}

// Writes two decimals, then strips closing zeros and a bare point: 12500 of 10000 goes from "1.25"
// unchanged, 30000 of 10000 from "3.00" through "3." to "3". The stripping halts at the point, so
// 100 keeps its own zeros. A tiny negative ratio rounds to "-0.00", is cut to "-0" and comes back
// as "0".
std::string MTTDialogPurchase::shortRatio(std::int64_t amount, std::int64_t of) {
    if (of <= 0) return "--";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(amount) / static_cast<double>(of));
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// Takes price and balance for the current kind together, so they can be compared. The balance is
// my gold or my diamonds, by the room's cost type for that kind; any other cost type gives 0. It
// must run before anything that asks isFree(), which reads the price stored here.
void MTTDialogPurchase::updateCharge() {
    auto desk = mttDesk();
    const auto conf = room(desk.get());
    const double rate = conf.service_rate.value_or(0);
    _price = chips::purchasePrice((isRebuy() ? conf.rebuy_gold : conf.addon_gold).value_or(0), rate);
    const int costType =
        (isRebuy() ? conf.rebuy_cost_type : conf.addon_cost_type).value_or(GC::GAME_USE_MONEY_TYPE_NONE);
    const auto& user = table::rt().cache->user;
    _balance = costType == GC::GAME_USE_MONEY_TYPE_COIN      ? user.gold.value_or(0)
               : costType == GC::GAME_USE_MONEY_TYPE_DIAMOND ? user.diamond_amount.value_or(0)
                                                             : 0;
}

// Takes out the old runs first, as this is also called on a text that may already be filled and
// new runs are added at the end.
void MTTDialogPurchase::fillRich(eng::ui::RichText& rich, const std::string& text, eng::Color3B colour,
                                 const std::string& font, float size) {
    while (!rich.getElements().empty()) rich.removeElement(0);
    for (const auto& run : Util::produceRichTxt(text)) {
        const eng::Color3B c = run.color ? Util::produceRichColor(run.color, colour) : colour;
        rich.pushBackElement(eng::ui::RichElementText::create(0, c, 255, run.txt, font, size));
    }
}

// Draws the whole window from the opening data, the room and my account. It also restarts the
// countdown, which is why the two event handlers refresh their own widgets and do not call it.
void MTTDialogPurchase::updateUI() {
    auto desk = mttDesk();
    const auto conf = room(desk.get());
    // A window opened by hand keeps 0 here whatever time came with the data.
    _seconds = _data.isAuto ? _data.time : 0;
    updateCharge();
    const std::string name = title();
    const std::string topTitle =
        table::text(isRebuy() ? "mtt_game_repurchase_top_tile" : "mtt_game_incrspurchase_top_tile");
    const int stop = conf.stop_enroll_level.value_or(0);
    // The last level named in the tips: for a closing level of 8, a rebuy shows 8 and an add-on 9.
    const int levelLimit = isRebuy() ? stop : stop + 1;
    const int remaining = remainingPurchases();

    std::string main;
    if (isRebuy()) {
        main = isFree() ? table::text("mtt_game_repurchase_not_money_txt")
                        : table::textFormat("mtt_game_repurchase_use_money_txt", {Util::getFormatNumber(_price)});
    } else {
        // The add-on's size as a multiple of the starting chips: 15000 against 10000 reads "1.5".
        // Missing starting chips count as 0 and give "--".
        const std::string times = shortRatio(conf.addon_chips.value_or(0), conf.init_chips.value_or(0));
        main = isFree()
                   ? table::textFormat("mtt_game_incrspurchase_not_money_txt", {times})
                   : table::textFormat("mtt_game_incrspurchase_use_money_txt", {Util::getFormatNumber(_price), times});
    }
    fillRich(*_richTxt, main, kTxtColor, lbl_info->getFontName(), lbl_txt->getFontSize());

    lbl_title->setString(name);
    lbl_name1->setString(table::textFormat("game_money_now", {std::string()}));
    lbl_name2->setString(table::textFormat("game_money_spend", {std::string()}));
    lbl_remain_time->setString(table::textFormat("mtt_game_purchase_remain", {topTitle, remaining}));
    lbl_remain_time->setVisible(true);
    fillRich(*_richTips, table::textFormat("mtt_game_purchase_tips", {levelLimit, name, name}), kTipsColor,
             lbl_tips->getFontName(), lbl_tips->getFontSize());

    // The extra line needs both a free purchase and an event held by a player. A configuration
    // without the official mark equals neither kind and hides it.
    const bool playerEvent = conf.is_official == GC::EVENT_TYPE::PLAYER;
    if (isFree() && playerEvent) {
        const std::string roomType =
            desk ? table::rt().gameTxt->getField("game_room_type", std::to_string(desk->getKeyType())).value_or("")
                 : "";
        lbl_info->setString(table::textFormat("mtt_game_purchase_not_money_info", {roomType, name}));
        lbl_info->setVisible(true);
    } else {
        lbl_info->setVisible(false);
    }

    updateCoinPanel();
    btn_ok->setTitleText(name);
    updateOkState();
    btn_cancel->setTitleText(table::textFormat("mtt_game_purchase_btn_giveup", {name}));
    panel_touch->setVisible(_data.isAuto);
    // Any earlier countdown ends before a new one is considered. An automatic window with no time
    // left gets none and waits for a button. Starting comes last because it writes the seconds
    // over the plain OK title set above.
    stopTimer();
    if (_data.isAuto && _seconds > 0) startTimer();
}

// The remaining count alone decides. Too small a balance doesn't grey OK, because that press has
// to lead to the shop.
void MTTDialogPurchase::updateOkState() { setEnabled(*btn_ok, remainingPurchases() > 0); }

// A free purchase hides the balance and price. Otherwise my balance turns red when it is below the
// price; an equal balance is enough, as in okClicked.
void MTTDialogPurchase::updateCoinPanel() {
    if (isFree()) {
        pan_coin->setVisible(false);
        return;
    }
    lbl_own_coin->setString(Util::getFormatNumber(_balance));
    lbl_own_coin->setTextColor(eng::Color4B(_balance < _price ? widgets::color("pureRedColor", {255, 0, 0})
                                                              : widgets::color("lblOwnCoinColor", {255, 192, 0}),
                                            255));
    lbl_use_coin->setString(Util::getFormatNumber(_price));
    pan_coin->setVisible(true);
}

// With a price of 1100, a balance of 1100 buys and 1099 goes to the shop. The window stays open in
// the second case, and chargeUpdate brings in the new balance for the next press.
void MTTDialogPurchase::okClicked() {
    if (isFree() || _balance >= _price) {
        requestBuy();
        return;
    }
    // Short of gold or diamonds: the host's shop, and the window waits for the top-up.
    Runtime& rt = table::rt();
    if (rt.host.platform) rt.host.platform->goShop();
}

// Sends the request for the kind and closes. Without a desk or a connection nothing is sent, but
// the window closes all the same.
void MTTDialogPurchase::requestBuy() {
    auto desk = mttDesk();
    Runtime& rt = table::rt();
    if (desk && rt.gameNet) {
        NetRequest req;
        req.cmd = isRebuy() ? CMD::CMD_MTT_REBUY_REQ : CMD::CMD_MTT_ADDON_REQ;
        if (auto id = desk->getEventId()) req.body = {{"event_id", *id}};
        // Kind and desk are captured by value, as the dialog will be gone when the reply arrives.
        // The weak pointer keeps a waiting reply from holding a left desk in memory.
        const bool rebuy = isRebuy();
        std::weak_ptr<cache::Desk> asked = desk;
        req.callback = [asked, rebuy](const NetReply& reply) { onBought(asked, rebuy, reply); };
        rt.gameNet->send(std::move(req));
    }
    close();
}

void MTTDialogPurchase::requestCancelBuy() {
    Runtime& rt = table::rt();
    if (rt.gameNet) {
        NetRequest req;
        req.cmd = CMD::CMD_MTT_CANCEL_REBUY_REQ;
        req.callback = [](const NetReply& reply) {
            if (reply.ret != 0) table::toast(table::errorText(reply.ret));
        };
        rt.gameNet->send(std::move(req));
    }
    close();
}

// Builds the text from the bare title each time, so the seconds replace the earlier ones instead
// of piling up.
void MTTDialogPurchase::writeOkTitle() {
    btn_ok->setTitleText(title() + table::textFormat("mtt_game_purchase_timer", {_seconds}));
}

// Stops a running countdown first; two repeating actions would take off two seconds each second.
// The title is written at once and the first tick comes a second later, so 10 shows for a full
// second before 9.
void MTTDialogPurchase::startTimer() {
    stopTimer();
    writeOkTitle();
    using D = MTTDialogPurchase;
    auto repeat = eng::RepeatForever::create(eng::Sequence::create(
        eng::DelayTime::create(1.0f), eng::CallFunc::create(bindSelf<D>([](D& d) { d.tick(); }))));
    repeat->setTag(kTimerTag);
    _timerNode->runAction(repeat);
}

void MTTDialogPurchase::stopTimer() {
    if (_timerNode) _timerNode->stopActionByTag(kTimerTag);
}

// Takes off a second and either rewrites the title or ends the wait. From 2, the first tick shows
// 1 and the second closes the window, so 0 is never shown.
void MTTDialogPurchase::tick() {
    _seconds -= 1;
    if (_seconds <= 0) {
        // The server stops waiting by itself; nothing is sent.
        stopTimer();
        close();
        return;
    }
    writeOkTitle();
}

// A purchase count that changes while the window is open can grey or free the OK button; the
// countdown goes on undisturbed.
void MTTDialogPurchase::updateRebuyAddonRemainTimes() {
    updateOkState();
    lbl_remain_time->setString(table::textFormat("mtt_game_purchase_remain", {title(), remainingPurchases()}));
}

void MTTDialogPurchase::chargeUpdate() {
    updateCharge();
    updateOkState();
    updateCoinPanel();
}

// Undoes the subscriptions and the countdown before the base class takes the window down, so no
// event or tick is left aimed at a dialog on its way out.
void MTTDialogPurchase::remove() {
    table::bus().removeEvent(ET::MTT_REBUY_ADDON_REMAIN_UPDATE);
    table::bus().removeEvent(ET::MTT_REBUY_ADDON_CHARGE_UPDATE);
    stopTimer();
    DialogBase::remove();
}

}  // namespace rarov
