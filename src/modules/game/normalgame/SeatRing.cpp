/*
 * Arranges a desk's players around the table so that a chosen seat, the local player's when there
 * is one, appears at place 1 at the bottom. `init` loads the seat template and must succeed before
 * `build` creates the widgets and buttons. `_rightUsers` holds one widget per place, while
 * `_users` maps seat ids to widgets and is rebuilt whenever players or the bottom seat `_meIndex`
 * change. When the local player sits elsewhere, `rollSeat` animates the ring towards the bottom,
 * and `stopRollSeat` puts the widgets back on their own places and lets the view remap the
 * players.
 */
#include "modules/game/normalgame/SeatRing.h"

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/GameConstants.h"
#include "eng/Actions.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/components/UserInviteBtn.h"
#include "modules/game/normalgame/components/UserSeatBtn.h"
#include "modules/game/normalgame/components/user/User.h"
#include "res/GameRes.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

std::string seatText(std::optional<SeatId> seat) { return seat ? std::to_string(seat->value) : "none"; }

// Mirrors the bottom seat into the user cache. It peeks at the runtime, so with no runtime or
// cache it quietly does nothing.
void storeMeIndex(std::optional<SeatId> meIndex) {
    if (Runtime* rt = Runtime::peek(); rt && rt->cache) rt->cache->user.meIndex = meIndex;
}

}  // namespace

SeatRing::SeatRing(GameView& view) : _view(view) {}
SeatRing::~SeatRing() = default;

eng::ErrorOr<void> SeatRing::init(int z) {
    Runtime& rt = table::rt();
    _userFile = rt.gameRes ? rt.gameRes->get("gameUserJson").value_or("gameUserJson") : "gameUserJson";
    // Both fallible steps come before anything is added to the view, so a failure leaves no
    // half-built ring there.
    ENG_TRY(_template, table::loadLayout("gameUserJson"));
    table::LayoutRefs userRefs(_template, _userFile);
    ENG_TRY(_defaultUser, userRefs.need("default_user"));
    _template->setName("game_user_gui");
    _view.addChild(_template, z);
    _userLayer = eng::Node::create();
    _userLayer->setName("_userLayer");
    _view.addChild(_userLayer, z);
    _users.clear();
    _rightUsers.clear();
    _meIndex.reset();
    // The cached copy is cleared together with the member, so the two agree from the start.
    storeMeIndex(std::nullopt);
    return {};
}

// ---- places ----------------------------------------------------------------------------------------------

