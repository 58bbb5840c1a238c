// Small looks the room owner's dialogs, the player cards and the settings share: a widget styled by
// any kind of style key, a text set by widget name, and a control shown usable or not.
#pragma once

#include <memory>
#include <string>

#include "common/EventArgs.h"
#include "eng/Math.h"
#include "modules/game/TableContext.h"

namespace eng {
class Node;
}

namespace rarov::looks {

// Registers the widget with the table-style registry under the key (pictures, colours, button
// and check-box records alike); nothing for a null widget.
void styleAs(const std::shared_ptr<eng::Node>& widget, StyleKey key);
// The text of a `Text` widget (or a button's title) found by name; false when there is none.
bool setTextOf(const table::LayoutRefs& refs, const std::string& name, const std::string& text);
// Touchable and in `onColor`, or untouchable and in `offColor` (GameColor keys).
void setUsable(eng::Node& control, bool usable, const char* onColor, const char* offColor);

inline constexpr eng::Color3B kWhite{255, 255, 255};
inline constexpr eng::Color3B kGrey{165, 165, 165};

}  // namespace rarov::looks
