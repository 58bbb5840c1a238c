// Util's chip flights and card deal. They live beside the chip widget because they move the
// table's chips and cards and play its sounds, which the helpers' own folder cannot reach.
#include <algorithm>

#include "cache/desk/Desk.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "modules/game/normalgame/components/Card.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/components/chip/Chip.h"
#include "modules/game/normalgame/components/chip/ChipSeat.h"

namespace rarov {

namespace {

// A point of `from`'s space in `to`'s space.
eng::Vec2 between(const eng::Node* from, const eng::Node* to, eng::Vec2 p) {
    // Points already in the target space pass through unchanged, and so does a point whose source
    // or target node is missing.
    if (!from || !to || from == to) return p;
    return to->convertToNodeSpace(from->convertToWorldSpace(p));
}

constexpr float kToUserShowWait = 0.06f;
constexpr float kToUserMoveTime = 0.2f;
constexpr float kToSelfMoveTime = 0.3f;
constexpr float kDealWait = 0.3f;
constexpr int kDealZ = 10;

}  // namespace

float Util::userFlyChipForBet(const UserFlyChipForBetArgs& args) {
    // The wait is worked out before the seat is checked, so a missing seat costs the caller no
    // timing. With a delay of 0.1, a move of 0.2 and a maximum of 0.5 it is 0.5; with a maximum of
    // 0.2 it is 0.3.
    const float wait = std::max(args.delay_time + args.move_time, args.max_delay_time);
    auto seat = args.user.lock();
    if (!seat || !seat->getBetChip() || !seat->getNodeChipFly() || !seat->getSeatNode()) return wait;
    widgets::playEffect("ADD_CHIPS");
    const int look = getChipsTypeByBlind(args.size_blind);
    Chip* stack = seat->getBetChip();
    auto [flying, carried] = stack->getHeapTable(args.chips, look);
    // The flying heap may not carry the exact bet. The difference goes on the stack now and the
    // carried part on landing, so both add up to args.chips: for 1050 with 1000 carried, 50 now
    // and 1000 later.
    if (carried != args.chips) stack->update(args.chips - carried, look);

    eng::Node* seatNode = seat->getSeatNode();
    eng::Node* fly = seat->getNodeChipFly();
    const eng::Size size = seatNode->getContentSize();
    flying->setPosition(between(seatNode, fly, eng::Vec2(size.width / 2, size.height / 3)));
    fly->addChild(flying);
    const eng::Vec2 target = between(seatNode, fly, seat->getNChipPosition());
    std::weak_ptr<ChipSeat> weakSeat = args.user;
    auto land = [weakSeat, amount = carried, look, cb = args.callback_func] {
        auto s = weakSeat.lock();
        // With the seat gone the callback is dropped too, so a caller must not count on it.
        if (!s) return;
        if (Chip* c = s->getBetChip()) {
            c->setVisible(true);
            c->update(amount, look);
        }
        if (cb) cb();
    };
    flying->runAction(eng::Sequence::create(eng::DelayTime::create(args.delay_time),
                                            eng::MoveTo::create(args.move_time, target), eng::CallFunc::create(land),
                                            eng::RemoveSelf::create()));
    return wait;
}

void Util::flyChipsToUser(const FlyChipsToUserArgs& args) {
    // The collecting flag is cleared before the early return, so it goes off even when the heap or
    // the parent is gone.
    if (auto desk = widgets::desk()) desk->setIsCollect(false);
    auto heap = args.heapUtil.lock();
    auto parent = args.parent.lock();
    auto seat = args.user.lock();
    if (!heap || !parent) return;
    widgets::playEffect("CHIP_TO_PLAYRE");
    auto [flying, carried] = heap->getHeapTable(args.number);
    // What the flight does not carry leaves the heap here: for 1050 with 1000 carried the change
    // is -50.
    if (carried != args.number) heap->update(carried - args.number);

    // Read before the heap is moved to its start below; this is the fallback target when the seat
    // or its node is missing.
    eng::Vec2 target = flying->getPosition();
    if (seat && seat->getSeatNode())
        target = between(seat->getSeatNode()->getParent(), parent.get(), seat->getCenPos());
    flying->setPosition(between(heap->getParent(), parent.get(), heap->getTopCenterPosition()));
    flying->setVisible(false);
    parent->addChild(flying, args.z_order);
    std::weak_ptr<ChipSeat> weakSeat = args.user;
    // The seat is shown the full amount won, not the carried part. Unlike the bet flight, the
    // callback runs even when the seat is gone, so the payer's bookkeeping still goes on.
    auto land = [weakSeat, amount = args.number, cb = args.callback_func] {
        if (auto s = weakSeat.lock()) s->showVictoryPartical(amount);
        if (cb) cb();
    };
    // The chips stay hidden at the pot through the delay, show for 0.06 and then fly for 0.2, so
    // landing comes 0.26 after args.delay_time.
    flying->runAction(eng::Sequence::create(
        eng::DelayTime::create(args.delay_time), eng::Show::create(), eng::DelayTime::create(kToUserShowWait),
        eng::MoveTo::create(kToUserMoveTime, target), eng::CallFunc::create(land), eng::RemoveSelf::create()));
}

void Util::flyChipsToSelf(const FlyChipsToSelfArgs& args) {
    auto seat = args.user.lock();
    if (!seat || !seat->getNodeChipFly() || !seat->getSeatNode()) return;
    widgets::playEffect("CHIP_TO_PLAYRE");
    eng::Node* seatNode = seat->getSeatNode();
    eng::Node* fly = seat->getNodeChipFly();
    const eng::Size size = seatNode->getContentSize();
    const eng::Vec2 target = between(seatNode, fly, eng::Vec2(size.width / 2, size.height / 3));

    auto chip = seat->getSameChip();
    // updateTo sets the whole amount on the new chip, while update() on the stack below takes a
    // change; mixing them up would give wrong totals.
    chip->updateTo(args.number);
    chip->setPosition(between(seatNode, fly, seat->getNChipPosition()));
    fly->addChild(chip);
    // The stack drops as the flight starts, so the same chips are not shown twice.
    if (Chip* stack = seat->getBetChip()) stack->update(-args.number);
    auto cb = args.callback_func;
    chip->runAction(eng::Sequence::create(eng::Show::create(), eng::MoveTo::create(kToSelfMoveTime, target),
                                          eng::CallFunc::create([cb] {
                                              if (cb) cb();
                                          }),
                                          eng::RemoveSelf::create()));
}

// Deals c2 from the world point dpoint to where c1 lies; c1 itself gives the scale and the end
// place and is not moved.
void Util::giveCardsAnimation(const GiveCardsAnimationArgs& args) {
    auto c1 = args.c1.lock();
    auto c2 = args.c2.lock();
    auto parent = args.parent.lock();
    if (!c1 || !c2 || !parent) return;
    c2->setPosition(parent->convertToNodeSpace(args.dpoint));
    c2->setScale(c1->getScaleX());
    if (c2->getParent() != parent.get()) {
        // The local shared pointer keeps the card alive while it has no parent.
        c2->removeFromParent();
        parent->addChild(c2, kDealZ);
    } else {
        c2->setLocalZOrder(kDealZ);
    }
    c2->setVisible(false);
    // With args.action set the card is left hidden at the deal point and nothing is scheduled.
    if (args.action) return;

    auto first = args.first.lock();
    // Without a first card the stop is the start itself, so the card stands still for that leg and
    // the timing stays the same. The whole deal takes delay + 2 * atime + 0.3: for 0.1 and 0.2
    // that is 0.8.
    const eng::Vec2 stop = first ? between(first->getParent(), parent.get(), first->getPosition()) : c2->getPosition();
    const eng::Vec2 end = between(c1->getParent(), parent.get(), c1->getPosition());
    std::weak_ptr<Card> weak = c2;
    const int z = args.z;
    const std::optional<int> value = args.value;
    auto appear = [weak] {
        widgets::playEffect("FAPAI");
        if (auto c = weak.lock()) c->setVisible(true);
    };
    auto settle = [weak, z, value] {
        auto c = weak.lock();
        if (!c) return;
        c->setLocalZOrder(z);
        // A card dealt without a value is marked -1 and keeps its back; one with a value is turned
        // over only after it has reached c1's place.
        c->value = value.value_or(-1);
        if (value) c->reverseSelf(nullptr, value);
    };
    c2->runAction(eng::Sequence::create(eng::DelayTime::create(args.delay), eng::CallFunc::create(appear),
                                        eng::EaseOut(eng::MoveTo::create(args.atime, stop), 2),
                                        eng::DelayTime::create(kDealWait), eng::MoveTo::create(args.atime, end),
                                        eng::CallFunc::create(settle)));
}

}  // namespace rarov