std::vector<SeatRing::SeatSpot> SeatRing::seatSpots(int n, eng::Size win, eng::Size seat) {
    // An unsupported count yields no spots, and from that no widgets and no buttons.
    if (!seats::isSeatLimit(n)) return {};
    const float W = win.width, H = win.height, w = seat.width, h = seat.height;
    // Offsets are written for a 750 by 1334 screen and scaled to the window. The points are the
    // seats' lower left corners: at that size a seat 100 wide has xC = 325, xL = 5 and xR = 645,
    // which leaves 5 units at both edges.
    const float sx = W / 750, sy = H / 1334;
    const float xC = W / 2 - w / 2;
    const float xL = (5 + w / 2) * sx - w / 2;
    const float xR = W - (w + 5) * sx;
    const float xTL = (W / 2 - 118) * sx - w / 2;
    const float xTR = (W / 2 + 118) * sx - w / 2;
    const float yB = 272 * sy - h / 2;
    const float yT = H - (168 + h / 2) * sy;
    // Height of a side seat's lower edge, `k` scaled units from the middle of the window: m(80) is
    // 747 at a height of 1334.
    auto m = [&](float k) { return H / 2 + k * sy; };
    using V = eng::Vec2;
    // Spots run from the bottom up the left side, across the top and down the right side, and
    // their order gives the place number. The number beside a point is its `hashIndex`, which is
    // not the place: with three seats, places 2 and 3 carry 3 and 8.
    switch (n) {
    case 1: return {{V(xC, yB), 1}};
    case 2: return {{V(xC, yB), 1}, {V(xC, yT), 5}};
    case 3: return {{V(xC, yB), 1}, {V(xL, m(280)), 3}, {V(xR, m(280)), 8}};
    case 4: return {{V(xC, yB), 1}, {V(xL, m(80)), 3}, {V(xC, yT), 5}, {V(xR, m(80)), 8}};
    case 5: return {{V(xC, yB), 1}, {V(xL, m(80)), 3}, {V(xTL, yT), 5}, {V(xTR, yT), 6}, {V(xR, m(80)), 8}};
    case 6:
        return {{V(xC, yB), 1}, {V(xL, m(-215)), 2}, {V(xL, m(188)), 4},
                {V(xC, yT), 5}, {V(xR, m(188)), 7},  {V(xR, m(-215)), 9}};
    case 7:
        return {{V(xC, yB), 1},  {V(xL, m(-215)), 2}, {V(xL, m(188)), 4}, {V(xTL, yT), 5},
                {V(xTR, yT), 6}, {V(xR, m(188)), 7},  {V(xR, m(-215)), 9}};
    case 8:
        return {{V(xC, yB), 1}, {V(xL, m(-210)), 2}, {V(xL, m(23)), 3}, {V(xL, m(280)), 4},
                {V(xC, yT), 5}, {V(xR, m(280)), 7},  {V(xR, m(23)), 8}, {V(xR, m(-210)), 9}};
    default:
        return {{V(xC, yB), 1},  {V(xL, m(-210)), 2}, {V(xL, m(23)), 3}, {V(xL, m(280)), 4}, {V(xTL, yT), 5},
                {V(xTR, yT), 6}, {V(xR, m(280)), 7},  {V(xR, m(23)), 8}, {V(xR, m(-210)), 9}};
    }
}

// Turns a seat id into a place, relative to the bottom seat; `getRightIndex` goes the other way.
// The answer changes whenever `_meIndex` does, so it should not be kept across an update.
std::optional<SeatPlace> SeatRing::getUserIndex(std::optional<SeatId> seat) const {
    if (!seat) return std::nullopt;
    return seats::placeOf(*seat, _meIndex, _seatLimit);
}

std::optional<SeatId> SeatRing::getRightIndex(SeatPlace place) const {
    return seats::seatOf(place, _meIndex, _seatLimit);
}

std::shared_ptr<User> SeatRing::rightUser(SeatPlace place) const {
    // Places count from 1. Anything outside the ring gives null, which lets callers pass place 0
    // for a player without a place.
    if (place.value < 1 || place.value > static_cast<int>(_rightUsers.size())) return nullptr;
    return _rightUsers[static_cast<std::size_t>(place.value - 1)];
}

std::shared_ptr<UserSeatBtn> SeatRing::seatButton(SeatPlace place) const {
    if (place.value < 1 || place.value > static_cast<int>(_seatBtn.size())) return nullptr;
    return _seatBtn[static_cast<std::size_t>(place.value - 1)];
}

// Buttons are positioned by their centre and seats by their corner, so half a seat is added here.
// A place outside the ring gives the origin.
eng::Vec2 SeatRing::placeCentre(SeatPlace place) const {
    const eng::Size s = _defaultUser ? _defaultUser->getContentSize() : eng::Size();
    if (place.value < 1 || place.value > static_cast<int>(_places.size())) return {};
    const eng::Vec2 p = _places[static_cast<std::size_t>(place.value - 1)].pos;
    return eng::Vec2(p.x + s.width / 2, p.y + s.height / 2);
}

// Every record returned is non-null and has a seat id within the limit; the callers dereference
// both without checking.
std::vector<std::shared_ptr<cache::DeskUserInfo>> SeatRing::placeableUsers() const {
    std::vector<std::shared_ptr<cache::DeskUserInfo>> out;
    auto desk = table::desk();
    if (!desk) return out;
    for (const auto& rec : desk->getUserList()) {
        if (!rec) continue;
        if (!rec->seatid || !seats::isSeatOf(*rec->seatid, _seatLimit)) {
            loge("the player " + std::to_string(rec->uin.value_or(-1)) + " names seat " + seatText(rec->seatid) +
                     ", outside a table of " + std::to_string(_seatLimit) + " seats; not shown",
                 TAG);
            continue;
        }
        out.push_back(rec);
    }
    return out;
}

