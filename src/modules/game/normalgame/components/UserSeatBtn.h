// The button on an empty place. While I have no seat it invites a tap to sit down there (the
// tap raises CHECK_CHIP_TO_SET_DOWN with the place, or on an audit desk GAME_USER_RETURN_INDEX,
// which sits me down at once); while I sit elsewhere it only marks the place as empty and takes
// no touches. Its pictures follow the table style through the style registry.
#pragma once

#include <memory>

#include "common/Seat.h"
#include "eng/ui/Button.h"

namespace rarov {

class UserSeatBtn : public eng::ui::Button {
public:
    static constexpr const char* TAG = "UserSeatBtn";

    static std::shared_ptr<UserSeatBtn> create(SeatPlace index);

    // True: I already have a seat (the empty-seat look, disabled). False: the sit-down look,
    // enabled.
    void updateSeatState(bool seated = false);
    bool isSeatedLook() const { return _seatedLook; }
    // Kept for the variants; the ordinary table has no seat animation.
    void addSeatArmature() {}
    void removeSeatArmature() {}

    const SeatPlace index;

protected:
    explicit UserSeatBtn(SeatPlace place) : index(place) {}

private:
    void onTap();
    void registerStyle(const char* key);

    bool _seatedLook = false;
    // The style key last registered: the registry restyles the button itself when the table
    // style changes, so the same look needs no second lookup.
    const char* _styledKey = nullptr;
};

}  // namespace rarov
