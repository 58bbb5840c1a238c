/*
 * Drives three independent marks that reach their seat through a weak pointer and give up quietly
 * when it is gone. The all-in mark pairs a sprite it owns with an animation it finds again by tag
 * among the seat's children. The away mark owns a countdown whose ticks move a spark borrowed from
 * the seat's turn ring, so ending the countdown also releases the spark. The place mark derives
 * everything from the seat's rank and status at each update, and puts the plain colours back when
 * the seat is not out.
 */
#include "modules/game/normalgame/components/user/usercomponents/UserMarks.h"

#include <algorithm>

#include "cache/desk/Desk.h"
#include "cache/desk/DeskRecords.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "eng/Skeleton.h"
#include "eng/ui/Text.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatHost.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatTurnRing.h"
#include "modules/game/normalgame/components/user/usercomponents/UserNickNameAndCountry.h"
#include "res/GameColor.h"
#include "res/GameRes.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// Only red, green and blue change; the label's present alpha is carried over. A missing label is
// skipped.
void colourText(const std::shared_ptr<eng::ui::Text>& t, eng::Color3B c) {
    if (t) t->setTextColor(eng::Color4B(c.r, c.g, c.b, t->getTextColor().a));
}

}  // namespace

// ---- all-in --------------------------------------------------------------------------------------------

UserAllIn::UserAllIn(std::weak_ptr<SeatHost> seat, const std::string& res)
    : _seat(std::move(seat)), _sprite(table::picture(res)) {
    _sprite->setName("imgAllInMy");
    _sprite->setVisible(false);
}

// Can be called again whenever the layout changes: position and scale are set each time, but
// `_added` lets the sprite join the seat only once, since a node that already has a parent must
// not be added again.
void UserAllIn::addAllIn(bool showIt) {
    auto seat = _seat.lock();
    auto headBg = seat ? seat->getHeadFrame() : nullptr;
    if (!headBg || !seat->getSeatNode()) return;
    eng::Vec2 p = seat->getNChipPosition();
    const eng::Vec2 head = headBg->getPosition();
    const int h = seat->getHashIndex();
    // One coordinate comes from the bet chips and the other from the head, which lines the sprite
    // up with the head. With chips at (40, 120) and the head at (60, 80), index 5 gives (60, 120),
    // in the head's column, and index 2 gives (40, 80), in its row.
    if (h == 1 || h == 5 || h == 6) {
        p.x = head.x;
    } else {
        p.y = head.y;
    }
    _sprite->setPosition(p);
    _sprite->setScale(kScale);
    if (!_added) {
        seat->getSeatNode()->addChild(_sprite, kZOrder);
        _added = true;
    }
    if (showIt) {
        show();
    } else {
        hide();
    }
}

// Before the collect flag is set only the animation starts, and the sprite keeps the visibility it
// had. A further call once the flag is set is what brings the sprite out.
void UserAllIn::show() {
    auto desk = table::desk();
    if (desk && desk->getIsCollect()) _sprite->setVisible(true);
    playAllInAnim();
}

void UserAllIn::hide() {
    _sprite->setVisible(false);
    stopAllInAnim();
}

// The seat's child list is the only record of the animation. `stopAllInAnim` merely hides it, so a
// later call finds it by `kAnimTag` and shows it again instead of loading a second one.
void UserAllIn::playAllInAnim() {
    auto host = _seat.lock();
    eng::Node* seat = host ? host->getSeatNode() : nullptr;
    if (!seat || !host->getHeadFrame()) return;
    if (auto anim = seat->getChildByTag(kAnimTag)) {
        anim->setVisible(true);
        return;
    }
    auto made = eng::Armature::create(table::resPath("ind_allin_img_json"));
    if (!made.ok()) {
        logd("the all-in animation cannot be had: " + made.error().reason, TAG);
        return;
    }
    auto anim = made.value();
    anim->play("Animation2");
    anim->setScale(1.1f);
    anim->setTag(kAnimTag);
    anim->setName("allinAnimation");
    const eng::Size s = seat->getContentSize();
    anim->setPosition(s.width / 2, s.height / 2 + 3);
    seat->addChild(anim, 2);
}

