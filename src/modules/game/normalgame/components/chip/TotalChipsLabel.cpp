/*
 * Keeps a pot amount, formats it through the text table and writes it to the label node, tried
 * first as a text widget and then as a plain label.
 */
#include "modules/game/normalgame/components/chip/TotalChipsLabel.h"

#include <string>

#include "common/ChipMath.h"
#include "common/Util.h"
#include "eng/Label.h"
#include "eng/ui/Text.h"
#include "framework/TextFormat.h"
#include "modules/game/normalgame/components/WidgetSupport.h"

namespace rarov {

void TotalChipsLabel::setValue(std::int64_t amount) {
    // The amount is kept before the node is looked up, so getValue() still answers once the label
    // is gone.
    _value = chips::amount(amount, "the pot");
    auto node = _node.lock();
    if (!node) return;
    const std::string format = widgets::text("string003").value_or("POT: %s");
    const std::string shown = formatText(format, {Util::getFormatNumber(_value)});
    if (auto* text = dynamic_cast<eng::ui::Text*>(node.get())) {
        text->setString(shown);
    } else if (auto* label = dynamic_cast<eng::Label*>(node.get())) {
        label->setString(shown);
    }
}

std::string TotalChipsLabel::getText() const {
    auto node = _node.lock();
    // A cast of a null pointer gives null, so an expired node falls through both casts to the
    // empty string.
    if (auto* text = dynamic_cast<eng::ui::Text*>(node.get())) return text->getString();
    if (auto* label = dynamic_cast<eng::Label*>(node.get())) return label->getString();
    return {};
}

}  // namespace rarov
