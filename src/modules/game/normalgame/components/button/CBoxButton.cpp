/*
 * Handles a toggle that a tap asks for but that is changed from outside. The tap listener reports
 * the wanted mark through touchCallback and leaves the state alone; domark and unmark then set the
 * state, the picture and the number's colour, and tell callback. Hiding and disabling both go
 * through unmark, so either one drops the mark.
 */
#include "modules/game/normalgame/components/button/CBoxButton.h"

#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/ui/Button.h"
#include "eng/ui/Text.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/WidgetSupport.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// The picture key of a toggle, plain or marked.
std::string pictureKey(int index, bool marked) {
    // Any other index falls to the last picture. The marked look is a suffix on the same key:
    // btn_bet_6 becomes btn_bet_6_sel.
    const char* base = index == GC::AUTO_OPERATE_LOOK_OR_FOLD ? "btn_bet_5"
                       : index == GC::AUTO_OPERATE_FOLLOW     ? "btn_bet_6"
                                                              : "btn_bet_8";
    return std::string(base) + (marked ? "_sel" : "");
}

}  // namespace

CBoxButton::CBoxButton(std::shared_ptr<eng::ui::Widget> node, int index) : _node(std::move(node)), index_(index) {
    if (!_node) return;
    lblNumber = eng::ui::findWidget(_node, "lbl_num");
    _node->setTouchEnabled(true);
    _node->addTouchEventListener(_weak.bind([](CBoxButton& b, eng::ui::Widget*, eng::ui::TouchEventType type) {
        if (type != eng::ui::TouchEventType::Ended || !b.clickable) return;
        table::playEffect("BTN");
        if (b.touchCallback) b.touchCallback(!b.mark_, b.index_);
    }));
}

void CBoxButton::setPicture(bool marked) {
    if (auto* button = dynamic_cast<eng::ui::Button*>(_node.get())) {
        const std::string file = table::resPath(pictureKey(index_, marked));
        button->loadTextureNormal(file);
        button->loadTexturePressed(file);
    }
}

void CBoxButton::domark() {
    mark_ = true;
    setPicture(true);
    // This is called without a test because the field starts as an empty lambda, so setCallback
    // must be given a callable function.
    callback(true, index_);
    if (auto* t = dynamic_cast<eng::ui::Text*>(lblNumber.get())) {
        const auto c = widgets::color("other_btn_num_select_color", {255, 255, 255});
        t->setTextColor({c.r, c.g, c.b, 255});
    }
}

void CBoxButton::unmark() {
    mark_ = false;
    setPicture(false);
    callback(false, index_);
    if (auto* t = dynamic_cast<eng::ui::Text*>(lblNumber.get())) {
        const auto c = widgets::color("sng_lbl_desc_color", {169, 180, 186});
        t->setTextColor({c.r, c.g, c.b, 255});
    }
}

void CBoxButton::setNumber(std::int64_t amount) {
    if (amount != number)
        if (auto* t = dynamic_cast<eng::ui::Text*>(lblNumber.get())) t->setString(Util::getFormatNumber(amount));
    number = amount;
}

std::string CBoxButton::numberText() const {
    auto* t = dynamic_cast<eng::ui::Text*>(lblNumber.get());
    return t ? t->getString() : "";
}

void CBoxButton::show() {
    clickable = true;
    if (_node) _node->setVisible(true);
}

void CBoxButton::hide() {
    // The callback hears false here even if the toggle was not marked.
    unmark();
    if (_node) _node->setVisible(false);
}

void CBoxButton::setEnable(bool enabled) {
    // Enabling again does not bring back a mark that disabling cleared.
    if (!enabled) unmark();
    clickable = enabled;
}

}  // namespace rarov
