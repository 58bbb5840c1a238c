// The test player's part in the all-in decision: it answers each layer as a person would, saves
// each the first time it has settled, and opens a decided hand's insurance detail in the records.
#include <cstdio>

#include "HeadlessPlayer.h"
#include "HeadlessSupport.h"
#include "cache/Cache.h"
#include "cache/Record.h"
#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "modules/ModuleManager/ModuleManager.h"
#include "modules/game/normalgame/GameController.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/riskcontrol/RiskController.h"
#include "modules/game/normalgame/riskcontrol/RiskView.h"
#include "modules/game/normalgame/riskcontrol/components/RiskConstant.h"
#include "modules/game/normalgame/riskcontrol/components/RiskTips.h"
#include "modules/game/normalgame/vokcomponents/RecordInDesk.h"
#include "runtime/Runtime.h"

namespace rarov::desktop {

namespace RC = RiskConstant;

namespace {

// A layer's opening animation and its cards are over by then.
constexpr double kRiskSettle = 0.8;
// Seconds between the steps of opening a hand's detail: counted once from opening the records and
// again from the tap that expands the insurance part, so each animation can end before the next
// look.
constexpr double kDetailWait = 1.5;

// Every picture a run wants: the leader's panels and their read-only copies, the agreement box,
// the notices a decision ends in, and a decided hand's detail.
const char* const kWanted[] = {"RiskMain",
                               "RiskBuyInsurance",
                               "RiskBuyInsurance-copy",
                               "RiskMultipleCard",
                               "RiskMultipleCard-copy",
                               "RiskMultipleSure",
                               "tip-2",
                               "tip-3",
                               "tip-5",
                               "tip-6",
                               "detail"};

// Null while no table runs or its risk controller is not a RiskController. It is asked anew on
// each call, so no view is kept across tables.
std::shared_ptr<RiskView> riskView() {
    auto g = headless::gameController();
    auto c = g ? std::dynamic_pointer_cast<RiskController>(g->riskController) : nullptr;
    return c ? c->riskView() : nullptr;
}

void say(const std::string& what) {
    std::printf("rarov-desktop: %s\n", what.c_str());
    std::fflush(stdout);
}

}  // namespace

// Goes through the open layers on each call: a layer is first noted, then, once settled, saved and
// tapped. False means stop, either because a picture could not be saved or because every name in
// kWanted has been shot.
bool HeadlessPlayer::answerRisk() {
    auto v = riskView();
    if (v) {
        for (const auto& name : v->openNames()) {
            auto layer = v->layer(name);
            if (!layer) continue;
            std::string key = name;
            if (auto tip = std::dynamic_pointer_cast<RiskTips>(layer)) {
                // Notices share one layer name, so the kind tells their pictures apart: kind 2
                // gives "tip-2". A read-only panel gets "-copy" for the same reason.
                key = "tip-" + std::to_string(tip->kind());
            } else if (layer->isReadOnly()) {
                key += "-copy";
            }
            // try_emplace leaves an existing entry alone, so the time stays that of the first
            // sighting. A layer first seen at 10.0 is passed over at 10.5 and handled at 11.0.
            auto seen = _riskSeen.try_emplace(key, _now).first;
            if (_now - seen->second < kRiskSettle) continue;
            // The insert succeeds once per key, so a later hand's layer is answered without a
            // second picture. Saving comes before the tap below, which may change or close the
            // layer, and the key is already in _riskShot when actOnRiskLayer consults it.
            if (_riskShot.insert(key).second && !saveIn(_o.riskShots, "risk-" + key)) return false;
            actOnRiskLayer(name, *layer, layer->isReadOnly());
        }
        // A layer seen again later settles again.
        for (auto it = _riskSeen.begin(); it != _riskSeen.end();) {
            bool open = false;
            // A starts-with test, so that "RiskBuyInsurance-copy" counts as open while
            // "RiskBuyInsurance" is. The "tip-" keys carry a kind instead of the layer's name and
            // are checked separately.
            for (const auto& name : v->openNames()) open = open || it->first.rfind(name, 0) == 0;
            open = open || (it->first.rfind("tip-", 0) == 0 && v->layer(RC::RiskTips));
            it = open ? std::next(it) : _riskSeen.erase(it);
        }
    }
    // Runs even with no risk view or open layer, since the detail is looked up between hands. It
    // may add "detail" to _riskShot, which the check below then sees in the same call.
    if (!riskDetail()) return false;
    for (const char* want : kWanted)
        if (!_riskShot.count(want)) return true;
    say("every picture of the all-in decision is saved");
    return false;
}

// Makes at most one tap per call and then none for a second, whichever layer is asked about. The
// number of taps a layer has had picks its next step, so a panel needing two taps gets them on
// separate calls.
void HeadlessPlayer::actOnRiskLayer(const std::string& name, RiskLayer& layer, bool copy) {
    if (_now < _nextRiskTap) return;
    auto shown = [&](const char* widget) {
        auto w = layer.findDescendantByName(widget);
        return w && headless::onScreen(w.get()) ? w : nullptr;
    };
    // A widget that is missing or hidden gives false and counts no tap. The caller can then try
    // another button, or the same step comes round again on a later call.
    auto press = [&](const char* widget, const std::string& what) {
        auto w = shown(widget);
        if (!w) return false;
        tap(headless::centreOf(*w));
        ++_riskTaps[&layer];
        _nextRiskTap = _now + 1.0;
        say(what);
        return true;
    };
    // A copy taken before any press raises the count; the steps below compare against this value.
    const int taps = _riskTaps[&layer];
    if (name == RC::RiskMain && taps == 0) {
        ++_decisions;
        // Insurance first, then runs, each until its panel has been seen.
        const bool insuranceSeen = _riskShot.count("RiskBuyInsurance") > 0;
        // Pictures already saved steer the choice: while the insurance panel has none, insurance
        // is tried first, then several runs. With both seen, an odd _decisions prefers insurance
        // and an even one runs, so 3 gives insurance and 4 gives runs. Dealing now is what remains
        // when the preferred button is not shown.
        const bool runsSeen = _riskShot.count("RiskMultipleCard") > 0;
        if (!insuranceSeen && press("buyinsurance1", "chose insurance")) return;
        if (!runsSeen && press("faduocipai1", "chose to run it more than once")) return;
        if (press(_decisions % 2 ? "buyinsurance1" : "faduocipai1", "chose again")) return;
        press("zhijiefapai1", "chose to deal now");
    } else if (name == RC::RiskBuyInsurance && !copy && taps == 0) {
        // The premium has to be set before the purchase is confirmed, so confirming waits for a
        // tap count of 1. Read-only copies match neither step and are left untouched.
        press("btn_baoben", "set the break-even premium");
    } else if (name == RC::RiskBuyInsurance && !copy && taps == 1) {
        press("btn_sure", "bought insurance");
    } else if (name == RC::RiskMultipleCard && !copy) {
        // Both tests read the count from before the press, so picking and proposing cannot happen
        // in the same call.
        if (taps == 0) press("checkbox_twice", "picked two runs");
        if (taps == 1) press("btn_sure", "proposed two runs");
    } else if (name == RC::RiskMultipleSure && taps == 0) {
        press("btn_ok", "agreed to the runs");
    } else if (name == RC::RiskTips && taps == 0) {
        auto tip = dynamic_cast<RiskTips*>(&layer);
        if (!tip || tip->kind() != RC::MAIN || !tip->opensCopy()) return;
        // Any type but "insurance", an unset one included, is taken to open the runs panel. The
        // notice is tapped only until that copy's picture exists.
        const std::string lbltype = tip->record().lbltype.value_or("");
        const char* copyName = lbltype == "insurance" ? "RiskBuyInsurance-copy" : "RiskMultipleCard-copy";
        if (!_riskShot.count(copyName)) press("dialog_bg_9scale", "opened the leader's panel to watch");
    }
}

// After a hand with a decision: the records, the insurance bar, the detail's picture.
bool HeadlessPlayer::riskDetail() {
    // Nothing starts until the "tip-2" notice has been saved, and nothing more happens once the
    // detail has been.
    if (_detail == Detail::Shot || !_riskShot.count("tip-2")) return true;
    Runtime* rt = Runtime::peek();
    auto g = headless::gameController();
    auto view = g ? g->view() : nullptr;
    auto desk = rt && rt->cache ? rt->cache->desk : nullptr;
    if (!rt || !view || !desk) return true;
    // A null panel is allowed here: the Opened step treats it like a missing button and goes back
    // to Waiting.
    auto* panel = dynamic_cast<RecordInDesk*>(view->recordInDesk().get());
    switch (_detail) {
    case Detail::Waiting: {
        // Between hands, once the latest page of the table's hands says it had a decision.
        if (view->isMyselfOperator() || riskView()->openNames().size() > 0) return true;
        const Record& record = rt->cache->record;
        // Pages count from 1, so the number of pages is also the index of the latest: with 7
        // hands, page 7. No pages, or a risk_deal that is unset or 0, leaves the state at Waiting.
        const auto hands = record.getPageCountByType(Record::deskRecordType);
        const auto page = hands > 0 ? record.getDataByIndex(hands, Record::deskRecordType) : nullptr;
        if (!page || page->risk_deal.value_or(0) == 0) return true;
        rt->zt.event.dispatch<ET::OPEN_VIEW_RECORD_IN_DESK>();
        _detail = Detail::Opened;
        _detailAt = _now;
        return true;
    }
    case Detail::Opened: {
        if (_now - _detailAt < kDetailWait) return true;
        auto expand = panel ? panel->widget("btn_insurance_expand") : nullptr;
        if (!expand || !headless::onScreen(expand.get())) {
            // The panel gave way (my turn): try after the next hand.
            _detail = Detail::Waiting;
            return true;
        }
        tap(headless::centreOf(*expand));
        _detail = Detail::Expanded;
        _detailAt = _now;
        return true;
    }
    case Detail::Expanded:
        if (_now - _detailAt < kDetailWait) return true;
        // The state and the "detail" key are set before saving, so the picture is tried once; a
        // failed save returns false, which answerRisk passes on.
        _detail = Detail::Shot;
        _riskShot.insert("detail");
        say("opened the insurance detail of the hand");
        return saveIn(_o.riskShots, "risk-detail");
    case Detail::Shot: return true;
    }
    return true;
}

}  // namespace rarov::desktop
