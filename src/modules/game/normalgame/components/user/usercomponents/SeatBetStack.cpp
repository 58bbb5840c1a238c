/*
 * Keeps one seat's bet chips and starts the flights that bring chips in. `initChip` has to run
 * before there is a stack to show or collect; until then position queries fall back to the table's
 * offset. Forced bets and ordinary bets both become a `flight` record handed to
 * `Util::userFlyChipForBet`, with a callback that refreshes the seat or checks the all-in mark.
 * The stack's own amount is only ever set to 0 here. The seat is held weakly, so methods that act
 * on it lock the handle first and do nothing, or return 0, once it is gone.
 */
#include "modules/game/normalgame/components/user/usercomponents/SeatBetStack.h"

#include <algorithm>

#include "cache/desk/Desk.h"
#include "common/ChipMath.h"
#include "common/ET.h"
#include "common/EventTypes.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatHost.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

namespace GC = GameConstants;

// Forced bets fly slower than a player's own.
constexpr float kForcedDelay = 0.08f, kForcedMove = 0.3f, kForcedWait = 0.38f;
constexpr float kBetDelay = 0.04f, kBetMove = 0.08f, kBetWait = 0.24f;
constexpr double kCollectWaitCut = 0.04;

}  // namespace

// Entry 0 belongs to position class 1, so the order of the rows matters. Classes 1 to 6 use the
// right side and 7 to 9 the left; 2 and 9, 3 and 8, 4 and 7 share a height. The static local
// outlives every stack, which keeps the `pointTable` reference valid.
const SeatBetStack::PointTable& SeatBetStack::getChipPointTable() {
    static const PointTable table{{
        {{30, 130}, GC::CHIP_DIRECTION_RIGHT},
        {{145, 40}, GC::CHIP_DIRECTION_RIGHT},
        {{145, 50}, GC::CHIP_DIRECTION_RIGHT},
        {{145, -49}, GC::CHIP_DIRECTION_RIGHT},
        {{30, -100}, GC::CHIP_DIRECTION_RIGHT},
        {{30, -100}, GC::CHIP_DIRECTION_RIGHT},
        {{-15, -49}, GC::CHIP_DIRECTION_LEFT},
        {{-15, 50}, GC::CHIP_DIRECTION_LEFT},
        {{-15, 40}, GC::CHIP_DIRECTION_LEFT},
    }};
    return table;
}

SeatBetStack::SeatBetStack(std::weak_ptr<SeatHost> seat) : pointTable(getChipPointTable()), _seat(std::move(seat)) {}

// The clamp keeps the index inside the nine rows: class 0 reads row 0, class 12 reads row 8. A
// seat that is gone counts as class 1.
const SeatBetStack::Place& SeatBetStack::place() const {
    auto host = _seat.lock();
    const int cls = std::clamp(host ? host->getHashIndex() : 1, 1, 9);
    return pointTable[static_cast<size_t>(cls - 1)];
}

// Calling it again detaches the old chip first, so the seat never carries two stacks from here.
void SeatBetStack::initChip() {
    auto host = _seat.lock();
    if (!host || !host->getSeatNode()) return;
    ChipParams params;
    params.bolHasBg = false;
    params.bolHideText = false;
    params.maxSpriteNum = 5;
    params.direction = place().direction;
    if (_chip) _chip->removeFromParent();
    _chip = Chip::create(params);
    _chip->setPosition(place().offset);
    host->getSeatNode()->addChild(_chip, kStackZ);
    reset();
}

void SeatBetStack::reset() {
    if (_chip) _chip->updateTo(0);
}

// Takes the side from the live stack when there is one, so both chips face the same way.
std::shared_ptr<Chip> SeatBetStack::getSameChip() const {
    ChipParams params;
    params.bolHideText = false;
    params.direction = _chip ? _chip->direction : place().direction;
    return Chip::create(params);
}

eng::Vec2 SeatBetStack::getNChipPosition() const {
    if (!_chip) return place().offset;
    return _chip->getNCenterPosition();
}

UserFlyChipForBetArgs SeatBetStack::flight(std::int64_t chips, float delay, float move, float wait) const {
    UserFlyChipForBetArgs args;
    args.user = _seat;
    args.chips = chips;
    args.delay_time = delay;
    args.move_time = move;
    args.max_delay_time = wait;
    return args;
}