void SeatRing::updateMeIndex() {
    const auto list = placeableUsers();
    // Seat ids start at 0, so "no seat" is a flag of its own, never a seat id.
    bool found = _meIndex.has_value();
    int value = found ? _meIndex->value : 0;
    for (const auto& rec : list) {
        const int seat = rec->seatid->value;
        if (table::isMe(rec->uin)) {
            // My own seat ends the search and overrides a `found` cleared by an earlier record in
            // the list.
            found = true;
            value = seat;
            break;
        }
        // The bottom seat was taken by another player: it no longer stays at the bottom.
        if (found && seat == value) found = false;
    }
    auto desk = table::desk();
    if (!found && desk) {
        if (auto watched = desk->getViewUin()) {
            for (const auto& rec : list)
                if (rec->uin == watched) {
                    found = true;
                    value = rec->seatid->value;
                }
        }
    }
    // Always holds a seat after this, even on an empty table.
    _meIndex = SeatId(found ? value : 0);
    storeMeIndex(_meIndex);
}

std::shared_ptr<User> SeatRing::getUser(std::optional<SeatId> seat) const {
    if (!seat) return nullptr;
    auto it = _users.find(*seat);
    return it == _users.end() ? nullptr : it->second;
}

// `all` only chooses which desk lookup is used. A player found there whose seat is not in `_users`
// still gives null.
std::shared_ptr<User> SeatRing::getUserWidgetByUin(std::optional<std::int64_t> uin, bool all) const {
    auto desk = table::desk();
    if (!desk || !uin) return nullptr;
    auto rec = all ? desk->getUserWithUinInAll(uin) : desk->getUserByUin(uin);
    return rec ? getUser(rec->seatid) : nullptr;
}

// ---- building the seats ---------------------------------------------------------------------------------

void SeatRing::build() {
    // The old widgets leave the layer and every reference to them is dropped, so nothing from a
    // previous table size survives. The layer is used unchecked, so `init` must have run.
    _userLayer->removeAllChildren();
    _users.clear();
    _rightUsers.clear();
    _seatBtn.clear();
    _invite.reset();
    _myInitself.reset();
    _myself.reset();
    auto desk = table::desk();
    const auto limit = desk ? desk->getSeatLimit() : std::nullopt;
    // Without a desk or a limit, the ring is built for the largest table.
    _seatLimit = limit.value_or(seats::kMaxSeats);
    if (!seats::isSeatLimit(_seatLimit)) loge("a seat limit of " + std::to_string(_seatLimit) + " gives no seats", TAG);
    // The widgets come first because the buttons take their index and position from them.
    initNineUser(_seatLimit);
    initSeatDownBtn();
}

void SeatRing::initNineUser(int n) {
    const eng::Size seatSize = _defaultUser->getContentSize();
    _places = seatSpots(n, _view.getWinSize(), seatSize);
    // The template is shown only while it is being cloned and hidden again at the end.
    _defaultUser->setVisible(true);
    for (std::size_t i = 0; i < _places.size(); ++i) {
        const SeatPlace place(static_cast<int>(i) + 1);
        auto made = _view.getGameUserClass(_defaultUser->clone(), place, _places[i].hashIndex, n);
        if (!made) {
            loge(made.error().reason, TAG);
            // One failed seat empties the whole list, so neither my own widget nor any seat button
            // is made for a partial ring.
            _rightUsers.clear();
            break;
        }
        auto seat = *made;
        seat->node()->setName("seat_" + std::to_string(place.value));
        seat->node()->setScale(1);
        seat->setPosition(_places[i].pos);
        seat->node()->setVisible(false);
        _userLayer->addChild(seat->node(), place.value == 4 ? 1 : 0);
        _rightUsers.push_back(seat);
    }
    if (!_rightUsers.empty()) initMySelf();
    _defaultUser->setVisible(false);
}