void UserAllIn::stopAllInAnim() {
    auto seat = _seat.lock();
    if (!seat || !seat->getSeatNode()) return;
    if (auto anim = seat->getSeatNode()->getChildByTag(kAnimTag)) anim->setVisible(false);
}

// ---- away countdown ---------------------------------------------------------------------------------------

UserOccupyLeave::UserOccupyLeave(std::weak_ptr<SeatHost> seat, std::shared_ptr<eng::ui::Widget> time,
                                 std::shared_ptr<eng::ui::Widget> back, std::shared_ptr<eng::ui::Widget> away)
    : _seat(std::move(seat)),
      lbl_occupy_time(std::move(time)),
      btn_occupy_leave(std::move(back)),
      img_occupy_leave(std::move(away)) {
    TablePokerUpdateWidgetStyleArgs style;
    style.widget = img_occupy_leave;
    style.res_key = StyleKey(std::string("userstatus_occupy_leave_other"));
    table::bus().dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(style);
    if (btn_occupy_leave) {
        btn_occupy_leave->setTouchEnabled(true);
        btn_occupy_leave->addClickEventListener(
            [](eng::ui::Widget*) { table::bus().dispatch<ET::OCCUPY_SEAT_REQ>(OccupySeatReqArgs{0}); });
    }
}

// The two time fields are updated even when the player is not away; the widgets are touched only
// for the away status. With 45 s left, the ring starts a quarter full, 45 of 180.
void UserOccupyLeave::occupyLeave(const cache::DeskUserInfo& player) {
    default_time = kFullRing;
    occupy_time = player.occupy_time.value_or(0);
    if (player.status.value_or(0) != GC::USER_STATE_OCCUPY_LEAVE || !lbl_occupy_time) return;
    const bool mine = table::isMe(player.uin);
    if (img_occupy_leave) img_occupy_leave->setVisible(!mine);
    if (btn_occupy_leave) btn_occupy_leave->setVisible(mine);
    if (auto seat = _seat.lock(); mine && seat) seat->setMySelfChipHeapVisible(false);
    lbl_occupy_time->setVisible(true);
    // The old ring has to go before `occupyTimerHandler` is overwritten below, or nothing would
    // hold the handle needed to remove it.
    removeOccupyTimer();
    lbl_occupy_time->stopAllActions();
    CountDownOptions options;
    const eng::Size s = lbl_occupy_time->getContentSize();
    options.posx = s.width / 2;
    options.posy = s.height / 2;
    options.zorder = kRingZ;
    options.defaultTime = static_cast<float>(default_time);
    options.bolOut = true;
    options.bolInner = true;
    options.bolInnerEx = true;
    options.bolText = true;
    options.notTextColor = true;
    options.opacity = kInnerOpacity;
    options.timeUnit = "S";
    // Both callbacks are bound through `_weak` because the countdown belongs to the label and may
    // outlast this object. The second one clears the handle and the spark when time runs out.
    occupyTimerHandler = Display::get().addCountDown(
        lbl_occupy_time.get(), static_cast<float>(occupy_time), 1,
        _weak.bind([](UserOccupyLeave& self, float remaining, float percent) { self.moveSpark(remaining, percent); }),
        _weak.bind([](UserOccupyLeave& self) { self.removeOccupyTimer(); }), options);
}

// Needs a live handle: a tick that arrives before `addCountDown` has returned, or after the ring
// was removed, is ignored.
void UserOccupyLeave::moveSpark(float remaining, float percent) {
    auto seat = _seat.lock();
    SeatTurnRing* ring = seat ? seat->getTurnRing() : nullptr;
    if (!ring || !occupyTimerHandler) return;
    // Above 180 s the ring stays full, and the spark waits at twelve o'clock with it.
    ring->updateParticle(lbl_occupy_time.get(), occupyTimerHandler.get(),
                         {kSparkZ, remaining, std::clamp(percent, 0.0f, 100.0f)});
}

// Can be called with no ring running, as `occupyLeave` and `hideOccupyLeave` do. The handle is
// used for the removal first and cleared after it, which also makes `moveSpark` ignore any late
// tick.
void UserOccupyLeave::removeOccupyTimer() {
    if (occupyTimerHandler && lbl_occupy_time)
        Display::get().removeCountDown(lbl_occupy_time.get(), occupyTimerHandler.get());
    occupyTimerHandler = nullptr;
    // The spark is the turn ring's, lent to the away ring; it goes with the ring.
    auto seat = _seat.lock();
    if (SeatTurnRing* ring = seat ? seat->getTurnRing() : nullptr) {
        ring->removeParticle();
        ring->collectStartFlag = false;
    }
}

