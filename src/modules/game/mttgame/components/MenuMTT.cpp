/*
 * Builds the tournament table's menu from the desk model and acts on its clicks. A rebuy or add-on
 * row is put in front of the fixed rows when the blind level and the remaining counts allow one,
 * and each row's state is worked out while the data is built. A click opens a dialog, sends an
 * event on the bus, or starts leaving the table. Leaving passes through a chain of checks that can
 * refuse it or ask first, and relies on what init noted about the running hand.
 */
#include "modules/game/mttgame/components/MenuMTT.h"

#include "cache/desk/MTTDesk.h"
#include "common/ChipMath.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "modules/game/TableContext.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

std::shared_ptr<cache::MTTDesk> mttDesk() { return std::dynamic_pointer_cast<cache::MTTDesk>(table::desk()); }

void openDialog(const std::string& name, std::any data = {}) {
    DialogOpenParams params;
    params.name = name;
    params.data = std::move(data);
    table::bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
}

void openPurchase(int type) {
    MttPurchaseData data;
    data.purchaseType = type;
    data.isAuto = false;
    openDialog("mtt_purchase", data);
}

void exitNow() {
    // The mark is set before the event goes out, so whoever handles the exit already finds it in
    // the desk.
    if (auto d = table::desk()) d->setIsSelfExit(true);
    table::bus().dispatch<ET::GAME_MENU_ACTION>(MenuActionArgs{"exit", true});
}

// The purchase row the blind level offers now: a rebuy up to the last level of late registration,
// an add-on at the level after it; 0 for none. A room without that level offers neither.
int purchaseOffered(const cache::MTTDesk& desk) {
    const auto& room = desk.mttRoomConfig;
    if (!room || !room->stop_enroll_level) return 0;
    const int level = desk.getBlindLevel();
    const int stop = *room->stop_enroll_level;
    // With a stop level of 6, levels up to 6 can offer a rebuy, level 7 an add-on and level 8
    // nothing. The room's maximum and my remaining count must both be above 0, and an empty value
    // counts as 0.
    if (level <= stop && room->max_rebuy_times.value_or(0) > 0 && desk.getRemainRebuyTimes().value_or(0) > 0)
        return MenuMTT::MENUITEM_REPURCHASE;
    if (level == stop + 1 && room->max_addon_times.value_or(0) > 0 && desk.getRemainAddonTimes().value_or(0) > 0)
        return MenuMTT::MENUITEM_INCRSPURCHASE;
    return 0;
}

// Called only for a row that purchaseOffered returned, which guarantees the room configuration
// read in the last line. The first test closes both kinds of purchase; the stack matters for a
// rebuy alone.
bool purchaseEnabled(const cache::MTTDesk& desk, int item) {
    if (desk.isMatchPrevFinal() || desk.isMatchFinal() || desk.getIsLoseRebuyAddon()) return false;
    if (item != MenuMTT::MENUITEM_REPURCHASE) return true;
    // A rebuy tops a short stack up; what I already put in the pot of this hand counts as mine.
    auto me = desk.getUserByUin(table::myUin());
    if (!me) return true;
    const std::int64_t mine = chips::add(me->chips.value_or(0), desk.getPotChips(), "a rebuy's stack");
    // With 3000 starting chips, a stack of 2000 and 500 in the pot make 2500 and allow a rebuy;
    // 2600 and 500 make 3100 and do not. Exactly 3000 is refused too.
    return mine < desk.mttRoomConfig->init_chips.value_or(0);
}

}  // namespace

void MenuMTT::init() {
    Menu::init();
    auto desk = mttDesk();
    const auto uin = table::myUin();
    if (!desk || !desk->isPlayingGame(uin)) return;
    auto info = desk->getPlayInfo();
    // Noted once, when the menu is set up, and used by leaveTable. Being all in is one of the two
    // cases that hold me at the table until the hand ends.
    _notStandUp = desk->getReverseShowCardsOrder() == 1 || (info && info->status == GC::USER_STATE_ALLIN);
}

