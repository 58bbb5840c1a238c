/*
 * Opens the insurance layers from a table of factories and drives them all from one countdown. A
 * new layer gets this view as its weakly held host, joins the node tree and is recorded in
 * `_slots`. beginCountDown then pushes the seconds to the open layers, and tick lowers them once a
 * second until the layers' timeOutHandler is called. leftTime, pauseTime and pauseStatus are the
 * shared state: a pause saves the seconds left, and a resume restarts from the saved or a newly
 * given value.
 */
#include "modules/game/normalgame/riskcontrol/RiskView.h"

#include <algorithm>

#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "eng/Actions.h"
#include "eng/Label.h"
#include "eng/Sprite.h"
#include "framework/Functions.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/Card.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/riskcontrol/components/RiskBuyInsurance.h"
#include "modules/game/normalgame/riskcontrol/components/RiskConstant.h"
#include "modules/game/normalgame/riskcontrol/components/RiskMain.h"
#include "modules/game/normalgame/riskcontrol/components/RiskMultipleCard.h"
#include "modules/game/normalgame/riskcontrol/components/RiskMultipleSure.h"
#include "modules/game/normalgame/riskcontrol/components/RiskTips.h"

namespace rarov {

namespace RC = RiskConstant;

namespace {

// Tag of the repeating action on `_timeNode`; starting, stopping and isCounting all find the
// running count by it.
constexpr int kTickTag = 0x5249534b;

}  // namespace

// The view is owned by a shared_ptr before init runs, since shared_from_this cannot be used from a
// constructor.
std::shared_ptr<RiskView> RiskView::create(std::shared_ptr<RiskTable> table) {
    std::shared_ptr<RiskView> v(new RiskView(std::move(table)));
    v->init();
    return v;
}

RiskView::RiskView(std::shared_ptr<RiskTable> table) : _table(std::move(table)) {}

void RiskView::init() {
    setName(TAG);
    // Every layer of the decision, by the name it is opened with.
    _listName[RC::RiskMain] = RiskLayer::factory<RiskMain>();
    _listName[RC::RiskBuyInsurance] = RiskLayer::factory<RiskBuyInsurance>();
    _listName[RC::RiskMultipleCard] = RiskLayer::factory<RiskMultipleCard>();
    _listName[RC::RiskMultipleSure] = RiskLayer::factory<RiskMultipleSure>();
    _listName[RC::RiskTips] = RiskLayer::factory<RiskTips>();
    _timeNode = eng::Layer::create();
    _timeNode->setName("risk_countdown");
    addChild(_timeNode);
}

std::shared_ptr<RiskLayer> RiskView::layer(const std::string& name) const {
    for (const auto& [n, l] : _slots)
        if (n == name) return l;
    return nullptr;
}

std::vector<std::string> RiskView::openNames() const {
    std::vector<std::string> out;
    for (const auto& slot : _slots) out.push_back(slot.first);
    return out;
}

std::vector<std::shared_ptr<RiskLayer>> RiskView::openLayers() const {
    std::vector<std::shared_ptr<RiskLayer>> out;
    for (const auto& slot : _slots) out.push_back(slot.second);
    return out;
}

// Asks for the action, not for leftTime: a paused countdown still has seconds left but is not
// counting.
bool RiskView::isCounting() const { return _timeNode->getActionByTag(kTickTag) != nullptr; }

void RiskView::addRiskLayerByName(RiskLayerParams params) {
    // A running count wins over the caller's seconds, so a panel opened midway shows the same
    // second as the others. At 0 the caller's value stays.
    if (leftTime > 0) params.leftTime = leftTime;
    // A request without a name, or for a layer that is already open, is dropped; this keeps the
    // names in `_slots` unique.
    if (!params.name || layer(*params.name)) return;
    auto entry = _listName.find(*params.name);
    if (entry == _listName.end()) {
        logd("no insurance layer '" + *params.name + "' here", TAG);
        return;
    }
    // The layer gets only a weak host: the view owns the layer, so a strong pointer back would
    // keep both alive.
    auto made =
        entry->second(params, std::weak_ptr<RiskLayerHost>(std::static_pointer_cast<RiskView>(shared_from_this())));
    if (!made) {
        loge("the insurance layer cannot be shown: " + made.error().reason, TAG);
        return;
    }
    auto built = *made;
    built->setName(*params.name);
    addChild(built, RISKORDER);
    // The layer has to be in the tree by now, because world positions are converted through its
    // ancestors' transforms.
    addHandCards(*params.name, *built);
    _slots.emplace_back(*params.name, std::move(built));
}

void RiskView::removeRiskLayerByName(const std::optional<RiskLayerParams>& params) {
    // No parameters, or parameters without a name, close every layer.
    const bool all = !params || !params->name;
    // The stable partition leaves the remaining layers in the order they opened.
    auto keep = std::stable_partition(_slots.begin(), _slots.end(),
                                      [&](const auto& slot) { return !all && slot.first != *params->name; });
    std::vector<std::shared_ptr<RiskLayer>> gone;
    for (auto it = keep; it != _slots.end(); ++it) gone.push_back(it->second);
    _slots.erase(keep, _slots.end());
    // The slots are erased first, so code run by the removal no longer finds these layers open;
    // `gone` keeps them alive until the loop ends.
    for (auto& l : gone) l->removeFromParent(true);
}

void RiskView::beginCountDown(std::optional<int> seconds, bool restart) {
    if (seconds) {
        leftTime = *seconds;
    } else {
        auto desk = table::desk();
        auto offer = desk ? desk->getRiskNormalInfo() : nullptr;
        leftTime = offer && offer->delay_time ? *offer->delay_time : RC::DEFAULTTIME;
    }
    // The server's seconds: a negative count is none left.
    leftTime = std::max(0, leftTime);
    // Shown at once, not a second later. The restart flag goes along because RiskBase keeps its
    // alarm silent for it.
    for (const auto& l : openLayers()) l->chanageTimeLabel(leftTime, restart);
    // The old action has to go first, or two of them would each take off a second per second.
    _timeNode->stopActionByTag(kTickTag);
    // Standing: the labels show the value and nothing counts until a resume.
    if (pauseStatus) return;
    // The action sits on a node this view owns, so it holds the view weakly to avoid a cycle.
    std::weak_ptr<RiskView> weak = std::static_pointer_cast<RiskView>(shared_from_this());
    // The delay comes before the tick: a count of 5 shows 5 now, 4 after one second and 0 after
    // five, when the time-out hooks run.
    auto repeat =
        eng::RepeatForever::create(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::CallFunc::create([weak] {
                                                             if (auto v = weak.lock()) v->tick();
                                                         })));
    repeat->setTag(kTickTag);
    _timeNode->runAction(repeat);
}

