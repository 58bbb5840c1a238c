/*
 * Builds a small widget tree: a touch area as large as the panel, the button in its middle and the
 * label on the button. Taps on the area and on the button run the same callback, which sends the
 * request to leave auto play over the table's bus. The panel stays visible after a tap; SNGameView
 * hides it when the exit notice arrives.
 */
#include "modules/game/snggame/components/AutoPlay.h"

#include "common/ET.h"
#include "eng/ui/Text.h"
#include "framework/event/GameEvent.h"
#include "modules/game/TableContext.h"

namespace rarov {

std::shared_ptr<AutoPlay> AutoPlay::create() {
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<AutoPlay> n(new AutoPlay());
    n->setName("match_autoplay_panel");
    n->setContentSize(eng::Size(kWidth, kHeight));
    n->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // The panel owns the widgets that store this callback; a strong pointer in it would form a
    // cycle and keep the panel alive for good.
    std::weak_ptr<AutoPlay> weak = n;
    auto tap = [weak](eng::ui::Widget*) {
        if (auto panel = weak.lock()) panel->comeBack();
    };
    // The whole panel takes the tap, so a player need not hit the button.
    n->_touch = eng::ui::Layout::create();
    n->_touch->setName("autoplay_touch");
    n->_touch->setContentSize(eng::Size(kWidth, kHeight));
    n->_touch->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // With the middle as anchor, (75, 35) makes the area cover the 150 by 70 panel exactly.
    n->_touch->setPosition(kWidth / 2, kHeight / 2);
    n->_touch->setTouchEnabled(true);
    n->_touch->setSwallowTouches(true);
    n->_touch->addClickEventListener(tap);
    n->addChild(n->_touch);
    const std::string file = table::resPath("sng_btn_cancel_autoplay");
    n->_button = eng::ui::Button::create(file, file, file);
    n->_button->setName("btn_cancel_autoplay");
    n->_button->setPosition(kWidth / 2, kHeight / 2);
    n->_button->addClickEventListener(tap);
    n->_touch->addChild(n->_button);
    // The words beside the pill's play mark, in the player's language.
    n->_label = eng::ui::Text::create(table::text("sng_autoplay_cancel"), table::resPath("font1"), kFontSize);
    n->_label->setName("lbl_cancel_autoplay");
    n->_label->setTextColor(eng::Color4B(255, 240, 190, 255));
    // Measured in the button's own space, since the label is the button's child.
    n->_label->setPosition(kLabelX, kHeight / 2);
    n->_button->addChild(n->_label);
    return n;
}

void AutoPlay::comeBack() { table::bus().dispatch<ET::MATCH_EVENT_EXIT_AUTO_PLAY_REQUEST>(); }

}  // namespace rarov