void MenuMTT::initMenuItemData() {
    auto desk = mttDesk();
    std::vector<int> ids;
    const int purchase = desk ? purchaseOffered(*desk) : 0;
    if (purchase) ids.push_back(purchase);
    for (int id : {MENUITEM_GAMEDESCRITION, MENUITEM_MALL, MENUITEM_EVENTINFO, MENUITEM_SETTING, MENUITEM_HOSTING,
                   MENUITEM_BACK})
        ids.push_back(id);

    const auto uin = table::myUin();
    // Nobody to play for: the server already does, a watcher, or a player who is out.
    const bool listed = desk && desk->getSitDownByUin(uin);
    const bool hostingOff = !listed || desk->getSelfAutoPlayState() || desk->isMatchUserLose(uin);
    for (int id : ids) {
        MenuItemData item = makeItem(id);
        if (id == MENUITEM_HOSTING) item.state = !hostingOff;
        // A purchase other than 0 comes only from an existing desk, so the desk can be used here
        // without another test.
        if (id == purchase) item.state = purchaseEnabled(*desk, id);
        _menuData.push_back(std::move(item));
    }
}

void MenuMTT::itemClick(eng::ui::Widget& button) {
    Menu::itemClick(button);
    switch (button.getTag()) {
    case MENUITEM_REPURCHASE: openPurchase(GC::MTT_REPURCHASE_TYPE); break;
    case MENUITEM_INCRSPURCHASE: openPurchase(GC::MTT_INCRSPURCHASE_TYPE); break;
    case MENUITEM_GAMEDESCRITION: openDialog("handranks"); break;
    case MENUITEM_EVENTINFO: table::bus().dispatch<ET::OPEN_MTT_GAME_INFO_LAYER>(); break;
    case MENUITEM_SETTING: openDialog("settingsng"); break;
    case MENUITEM_HOSTING: table::bus().dispatch<ET::MATCH_EVENT_AUTO_PLAY_REQUEST>(); break;
    case MENUITEM_BACK: leaveTable(); break;
    default: break;
    }
}

bool MenuMTT::checkInAuthingRebuyOrAddon(int authingType) {
    const char* title = authingType == GC::MTT_REPURCHASE_AUTH_TYPE      ? "mtt_game_repurchase_tile"
                        : authingType == GC::MTT_INCRSPURCHASE_AUTH_TYPE ? "mtt_game_incrspurchase_tile"
                                                                         : nullptr;
    // Any type but the two purchases leaves the title null: nothing is shown and false lets the
    // caller go on leaving. For those two the tip is shown and true stops the exit.
    if (!title) return false;
    SimpleTipsData tips;
    tips.content = table::textFormat("mtt_exit_no_permission", {table::text(title)});
    tips.is_only = true;
    openDialog("simpleTipsDialog", std::move(tips));
    return true;
}

void MenuMTT::leaveTable() {
    auto desk = mttDesk();
    if (!desk) return;
    // A purchase still being authorised is tested first and blocks leaving outright, ahead of the
    // running hand and of the question below.
    if (auto authing = desk->getAuthingType(); authing && checkInAuthingRebuyOrAddon(*authing)) return;
    if (_notStandUp) {
        table::toast(table::text("risk_pleasebackafterendgame"));
        return;
    }
    if (desk->getUserIsSeated(table::myUin()) && desk->isMatchGameStart()) {
        SimpleTipsData tips;
        tips.content = table::text("sng_game_exit_content_started");
        // Opening the box does not leave the table: the exit runs only when the player confirms,
        // so this path returns without it.
        tips.sureCb = exitNow;
        openDialog("simpleTipsDialog", std::move(tips));
        return;
    }
    // Before the start, and for a watcher, nothing is lost by leaving.
    exitNow();
}

}  // namespace rarov