void RiskView::tick() {
    leftTime -= 1;
    for (const auto& l : openLayers()) l->chanageTimeLabel(leftTime, false);
    if (leftTime > 0) return;
    leftTime = 0;
    // Stopped before the hooks run, because a count started by a hook would be removed by a later
    // stop.
    _timeNode->stopActionByTag(kTickTag);
    for (const auto& l : openLayers()) l->timeOutHandler();
}

// Ends the count quietly: no time-out hook runs and the layers stay open.
void RiskView::endCountDown() {
    leftTime = 0;
    _timeNode->stopActionByTag(kTickTag);
}

// The seconds replace what is left and are not added to it: with 12 left, a call with 20 counts
// from 20. A missing or non-positive value closes the layers instead.
void RiskView::addDelayTime(std::optional<int> seconds) {
    if (!seconds || *seconds <= 0) {
        removeRiskLayerByName();
        return;
    }
    beginCountDown(seconds, true);
}

void RiskView::pauseRiskAction() {
    // leftTime itself is kept too, so a layer opened during the pause still gets the standing
    // value.
    pauseTime = leftTime;
    pauseStatus = true;
    _timeNode->stopActionByTag(kTickTag);
}

void RiskView::resueRiskAction(std::optional<int> time) {
    if (time) pauseTime = *time;
    // Cleared before beginCountDown, which would otherwise set the labels and return without
    // counting.
    pauseStatus = false;
    if (pauseTime <= 0) {
        table::toast(table::text("risk_userchosefapai"));
        removeRiskLayerByName();
        return;
    }
    beginCountDown(pauseTime, true);
}

