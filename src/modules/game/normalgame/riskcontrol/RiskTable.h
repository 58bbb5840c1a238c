// What the insurance needs of the table view it lies on: the table view's own operations, reached
// through this role so that the insurance does not depend on the view's class. Each call does
// nothing once the table view is gone.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Seat.h"
#include "eng/Math.h"

namespace rarov {

class RiskTable {
public:
    virtual ~RiskTable() = default;

    // A player of the decision whose hole cards turn up at the seat.
    struct ShownHand {
        std::optional<SeatId> seatid;
        std::vector<int> cards;
    };
    // The local player's hand as the seat shows it, in world coordinates.
    struct HandCopy {
        struct CardAt {
            int value = -1;
            float scale = 1;
            eng::Vec2 world;
        };
        std::vector<CardAt> cards;
        std::string typeText;
        std::string typeFont;
        float typeFontSize = 20;
        eng::Color3B typeColor;
        eng::Vec2 typeWorld;
    };

    virtual void hideMyTurnsBt() = 0;
    // Runs `step` once the bets are in the pot (1.2 s, or 2 s after a bet-detail push), then turns
    // up the players' hands.
    virtual void popRiskAfterCollectChips(std::function<void()> step, std::vector<ShownHand> players) = 0;
    // The claims of the hand: the pay-out tips and the flights.
    virtual void showCoinActions() = 0;
    // The board cards turned so far.
    virtual int getDeskCardsFanPaiIndex() const = 0;
    virtual void setNotifyNoNeedBuyInsurance(bool on) = 0;
    // None when the local player has no seat widget with a hand-type label.
    virtual std::optional<HandCopy> localHand() const = 0;
};

}  // namespace rarov
