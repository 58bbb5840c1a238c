#include "modules/game/normalgame/dialog/DialogLooks.h"

#include "common/ET.h"
#include "eng/ui/Button.h"
#include "eng/ui/Text.h"
#include "modules/game/normalgame/components/WidgetSupport.h"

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
    if (auto* w = dynamic_cast<eng::ui::Widget*>(&control)) {
        w->setEnabled(usable);
        w->setTouchEnabled(usable);
    }
    control.setColor(usable ? widgets::color(onColor, kWhite) : widgets::color(offColor, kGrey));
}

}  // namespace rarov::looks