// Only a value that is present and 0 leaves the view paused; no value, or 5, clears the pause.
void RiskView::resetSomeData(std::optional<int> resumeTimer) { pauseStatus = resumeTimer && *resumeTimer == 0; }

void RiskView::showRealAction() {
    for (const auto& l : openLayers()) l->showInsuranceAction();
}

void RiskView::refusePotocol() {
    if (auto l = layer(RC::RiskMultipleCard)) l->afterClickSureHandler();
}

void RiskView::hideOpTurnsBt() {
    if (_table) _table->hideMyTurnsBt();
}

void RiskView::popRiskAfterCollectChips(std::function<void()> step, std::vector<RiskTable::ShownHand> players) {
    if (_table) _table->popRiskAfterCollectChips(std::move(step), std::move(players));
}

void RiskView::claimInsurance(const google::protobuf::Message& notice) {
    if (auto desk = table::desk()) desk->updateClaimList(notice);
    // The claim list is updated right away, while the table's coin actions follow kClaimWait later
    // and are skipped if the view is gone by then.
    std::weak_ptr<RiskView> weak = std::static_pointer_cast<RiskView>(shared_from_this());
    performWithDelay(
        this,
        [weak] {
            if (auto v = weak.lock(); v && v->_table) v->_table->showCoinActions();
        },
        kClaimWait);
}

void RiskView::checkNoNeedBuyInsurance(const NoNeedBuyInsuranceArgs& args) {
    auto desk = table::desk();
    if (!desk) return;
    int index = args.index;
    std::optional<int> turn = desk->getRiskResultTurnRound();
    std::optional<int> river = desk->getRiskResultRiverRound();
    float wait = kNoNeedWait;
    // A stored reason counts once the board has reached the turn. It then stands in for the
    // river's result, whatever round was asked for, and takes the longer wait.
    if (auto reason = desk->getNoNeedToBuyInsuranceType()) {
        if (_table && _table->getDeskCardsFanPaiIndex() >= RC::TURNCARDNUM) {
            index = RC::RIVERCARDNUM;
            river = reason;
            wait = kNoNeedReasonWait;
            desk->setNoNeedToBuyInsuranceType();
        }
    }
    std::optional<int> result;
    if (index == RC::TURNCARDNUM) result = turn;
    if (index == RC::RIVERCARDNUM) result = river;
    // An empty result differs from both values, so another round or a round without a result ends
    // here, and `*result` below is valid.
    if (result != RC::NO_OUTS && result != RC::MORE_PEO) return;
    const std::string text =
        table::text(*result == RC::NO_OUTS ? "risk_noneedbuyinsurance1" : "risk_noneedbuyinsurance2");
    performWithDelay(
        this, [text] { table::toast(text); }, wait);
    // Set at once, while the toast is still waiting.
    if (_table) _table->setNotifyNoNeedBuyInsurance(true);
}

void RiskView::addHandCards(const std::string& name, RiskLayer& target) {
    if (name != RC::RiskMain && name != RC::RiskBuyInsurance && name != RC::RiskMultipleCard) return;
    eng::Node* into = target.handCardLayer();
    if (!into || !_table) return;
    const auto hand = _table->localHand();
    if (!hand) return;
    for (const auto& c : hand->cards) {
        auto card = Card::create(c.value);
        card->setScale(c.scale);
        // The seat's world position is mapped into the panel's layer, so the copy lies exactly
        // over the original card.
        card->setPosition(into->convertToNodeSpace(c.world));
        if (target.isReadOnly()) card->setColor(widgets::color("cardColor_RiskView", RC::DEEPGRAY));
        into->addChild(card);
    }
    if (hand->typeText.empty()) return;
    auto label = eng::Label::createWithTTF(hand->typeText, table::resPath("font1"), hand->typeFontSize);
    label->setColor(hand->typeColor);
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(into->convertToNodeSpace(hand->typeWorld));
    into->addChild(label);
}

}  // namespace rarov
