// The menu of the ordinary friend-room table, and the base of the sit-and-go, tournament and
// Omaha menus. Its rows depend on the player's state at the moment it opens: go away (or come
// back while away), stand up, buy chips, rules, shop, the room owner's panel, settings, settle and
// leave, leave the table; an audit desk has no buy-chips, owner's-panel or settle rows. Rows that
// cannot be used now are greyed (see updateDisPlayMenuItemData).
//
// Every action leaves as an event the table controller sends, a dialog opened by name, the
// owner's-panel query, or the host's shop.
#pragma once

#include "modules/game/Menu.h"

namespace rarov {

class MenuNormal : public Menu {
public:
    static constexpr const char* TAG = "MenuNormal";

    static constexpr int MENUITEM_STANDUP = 2;
    static constexpr int MENUITEM_SUPPLY = 3;
    static constexpr int MENUITEM_DISBAND = 4;  // shown by no menu
    static constexpr int MENUITEM_HOUSEHOLDER = 6;
    static constexpr int MENUITEM_LEAVETABLE = 14;
    static constexpr int MENUITEM_CANCELLEAVETABLE = 16;
    static constexpr int MENUITEM_COUNTLEAVE = 17;

    using Menu::Menu;

    void show() override;

protected:
    void initMenuItemData() override;
    void itemClick(eng::ui::Widget& button) override;
    // Opens the rules; the Omaha menu opens its own.
    virtual void riskEventHandler();
    // Greys the rows that cannot be used now; run once at the end of initMenuItemData.
    void updateDisPlayMenuItemData();

    // The owner's row: its pictures are in a folder of their own.
    static MenuItemData makeHouseItem();
    // Leaving or standing up while in a running hand asks first; `act` runs on OK, or at once.
    static void confirmWhilePlaying(const char* textKey, std::function<void()> act);
    void queryDeskInfo();
};

}  // namespace rarov