void SeatRing::initMySelf() {
    // A second widget on the bottom spot, next to the ordinary one for place 1. The mapping
    // methods choose which of the two shows me. If creation fails, `_myself` stays null and
    // callers have to cope with that.
    auto made = _view.getMyselfUserClass(_defaultUser->clone(), SeatPlace(1), 1, _seatLimit);
    if (!made) {
        loge(made.error().reason, TAG);
        return;
    }
    _myInitself = *made;
    _myInitself->node()->setName("myself");
    _myInitself->setPosition(_places.front().pos);
    _myInitself->node()->setScale(1);
    _userLayer->addChild(_myInitself->node(), 0);
    _myself = _myInitself;
}

void SeatRing::initSeatDownBtn() {
    const eng::Size s = _defaultUser->getContentSize();
    // One button per widget in the same order, so `seatButton` and `rightUser` answer for the same
    // place.
    for (const auto& seat : _rightUsers) {
        auto btn = UserSeatBtn::create(seat->index);
        btn->setPosition(seat->getPosition().x + s.width / 2, seat->getPosition().y + s.height / 2);
        btn->setVisible(false);
        _userLayer->addChild(btn, 10);
        btn->addSeatArmature();
        _seatBtn.push_back(btn);
    }
    _invite = UserInviteBtn::create(std::weak_ptr<eng::Node>(_view.weakSelf()));
    // -1 means the invite button stands at no place; `showSeatButtons` compares this index with
    // the places.
    _invite->_index = -1;
    _invite->setVisible(false);
    _userLayer->addChild(_invite, 0);
}

// ---- mapping players onto the places --------------------------------------------------------------------

void SeatRing::resetPlaceWidgets(bool mine) {
    // Each widget is shown and then hidden, ending on the hide. `mine` includes my separate
    // widget, which is not part of `_rightUsers`.
    for (const auto& seat : _rightUsers) {
        seat->show();
        seat->hide();
    }
    if (mine && _myInitself) {
        _myInitself->show();
        _myInitself->hide();
    }
}

void SeatRing::setRealMySelf(const std::shared_ptr<User>& widget) {
    // Null is ignored, so `_myself` keeps its last widget.
    if (widget) _myself = widget;
}

void SeatRing::updateUser(const cache::DeskUserInfo& rec) {
    if (!rec.seatid) return;
    auto it = _users.find(*rec.seatid);
    if (it == _users.end() || !it->second) return;
    it->second->update(rec);
    if (table::isMe(rec.uin)) {
        const int s = rec.status.value_or(0);
        // For my own record, any status outside these five also clears the view's game-back flag.
        // A missing status counts as 0.
        if (s != GC::USER_STATE_INGAME && s != GC::USER_STATE_ALLIN && s != GC::USER_STATE_GIVEUP &&
            s != GC::USER_STATE_OCCUPY_LEAVE && s != GC::USER_STATE_READY)
            _view.setGameReBackFlag(false);
    }
}

void SeatRing::update(std::optional<std::int64_t> uin) {
    const auto old = _meIndex;
    // While the ring turns the bottom seat is frozen, because a new one would remap the players in
    // the middle of the movement.
    if (!_rolling) updateMeIndex();
    const bool changed = _meIndex != old;
    if (changed) resetPlaceWidgets(true);
    auto desk = table::desk();
    auto mine = desk ? desk->getUserByUin(table::myUin()) : nullptr;
    std::shared_ptr<User> myWidget;
    if (mine && mine->seatid) {
        auto it = _users.find(*mine->seatid);
        if (it != _users.end()) myWidget = it->second;
    }
    const auto list = placeableUsers();
    _users.clear();
    for (const auto& rec : list) {
        if (table::isMe(rec->uin)) {
            auto widget = myWidget ? myWidget : _myInitself;
            if (widget) _users[*rec->seatid] = widget;
            setRealMySelf(widget);
            continue;
        }
        // A player without a place becomes place 0, for which `rightUser` gives null, and is left
        // out of the map.
        if (auto widget = rightUser(getUserIndex(rec->seatid).value_or(SeatPlace(0)))) _users[*rec->seatid] = widget;
    }
    if (changed) {
        // A new bottom seat puts players on different widgets, so all are refreshed. Otherwise
        // only the player named by `uin` is.
        for (const auto& rec : list) updateUser(*rec);
    } else if (auto rec = desk ? desk->getUserByUin(uin) : nullptr) {
        updateUser(*rec);
    }
}

