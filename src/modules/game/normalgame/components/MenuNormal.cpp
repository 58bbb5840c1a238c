/*
 * Builds the table menu's rows from the desk and the player's state, then turns a tapped row into
 * an event, a dialog or a network query. Rows are collected first and greyed in a second pass,
 * which therefore has to run after the last row is added. Taps are dispatched by the button's tag,
 * which is matched against the row ids. Exit and stand-up go through a shared confirmation step.
 * The desk is fetched again at each step, because it may be gone or replaced between opening the
 * menu, answering a question and receiving a reply.
 */
#include "modules/game/normalgame/components/MenuNormal.h"

#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "net/Net.h"
#include "res/GameRes.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

void openDialog(const std::string& name, std::any data = {}, std::optional<int> zorder = std::nullopt) {
    DialogOpenParams params;
    params.name = name;
    params.data = std::move(data);
    params.zorder = zorder;
    table::bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
}

}  // namespace

MenuItemData MenuNormal::makeHouseItem() {
    MenuItemData item = makeItem(MENUITEM_HOUSEHOLDER);
    Runtime& rt = table::rt();
    if (rt.gameRes) {
        // The item's id fills both places of the picture pattern; a pattern that is not found
        // gives an empty name. Without game resources the pictures from makeItem stay.
        item.normalImg =
            rt.gameRes->getPattern("gamemenu_item_normal_house", {MENUITEM_HOUSEHOLDER, MENUITEM_HOUSEHOLDER})
                .value_or("");
        item.pressImg =
            rt.gameRes->getPattern("gamemenu_item_press_house", {MENUITEM_HOUSEHOLDER, MENUITEM_HOUSEHOLDER})
                .value_or("");
    }
    return item;
}

void MenuNormal::initMenuItemData() {
    auto desk = table::desk();
    const bool audit = desk && desk->getIsAudit();
    // Away with the seat kept: the first row brings the player back instead.
    auto mine = desk ? desk->getUserWithUinInAll(table::myUin()) : nullptr;
    // A missing occupy_status counts as OCCUPY_NOT, so a player without one, or not found on the
    // desk, gets the leave row and not the come-back row.
    const bool away =
        mine && mine->occupy_status.value_or(GC::OCCUPY_STATUS::OCCUPY_NOT) != GC::OCCUPY_STATUS::OCCUPY_NOT;
    _menuData.push_back(makeItem(away ? MENUITEM_CANCELLEAVETABLE : MENUITEM_LEAVETABLE));
    _menuData.push_back(makeItem(MENUITEM_STANDUP));
    if (!audit) _menuData.push_back(makeItem(MENUITEM_SUPPLY));
    _menuData.push_back(makeItem(MENUITEM_GAMEDESCRITION));
    _menuData.push_back(makeItem(MENUITEM_MALL));
    if (!audit) _menuData.push_back(makeHouseItem());
    _menuData.push_back(makeItem(MENUITEM_SETTING));
    if (!audit) _menuData.push_back(makeItem(MENUITEM_COUNTLEAVE));
    _menuData.push_back(makeItem(MENUITEM_BACK));
    updateDisPlayMenuItemData();
}

void MenuNormal::updateDisPlayMenuItemData() {
    auto desk = table::desk();
    if (!desk) return;
    const auto me = table::myUin();
    const auto seated = desk->getUserByUin(me);
    const bool playing = desk->isPlayingGame(me);
    const auto info = desk->getPlayInfo();
    // The hands are turned up before the board is complete, or I am all-in: what I may do is
    // settled by whether I am still in the hand.
    const bool locked = desk->getReverseShowCardsOrder() == 1 || (info && info->status == GC::USER_STATE_ALLIN);
    // Each row is judged by its id alone, so the direction of the walk does not affect the result.
    // Most cases only switch a row off and otherwise leave the state makeItem gave it.
    for (auto it = _menuData.rbegin(); it != _menuData.rend(); ++it) {
        MenuItemData& item = *it;
        switch (item.id) {
        case MENUITEM_LEAVETABLE:
        case MENUITEM_CANCELLEAVETABLE:
            // Having left is not enough to grey this row: with OCCUPY_LEAVE and a seat still kept
            // it stays usable, since it is then the way back.
            if (!seated ||
                (seated->status == GC::USER_STATE_OCCUPY_LEAVE &&
                 seated->occupy_status.value_or(GC::OCCUPY_STATUS::OCCUPY_NOT) == GC::OCCUPY_STATUS::OCCUPY_NOT))
                item.state = false;
            break;
        case MENUITEM_STANDUP:
            // The lock replaces the seat and status test: locked and playing gives false, locked
            // and out of the hand gives true. Unlocked, a missing status is compared as 0 with
            // USER_STATE_READY.
            if (locked) {
                item.state = !playing;
            } else if (!seated || seated->status.value_or(0) < GC::USER_STATE_READY) {
                item.state = false;
            }
            break;
        case MENUITEM_BACK:
            if (locked && playing) item.state = false;
            break;
        case MENUITEM_SUPPLY:
            if (desk->fullDeskCanNotSupply(me) || !seated) item.state = false;
            break;
        // Assigned in both directions, unlike the rows that are only switched off: the desk's
        // settlement flag alone decides it.
        case MENUITEM_COUNTLEAVE: item.state = desk->getSettlement(); break;
        default: break;
        }
    }
}

