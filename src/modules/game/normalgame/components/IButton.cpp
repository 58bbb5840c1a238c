/*
 * Turns a widget into a tappable button: creation binds one touch listener, and a touch that ends
 * while the wrapper is clickable plays the sound and runs whichever callback is set at that
 * moment.
 */
#include "modules/game/normalgame/components/IButton.h"

#include "eng/ui/Button.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"

namespace rarov {

std::shared_ptr<IButton> IButton::create(std::shared_ptr<eng::ui::Widget> node, bool keep) {
    std::shared_ptr<IButton> b(new IButton(std::move(node)));
    b->bind(keep);
    return b;
}

void IButton::bind(bool keep) {
    callback = [](IButton&) { logd(" no click event ", TAG); };
    if (!_node) return;
    if (!keep) {
        _node->removeAllChildren();
        if (auto* button = dynamic_cast<eng::ui::Button*>(_node.get()); button && !button->getTitleText().empty())
            button->setTitleText("");
    }
    _node->setTouchEnabled(true);
    // weak_from_this() yields a usable pointer only once a shared_ptr owns the wrapper, so
    // create() calls bind() after construction and the constructor does not.
    std::weak_ptr<IButton> weak = weak_from_this();
    // The widget keeps this listener; it holds the wrapper weakly, and the wrapper's owner keeps it.
    _node->addTouchEventListener([weak](eng::ui::Widget*, eng::ui::TouchEventType type) {
        auto self = weak.lock();
        if (!self || !self->clickable || type != eng::ui::TouchEventType::Ended) return;
        table::playEffect("BTN");
        self->click();
    });
}

void IButton::click() {
    if (callback) callback(*this);
}

// Fields left unset keep their earlier values, so a rename does not lose the tag.
void IButton::setName(const Names& names) {
    if (names.name) name = *names.name;
    if (names.tag) tag = names.tag;
    if (names.content) content = *names.content;
}

}  // namespace rarov