// A missing amount counts as 0 and starts no flight. The all-in state is read from the desk record
// right after launch, without waiting for the chips to land.
float SeatBetStack::mustSpendBet(const MustSpendArgs& args) {
    auto host = _seat.lock();
    // A forced bet from the server below 0 is none; one beyond what the table shows is held.
    const std::int64_t forcedChips = args.chips ? chips::amount(*args.chips, "a bet") : 0;
    if (!host || forcedChips == 0 || !host->isOnDesk()) return 0;
    auto forced = flight(forcedChips, kForcedDelay, kForcedMove, kForcedWait);
    forced.size_blind = args.size_blind;
    std::weak_ptr<SeatHost> seat = _seat;
    // Captures the seat's weak handle, so a seat destroyed during the flight is skipped.
    forced.callback_func = [seat] {
        if (auto s = seat.lock()) s->updateBaseInfo({});
    };
    const float seconds = Util::userFlyChipForBet(forced);
    if (host->showsLocalPlayer()) checkAllIn();
    auto desk = host->getDesk();
    auto record = desk ? desk->getUserByUin(host->getUin()) : nullptr;
    if (record && record->status == GC::USER_STATE_ALLIN) {
        if (host->showsLocalPlayer()) host->setMySelfChipHeapVisible(true);
        host->setStatus(GC::STATUS_ALLIN);
    }
    return seconds;
}

float SeatBetStack::flyChipAnimation(std::int64_t chips) {
    auto bet = flight(chips, kBetDelay, kBetMove, kBetWait);
    bet.callback_func = _weak.bind([](SeatBetStack& stack) {
        stack.checkAllIn();
        if (Runtime* rt = Runtime::peek())
            rt->zt.event.dispatch<ET::GAME_ACTION_LAST_TIME_UPDATE>(
                ActionLastTimeArgs{"collect_chips", kCollectWaitCut});
    });
    return Util::userFlyChipForBet(bet);
}

// The timer, tag and money label are updated before the zero test, so an action without chips
// still ends the turn display.
float SeatBetStack::bet(const cache::DeskUserInfo& op) {
    auto host = _seat.lock();
    if (!host || !host->isOnDesk()) return 0;
    host->removeTimer();
    host->updateBaseInfo(SeatBaseInfo{op.bet_type, std::nullopt});
    host->updateMoneyLable(op.chips);
    const std::int64_t betChips = chips::amount(op.bet_chips.value_or(0), "a bet");
    if (betChips == 0) {
        logd(" zero bet , no action ", "User");
        return 0;
    }
    if (!host->showsLocalPlayer()) return flyChipAnimation(betChips);
    // The local player's chips flew when the action was sent (or just before, when the server
    // acted in his name).
    checkAllIn();
    return 0;
}

// Leaves the stack as it is; emptying it is a separate `reset`. The top point is in the parent's
// space, hence the conversion.
std::optional<std::pair<std::shared_ptr<ChipSprite>, std::int64_t>> SeatBetStack::collectBet() const {
    if (!_chip || _chip->number == 0) return std::nullopt;
    const std::int64_t amount = _chip->number;
    auto node = _chip->getHeap(amount, GC::GAME_START_CHIPS_NORMAL);
    eng::Node* parent = _chip->getParent();
    const eng::Vec2 top = _chip->getTopCenterPosition();
    node->setPosition(parent ? parent->convertToWorldSpace(top) : top);
    return std::make_pair(node, amount);
}

// Another player's all-in status is enough to show the mark, but the local player must also have
// no chips left: with 500 remaining his stays hidden, with 0 or no value it shows. Without a
// record the mark is hidden and the desk's collect flag is left alone.
void SeatBetStack::checkAllIn() {
    auto host = _seat.lock();
    if (!host) return;
    auto desk = host->getDesk();
    auto record = desk ? desk->getUserByUin(host->getUin()) : nullptr;
    if (!record) {
        host->setAllInMarkVisible(false);
        return;
    }
    if (record->status == GC::USER_STATE_ALLIN) {
        host->setAllInMarkVisible(host->showsLocalPlayer() ? record->chips.value_or(0) <= 0 : true);
    } else {
        host->setAllInMarkVisible(false);
    }
    // `desk` can't be null here, because a record was found through it.
    desk->setIsCollect(false);
}

void SeatBetStack::hideAllIn() {
    if (auto host = _seat.lock()) host->setAllInMarkVisible(false);
}

}  // namespace rarov