void SeatRing::placeWithMeAtBottom() {
    resetPlaceWidgets(true);
    updateMeIndex();
    const auto list = placeableUsers();
    _users.clear();
    for (const auto& rec : list) {
        if (table::isMe(rec->uin)) {
            if (_myInitself) _users[*rec->seatid] = _myInitself;
            setRealMySelf(_myInitself);
            continue;
        }
        if (auto widget = rightUser(getUserIndex(rec->seatid).value_or(SeatPlace(0)))) _users[*rec->seatid] = widget;
    }
    for (const auto& rec : list) updateUser(*rec);
}

void SeatRing::adjustByMyselfSitDown() {
    resetPlaceWidgets(false);
    const auto list = placeableUsers();
    _users.clear();
    for (const auto& rec : list) {
        auto widget = rightUser(getUserIndex(rec->seatid).value_or(SeatPlace(0)));
        if (!widget) continue;
        _users[*rec->seatid] = widget;
        if (table::isMe(rec->uin)) setRealMySelf(widget);
    }
    for (const auto& rec : list) updateUser(*rec);
}

void SeatRing::updatePlayersTag() {
    for (const auto& rec : placeableUsers())
        if (auto w = getUser(rec->seatid)) w->updatePlayTag();
}

// ---- seat buttons -----------------------------------------------------------------------------------------

void SeatRing::showSeatButtons() {
    auto desk = table::desk();
    auto mine = desk ? desk->getUserByUin(table::myUin()) : nullptr;
    const int status = mine ? mine->status.value_or(0) : 0;
    // Seated covers every status above standing, up to and including the occupied leave. Without a
    // record the answer is false.
    const bool seated = mine && status > GC::USER_STATE_STAND && status <= GC::USER_STATE_OCCUPY_LEAVE;
    if (seated) {
        // Goes before the loop, which reads the invite button's index.
        updateInviteFriendBtn();
        const auto myPlace = getUserIndex(mine->seatid);
        for (const auto& btn : _seatBtn) {
            auto widget = rightUser(btn->index);
            const bool empty = (!myPlace || btn->index != *myPlace || !_myself || !_myself->isVisible()) && widget &&
                               !widget->isVisible() && _invite->_index != btn->index.value;
            btn->updateSeatState(empty);
            btn->setVisible(empty);
        }
        return;
    }
    _invite->setVisible(false);
    _invite->_index = -1;
    for (const auto& btn : _seatBtn) {
        auto widget = rightUser(btn->index);
        const bool taken = widget && widget->isVisible();
        if (!taken) btn->updateSeatState();
        btn->setVisible(!taken);
    }
}

void SeatRing::updateInviteFriendBtn() {
    // Nothing places the invite button on the ordinary table; while the ring turns it must not
    // stand anywhere either.
    if (!_invite) return;
    // The index is reset along with the visibility, otherwise `showSeatButtons` would keep
    // treating that place as occupied by the invite button.
    if (_rolling || _invite->_index < 0) {
        _invite->setVisible(false);
        _invite->_index = -1;
    }
}

// ---- the ring's turn --------------------------------------------------------------------------------------

