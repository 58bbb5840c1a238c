// Small looks the room owner's dialogs, the player cards and the settings share: a widget styled by
// any kind of style key, a text set by widget name, and a control shown usable or not.
#pragma once

#include <functional>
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

// The host's own keyboard reports its text to one function, registered both as the edit-box send
// callback and as the keyboard-hide callback; false without a host bridge. The release passes -1
// for every callback, as the bridge expects of a dialog that goes.
bool holdHostKeyboard(std::function<void(const std::string&)> onText);
void releaseHostKeyboard();

inline constexpr eng::Color3B kWhite{255, 255, 255};
inline constexpr eng::Color3B kGrey{165, 165, 165};

}  // namespace rarov::looks
