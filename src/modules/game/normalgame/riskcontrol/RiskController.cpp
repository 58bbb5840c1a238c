/*
 * Turns insurance notices into updates of the desk model, changes to the view's countdown and the
 * layer this player sees. Notices enter through `onInitModuleEvent`, whose wrappers check desk and
 * view before a handler runs. An offer takes a longer way: `reveal` hands the view a step to run
 * after the chips are collected, and `openStep` then starts the countdown and shows the panel.
 * What a notice stores goes into the desk model first, because `isLeader` and the choice of layer
 * read it from there.
 */
#include "modules/game/normalgame/riskcontrol/RiskController.h"

#include "cache/desk/Desk.h"
#include "cache/desk/DeskRead.h"
#include "common/ET.h"
#include "common/EventTypes.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/riskcontrol/RiskView.h"
#include "modules/game/normalgame/riskcontrol/components/RiskConstant.h"
#include "net/Pb.h"

namespace rarov {

namespace RC = RiskConstant;
using cache::detail::toInt;

namespace {

constexpr std::size_t kMaxHoleCards = 4;

std::optional<int> intField(const google::protobuf::Message& msg, const char* name) {
    return toInt(pb::getInt(msg, name));
}

RiskLayerParams named(const char* name) {
    RiskLayerParams p;
    p.name = name;
    return p;
}

}  // namespace

std::shared_ptr<RiskView> RiskController::riskView() const { return std::dynamic_pointer_cast<RiskView>(_view); }

std::shared_ptr<IView> RiskController::onInitView() { return RiskView::create(_table); }

void RiskController::onInitModuleEvent() {
    using C = RiskController;
    // Runs a handler only with a body, a desk and a view, which is why the handlers use all three
    // unchecked. A missing body is logged, a missing desk or view drops the notice silently.
    // `what` is kept as a bare pointer, so pass a string literal.
    auto push = [this](void (C::*method)(const Message&), const char* what) {
        return with<C>([method, what](C& c, const NetReply& reply) {
            if (!reply.model) {
                logw(std::string("an insurance notice without a body: ") + what, TAG);
                return;
            }
            if (!table::desk() || !c.riskView()) return;
            (c.*method)(*reply.model);
        });
    };
    addModuleEvent<ET::INRSURANCE_ORDER_INFO>(push(&C::orderInfo, "offer"));
    addModuleEvent<ET::LING_XIAN_INSURANCE>(push(&C::lingXian, "offer to the others"));
    addModuleEvent<ET::USER_INSURANCE_TYPE_NOTIFY>(push(&C::typeNotify, "choice"));
    addModuleEvent<ET::USER_INSURANCE_ACTION_NOTIFY>(push(&C::actionNotify, "selection"));
    addModuleEvent<ET::USER_DIVIDE_OR_MULTICARD_NOTIFY>(push(&C::divideOrMulticard, "proposal"));
    addModuleEvent<ET::USER_AGREED_DIVIDE_NOTIFY>(push(&C::agreedDivide, "agreement"));
    // Notices without fields come without a body.
    auto bare = [this](void (C::*method)()) {
        // The reply is ignored whole, so a body that does come changes nothing.
        return with<C>([method](C& c, const NetReply&) {
            if (table::desk() && c.riskView()) (c.*method)();
        });
    };
    addModuleEvent<ET::USER_INSURANCE_MAIN_NOTIFY>(bare(&C::mainNotify));
    addModuleEvent<ET::USER_INSURANCE_DELAY_NOTIFY>(push(&C::delayNotify, "delay"));
    addModuleEvent<ET::NOTIFY_BUY_INSURANCE>(push(&C::buyInsurance, "purchase"));
    addModuleEvent<ET::CLAIM_INSURANCE>(push(&C::claimInsurance, "claims"));
    addModuleEvent<ET::ASYNC_BUYINSURANCE_TIME_NOTIFY>(with<C>([](C& c, const NetReply& reply) {
        // Without a time the countdown resumes where it stood.
        if (auto v = c.riskView(); v && table::desk())
            v->resueRiskAction(reply.model ? intField(*reply.model, "left_time") : std::nullopt);
    }));
    addModuleEvent<ET::RISKCONTROLTIMEOUT_NOTIFY>(bare(&C::timeoutNotify));
    addModuleEvent<ET::NO_NEED_BUY_INSURANCE_NOTIFY>(push(&C::noNeedNotify, "no need"));

    // These local events need only the view; the desk is not checked for them.
    addModuleEvent<ET::SHOW_RISKCONTROLE_LAYER>(with<C>([](C& c, const RiskLayerParams& p) {
        if (auto v = c.riskView()) v->addRiskLayerByName(p);
    }));
    addModuleEvent<ET::REMOVE_RISKCONTROLE_LAYER>(with<C>([](C& c, const RiskLayerParams& p) {
        if (auto v = c.riskView()) v->removeRiskLayerByName(p);
    }));
    addModuleEvent<ET::NO_NEED_BUY_INSURANCE_CHECK>(with<C>([](C& c, const NoNeedBuyInsuranceArgs& a) {
        if (auto v = c.riskView()) v->checkNoNeedBuyInsurance(a);
    }));
}

// Without a desk or a stored offer the answer is false, so the player is then treated as one who
// waits.
bool RiskController::isLeader() const {
    auto desk = table::desk();
    auto offer = desk ? desk->getRiskNormalInfo() : nullptr;
    return offer && table::isMe(offer->ahead_uid);
}

// Uses the view unchecked, as `open` does: call both only from handlers that the wrappers guard.
void RiskController::closeAll() { riskView()->removeRiskLayerByName(); }

void RiskController::open(const RiskLayerParams& params) { riskView()->addRiskLayerByName(params); }

// A null `lbltype` leaves the field at its default, which is what an unlisted risk type in
// `lingXian` leads to.
RiskLayerParams RiskController::waitingTip(const char* lbltype) {
    RiskLayerParams p = named(RC::RiskTips);
    p.type = RC::MAIN;
    if (lbltype) p.lbltype = lbltype;
    return p;
}

std::vector<RiskTable::ShownHand> RiskController::shownHands(const Message& msg) {
    std::vector<RiskTable::ShownHand> out;
    for (const Message* entry : pb::repeated(msg, "users")) {
        // Entries past the ninth are dropped, and a hand of five cards is cut to its first four.
        if (out.size() == kMaxPlayers) break;
        RiskTable::ShownHand hand;
        hand.seatid = cache::detail::toSeatId(pb::getInt(*entry, "seatid"));
        hand.cards = cache::detail::readCards(*entry, "cards");
        if (hand.cards.size() > kMaxHoleCards) hand.cards.resize(kMaxHoleCards);
        out.push_back(std::move(hand));
    }
    return out;
}

// ---- roads 1 and 2: the offer ----------------------------------------------------------------------

void RiskController::orderInfo(const Message& msg) {
    auto desk = table::desk();
    // Stored before the leader test, which reads `ahead_uid` from this record; so every client
    // keeps the offer, though only the leader goes on to open a panel.
    desk->updateRiskInfo(msg);
    // The others act on the notice that follows for them.
    if (!isLeader()) return;
    const auto offer = desk->getRiskNormalInfo();
    RiskLayerParams panel;
    // A forced purchase wins over `risk_type`: the leader gets the insurance panel whatever type
    // the offer names.
    if (offer->buy_all_outs == RC::MUSTBUY) {
        panel.name = RC::RiskBuyInsurance;
    } else {
        switch (offer->risk_type.value_or(-1)) {
        case RC::DIRECTOR: panel.name = RC::RiskMain; break;
        case RC::MULTIPLE: panel.name = RC::RiskMultipleCard; break;
        case RC::INSURANCE: panel.name = RC::RiskBuyInsurance; break;
        default:
            // A division offer: the countdown runs without a panel.
            break;
        }
    }
    reveal(msg, panel);
}

void RiskController::lingXian(const Message& msg) {
    // The offer is read as the desk holds it; `msg` itself supplies only the delay and the shown
    // hands, both through `reveal`.
    const auto offer = table::desk()->getRiskNormalInfo();
    const char* lbltype = nullptr;
    switch (offer->risk_type.value_or(-1)) {
    case RC::DIRECTOR: lbltype = "main"; break;
    case RC::POOL: lbltype = "protocol"; break;
    case RC::MULTIPLE: lbltype = "multicard"; break;
    case RC::INSURANCE: lbltype = "insurance"; break;
    default: break;
    }
    reveal(msg, waitingTip(lbltype));
}

void RiskController::reveal(const Message& msg, RiskLayerParams panel) {
    auto desk = table::desk();
    auto v = riskView();
    v->resetSomeData(desk->getRiskNormalInfo()->resume_timer);
    desk->setReverseShowCardsOrder(1);
    v->hideOpTurnsBt();
    const std::optional<int> seconds = intField(msg, "delay_time");
    // Taken before the step is made, so the step carries its own number. The panel and seconds are
    // captured by value because the step may run after this call has returned.
    const int serial = ++_offerSerial;
    v->popRiskAfterCollectChips(
        with<RiskController>([serial, seconds, panel](RiskController& c) { c.openStep(serial, seconds, panel); }),
        shownHands(msg));
}

void RiskController::openStep(int serial, std::optional<int> seconds, const RiskLayerParams& panel) {
    auto v = riskView();
    // Only the latest offer opens, and only once.
    if (!v || serial != _offerSerial || serial == _openedSerial) return;
    _openedSerial = serial;
    v->removeRiskLayerByName();
    v->beginCountDown(seconds, false);
    if (auto desk = table::desk()) desk->clearInsuranceActionInfo();
    if (panel.name) v->addRiskLayerByName(panel);
}

// ---- roads 3 to 13 ----------------------------------------------------------------------------------

void RiskController::typeNotify(const Message& msg) {
    // An empty type equals none of the constants, so such a notice changes nothing.
    const auto type = intField(msg, "type");
    if (type == RC::INSURANCE) {
        // With no leader known there is nobody to decide, so the open layers stay.
        if (!table::desk()->getRiskNormalInfo()->ahead_uid) return;
        closeAll();
        open(isLeader() ? named(RC::RiskBuyInsurance) : waitingTip("insurance"));
    } else if (type == RC::MULTIPLE) {
        closeAll();
        open(isLeader() ? named(RC::RiskMultipleCard) : waitingTip("multicard"));
    } else if (type == RC::DIRECTOR) {
        closeAll();
        table::toast(table::text("risk_userchosefapai"));
    }
}

void RiskController::actionNotify(const Message& msg) {
    table::desk()->updateInsuranceActionInfo(msg);
    riskView()->showRealAction();
}

void RiskController::divideOrMulticard(const Message& msg) {
    auto desk = table::desk();
    desk->updateProtocolPollInfo(msg);
    const auto poll = desk->getProtocolPollInfo();
    // Other poll types are only stored.
    if (poll->type != RC::MUL_CARD) return;
    // No confirmation is wanted, so everyone goes straight to the tip with the number of runs, two
    // when the poll gives none.
    if (poll->enable_confirm_multicard == 0) {
        closeAll();
        RiskLayerParams tip = waitingTip("multicard");
        tip.type = RC::MULTICARD_TIP;
        tip.multicardcount = poll->multicard_count.value_or(RC::TWOCARD);
        open(tip);
        return;
    }
    const auto offer = desk->getRiskNormalInfo();
    bool inDecision = false;
    for (const auto& p : offer->user) inDecision = inDecision || table::isMe(p.uin);
    // Only the other players in the offer are asked to confirm; the leader and onlookers keep
    // their layers. The countdown pauses for all of them, until a refusal or a time notice resumes
    // it.
    if (inDecision && !isLeader()) open(named(RC::RiskMultipleSure));
    riskView()->pauseRiskAction();
}

void RiskController::agreedDivide(const Message& msg) {
    auto v = riskView();
    // Only an explicit 0 is a refusal; a reply without the field counts as agreed and ends the
    // countdown.
    if (intField(msg, "is_agree") == 0) {
        if (isLeader()) v->refusePotocol();
        v->resueRiskAction(intField(msg, "left_time"));
        return;
    }
    closeAll();
    v->endCountDown();
    RiskLayerParams tip = named(RC::RiskTips);
    if (intField(msg, "type") == RC::PRO_POOL) {
        tip.type = RC::POROCOL;
    } else {
        // The agreement carries no run count, so it comes from the poll stored by
        // `divideOrMulticard`, or is two without one.
        const auto poll = table::desk()->getProtocolPollInfo();
        tip.type = RC::MULTICARD_TIP;
        tip.lbltype = "multicard";
        tip.multicardcount = poll && poll->multicard_count ? *poll->multicard_count : RC::TWOCARD;
    }
    open(tip);
}

void RiskController::mainNotify() {
    // Starts the decision over: view data, layers and the stored selection are cleared before the
    // leader gets the main panel again and the others its tip.
    auto v = riskView();
    v->resetSomeData();
    closeAll();
    table::desk()->clearInsuranceActionInfo();
    open(isLeader() ? named(RC::RiskMain) : waitingTip("main"));
}

void RiskController::delayNotify(const Message& msg) {
    // The stored count is overwritten only when the notice brings one; the view is told of the
    // delay either way.
    if (const auto left = intField(msg, "left_count")) table::desk()->getRiskNormalInfo()->delay_left_count = *left;
    riskView()->addDelayTime(intField(msg, "left_time"));
}

void RiskController::buyInsurance(const Message& msg) {
    auto desk = table::desk();
    // Stored first, since the `bought` test below reads the record and not the message.
    desk->updateBuyInsuranceInfo(msg);
    auto v = riskView();
    v->endCountDown();
    closeAll();
    if (desk->getBuyInsuranceInfo()->bought == RC::BUY) {
        RiskLayerParams tip = named(RC::RiskTips);
        tip.type = RC::NOTIME;
        open(tip);
    } else {
        table::toast(table::text("risk_userchosefapai"));
    }
}

void RiskController::claimInsurance(const Message& msg) { riskView()->claimInsurance(msg); }

void RiskController::timeoutNotify() {
    closeAll();
    table::toast(table::text("risk_userchosefapai"));
}

void RiskController::noNeedNotify(const Message& msg) {
    // Only kept here; the view's check runs when NO_NEED_BUY_INSURANCE_CHECK is raised.
    table::desk()->setNoNeedToBuyInsuranceType(intField(msg, "type"));
}

}  // namespace rarov
