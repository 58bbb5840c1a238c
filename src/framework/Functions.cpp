/*
 * Attaches tap handlers and delayed calls to engine widgets and nodes, ignoring null ones, and
 * reduces loose JSON values to whole numbers, with 0 for anything unusable.
 */
#include "framework/Functions.h"

#include <cmath>
#include <limits>
#include <string>

#include "eng/Actions.h"
#include "eng/ui/Widget.h"

namespace rarov {

void addButtonEvent(eng::ui::Widget* widget, std::function<void(eng::ui::Widget*)> fn) {
    if (!widget) return;
    widget->setTouchEnabled(true);
    widget->addTouchEventListener([fn = std::move(fn)](eng::ui::Widget* w, eng::ui::TouchEventType type) {
        if (type == eng::ui::TouchEventType::Ended && fn) fn(w);
    });
}

std::shared_ptr<eng::Action> performWithDelay(eng::Node* node, std::function<void()> fn, float seconds) {
    if (!node) return nullptr;
    auto action = eng::Sequence::create(eng::DelayTime::create(seconds), eng::CallFunc::create(std::move(fn)));
    node->runAction(action);
    return action;
}

std::int64_t checkint(const nlohmann::json& value) {
    double number = 0;
    // Returned without passing through double, which holds every whole number exactly only up to
    // 2^53.
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number()) {
        number = value.get<double>();
    } else if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        std::size_t used = 0;
        try {
            number = std::stod(text, &used);
        } catch (const std::exception&) {
            return 0;
        }
        // stod stops at the first unusable character: "12abc" uses 2 of 5, so it counts as 0.
        if (used != text.size()) return 0;
    } else {
        return 0;
    }
    // 9.2e18 lies just under 2^63, so the cast below cannot overflow; "-3.7" passes and becomes
    // -3.
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) return 0;
    return static_cast<std::int64_t>(std::trunc(number));
}

}  // namespace rarov
