// The framework's small functions that widgets and panels call by name.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

namespace eng {
class Action;
class Node;
namespace ui {
class Widget;
}
}  // namespace eng

namespace rarov {

// The tap binding: fn runs with the widget when a touch that began on it ends on it (on a check
// box, before the box flips). The widget is made to take touches.
void addButtonEvent(eng::ui::Widget* widget, std::function<void(eng::ui::Widget*)> fn);

// fn once after `seconds`, as an action on the node, so removing the node cancels it.
std::shared_ptr<eng::Action> performWithDelay(eng::Node* node, std::function<void()> fn, float seconds);

// The whole number of a value, cut toward zero; a numeric text counts, anything else is 0.
std::int64_t checkint(const nlohmann::json& value);

// A deep copy of a record.
inline nlohmann::json clone(const nlohmann::json& value) { return value; }

}  // namespace rarov
