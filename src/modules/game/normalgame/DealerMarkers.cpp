/*
 * Places the dealer button and the two blind markers beside the seats the desk model names. A seat
 * becomes a place, the place a user widget, and an offset from that widget gives the marker's
 * spot. updateDealer moves the button there and remembers the place, and the end of the move asks
 * the view to update the blind markers. init has to run first, as the other methods use the
 * widgets unchecked.
 */
#include "modules/game/normalgame/DealerMarkers.h"

#include <cmath>

#include "cache/desk/Desk.h"
#include "eng/Actions.h"
#include "eng/Sprite.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/components/Dealer.h"
#include "modules/game/normalgame/components/user/User.h"

namespace rarov {

DealerMarkers::DealerMarkers(GameView& view) : _view(view) {}
DealerMarkers::~DealerMarkers() = default;

void DealerMarkers::init() {
    const eng::Size win = _view.getWinSize();
    const eng::Vec2 centre(win.width / 2, win.height / 2);
    _smallBlind = table::picture("game_small_blind_icon");
    _smallBlind->setName("smallBlindWidget");
    _bigBlind = table::picture("game_big_blind_icon");
    _bigBlind->setName("bigBlindWidget");
    _dealer = Dealer::create();
    for (const auto& n : {std::static_pointer_cast<eng::Node>(_smallBlind), std::static_pointer_cast<eng::Node>(_bigBlind),
                          std::static_pointer_cast<eng::Node>(_dealer)}) {
        n->setPosition(centre);
        n->setVisible(false);
        _view.addChild(n, DEALER_Z);
    }
    _oldDealerIndex = -1;
}

// None when the seat has no place in the view or no widget stands there; callers then leave their
// marker where it is.
std::optional<DealerMarkers::MarkerSpot> DealerMarkers::getDOrSOrBWidgetPosBySeatId(std::optional<SeatId> seat) const {
    const auto place = _view.getUserIndex(seat);
    auto widget = place ? _view.rightUser(*place) : nullptr;
    if (!widget) return std::nullopt;
    eng::Vec2 offset;
    switch (widget->hashIndex) {
    case 1: offset = _view.getUserWidgetByUin(table::myUin()) ? eng::Vec2(145, 55) : eng::Vec2(136, 68); break;
    case 5:
    case 6: offset = eng::Vec2(147, 68); break;
    default: offset = eng::Vec2(65, -90); break;
    }
    return MarkerSpot{widget->getPosition() + offset, *place};
}

float DealerMarkers::updateDealer() {
    auto desk = table::desk();
    const auto spot = desk ? getDOrSOrBWidgetPosBySeatId(desk->getDealerSeatid()) : std::nullopt;
    if (!spot) return 0;
    _dealer->setVisible(true);
    eng::Vec2 target = spot->pos;
    auto mine = desk->getUserByUin(table::myUin());
    // At my own seat the button stands 8 units further right.
    if (mine && mine->seatid == desk->getDealerSeatid()) target.x += 8;
    _dealer->targetPos = target;
    // A repeated call during a move to the same place lets that move run on and returns 0, not the
    // time left.
    if (_dealer->startAnimal && spot->place.value == _oldDealerIndex) return 0;
    _dealer->stopAllActions();
    // Read before the new place is stored, because -1 marks the first move, which takes no time.
    // Later ones depend on distance: 500 units at 2000 per second take 0.25 s.
    const bool first = _oldDealerIndex < 0;
    _oldDealerIndex = spot->place.value;
    const eng::Vec2 from = _dealer->getPosition();
    const float distance = std::hypot(target.x - from.x, target.y - from.y);
    const float seconds = first ? 0 : distance / kDealerSpeed;
    startDealerAnimal(seconds);
    return seconds;
}

void DealerMarkers::startDealerAnimal(float seconds) {
    _dealer->startAnimal = true;
    _dealer->setLocalZOrder(MOVEING_Z);
    std::weak_ptr<Dealer> dealer = _dealer;
    // The button and the view are held weakly, so a move that ends after they are gone does
    // nothing.
    auto finish = eng::bindWeak(_view.weakSelf(), [dealer](GameView& v) {
        if (auto d = dealer.lock()) {
            d->setLocalZOrder(DEALER_Z);
            d->startAnimal = false;
        }
        v.updateAndVisibleSAndBWidget(false);
    });
    if (seconds <= 0) {
        _dealer->setPosition(_dealer->targetPos);
        finish();
        return;
    }
    _dealer->runAction(
        eng::Sequence::create(eng::MoveTo::create(seconds, _dealer->targetPos), eng::CallFunc::create(finish)));
}

void DealerMarkers::updateAndVisibleSAndBWidget(bool show, bool repositionOnly) {
    auto desk = table::desk();
    // With repositionOnly, `show` is ignored and visibility stays as it is. Otherwise a missing
    // desk or a straddle rule that is unset or 0 turns `show` off, and hidden markers are not
    // moved.
    if (!repositionOnly) {
        if (!desk || desk->getMustStraddle().value_or(0) == 0) show = false;
        _smallBlind->setVisible(show);
        _bigBlind->setVisible(show);
        if (!show) return;
    }
    if (!desk) return;
    if (auto s = getDOrSOrBWidgetPosBySeatId(desk->getSbSeatid())) _smallBlind->setPosition(s->pos);
    if (auto b = getDOrSOrBWidgetPosBySeatId(desk->getBbSeatid())) _bigBlind->setPosition(b->pos);
}

}  // namespace rarov
