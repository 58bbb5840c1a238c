// The name panel of a seat ("img_name_bg" with "panel_name" for a seat in the left half of the
// table and "panel_name_0" for one in the right half, each holding "lbl_name"): the player's
// remark name, or nick, cut to the panel, in the plain or the eliminated colour. A seat whose
// cards are shown keeps its name unless forced.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "eng/ErrorOr.h"
#include "eng/Math.h"
#include "eng/ui/Text.h"
#include "eng/ui/Widget.h"

namespace rarov {

class SeatHost;

class UserNickNameAndCountry {
public:
    static constexpr const char* TAG = "UserNickNameAndCountry";
    // The name is cut to 5 units of this width (`getShortNick`).
    static constexpr double kNickUnitWidth = 26;
    static constexpr int kNickUnits = 5;

    // Null, with the reason, when the seat's template lacks the panel's widgets.
    static eng::ErrorOr<std::unique_ptr<UserNickNameAndCountry>> create(std::weak_ptr<SeatHost> seat,
                                                                        const std::string& source);

    // The seat's own name (its remark name when the player has one).
    void setNickNameString(bool force = false);
    void setOpacityStatus(std::uint8_t opacity);
    void setVisible(bool visible);
    eng::Vec2 getImgNameBgPos() const;
    void setNickColor(eng::Color3B colour);
    // The name's colour, plain or eliminated. The rank mark colours the name with it too, so a
    // push that passes both leaves the label as it was.
    static eng::Color3B nickColor(bool eliminated);
    // No flag is shown.
    void setUserCountry(int country);

    const std::shared_ptr<eng::ui::Text>& label() const { return lblName; }

    std::shared_ptr<eng::ui::Widget> imgNameBg;
    std::shared_ptr<eng::ui::Widget> cur_panel_name;
    std::shared_ptr<eng::ui::Text> lblName;

private:
    explicit UserNickNameAndCountry(std::weak_ptr<SeatHost> seat) : _seat(std::move(seat)) {}

    std::weak_ptr<SeatHost> _seat;
    // The last name cut and its cut: a seat's name comes back on nearly every push.
    std::string _cutFrom;
    std::string _cut;
};

}  // namespace rarov
