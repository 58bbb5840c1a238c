/*
 * Keeps one eye sprite per hole card and moves those same sprites from card to card. Card numbers
 * start at 1 and pass through `eye`, which turns them into a list index and gives null outside the
 * list, so callers need no range check of their own. `attach` is the only step that gives an eye a
 * parent, while visibility and `typeToShowCard` are set separately: an eye can sit hidden on a
 * card.
 */
#include "modules/game/normalgame/components/user/usercomponents/UserLightCards.h"

#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/EventTypes.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/Card.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatHost.h"

namespace rarov {

UserLightCards::UserLightCards(const SeatHost& parent) {
    for (int k = 1; k <= parent.getCardNum(); ++k) {
        auto eye = table::picture("img_show_card");
        eye->setName("img_show_card_" + std::to_string(k));
        eye->setVisible(false);
        tbImgShowCardEye.push_back(std::move(eye));
    }
}

std::shared_ptr<eng::Sprite> UserLightCards::eye(int k) const {
    if (k < 1 || k > static_cast<int>(tbImgShowCardEye.size())) return nullptr;
    return tbImgShowCardEye[static_cast<std::size_t>(k - 1)];
}

bool UserLightCards::isEyeVisible(int k) const {
    auto e = eye(k);
    return e && e->isVisible();
}

// Later calls of `setShowCard` and `setOtherShowEyes` do nothing until a type of 0 or more is set
// again.
void UserLightCards::hideAllShowCardEye() {
    typeToShowCard = -1;
    for (const auto& e : tbImgShowCardEye) e->setVisible(false);
}

void UserLightCards::hideShowCardEyeByIndex(int k) {
    if (auto e = eye(k)) e->setVisible(false);
}

// The eye is toggled before the choice is gathered, so this tap counts. With eye 1 hidden, a tap
// on hidden eye 2 sends only {2: mine[1]}; a second tap sends an empty choice, which withdraws it.
void UserLightCards::setShowCard(int k) {
    if (typeToShowCard < 0) return;
    auto e = eye(k);
    if (!e) return;
    e->setVisible(!e->isVisible());
    auto desk = table::desk();
    const cache::Cards* mine = desk ? &desk->getPlayInfo()->cards : nullptr;
    ShowCardsReqArgs choice;
    for (int n = 1; n <= static_cast<int>(tbImgShowCardEye.size()); ++n) {
        if (!isEyeVisible(n) || !mine || n > static_cast<int>(mine->size())) continue;
        choice.cards[n] = (*mine)[static_cast<std::size_t>(n - 1)];
    }
    table::bus().dispatch<ET::SHOW_CARDS_REQ>(choice);
}

void UserLightCards::attach(int k, Card& card, float x, float y) {
    auto e = eye(k);
    if (!e) return;
    // A node has one parent, so the eye must leave the last hand's card first; the list's pointer
    // keeps it alive meanwhile.
    e->removeFromParent();
    e->setPosition(x, y);
    card.addChild(e, kEyeZ);
}

void UserLightCards::setOtherShowEyes(Card* card, bool visible, int k) {
    auto e = eye(k);
    if (typeToShowCard < 0 || !e || e->getParent() || !card) return;
    const eng::Size size = card->getContentSize();
    const float scale = card->getScaleX();
    attach(k, *card, kOtherEyeX * size.width * scale, kOtherEyeY * size.height * scale);
    e->setVisible(visible);
}

void UserLightCards::addLittleEyes(const std::vector<std::shared_ptr<Card>>& cards, Offset offset) {
    if (cards.empty() || !cards.front()) return;
    const eng::Size size = cards.front()->getContentSize();
    const float scale = cards.front()->getScaleX();
    for (int k = 1; k <= static_cast<int>(cards.size()); ++k)
        if (const auto& card = cards[static_cast<std::size_t>(k - 1)])
            attach(k, *card, offset.offsetRatioX * size.width * scale, offset.offsetRatioY * size.height * scale);
}

}  // namespace rarov
