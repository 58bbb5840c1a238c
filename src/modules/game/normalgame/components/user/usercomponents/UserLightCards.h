// `UserLightCards` (the seat field `lightCardEyes`): the show-card eyes, one per hole card. On my
// seat a tap on a card toggles its eye while marking is allowed, and every tap sends the whole
// current choice (SHOW_CARDS_REQ: card number to card value for each card whose eye shows). On
// another seat an eye marks a card that player showed by choice.
//
// The eyes are made once and kept for the seat's life; each new hand's cards take them again.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "eng/Sprite.h"

namespace rarov {

class Card;
class SeatHost;

class UserLightCards {
public:
    static constexpr const char* TAG = "UserLightCards";
    static constexpr int kEyeZ = 10;
    // Where another player's shown card carries its eye, as fractions of the card.
    static constexpr float kOtherEyeX = 0.3f;
    static constexpr float kOtherEyeY = 0.45f;

    struct Offset {
        float offsetRatioX = 0;
        float offsetRatioY = 0;
    };

    // One eye per hole card of the seat.
    explicit UserLightCards(const SeatHost& parent);
    UserLightCards(const UserLightCards&) = delete;
    UserLightCards& operator=(const UserLightCards&) = delete;
    virtual ~UserLightCards() = default;

    // Marking off, every eye hidden.
    void hideAllShowCardEye();
    void hideShowCardEyeByIndex(int k);
    // -1 marking off; 1 on each deal and while the server allows showing during the hand; 2 after
    // the hand. Any value of 0 or more allows marking.
    void setShowCardType(int type) { typeToShowCard = type; }
    // Toggles eye k and sends the current choice.
    void setShowCard(int k);
    // Eye k on another player's shown card, unless it is already on a card.
    void setOtherShowEyes(Card* card, bool visible, int k);
    // Eye k becomes a child of card k at the offset (fractions of the first card).
    void addLittleEyes(const std::vector<std::shared_ptr<Card>>& cards, Offset offset);

    bool isEyeVisible(int k) const;
    const std::vector<std::shared_ptr<eng::Sprite>>& eyes() const { return tbImgShowCardEye; }

    std::vector<std::shared_ptr<eng::Sprite>> tbImgShowCardEye;
    int typeToShowCard = 0;

private:
    std::shared_ptr<eng::Sprite> eye(int k) const;
    void attach(int k, Card& card, float x, float y);
};

}  // namespace rarov
