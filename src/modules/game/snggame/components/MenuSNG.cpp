/*
 * Fills the menu's rows and turns each click into a dialog or a bus event. The rows' states are
 * worked out when the data is built, from the desk and my record at that moment. Leaving goes
 * through leaveTable, which refuses, asks or exits at once; the confirmed and the immediate exit
 * both end in exitNow.
 */
#include "modules/game/snggame/components/MenuSNG.h"

#include "cache/desk/SNGDesk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "modules/game/TableContext.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

void openDialog(const std::string& name, std::any data = {}) {
    DialogOpenParams params;
    params.name = name;
    params.data = std::move(data);
    table::bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
}

// The desk is marked as left by the player's own choice before the exit action goes out, so its
// handlers can already read the mark. Without a desk the action is still sent.
void exitNow() {
    if (auto d = table::desk()) d->setIsSelfExit(true);
    table::bus().dispatch<ET::GAME_MENU_ACTION>(MenuActionArgs{"exit", true});
}

}  // namespace

void MenuSNG::initMenuItemData() {
    for (int id : {MENUITEM_GAMEDESCRITION, MENUITEM_MALL, MENUITEM_EVENTINFO, MENUITEM_SETTING, MENUITEM_HOSTING,
                   MENUITEM_BACK}) {
        MenuItemData item = makeItem(id);
        item.state = true;
        _menuData.push_back(std::move(item));
    }
    auto desk = std::dynamic_pointer_cast<cache::SNGDesk>(table::desk());
    auto me = desk ? desk->getUserByUin(table::myUin()) : nullptr;
    // Nobody to play for: a watcher, a player who is out, or one the server already plays for.
    const bool hostingOff = !desk || desk->getSelfAutoPlayState() || !me || me->status == GC::USER_STATE_LOSE;
    // Only the hosting row is switched off; a record without a status leaves it on.
    for (auto& item : _menuData)
        if (item.id == MENUITEM_HOSTING && hostingOff) item.state = false;
}

void MenuSNG::itemClick(eng::ui::Widget& button) {
    // The base handles the click first. An item without a case below, such as MENUITEM_MALL, gets
    // nothing beyond that.
    Menu::itemClick(button);
    switch (button.getTag()) {
    case MENUITEM_GAMEDESCRITION: openDialog("handranks"); break;
    case MENUITEM_EVENTINFO: table::bus().dispatch<ET::OPEN_SNG_GAME_INFO_LAYER>(); break;
    case MENUITEM_SETTING: openDialog("settingsng"); break;
    case MENUITEM_HOSTING: table::bus().dispatch<ET::MATCH_EVENT_AUTO_PLAY_REQUEST>(); break;
    case MENUITEM_BACK: leaveTable(); break;
    default: break;
    }
}

void MenuSNG::leaveTable() {
    auto desk = std::dynamic_pointer_cast<cache::SNGDesk>(table::desk());
    if (!desk) return;
    const auto uin = table::myUin();
    auto me = desk->getUserByUin(uin);
    const int status = me ? me->status.value_or(0) : 0;
    // A hand needs more than one user in the list: alone at the desk, even an all-in player is not
    // held back here.
    const bool inHand =
        me && desk->getUserList().size() > 1 && (status == GC::USER_STATE_INGAME || status == GC::USER_STATE_ALLIN);
    auto info = desk->getPlayInfo();
    // Either sign is enough: a reverse show-cards order of 1, or play info that says all-in.
    const bool allIn = desk->getReverseShowCardsOrder() == 1 || (info && info->status == GC::USER_STATE_ALLIN);
    if (inHand && allIn) {
        table::toast(table::text("risk_pleasebackafterendgame"));
        return;
    }
    // A player still in the contest must confirm, with a text that depends on whether it has
    // started. A watcher without a record or an eliminated player skips the question.
    if (me && status != GC::USER_STATE_LOSE) {
        SimpleTipsData tips;
        tips.content =
            table::text(desk->isMatchGameStart() ? "sng_game_exit_content_started" : "sng_game_exit_content_notstart");
        // A free function that holds no menu, so it still works if the menu is gone when the
        // player confirms.
        tips.sureCb = exitNow;
        openDialog("simpleTipsDialog", std::move(tips));
        return;
    }
    exitNow();
}

}  // namespace rarov
