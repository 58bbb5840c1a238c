/*
 * Binds to the name widgets already in the seat's template and fills them from the seat's player
 * data. `create` is the only way in and hands out an object only once the background, the panel
 * and the label are all found, so the other methods use them unchecked. Text and colour are
 * refreshed together by `setNickNameString`, which asks the seat whether its rank mark is showing.
 */
#include "modules/game/normalgame/components/user/usercomponents/UserNickNameAndCountry.h"

#include "cache/Cache.h"
#include "common/Util.h"
#include "eng/Node.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatHost.h"

namespace rarov {

eng::ErrorOr<std::unique_ptr<UserNickNameAndCountry>> UserNickNameAndCountry::create(std::weak_ptr<SeatHost> weak,
                                                                                     const std::string& source) {
    auto seat = weak.lock();
    if (!seat || !seat->getSeatNode()) return eng::fail(source + ": no seat for the name panel");
    std::unique_ptr<UserNickNameAndCountry> c(new UserNickNameAndCountry(weak));
    table::LayoutRefs seatRefs(seat->getSeatNode()->shared_from_this(), source);
    ENG_TRY(c->imgNameBg, seatRefs.need("img_name_bg"));
    table::LayoutRefs refs(c->imgNameBg, source);
    ENG_TRY(auto left, refs.need("panel_name"));
    ENG_TRY(auto right, refs.need("panel_name_0"));
    // The side is settled here once, from the seat's index and the table's size. Both panels must
    // exist, even though one is hidden for good and only the chosen one is searched for the label.
    const bool leftHalf = SeatHost::isLeftHalf(seat->getIndex(), seat->getTotal());
    c->cur_panel_name = leftHalf ? left : right;
    (leftHalf ? right : left)->setVisible(false);
    c->cur_panel_name->setVisible(true);
    table::LayoutRefs panel(c->cur_panel_name, source);
    ENG_TRY(c->lblName, panel.need<eng::ui::Text>("lbl_name"));
    return c;
}

void UserNickNameAndCountry::setNickNameString(bool force) {
    auto seat = _seat.lock();
    if (!seat || (!force && seat->isStatusLocked())) return;
    std::string name = table::remarkName(seat->getOpenid(), seat->getNick());
    // The comparison uses the full name, not the cut one, because two different names can share
    // the same cut. An unchanged name skips the cutting, but the label and colour are still set
    // below.
    if (name != _cutFrom) {
        _cut = Util::getShortNick(name, kNickUnitWidth, kNickUnits);
        _cutFrom = std::move(name);
    }
    lblName->setString(_cut);
    setNickColor(nickColor(seat->isRankMarkVisible()));
}

eng::Color3B UserNickNameAndCountry::nickColor(bool eliminated) {
    return eliminated ? widgets::color("loseColor_name_User", eng::Color3B(160, 163, 158))
                      : widgets::color("defaultColor_name_User", eng::Color3B(218, 224, 223));
}

void UserNickNameAndCountry::setOpacityStatus(std::uint8_t opacity) {
    imgNameBg->setOpacity(opacity);
    lblName->setOpacity(opacity);
}

void UserNickNameAndCountry::setVisible(bool visible) { imgNameBg->setVisible(visible); }

eng::Vec2 UserNickNameAndCountry::getImgNameBgPos() const { return imgNameBg->getPosition(); }

// The label's alpha is kept, so a colour change does not undo a fade held there.
void UserNickNameAndCountry::setNickColor(eng::Color3B colour) {
    lblName->setTextColor(eng::Color4B(colour.r, colour.g, colour.b, lblName->getTextColor().a));
}

// The argument is ignored; a panel without the flag widget is left as it is.
void UserNickNameAndCountry::setUserCountry(int) {
    if (auto flag = eng::ui::findWidget(cur_panel_name, "img_country")) flag->setVisible(false);
}

}  // namespace rarov
