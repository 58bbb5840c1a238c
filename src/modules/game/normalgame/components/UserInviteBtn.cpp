/*
 * Builds the invite button as a node wrapping one engine button, whose click asks for the invite
 * view through an event. Creation also sends a style request for the button, so its look can be
 * set from outside this class.
 */
#include "modules/game/normalgame/components/UserInviteBtn.h"

#include "common/ET.h"
#include "framework/event/GameEvent.h"
#include "modules/game/TableContext.h"
#include "res/GameRes.h"

namespace rarov {

std::shared_ptr<UserInviteBtn> UserInviteBtn::create(std::weak_ptr<eng::Node> parent) {
    std::shared_ptr<UserInviteBtn> n(new UserInviteBtn());
    n->setName("btn_invite");
    n->m_parent = std::move(parent);
    const std::string file = table::resPath("invite_friend_btn");
    n->_btn = eng::ui::Button::create(file, file, file);
    n->_btn->setName("btn_invite_friend");
    // The wrapper takes the button's size and centres the button in it: 120 by 60 puts it at (60,
    // 30).
    n->setContentSize(n->_btn->getContentSize());
    n->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    n->_btn->setPosition(n->getContentSize().width / 2, n->getContentSize().height / 2);
    n->addChild(n->_btn);
    n->_btn->addClickEventListener([](eng::ui::Widget*) { table::bus().dispatch<ET::OPEN_VIEW_INVITE_IN_DESK>(); });

    TablePokerUpdateWidgetStyleArgs style;
    style.widget = n->_btn;
    style.res_key = StyleKey(ButtonStyleKey{"invite_friend_btn"});
    table::bus().dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(style);
    return n;
}

void UserInviteBtn::setBtnEnabled(bool enabled) { _btn->setTouchEnabled(enabled); }

}  // namespace rarov
