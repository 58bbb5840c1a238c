// The menu of the tournament table: a rebuy or an add-on row while the blind level offers one,
// then hand rankings, shop, tournament information, settings, auto play and leaving.
//
// The purchase rows open the purchase window by hand (no countdown); they are greyed near the
// end of the event (in the money, final table), after the lost mark, and a rebuy also while my
// stack and what I put in the pot reach the starting chips. Leaving is refused while a purchase
// waits for a manager's approval or while I am all-in in the running hand, asks first once the
// event has started and I am in it, and otherwise leaves at once.
#pragma once

#include "modules/game/Menu.h"

namespace rarov {

class MenuMTT : public Menu {
public:
    static constexpr const char* TAG = "MenuMTT";

    static constexpr int MENUITEM_HOSTING = 8;
    static constexpr int MENUITEM_REPURCHASE = 10;
    static constexpr int MENUITEM_INCRSPURCHASE = 11;
    static constexpr int MENUITEM_EVENTINFO = 12;

    using Menu::Menu;

    // Whether leaving must wait for the end of the hand, as worked out when the menu was built.
    bool notStandUp() const { return _notStandUp; }

protected:
    void init() override;
    void initMenuItemData() override;
    void itemClick(eng::ui::Widget& button) override;
    // True, after telling the player, when a rebuy or add-on of the authorising type waits for a
    // manager and leaving must wait for it.
    bool checkInAuthingRebuyOrAddon(int authingType);
    void leaveTable();

private:
    bool _notStandUp = false;
};

}  // namespace rarov
