// The dealer button and the small and big blind markers on a table view. The button moves from
// seat to seat at a fixed speed (at once the first time); the blind markers show only on a table
// whose rules make the straddle compulsory.
#pragma once

#include <memory>
#include <optional>

#include "common/Seat.h"
#include "eng/Math.h"

namespace eng {
class Sprite;
}

namespace rarov {

class GameView;
class Dealer;

class DealerMarkers {
public:
    static constexpr const char* TAG = "DealerMarkers";
    static constexpr int DEALER_Z = 0;
    static constexpr int MOVEING_Z = 8;
    // The dealer button's speed in units per second.
    static constexpr float kDealerSpeed = 2000;

    explicit DealerMarkers(GameView& view);
    ~DealerMarkers();
    DealerMarkers(const DealerMarkers&) = delete;
    DealerMarkers& operator=(const DealerMarkers&) = delete;

    // The three markers, hidden at the centre of the view.
    void init();
    // The button to the dealer's seat; the seconds it moves.
    float updateDealer();
    // The blind markers shown or hidden (the straddle rule decides), or only moved.
    void updateAndVisibleSAndBWidget(bool show, bool repositionOnly = false);

    const std::shared_ptr<Dealer>& dealerWidget() const { return _dealer; }
    // The place the button last went to; -1 before its first move.
    int getOldDealerIndex() const { return _oldDealerIndex; }

private:
    struct MarkerSpot {
        eng::Vec2 pos;
        SeatPlace place;
    };
    std::optional<MarkerSpot> getDOrSOrBWidgetPosBySeatId(std::optional<SeatId> seat) const;
    void startDealerAnimal(float seconds);

    GameView& _view;  // owns the markers and outlives them
    std::shared_ptr<Dealer> _dealer;
    std::shared_ptr<eng::Sprite> _smallBlind;
    std::shared_ptr<eng::Sprite> _bigBlind;
    int _oldDealerIndex = -1;
};

}  // namespace rarov
