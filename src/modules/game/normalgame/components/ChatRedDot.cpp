#include "modules/game/normalgame/components/ChatRedDot.h"

#include <string>

#include "framework/log/Log.h"

namespace rarov {

ChatRedDot::ChatRedDot(std::shared_ptr<eng::ui::Widget> dot) : _dot(std::move(dot)) {
    if (!_dot) {
        logw("the chat button has no badge", TAG);
        return;
    }
    _count = eng::ui::findWidget<eng::ui::Text>(_dot, "lbl_count");
    _more = eng::ui::findWidget(_dot, "img_more");
}

void ChatRedDot::updateCount(int n) {
    setShow(n > 0);
    if (n <= 0) return;
    const bool more = n > kMaxShown;
    if (_more) _more->setVisible(more);
    if (_count) {
        _count->setVisible(!more);
        if (!more) _count->setString(std::to_string(n));
    }
}

void ChatRedDot::setShow(bool show) {
    if (_dot) _dot->setVisible(show);
}

}  // namespace rarov