void UserOccupyLeave::hideOccupyLeave() {
    if (btn_occupy_leave) btn_occupy_leave->setVisible(false);
    if (img_occupy_leave) img_occupy_leave->setVisible(false);
    removeOccupyTimer();
    if (lbl_occupy_time) lbl_occupy_time->stopAllActions();
}

// Half the size is added to the position, which is taken as the button's lower left corner: a 60
// by 40 button at (10, 20) gives (40, 40). Without a button the result is the zero point.
eng::Vec2 UserOccupyLeave::getOccupyLeaveCenterPos() const {
    if (!btn_occupy_leave) return {};
    const eng::Size s = btn_occupy_leave->getContentSize();
    const eng::Vec2 p = btn_occupy_leave->getPosition();
    return eng::Vec2(p.x + s.width / 2, p.y + s.height / 2);
}

// ---- elimination place ------------------------------------------------------------------------------------------

UserRankMark::UserRankMark(std::weak_ptr<SeatHost> weak) : _seat(std::move(weak)) {
    Runtime* r = Runtime::peek();
    // The last place's picture is loaded first as a hidden placeholder, and `updateByRankMarkNum`
    // swaps the texture later. If it cannot be had, an empty sprite takes its place, so the other
    // methods can use `rankMark` without a null check.
    _file = r && r->gameRes ? r->gameRes->getPattern("sng_user_rank", {kLastPlace}).value_or("") : "";
    rankMark = _file.empty() ? nullptr : eng::Sprite::create(_file);
    if (!rankMark) rankMark = eng::Sprite::create();
    rankMark->setName("rankMark");
    rankMark->setVisible(false);
    auto seat = _seat.lock();
    if (!seat || !seat->getSeatNode()) return;
    if (auto head = seat->getHeadFrame()) rankMark->setPosition(head->getPosition());
    seat->getSeatNode()->addChild(rankMark, kZOrder);
}

void UserRankMark::updateRank() {
    auto seat = _seat.lock();
    if (!seat) return;
    const int rank = seat->getGameRank();
    // Both conditions are needed: a rank alone does not mark a player who is still in, and a
    // losing status with a rank outside 2 to 9 shows no mark either.
    const bool out = rank >= kFirstPlace && rank <= kLastPlace && seat->getPlayerStatus() == GC::USER_STATE_LOSE;
    auto name = seat->getNameLabel();
    if (out) {
        updateByRankMarkNum(rank);
        rankMark->setVisible(true);
        colourText(seat->getMoneyLabel(), widgets::color("loseColor_User", eng::Color3B(90, 90, 90)));
        colourText(name, UserNickNameAndCountry::nickColor(true));
        seat->show();
    } else {
        rankMark->setVisible(false);
        colourText(seat->getMoneyLabel(), widgets::color("statusColor_User", eng::Color3B(255, 255, 255)));
        colourText(name, UserNickNameAndCountry::nickColor(false));
    }
}

// Places up to the number of room rewards get the reward picture. With three rewards, place 3 uses
// it and place 4 the plain one; with no desk the count is 0, so each place is plain. `_file`
// changes only after a texture was accepted, which keeps `shownFile` true to the sprite.
void UserRankMark::updateByRankMarkNum(int place) {
    if (place < kFirstPlace || place > kLastPlace) return;
    Runtime* r = Runtime::peek();
    if (!r || !r->gameRes) return;
    auto desk = table::desk();
    const auto paid = desk ? desk->getRoomRewardInfo().size() : 0;
    std::string file = r->gameRes->getPattern("sng_user_rank", {place}).value_or("");
    if (static_cast<std::size_t>(place) <= paid) {
        const std::string reward = r->gameRes->getPattern("sng_user_rank_reward", {place}).value_or("");
        // A reward picture that cannot be had leaves the plain one.
        if (!reward.empty() && rankMark->setTexture(reward)) {
            _file = reward;
            return;
        }
    }
    if (!file.empty() && rankMark->setTexture(file)) _file = file;
}

}  // namespace rarov
