/*
 * Makes the button of one empty place and turns its tap into a table event. The place is fixed at
 * creation, while updateSeatState later switches between two looks and decides whether taps arrive
 * at all. No seat is taken here: onTap just announces the place on the bus.
 */
#include "modules/game/normalgame/components/UserSeatBtn.h"

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "framework/event/GameEvent.h"
#include "modules/game/TableContext.h"
#include "res/GameRes.h"
#include "runtime/Runtime.h"

namespace rarov {

std::shared_ptr<UserSeatBtn> UserSeatBtn::create(SeatPlace index) {
    std::shared_ptr<UserSeatBtn> b(new UserSeatBtn(index));
    b->setName("seat_btn_" + std::to_string(index.value));
    Runtime& rt = table::rt();
    const int style = rt.cache ? rt.cache->GlobalInfo.getGameTableStyle() : GAME_TABLE_STYLE::DEFAULT;
    if (rt.gameRes) {
        if (auto file = rt.gameRes->get("playgame_sitdown_seat_" + std::to_string(style)))
            b->loadTextures(*file, *file, *file);
    }
    b->setTouchEnabled(true);
    std::weak_ptr<UserSeatBtn> weak = b;
    // The button holds this listener, so the listener keeps a weak pointer; a strong one would
    // keep the button alive for good.
    b->addClickEventListener([weak](eng::ui::Widget*) {
        if (auto self = weak.lock()) self->onTap();
    });
    return b;
}

void UserSeatBtn::registerStyle(const char* key) {
    TablePokerUpdateWidgetStyleArgs args;
    args.widget = self<eng::Node>();
    args.res_key = StyleKey(ButtonStyleKey{key});
    args.widget_name = TAG;
    table::bus().dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(args);
}

void UserSeatBtn::updateSeatState(bool seated) {
    _seatedLook = seated;
    const char* key = seated ? "playgame_sitempty_seat" : "playgame_sitdown_seat";
    // This compares the addresses of the literals, not their text. _styledKey starts null, so the
    // first call registers a style whatever the look.
    if (key != _styledKey) {
        registerStyle(key);
        _styledKey = key;
    }
    setTouchEnabled(!seated);
    setEnabled(!seated);
}

void UserSeatBtn::onTap() {
    auto desk = table::desk();
    if (desk && desk->getIsAudit()) {
        UserReturnIndexArgs args;
        args.index = index;
        args.chips = 0;
        table::bus().dispatch<ET::GAME_USER_RETURN_INDEX>(args);
        return;
    }
    table::bus().dispatch<ET::CHECK_CHIP_TO_SET_DOWN>(CheckChipToSetDownArgs{index});
}

}  // namespace rarov
