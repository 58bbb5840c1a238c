/*
 * Asks for a yes or no to the proposed runs while a one-second timer counts down. init loads the
 * layout, fills and styles it, binds the buttons and starts the timer last, since the timer writes
 * at once to the label found earlier. The proposal is read from the desk's poll info, for the
 * wording and for the time. Both buttons and the last tick end in answer, which accepts the first
 * call only, stops the timer, sends the answer and closes the box.
 */
#include "modules/game/normalgame/riskcontrol/components/RiskMultipleSure.h"

#include <algorithm>

#include "cache/desk/Desk.h"
#include "eng/Actions.h"
#include "eng/ui/Button.h"
#include "eng/ui/Text.h"
#include "eng/ui/Widget.h"
#include "framework/Functions.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/riskcontrol/components/RiskBase.h"
#include "modules/game/normalgame/riskcontrol/components/RiskConstant.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace RC = RiskConstant;

namespace {

// Marks the repeating action so that stopActionByTag can find it; starting and stopping must use
// the same tag.
constexpr int kTimerTag = 0x53555245;

}  // namespace

std::shared_ptr<eng::ui::Widget> RiskMultipleSure::widgetNamed(const std::string& name) const {
    // Gives null before the layout is loaded, for an unknown name, and for a node that is not a
    // widget.
    return gui ? std::dynamic_pointer_cast<eng::ui::Widget>(gui->findDescendantByName(name)) : nullptr;
}

eng::ErrorOr<void> RiskMultipleSure::init() {
    ENG_TRY(gui, table::loadLayout("risk_MultipleSureJson"));
    guiFile = table::resPath("risk_MultipleSureJson");
    table::LayoutRefs refs(gui, guiFile);
    ENG_TRY(lbl_agreetime, refs.need<eng::ui::Text>("lbl_agreetime"));
    ENG_TRY(auto ok, refs.need<eng::ui::Button>("btn_ok"));
    ENG_TRY(auto cancel, refs.need<eng::ui::Button>("btn_cancel"));
    ENG_TRY_VOID(refs.needAll({"lbl_agreement", "lbl_tips1", "lbl_title", "dialog_bg_9scale", "img_dialog_inner_bg"}));
    // The table stays in reach around the box.
    gui->setTouchEnabled(false);
    addChild(gui);
    initLocalUITxt();
    changeStyle();
    // The buttons belong to the box, so their listeners hold it weakly to avoid a circle of
    // ownership.
    std::weak_ptr<RiskMultipleSure> weak = std::static_pointer_cast<RiskMultipleSure>(shared_from_this());
    addButtonEvent(ok.get(), [weak](eng::ui::Widget*) {
        if (auto self = weak.lock()) self->answer(ACCEPTED);
    });
    addButtonEvent(cancel.get(), [weak](eng::ui::Widget*) {
        if (auto self = weak.lock()) self->answer(REFUSE);
    });
    startTimer();
    return {};
}

void RiskMultipleSure::initLocalUITxt() {
    table::LayoutRefs refs(gui, guiFile);
    auto desk = table::desk();
    auto poll = desk ? desk->getProtocolPollInfo() : nullptr;
    // Without poll info, or with any count other than TWOCARD, the wording for three runs is used.
    const bool twice = poll && poll->multicard_count == RC::TWOCARD;
    const std::pair<const char*, const char*> texts[] = {
        {"lbl_title", "newrisk_mutiplesuretitle"},
        {"lbl_agreement", "newrisk_mutiplesureagree"},
        {"lbl_tips1", twice ? "newrisk_mutiple_tips_twice" : "newrisk_mutiple_tips_thrice"}};
    for (const auto& [widget, key] : texts)
        if (auto t = refs.text(widget)) t->setString(table::text(key));
    if (auto b = std::dynamic_pointer_cast<eng::ui::Button>(refs.find("btn_cancel")))
        b->setTitleText(table::text("newrisk_refuse"));
    if (auto b = std::dynamic_pointer_cast<eng::ui::Button>(refs.find("btn_ok")))
        b->setTitleText(table::text("newrisk_agree"));
}

void RiskMultipleSure::changeStyle() {
    styleWidget(widgetNamed("dialog_bg_9scale"), StyleKey(std::string("global_dialog_bg")));
    styleWidget(widgetNamed("img_dialog_inner_bg"), StyleKey(std::string("global_dialog_content_bg")));
    styleWidget(widgetNamed("lbl_title"), StyleKey(std::string("title_color")));
    styleWidget(widgetNamed("btn_ok"), StyleKey(ButtonStyleKey{"global_btn_nor"}));
    styleWidget(widgetNamed("btn_cancel"), StyleKey(ButtonStyleKey{"global_btn_cancel", "btn_cancel_color"}));
}

void RiskMultipleSure::startTimer() {
    auto desk = table::desk();
    auto poll = desk ? desk->getProtocolPollInfo() : nullptr;
    // The default stands in only for a missing time. A given 0 is kept: the box shows "(0s)" and
    // refuses at the first tick, a second later.
    totalTime = poll && poll->timer ? *poll->timer : DEFAULTTIME;
    showTime();
    std::weak_ptr<RiskMultipleSure> weak = std::static_pointer_cast<RiskMultipleSure>(shared_from_this());
    // The delay comes before the call, so the start value stays up for a full second. From 10, the
    // tenth tick reaches 0 and refuses.
    auto repeat =
        eng::RepeatForever::create(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::CallFunc::create([weak] {
                                                             if (auto self = weak.lock()) self->tick();
                                                         })));
    repeat->setTag(kTimerTag);
    runAction(repeat);
}

void RiskMultipleSure::showTime() {
    // The server's seconds: a negative count shows as none left.
    lbl_agreetime->setString("(" + std::to_string(std::max(0, totalTime)) + "s)");
}

void RiskMultipleSure::tick() {
    totalTime -= 1;
    if (RiskBase::isAlarmSecond(totalTime)) {
        // The platform object may be absent; the vibration is then skipped and the sound still
        // plays.
        if (Platform* host = table::rt().host.platform.get()) host->playVibrate(RiskBase::kVibrateMs);
        table::playEffect("G_ALARM");
    }
    // The label is updated before the end is tested, so 0 is written before the box refuses.
    showTime();
    if (totalTime > 0) return;
    stopActionByTag(kTimerTag);
    answer(REFUSE);
}

void RiskMultipleSure::answer(ChoseType choice) {
    // A tap and the last tick can both arrive before the box is gone; the flag keeps the second
    // from sending a contrary answer.
    if (_answered) return;
    _answered = true;
    stopActionByTag(kTimerTag);
    // The box is gone when the reply comes; a refusal is still told while the table lives.
    sendRequest(cache::DeskCmdKey::behindToLeadRiskReqCmd,
                {{"type", RC::MUL_CARD}, {"is_agree", static_cast<int>(choice)}}, toastRefusal(ReplyTo::Host));
    closeSelf();
}

}  // namespace rarov
