// The ordinary table's dialog manager: its names, its event table and what it adds to opening a
// dialog. The requests and notices are in DialogControllerRequests.cpp.
#include "modules/game/normalgame/dialog/DialogController.h"

#include "cache/desk/DeskCmdMap.h"
#include "common/ET.h"
#include "modules/game/normalgame/dialog/ContactCustomerService.h"
#include "modules/game/normalgame/dialog/DialogSetting.h"
#include "modules/game/normalgame/dialog/DialogVokAdmin.h"
#include "modules/game/normalgame/dialog/GamerInDeskMy.h"
#include "modules/game/normalgame/dialog/HouseHolderMain.h"
#include "modules/game/normalgame/dialog/HouseHolderSet.h"
#include "modules/game/normalgame/dialog/RemarkNameSet.h"
#include "modules/game/normalgame/dialog/RiskRules.h"
#include "modules/game/normalgame/dialog/SimpleTipsDialog.h"
#include "modules/game/normalgame/dialog/StraddleDialog.h"
#include "modules/game/normalgame/dialog/SupplyInDesk.h"
#include "net/NetReply.h"

namespace rarov {

void DialogController::init() {
    AbstractDialogController::init();
    // The keys are the names by which dialogs are opened and later looked up. The request methods
    // repeat "supply", "customerService", "houseHolderMain", "othergamer" and "vokadmin" as
    // literals, so a name changed here must change there too, or the reply finds no open dialog
    // and is dropped.
    registerDialogClass({
        {"customerService", DialogBase::factory<ContactCustomerService>()},
        {"houseHolderMain", DialogBase::factory<HouseHolderMain>()},
        {"houseHolderSet", DialogBase::factory<HouseHolderSet>()},
        {"mygamer", DialogBase::factory<GamerInDeskMy>()},
        {"othergamer", DialogBase::factory<GamerInDeskOther>()},
        {"vokadmin", DialogBase::factory<DialogVokAdmin>()},
        {"remark_set", DialogBase::factory<RemarkNameSet>()},
        {"riskrules", DialogBase::factory<RiskRules>()},
        {"setting", DialogBase::factory<DialogSetting>()},
        {"simpleTipsDialog", DialogBase::factory<SimpleTipsDialog>()},
        {"straddle", DialogBase::factory<StraddleDialog>()},
        {"supply", DialogBase::factory<SupplyInDesk>()},
    });
}

// The base registers its events first. The lambdas capture nothing and receive the controller as
// `c`, so a handler holds no pointer of its own to this object.
void DialogController::onInitModuleEvent() {
    AbstractDialogController::onInitModuleEvent();
    using C = DialogController;
    addModuleEvent<ET::GET_SUPPLY_CHIPS_INFO>(
        with<C>([](C& c, const SupplyChipsInfoArgs& a) { c.getSupplyChipsInfo(a); }));
    addModuleEvent<ET::HOUSEHOLDER_SETTINE_DESK_INFO>(with<C>([](C& c, const NetReply& r) { c.setDeskInfo(r); }));
    addModuleEvent<ET::HOUSEHOLDER_SET_GAME_LEFTTIME>(
        with<C>([](C& c, const GameLeftTimeTextArgs& a) { c.updateGameLeftTime(a); }));
    addModuleEvent<ET::HOUSEHOLDER_PAUSE_GAME>(with<C>([](C& c) { c.setGamePause(); }));
    namespace K = cache::DeskCmdKey;
    // These three hand over only a key. sendByKey turns it into a command number when the event
    // fires, so the desk need not exist yet while the events are being registered.
    addModuleEvent<ET::NET_PAUSE_DESK_REQ>(with<C>([](C& c) { c.reqRoomCommand(K::pauseDeskCmd); }));
    addModuleEvent<ET::NET_RESTART_DESK_REQ>(with<C>([](C& c) { c.reqRoomCommand(K::restartDeskCmd); }));
    addModuleEvent<ET::NET_DISBAND_VOK_DESK_REQ>(with<C>([](C& c) { c.reqRoomCommand(K::disbandDeskCmd); }));
    addModuleEvent<ET::NET_GET_USER_PERMS_LIST_REQ>(with<C>([](C& c) { c.reqUserPermsList(); }));
    // A wish to refresh the member list asks the server again instead of redrawing from the store,
    // so it ends in the same request as the event above.
    addModuleEvent<ET::UPDATE_ADMIN_LISTVIEW>(with<C>([](C& c) { c.reqUserPermsList(); }));
    addModuleEvent<ET::NET_SETTING_DESK_REQ>(with<C>([](C& c, const SettingDeskReqArgs& a) { c.settingDeskReq(a); }));
    addModuleEvent<ET::GET_ONEUSER_PERMS_REQ>(
        with<C>([](C& c, const OneUserPermsReqArgs& a) { c.reqOneUserPerms(a); }));
    addModuleEvent<ET::INTERACT_PHIZ_REQ>(with<C>([](C& c, const InteractPhizReqArgs& a) { c.reqInteractPhiz(a); }));
}

void DialogController::onRemoveView() { handleRemoveDialog(RemoveDialogArgs{"all"}); }

// The base has to run first, because the steps below look the dialog up by name and find it only
// once it is open. A name without a registered class ends at the check that follows.
void DialogController::handleOpenDialog(const DialogOpenParams& params) {
    AbstractDialogController::handleOpenDialog(params);
    if (!getDialogClass(params.name)) return;
    // A card that is open already shows the player asked for now.
    if (params.name == "othergamer" || params.name == "mygamer") {
        // Runs for a newly opened card and for one already open alike, which is how a second
        // request with another uin replaces the player shown.
        openGamerView(params);
    } else if (params.name == "simpleTipsDialog") {
        // Set again at each request, so a tip that was already open gets its order too.
        if (auto tips = getViewByName(params.name)) tips->setLocalZOrder(kSimpleTipsZOrder);
    }
}

void DialogController::changeStyle(const std::string& name) { updateLineStyle(name); }

void DialogController::updateLineStyle(const std::string& name) {
    auto dialog = getViewByName(name);
    if (!dialog) return;
    for (int i = 1; i <= 10; ++i) {
        DialogBase::styleWidget(dialog->widgetNamed("line_" + std::to_string(i)), "img_line");
        DialogBase::styleWidget(dialog->widgetNamed("line_v_" + std::to_string(i)), "img_line_v");
    }
}

}  // namespace rarov
