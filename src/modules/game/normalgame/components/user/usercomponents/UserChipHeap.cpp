/*
 * Keeps the raised and resting places of a seat's cards and moves my own cards between them.
 * Construction records where the money nodes stand, then init computes the card targets and from
 * them the two position lists. pushUpMyself and pullDownMyself read those lists, flip the seat's
 * lifted flag and keep the started actions in actionPushAndPull, so that each movement can stop
 * the one before it.
 */
#include "modules/game/normalgame/components/user/usercomponents/UserChipHeap.h"

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Node.h"
#include "modules/game/normalgame/components/Card.h"
#include "modules/game/normalgame/components/user/usercomponents/MySeatHost.h"

namespace rarov {

UserChipHeap::UserChipHeap(Passkey, std::weak_ptr<SeatHost> parent, std::shared_ptr<eng::Node> imgmoneybg,
                           std::shared_ptr<eng::Node> money, float scalemy, float scalepush)
    : _parent(std::move(parent)), _moneyBg(imgmoneybg), _money(money), _scaleMy(scalemy), _scalePush(scalepush) {
    // The cast gives null for a seat that is not mine, and the lift methods return early on that.
    _mine = std::dynamic_pointer_cast<MySeatHost>(_parent.lock());
    if (imgmoneybg) posImgMoneyBg = imgmoneybg->getPosition();
    if (money) posMoney = money->getPosition();
}

void UserChipHeap::init() {
    // The order matters: the position lists are filled from pushUpCardPos, which this call builds.
    initCardPushPos();
    initPosPushAndPullArray();
}

void UserChipHeap::initCardPushPos() {
    pushUpCardPos.clear();
    auto parent = host();
    if (!parent) return;
    const float up = MySeatHost::CARD_PUSH_UP_Y - kLiftShort;
    for (int k = 1; k <= parent->getCardNum(); ++k)
        pushUpCardPos.push_back(parent->getCardSlotPosition(k) + eng::Vec2(0, up));
}

void UserChipHeap::initPosPushAndPullArray() {
    auto parent = host();
    if (!parent || !parent->getSeatNode()) return;
    const eng::Size size = parent->getSeatNode()->getContentSize();
    const eng::Vec2 centre(size.width / 2, size.height / 2);
    // For a seat 100 high, the money label's lifted place is 130 above its recorded one and its
    // lowered place 80 above.
    posPushUpArray = {centre, posMoney + eng::Vec2(0, size.height + kMoneyUp),
                      posImgMoneyBg + eng::Vec2(0, size.height + kMoneyUp)};
    posPullDownArray = {centre, posMoney + eng::Vec2(0, size.height - kMoneyDown),
                        posImgMoneyBg + eng::Vec2(0, size.height - kMoneyDown)};
    // Cards count from 1 and vectors from 0. After the three fixed entries, card 1 lands at index
    // 3 in both lists.
    for (int k = 1; k <= parent->getCardNum(); ++k) {
        posPushUpArray.push_back(pushUpCardPos[static_cast<std::size_t>(k - 1)]);
        posPullDownArray.push_back(parent->getCardSlotPosition(k));
    }
}

std::vector<eng::Vec2> UserChipHeap::getPushUpCardsPos() const {
    // Skips the three fixed entries, so the lists must have been filled first.
    return std::vector<eng::Vec2>(posPushUpArray.begin() + 3, posPushUpArray.end());
}

void UserChipHeap::pushUpMyself(bool force) {
    auto seat = mine();
    if (!seat || !seat->hasAllCards()) return;
    // The flag, not the cards' positions, decides whether there is anything to do.
    if (!force && seat->getIsPushUpMyself()) return;
    seat->setIsPushUpMyself(true);
    // A lowering still under way is stopped first, as are the deal's tagged actions below;
    // otherwise they would go on moving the cards against the lift.
    stopActionPushAndPull();
    for (int k = 1; k <= seat->getCardNum(); ++k)
        if (auto card = seat->getCard(k)) card->stopAllActionsByTag(MySeatHost::giveCardAnimationTag);
    seat->resumeCards();
    actionPushAndPull = pushUpMyselfCards();
    seat->setFoldTipVisible(true);
    seat->setHeadVisible(false);
}

std::vector<eng::ActionPtr> UserChipHeap::pushUpMyselfCards() {
    std::vector<eng::ActionPtr> started;
    auto seat = mine();
    if (!seat) return started;
    const std::vector<eng::Vec2> raised = getPushUpCardsPos();
    std::weak_ptr<MySeatHost> weak = seat;
    for (int k = 1; k <= seat->getCardNum() && k <= static_cast<int>(raised.size()); ++k) {
        auto card = seat->getCard(k);
        if (!card) continue;
        card->stopAllActions();
        // Measured after the card's actions are stopped, so a card caught midway still ends at its
        // place: at height 20 with a target of 28 it moves by 8.
        const eng::Vec2 by = raised[static_cast<std::size_t>(k - 1)] - card->getPosition();
        // Runs once the move and the scaling are both done. The seat is held weakly because it may
        // be gone by then.
        auto snap = eng::CallFunc::create([weak, k] {
            if (auto s = weak.lock()) s->checkMyselfCards(k);
        });
        started.push_back(card->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::MoveBy::create(kLiftTime, by), eng::ScaleTo::create(kLiftTime, _scalePush)),
            snap)));
    }
    return started;
}

void UserChipHeap::pushUpMyselfFaceDown() {
    auto seat = mine();
    if (!seat || !seat->hasAllCards() || seat->getIsPushUpMyself()) return;
    seat->setIsPushUpMyself(true);
    // Stops a lowering in progress, which leaves the cards where they are at that moment.
    stopActionPushAndPull();
    seat->setFoldTipVisible(false);
}

void UserChipHeap::pullDownMyself() {
    auto seat = mine();
    if (!seat || !seat->hasAllCards() || !seat->getIsPushUpMyself()) return;
    seat->setIsPushUpMyself(false);
    stopActionPushAndPull();
    for (int k = 1; k <= seat->getCardNum(); ++k) {
        auto card = seat->getCard(k);
        if (!card) continue;
        card->stopAllActions();
        // Index 2 + k skips the three fixed entries: card 1 reads entry 3, card 2 entry 4.
        const eng::Vec2 slot = posPullDownArray[static_cast<std::size_t>(2 + k)];
        actionPushAndPull.push_back(card->runAction(
            eng::Spawn::create(eng::MoveTo::create(kLowerTime, slot), eng::ScaleTo::create(kLiftTime, _scaleMy))));
    }
    seat->setFoldTipVisible(false);
    seat->setHeadVisible(true);
}

void UserChipHeap::resetAllPosition() {
    auto seat = mine();
    if (!seat || !seat->getCard(1) || !seat->getCard(2) || !seat->getIsPushUpMyself()) return;
    seat->setIsPushUpMyself(false);
}

void UserChipHeap::stopActionPushAndPull() {
    auto* manager = eng::Director::getInstance()->getActionManager();
    // Actions that have already ended may still be in the list; it is emptied afterwards, so the
    // next movement starts from a clean one.
    for (const auto& action : actionPushAndPull)
        if (action && manager) manager->removeAction(action.get());
    actionPushAndPull.clear();
}

void UserChipHeap::setMySelfChipHeapVisible(bool visible, bool keep) {
    if (keep) return;
    if (auto money = _money.lock()) money->setVisible(visible);
    if (auto bg = _moneyBg.lock()) bg->setVisible(visible);
}

}  // namespace rarov
