// The menu of the sit-and-go table: hand rankings, shop, contest information, settings, auto play
// and leaving. Auto play is greyed for a player already in it, a watcher and an eliminated player.
// Leaving asks first while the player is still in the contest and is refused while he is all-in in
// the running hand. Every action leaves as an event or a dialog opened by name.
#pragma once

#include "modules/game/Menu.h"

namespace rarov {

class MenuSNG : public Menu {
public:
    static constexpr const char* TAG = "MenuSNG";

    static constexpr int MENUITEM_HOSTING = 8;
    static constexpr int MENUITEM_EVENTINFO = 12;

    using Menu::Menu;

protected:
    void initMenuItemData() override;
    void itemClick(eng::ui::Widget& button) override;
    // Leaving the table, as the player's state allows.
    void leaveTable();
};

}  // namespace rarov
