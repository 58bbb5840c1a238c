#include "modules/game/omahagame/components/user/OmahaMySelfUser.h"

#include "modules/game/normalgame/components/Card.h"
#include "modules/game/omahagame/components/user/usercomponents/OmahaUserChipHeap.h"
#include "modules/game/omahagame/components/user/usercomponents/OmahaUserLightCards.h"

namespace rarov {

void OmahaMySelfUser::adjustElements() {
    if (!_cardTypeLayoutPos && lblMyCardType) _cardTypeLayoutPos = lblMyCardType->getPosition();
    // The ordinary seat places the money and the name above the cards' row; the row is ours.
    MySelfUser::adjustElements();
    // The card picture's width at my hand's scale (the layout's slots are markers of another size).
    static const float pictureWidth = [] {
        const float w = Card::create()->getContentSize().width;
        return w > 0 ? w : 120.0f;
    }();
    const float w = pictureWidth * SCALE_CARD_MY;
    const float cx = imgHeadBg ? imgHeadBg->getPositionX() : getContentSize().width / 2;
    const float y = -CARD_OFF_Y;
    for (int k = 1; k <= cardNum; ++k) {
        auto slot = getCardSlot(k);
        if (!slot) continue;
        slot->setScale(SCALE_CARD_MY);
        slot->setRotation(0);
        slot->setPosition(cx + w * (2.0f * static_cast<float>(k) - 5.0f) / 4.0f, y);
    }
    cards->adjustElements(SCALE_CARD_MY);
    middlePai = eng::Vec2(cx, y);
    if (lblMyCardType && _cardTypeLayoutPos)
        lblMyCardType->setPosition(_cardTypeLayoutPos->x + kCardTypeShift, lblMyCardType->getPositionY());
}

void OmahaMySelfUser::initMyChipHeap() {
    myChipHeap =
        UserChipHeap::create<OmahaUserChipHeap>(weakHost(), imgGoldBg, lblMoney, SCALE_CARD_MY, SCALE_CARD_MY_PUSH);
}

void OmahaMySelfUser::initLittleLightEyes() {
    lightCardEyeOffset = kEyeOffset;
    lightCardEyes = std::make_unique<OmahaUserLightCards>(*this);
}

}  // namespace rarov