void SeatRing::rollSeat() {
    auto desk = table::desk();
    auto mine = desk ? desk->getUserByUin(table::myUin()) : nullptr;
    const auto p = mine ? getUserIndex(mine->seatid) : std::nullopt;
    if (!p || p->value == 1 || _seatLimit <= 2) {
        _view.adjustByMyselfStand();
        return;
    }
    // Needed before any move is built: it puts me on a widget of the ring, since `_myInitself`
    // does not take part in the turn.
    adjustByMyselfSitDown();
    const int n = _seatLimit;
    // Counts the steps to place 1 both ways and takes the shorter, the downward one on a tie. With
    // nine seats, place 7 needs 6 down or 3 up and goes 8, 9, 1; place 3 goes 2, 1.
    const int lower = p->value - 1;
    const int higher = n + 1 - p->value;
    const bool up = higher < lower;
    const int steps = up ? higher : lower;
    for (const auto& widget : _rightUsers) {
        const int k = widget->index.value;
        std::vector<eng::FiniteActionPtr> seatMoves;
        std::vector<eng::FiniteActionPtr> buttonMoves;
        int at = k;
        for (int i = 0; i < steps; ++i) {
            // Both forms wrap within 1 to n: with nine seats, up from 9 gives 9 % 9 + 1 = 1, and
            // down from 1 gives 8 % 9 + 1 = 9.
            at = up ? (at % n) + 1 : ((at + n - 2) % n) + 1;
            seatMoves.push_back(eng::MoveTo::create(kRollStep, _places[static_cast<std::size_t>(at - 1)].pos));
            buttonMoves.push_back(eng::MoveTo::create(kRollStep, placeCentre(SeatPlace(at))));
        }
        // All widgets make the same number of equal steps, so one of them can report the end. Were
        // each to do so, the finish would be requested once per seat.
        if (k == 1)
            seatMoves.push_back(
                eng::CallFunc::create(eng::bindWeak(_view.weakSelf(), [](GameView& v) { v.stopRollSeat(); })));
        auto seatAction = eng::Sequence::create(seatMoves);
        // Seats and buttons are tagged by place, so `stopRollSeat` can end these moves without
        // touching other actions on the same nodes.
        seatAction->setTag(BEGIN_ROLL_USER_ACTION_TAG + k);
        widget->node()->runAction(seatAction);
        if (auto btn = seatButton(widget->index)) {
            auto buttonAction = eng::Sequence::create(buttonMoves);
            buttonAction->setTag(BEGIN_ROLL_SEAT_ACTION_TAG + k);
            btn->runAction(buttonAction);
        }
        // Set before `updateByRoll` and the button refresh below, so both already see a turning
        // ring.
        _rolling = true;
        widget->updateByRoll();
    }
    _view.showSeatDownBtn();
}

bool SeatRing::stopRollSeat() {
    // Makes a second call harmless: the turn may be cut short from outside or end through its own
    // callback, and the finish is done once.
    if (!_rolling) return false;
    for (const auto& widget : _rightUsers) {
        widget->node()->stopAllActionsByTag(BEGIN_ROLL_USER_ACTION_TAG + widget->index.value);
        if (auto btn = seatButton(widget->index))
            btn->stopAllActionsByTag(BEGIN_ROLL_SEAT_ACTION_TAG + widget->index.value);
    }
    // Cleared before the view adjusts, because `update` will not choose a new bottom seat while it
    // is set.
    _rolling = false;
    // The turn only moved the pictures. Widgets go back to their own places first, and the players
    // are then mapped onto them anew.
    fixRightPosition();
    _view.adjustByMyselfStand();
    return true;
}

void SeatRing::fixRightPosition() {
    for (const auto& widget : _rightUsers) {
        // A widget belongs to its index wherever the animation left it. After three steps up on
        // nine seats, the widget of place 7 stands at place 1 and returns to 7.
        widget->setPosition(_places[static_cast<std::size_t>(widget->index.value - 1)].pos);
        if (auto btn = seatButton(widget->index)) btn->setPosition(placeCentre(widget->index));
    }
}

}  // namespace rarov