void MenuNormal::show() { Menu::show(); }

void MenuNormal::confirmWhilePlaying(const char* textKey, std::function<void()> act) {
    auto desk = table::desk();
    // Both must hold before the player is asked: being in the hand and the desk having a hand
    // running. With no desk, or either one false, the action runs at once.
    if (desk && desk->isPlayingGame(table::myUin()) && desk->getIsGaming()) {
        SimpleTipsData tips;
        tips.content = table::text(textKey);
        tips.sureCb = std::move(act);
        openDialog("simpleTipsDialog", std::move(tips));
        return;
    }
    act();
}

void MenuNormal::itemClick(eng::ui::Widget& button) {
    Menu::itemClick(button);
    switch (button.getTag()) {
    case MENUITEM_BACK:
        confirmWhilePlaying("game_exit_content", [] {
            // Marked inside the confirmed action and before the exit event, so declining the
            // question leaves the desk unmarked and handlers of the event find the mark already
            // set.
            if (auto d = table::desk()) d->setIsSelfExit(true);
            table::bus().dispatch<ET::GAME_MENU_ACTION>(MenuActionArgs{"exit", true});
        });
        break;
    case MENUITEM_STANDUP:
        // Refreshes my chips before the question is put, so this happens whatever the answer is.
        if (auto d = table::desk()) d->updateMyDeskChips();
        confirmWhilePlaying("game_stand_content", [] {
            table::bus().dispatch<ET::GAME_MENU_ACTION>(MenuActionArgs{"stand", false});
        });
        break;
    case MENUITEM_SUPPLY: openDialog("supply", {}, GC::GAME_LAYER_DIALOG_ZORDER_TOP); break;
    case MENUITEM_GAMEDESCRITION: riskEventHandler(); break;
    case MENUITEM_HOUSEHOLDER: queryDeskInfo(); break;
    case MENUITEM_SETTING: openDialog("setting"); break;
    // The argument tells the two requests apart: 1 goes away with the seat kept, 0 comes back.
    case MENUITEM_LEAVETABLE: table::bus().dispatch<ET::OCCUPY_SEAT_REQ>(OccupySeatReqArgs{1}); break;
    case MENUITEM_CANCELLEAVETABLE: table::bus().dispatch<ET::OCCUPY_SEAT_REQ>(OccupySeatReqArgs{0}); break;
    case MENUITEM_COUNTLEAVE: table::bus().dispatch<ET::NET_DESK_COUNTLEAVE>(); break;
    default: break;
    }
}

void MenuNormal::riskEventHandler() { openDialog("riskrules"); }

void MenuNormal::queryDeskInfo() {
    auto desk = table::desk();
    Runtime& rt = table::rt();
    auto cmd = desk ? desk->getReqCmd(cache::DeskCmdKey::queryDeskInfoCmd) : std::nullopt;
    if (!cmd || !rt.gameNet) return;
    NetRequest req;
    req.cmd = *cmd;
    // The menu is gone by the time the reply comes: the reply only reaches the desk it asked about.
    std::weak_ptr<cache::Desk> asked = desk;
    req.callback = [asked](const NetReply& reply) {
        auto d = asked.lock();
        // A reply for a desk that was destroyed, or that is no longer the current one, is dropped;
        // otherwise the panel would open over a different table.
        if (!d || d != table::desk()) return;
        if (reply.ret != 0 || !reply.model) {
            logd("the owner's panel query failed: " + std::to_string(reply.ret), TAG);
            return;
        }
        // The desk takes the reply before the dialog opens, so the panel can read fresh data from
        // it.
        d->updateQueryDeskInfo(*reply.model);
        openDialog("houseHolderMain");
    };
    rt.gameNet->send(std::move(req));
}

}  // namespace rarov
