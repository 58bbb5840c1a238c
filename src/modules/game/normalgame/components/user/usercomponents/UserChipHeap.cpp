#include "modules/game/normalgame/components/user/usercomponents/UserChipHeap.h"

#include "eng/Actions.h"
#include "eng/Director.h"
#include "modules/game/normalgame/components/user/MySelfUser.h"
#include "modules/game/normalgame/components/user/usercomponents/UserNickNameAndCountry.h"

namespace rarov {

UserChipHeap::UserChipHeap(User& parent, std::shared_ptr<eng::Node> imgmoneybg, std::shared_ptr<eng::Node> money,
                           float scalemy, float scalepush)
    : _parent(parent), _moneyBg(imgmoneybg), _money(money), _scaleMy(scalemy), _scalePush(scalepush) {
    if (imgmoneybg) posImgMoneyBg = imgmoneybg->getPosition();
    if (money) posMoney = money->getPosition();
    initCardPushPos();
    initPosPushAndPullArray();
}

MySelfUser* UserChipHeap::mine() const { return dynamic_cast<MySelfUser*>(&_parent); }

void UserChipHeap::initCardPushPos() {
    pushUpCardPos.clear();
    const float up = MySelfUser::CARD_PUSH_UP_Y - kLiftShort;
    for (int k = 1; k <= _parent.cardNum; ++k)
        pushUpCardPos.push_back(_parent.cards->getSlotPosition(k) + eng::Vec2(0, up));
}

void UserChipHeap::initPosPushAndPullArray() {
    const eng::Size seat = _parent.getContentSize();
    const eng::Vec2 centre(seat.width / 2, seat.height / 2);
    posPushUpArray = {centre, posMoney + eng::Vec2(0, seat.height + kMoneyUp),
                      posImgMoneyBg + eng::Vec2(0, seat.height + kMoneyUp)};
    posPullDownArray = {centre, posMoney + eng::Vec2(0, seat.height - kMoneyDown),
                        posImgMoneyBg + eng::Vec2(0, seat.height - kMoneyDown)};
    for (int k = 1; k <= _parent.cardNum; ++k) {
        posPushUpArray.push_back(pushUpCardPos[static_cast<std::size_t>(k - 1)]);
        posPullDownArray.push_back(_parent.cards->getSlotPosition(k));
    }
}

std::vector<eng::Vec2> UserChipHeap::getPushUpCardsPos() const {
    return std::vector<eng::Vec2>(posPushUpArray.begin() + 3, posPushUpArray.end());
}

void UserChipHeap::setHeadVisible(bool visible) const {
    if (_parent._headImg) _parent._headImg->setVisible(visible);
    if (_parent.imgHeadBg) _parent.imgHeadBg->setVisible(visible);
    if (_parent.userNickAndCountry) _parent.userNickAndCountry->setVisible(visible);
}

void UserChipHeap::pushUpMyself(bool force) {
    MySelfUser* seat = mine();
    if (!seat || !seat->hasAllCards()) return;
    if (!force && seat->isPushUpMyself) return;
    seat->isPushUpMyself = true;
    stopActionPushAndPull();
    for (const auto& card : seat->cards->getCards()) card->stopAllActionsByTag(MySelfUser::giveCardAnimationTag);
    seat->resumeCards();
    actionPushAndPull = pushUpMyselfCards();
    if (seat->lblFoldTip) seat->lblFoldTip->setVisible(true);
    setHeadVisible(false);
}

std::vector<eng::ActionPtr> UserChipHeap::pushUpMyselfCards() {
    std::vector<eng::ActionPtr> started;
    MySelfUser* seat = mine();
    if (!seat) return started;
    const std::vector<eng::Vec2> raised = getPushUpCardsPos();
    std::weak_ptr<User> weak = seat->weak_from_this();
    for (int k = 1; k <= seat->cardNum && k <= static_cast<int>(raised.size()); ++k) {
        auto card = seat->cards->getCard(k);
        if (!card) continue;
        card->stopAllActions();
        const eng::Vec2 by = raised[static_cast<std::size_t>(k - 1)] - card->getPosition();
        auto snap = eng::CallFunc::create([weak, k] {
            if (auto s = std::dynamic_pointer_cast<MySelfUser>(weak.lock())) s->checkMyselfCards(k);
        });
        started.push_back(card->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::MoveBy::create(kLiftTime, by), eng::ScaleTo::create(kLiftTime, _scalePush)),
            snap)));
    }
    return started;
}

void UserChipHeap::pushUpMyselfFaceDown() {
    MySelfUser* seat = mine();
    if (!seat || !seat->hasAllCards() || seat->isPushUpMyself) return;
    seat->isPushUpMyself = true;
    stopActionPushAndPull();
    if (seat->lblFoldTip) seat->lblFoldTip->setVisible(false);
}

void UserChipHeap::pullDownMyself() {
    MySelfUser* seat = mine();
    if (!seat || !seat->hasAllCards() || !seat->isPushUpMyself) return;
    seat->isPushUpMyself = false;
    stopActionPushAndPull();
    for (int k = 1; k <= seat->cardNum; ++k) {
        auto card = seat->cards->getCard(k);
        if (!card) continue;
        card->stopAllActions();
        const eng::Vec2 slot = posPullDownArray[static_cast<std::size_t>(2 + k)];
        actionPushAndPull.push_back(card->runAction(
            eng::Spawn::create(eng::MoveTo::create(kLowerTime, slot), eng::ScaleTo::create(kLiftTime, _scaleMy))));
    }
    if (seat->lblFoldTip) seat->lblFoldTip->setVisible(false);
    setHeadVisible(true);
}

void UserChipHeap::resetAllPosition() {
    MySelfUser* seat = mine();
    if (!seat || !seat->cards->getCard(1) || !seat->cards->getCard(2) || !seat->isPushUpMyself) return;
    seat->isPushUpMyself = false;
}

void UserChipHeap::stopActionPushAndPull() {
    auto* manager = eng::Director::getInstance()->getActionManager();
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
