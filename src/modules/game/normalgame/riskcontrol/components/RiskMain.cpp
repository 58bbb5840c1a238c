/*
 * Shows the three ways a leader can go on and turns one tap, or the end of the countdown, into a
 * single request. initUI stores six option widgets, and initData fills the cards from the offer
 * and shows one widget of each on/off pair as onOffer decides. Taps and timeOutHandler meet in
 * choose, where _sent lets one call through. The panel closes without waiting for the reply, so
 * the reply handler works through the host and the event bus and not through the panel.
 */
#include "modules/game/normalgame/riskcontrol/components/RiskMain.h"

#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "eng/ui/ListView.h"
#include "eng/ui/Text.h"
#include "framework/Functions.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/riskcontrol/components/RiskConstant.h"

namespace rarov {

namespace RC = RiskConstant;

namespace {

// Order matters: option(n) reads index n - 1 and its switched-off twin is option(n + 3). For n = 2
// that is "faduocipai1" at index 1 and "faduocipai2" at index 4.
constexpr std::array<const char*, RiskMain::kOptions> kOptionNames{"buyinsurance1", "faduocipai1", "zhijiefapai1",
                                                                   "buyinsurance2", "faduocipai2", "zhijiefapai2"};
constexpr std::array<int, 3> kOptionTypes{RC::INSURANCE, RC::MULTIPLE, RC::DIRECTOR};

}  // namespace

eng::ErrorOr<void> RiskMain::initUI() {
    ENG_TRY_VOID(loadGui("risk_New_MainJson"));
    table::LayoutRefs refs(gui, guiFile);
    ENG_TRY_VOID(findBaseWidgets());
    // Must come before the lookups below, which dereference two of these widgets without a null
    // test.
    ENG_TRY_VOID(refs.needAll({"main_panel", "panel_publiccard", "scrollview_outs_equals", "pannellead", "panelother",
                               "panel_outs", "panel_equals", "hand_card_layer", "img_cointime", "lbl_delay_time",
                               "lbl_outstips", "btn_zhijiefapai"}));
    for (std::size_t i = 0; i < _options.size(); ++i) {
        ENG_TRY(_options[i], refs.need(kOptionNames[i]));
    }
    refs.find("lbl_outstips")->setVisible(false);
    refs.find("btn_zhijiefapai")->setVisible(false);
    auto desk = table::desk();
    const int seconds = desk ? desk->getInsuranceDelayTime().value_or(0) : 0;
    if (auto caption = refs.text("lbl_delay_time"))
        caption->setString(table::textFormat("insurance_delay_time", {seconds}));
    showDelayPrice();
    return {};
}

void RiskMain::initLocalUITxt() {
    table::LayoutRefs refs(gui, guiFile);
    const std::pair<const char*, const char*> texts[] = {{"lbl_publiccard", "record_in_desk_lbl_public"},
                                                         {"lbl_timetips", "struddle_tip_desc_7"},
                                                         {"lbl_choserisk", "newrisk_choserisktype"},
                                                         {"title", "buyinsurance_a"},
                                                         {"can_1", "buyinsurance_a"},
                                                         {"can_2", "run_more_time"},
                                                         {"can_3", "play_now"}};
    for (const auto& [widget, key] : texts)
        if (auto t = refs.text(widget)) t->setString(table::text(key));
}

// Without a desk only option 3 is offered, so the leader can still deal. An unset setting does not
// equal 1 and counts as not offered. Option 2 needs both the room's setting and the offer's own
// permission.
bool RiskMain::onOffer(int n) const {
    auto desk = table::desk();
    if (!desk) return n == 3;
    switch (n) {
    case 1: return desk->getInsurance() == 1;
    case 2: return desk->getNeedMultipleCard() == 1 && offer()->can_multi_card == 1;
    default: return true;
    }
}

void RiskMain::initData() {
    RiskBase::initData();
    createHandCards();
    createPublicCards();
    const auto info = offer();
    createCardsByLayoutData(widgetNamed("panel_outs"), info->only_Out_list);
    createCardsByLayoutData(widgetNamed("panel_equals"), info->equal_outs_list);
    using M = RiskMain;
    for (int n = 1; n <= 3; ++n) {
        const bool offered = onOffer(n);
        const auto& on = option(n);
        const auto& off = option(n + 3);
        on->setVisible(offered);
        off->setVisible(!offered);
        off->setTouchEnabled(false);
        if (offered) {
            const int type = kOptionTypes[static_cast<std::size_t>(n - 1)];
            // The listener holds the panel weakly: the panel owns the button, so a shared pointer
            // here would keep both alive in a circle.
            std::weak_ptr<M> weak = std::static_pointer_cast<M>(shared_from_this());
            addButtonEvent(on.get(), [weak, type](eng::ui::Widget*) {
                if (auto self = weak.lock()) self->choose(type);
            });
        }
    }
}

void RiskMain::initEvent() {
    // With no paid delay left, or no count given, the button gets no listener and a tap on it does
    // nothing.
    if (offer()->delay_left_count.value_or(0) <= 0) return;
    std::weak_ptr<RiskMain> weak = std::static_pointer_cast<RiskMain>(shared_from_this());
    addButtonEvent(btn_CostTime.get(), [weak](eng::ui::Widget*) {
        if (auto self = weak.lock()) self->delayTimeHandler();
    });
}

void RiskMain::choose(int type) {
    if (_sent) return;
    _sent = true;
    // Copied out of the panel because closeSelf below runs before the reply is handled; a captured
    // `this` could dangle by then.
    std::weak_ptr<RiskLayerHost> weakHost = _host;
    sendRequest(cache::DeskCmdKey::userComFirmRiskTypeCmd, {{"type", type}}, [weakHost](const NetReply& reply) {
        if (reply.ret == 0) return;
        table::toast(table::errorText(reply.ret, "tip_error_desc_7"));
        // The choice did not count: offered again while there is time to choose.
        auto host = weakHost.lock();
        if (!host || host->countdownLeft() <= 0) return;
        RiskLayerParams again;
        again.name = RC::RiskMain;
        table::bus().dispatch<ET::SHOW_RISKCONTROLE_LAYER>(again);
    });
    closeSelf();
}

// Goes through choose, so a countdown that ends just after a tap sends no second choice.
void RiskMain::timeOutHandler() { choose(RC::DIRECTOR); }

}  // namespace rarov
