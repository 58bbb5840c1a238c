// What a player sees of a hand on the table view: card faces, the board, the pots and their label.
// Shared by the manual-clock hand tests and the scenario played against the test server.
#pragma once

#include <cstdint>
#include <string>

#include "eng/Texture.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/components/Card.h"
#include "modules/game/normalgame/components/DeskCards.h"
#include "modules/game/normalgame/components/chip/GameChipHeaps.h"
#include "support/SceneDump.h"

namespace rarov::test::hand {

// The card's picture is its face, not its back.
inline bool faceShown(const Card& card) {
    auto face = Card::faceFile(card.getValue());
    return face && card.getTexture() && card.getTexture()->getPath().find(*face) != std::string::npos;
}

inline const DeskCards& board(const GameView& view) { return dynamic_cast<const DeskCards&>(*view.deskCards()); }

// The board card of slot `index` (1-based) shows its face, done turning.
inline bool boardFaceUp(const GameView& view, std::size_t index) {
    const auto& cards = board(view).getCards();
    return cards.size() >= index && cards[index - 1]->getValue() >= 0 && cards[index - 1]->isVisible() &&
           !cards[index - 1]->isFlipping() && faceShown(*cards[index - 1]);
}

// The number of board slots, from the left, that show their faces.
inline int boardFacesUp(const GameView& view) {
    int n = 0;
    while (n < 5 && boardFaceUp(view, static_cast<std::size_t>(n) + 1)) ++n;
    return n;
}

// The pots' sum as their heaps show it.
inline std::int64_t potHeaps(const GameView& view) {
    std::int64_t sum = 0;
    for (const auto& heap : dynamic_cast<const GameChipHeaps&>(view.chipHeaps()).getChipHeaps())
        sum += heap->number;
    return sum;
}

inline std::string potText(const GameView& view) {
    auto label = findNode(view, "lbl_desk_pool_chip");
    return label ? shownText(*label) : "";
}
inline bool potShown(const GameView& view) { return shows(findNode(view, "lbl_desk_pool_chip")); }

}  // namespace rarov::test::hand
