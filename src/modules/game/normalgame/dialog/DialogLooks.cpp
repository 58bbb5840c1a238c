/*
 * Carries small look changes from the dialogs to whatever applies them: the table's event bus for
 * styles, the widgets themselves for texts and colours, and the host platform for the keyboard.
 * The functions keep no state here, and the keyboard pair must be called in order, hold first and
 * release when the dialog goes.
 */
#include "modules/game/normalgame/dialog/DialogLooks.h"

#include "common/ET.h"
#include "eng/ui/Button.h"
#include "eng/ui/Text.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"

namespace rarov::looks {

void styleAs(const std::shared_ptr<eng::Node>& widget, StyleKey key) {
    if (!widget) return;
    TablePokerUpdateWidgetStyleArgs args;
    args.widget = widget;
    args.res_key = std::move(key);
    table::bus().dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(args);
}

bool setTextOf(const table::LayoutRefs& refs, const std::string& name, const std::string& text) {
    auto w = refs.find(name);
    // A null widget fails both casts, so a name that is not in the layout ends in false like a
    // widget of another kind.
    if (auto t = std::dynamic_pointer_cast<eng::ui::Text>(w)) {
        t->setString(text);
        return true;
    }
    if (auto b = std::dynamic_pointer_cast<eng::ui::Button>(w)) {
        b->setTitleText(text);
        return true;
    }
    return false;
}

void setUsable(eng::Node& control, bool usable, const char* onColor, const char* offColor) {
    // Only widgets can be enabled or touched; a plain node just changes colour.
    if (auto* w = dynamic_cast<eng::ui::Widget*>(&control)) {
        w->setEnabled(usable);
        w->setTouchEnabled(usable);
    }
    control.setColor(usable ? widgets::color(onColor, kWhite) : widgets::color(offColor, kGrey));
}

bool holdHostKeyboard(std::function<void(const std::string&)> onText) {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->zt.platform) return false;
    rt->zt.platform->setEditBoxSendCallBack(onText);
    HostRecord hide;
    // A payload that is not a string reaches `onText` as empty text, so hiding the keyboard still
    // reports.
    hide.callbacks["hide_cb"] = [onText](const nlohmann::json& v) {
        onText(v.is_string() ? v.get<std::string>() : std::string());
    };
    rt->zt.platform->listenKeyboardHide(hide);
    return true;
}

void releaseHostKeyboard() {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->zt.platform) return;
    // Left in place, the callback would keep `onText` and whatever it captured beyond the dialog's
    // life.
    rt->zt.platform->setEditBoxSendCallBack({});
    HostRecord none;
    none.values = {{"begin_cb", -1}, {"change_cb", -1}, {"hide_cb", -1}};
    rt->zt.platform->listenKeyboardHide(none);
}

}  // namespace rarov::looks
