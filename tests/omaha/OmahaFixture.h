// A hand at the Omaha table (game type 52) built as the module manager builds it, on the fake
// link: the six-seat hand of HandFixture with four hole cards in my hand record, my turns as the
// action panel's tests bring them about, and what the panel and the table send read off the link.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "acts/ActsFixture.h"
#include "modules/game/omahagame/OmahaGameView.h"

namespace rarov::test {

class OmahaFixture : public ActsFixture {
protected:
    // My hand: 40 45 12 22.
    OmahaFixture() {
        gameType = GameConstants::GAME_TYPE_UNION_OMAHA_HALL;
        roomConf = "omaha_room_conf";
        dealtCards = "cards: 40 cards: 45 cards: 12 cards: 22";
    }

    // The chips of every bet sent, under the Omaha number.
    std::vector<std::int64_t> followChips() const {
        std::vector<std::int64_t> out;
        for (const auto& b : net->bodies(CMD::CMD_OMAHA_GAME_FOLLOW_BET))
            out.push_back(b.value("chips", std::int64_t{0}));
        return out;
    }
    // The flop with real card codes.
    void dealFlop() {
        boardPush({8, 21, 34}, 1003);
        advance(3);
    }

    std::shared_ptr<OmahaGameView> omahaView() const { return std::dynamic_pointer_cast<OmahaGameView>(view()); }

    // The board's values whose cards are lit (undimmed), in board order.
    std::vector<int> litBoard() const {
        std::vector<int> out;
        for (const auto& card : view()->deskCards()->getCards())
            if (!card->isMaskShown()) out.push_back(card->getValue());
        return out;
    }
    // The hole cards of a seat that are lit, by value in slot order.
    static std::vector<int> litHand(const User& seat) {
        std::vector<int> out;
        for (const auto& card : seat.cards->getCards())
            if (!card->isMaskShown()) out.push_back(card->getValue());
        return out;
    }
};

}  // namespace rarov::test
