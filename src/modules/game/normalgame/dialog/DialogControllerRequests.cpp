// The dialog manager's requests and notices: what the dialogs ask the server for, the room-settings
// push with its timed toasts, and the room's pause state and time left for the open dialogs.
// Nothing is resent: a time-out is an error like any other.
#include <vector>

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/CMD.h"
#include "common/ET.h"
#include "common/Util.h"
#include "framework/Functions.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/dialog/DialogController.h"
#include "modules/game/normalgame/dialog/DialogRoles.h"
#include "modules/game/normalgame/dialog/DialogView.h"
#include "net/Net.h"
#include "net/Pb.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace K = cache::DeskCmdKey;
using json = nlohmann::json;

namespace {

// An absent field stays absent instead of turning into 0, so setDeskInfo can tell "not sent" from
// a real 0.
std::optional<int> asInt(std::optional<std::int64_t> v) {
    return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}

// Looked up afresh at each use, because a reply may arrive after the runtime or its cache has
// gone. Check the result for null and do not keep it from one callback to the next.
Cache* liveCache() {
    Runtime* rt = Runtime::peek();
    return rt && rt->cache ? rt->cache.get() : nullptr;
}

// The open dialog of the name when it plays the role, else null.
template <class Role>
Role* openAs(const DialogController* self, const std::string& name) {
    // A null `self`, a closed dialog and a dialog without the role all come out as null, so reply
    // callbacks need just one check. The role is not a base of the view type, so the cast goes
    // sideways through the object and needs dynamic_cast. The pointer owns nothing: use it at
    // once.
    return self ? dynamic_cast<Role*>(self->getViewByName(name).get()) : nullptr;
}

// The room clock's extension, in hours, by `buy_type` 1 to 7.
constexpr int kExtensionHours[] = {0, 0, 1, 2, 3, 4, 5};

}  // namespace

// ---- sending ---------------------------------------------------------------------------------------------

void DialogController::sendByKey(std::string_view key, json body, ReplyFn onReply) {
    auto d = table::desk();
    const auto cmd = d ? d->getReqCmd(key) : std::nullopt;
    // Without a desk, or with a key its map lacks, the request ends here and `onReply` is never
    // called. A caller must not count on a reply to undo something it did before sending.
    if (!cmd) {
        logw("no command for the request '" + std::string(key) + "' at this table", TAG);
        return;
    }
    sendCmd(*cmd, std::move(body), std::move(onReply));
}

void DialogController::sendCmd(int cmd, json body, ReplyFn onReply) {
    Runtime* rt = Runtime::peek();
    // As with an unknown key, no network means no callback.
    if (!rt || !rt->gameNet) return;
    NetRequest req;
    req.cmd = cmd;
    req.body = std::move(body);
    // Weak, so that a pending request does not keep a closed manager alive. shared_from_this needs
    // an object already owned by a shared_ptr, so nothing may be sent from the constructor.
    std::weak_ptr<DialogController> weak = std::static_pointer_cast<DialogController>(shared_from_this());
    req.callback = [weak, onReply = std::move(onReply)](const NetReply& reply) {
        // The locked pointer lives until the callback returns, so a manager found alive here stays
        // alive while `onReply` runs, even if that call closes its view.
        auto self = weak.lock();
        if (onReply) onReply(self.get(), reply);
    };
    rt->gameNet->send(std::move(req));
}

void DialogController::toastError(const NetReply& reply) { table::toast(table::errorText(reply.ret)); }

bool DialogController::mayRunRoom(std::string_view what) const {
    if (table::isRoomManager()) return true;
    // The log line is the only trace of a refusal: callers return at once, with no toast.
    logw(
        "the room owner's request '" + std::string(what) + "' is not sent: my uin neither created nor manages the room",
        TAG);
    return false;
}

// ---- supply information and player cards --------------------------------------------------------------

void DialogController::getSupplyChipsInfo(const SupplyChipsInfoArgs& args) {
    // Copied out of the arguments, since the reply comes after this call has returned and the
    // reference may be gone by then.
    const auto flag = args.flag;
    sendByKey(K::getSupplyChipsInfoCmd, json::object(), [flag](DialogController* self, const NetReply& reply) {
        if (reply.ret != 0) {
            toastError(reply);
            return;
        }
        if (!reply.model || !flag) return;
        // Flag 1 picks "supply" and flag 2 picks "customerService"; another number, like a missing
        // flag, drops the reply. The dialog is looked up when the reply arrives, so one that was
        // closed and opened again while waiting still gets it.
        const char* name = *flag == 1 ? "supply" : *flag == 2 ? "customerService" : nullptr;
        if (!name) return;
        if (auto* dialog = openAs<SupplyInfoDialog>(self, name)) dialog->updateWithData(*reply.model);
    });
}

void DialogController::openGamerView(const DialogOpenParams& params) {
    // The pointer form of any_cast gives null for a wrong or empty payload where the reference
    // form would throw. An open request without player data therefore leaves the card as the base
    // opened it.
    const auto* data = std::any_cast<PlayerCardData>(&params.data);
    Cache* cache = liveCache();
    if (!data || !data->uin || !cache) return;
    const std::int64_t uin = *data->uin;
    const auto openid = data->openid;
    const std::string name = params.name;
    // Shows what is already known while the request is under way. This step uses the openid kept
    // with the cached profile, while the reply below uses the one from the open request.
    if (const auto* cached = cache->otherUserInfos.getInfo(uin))
        if (auto* card = openAs<PlayerCardDialog>(this, name)) card->updateWithData(uin, *cached, cached->openid);

    json body = {{"other_uin", uin}};
    // The game type is sent only when the desk knows it; the key is left out otherwise.
    if (auto d = table::desk(); d && d->getGameType()) body["game_type"] = *d->getGameType();
    sendCmd(CMD::USER_INFO, std::move(body), [uin, openid, name](DialogController* self, const NetReply& reply) {
        // A failure leaves the card with the cached profile, if there was one, and shows one fixed
        // text instead of the text for the error code.
        if (reply.ret != 0) {
            table::toast(table::text("tip_error_user_info"));
            return;
        }
        Cache* c = liveCache();
        if (!reply.model || !c) return;
        // My own profile also feeds the user store. The store is written before the gold event
        // goes out, so a listener that reads the store finds the new values.
        if (table::isMe(uin)) {
            c->user.updateCacheByUseInfo(reply.model.get(), uin);
            // The profile carries the gold the table shows.
            table::bus().dispatch<ET::NET_UPDATA_GOLD_EVT>(reply);
        }
        if (auto* card = openAs<PlayerCardDialog>(self, name)) card->updateWithData(uin, *reply.model, openid);
        // Done even when the card has closed or the manager is gone, so the next opening for this
        // uin can start from the cached copy.
        c->otherUserInfos.insertInfo(uin, reply.model.get(), openid);
    });
}

// ---- the room's notices -------------------------------------------------------------------------------

void DialogController::setDeskInfo(const NetReply& push) {
    auto d = table::desk();
    if (!d || !push.model) return;
    const pb::Message& msg = *push.model;
    const auto carryMin = pb::getInt(msg, "carry_min");
    const auto carryMax = pb::getInt(msg, "carry_max");
    const std::int64_t buyType = pb::getInt(msg, "buy_type").value_or(0);
    const auto enter = asInt(pb::getInt(msg, "need_enter_authority"));
    const auto buyin = asInt(pb::getInt(msg, "need_buyin_authority"));

    // The four facts, judged against the model before it takes the push.
    const bool rangeChanged = carryMin != d->getRoomCarryMin() || carryMax != d->getRoomCarryMax();
    // An absent buy_type was read as 0, so neither 0 nor 1 counts as an extension; the first type
    // that does is 2.
    const bool extended = buyType > 1;
    // `enter` is optional, and an absent field equals no number, not even 0.
    const bool enterChanged = enter != d->getNeedEnterAuthority();
    const bool buyinChanged = buyin != d->getNeedBuyinAuthority();

    // Only the value 1 gives the "uplock" text; 0, other numbers and an absent field give the
    // "lock" text.
    auto lockText = [](std::optional<int> flag) {
        return table::text(flag == 1 ? "householder_uplock" : "householder_lock");
    };
    struct Notice {
        std::string text;
        bool closeSupply = false;
    };
    // The order of the pushes below is the order of the toasts: buy-in range, extension, entry
    // permission, buy-in permission.
    std::vector<Notice> notices;
    if (rangeChanged)
        notices.push_back({table::textFormat("householder_changegbuyin",
                                             {Util::getFormatNumber(carryMin), Util::getFormatNumber(carryMax)}),
                           true});
    if (extended) {
        std::string text;
        if (buyType == 2) {
            text = table::text("householder_delayrules1");
        } else if (buyType <= 7) {
            // Types 3 to 7 reach this line, so the index runs from 2 to 6: type 3 gives 1 hour and
            // type 7 gives 5. The table's first two entries only keep the index simple, as type 2
            // has its own text above.
            text = table::textFormat("householder_delayrules2", {kExtensionHours[buyType - 1]});
        }
        // A type beyond the table still takes its turn, and shows nothing.
        notices.push_back({text});
    }
    if (enterChanged) notices.push_back({table::textFormat("householder_shouquanjinru", {lockText(enter)})});
    if (buyinChanged) notices.push_back({table::textFormat("householder_shouquandairu", {lockText(buyin)})});

    // With all four notices the turns come at 0.1, 1.6, 3.1 and 4.6 seconds. With buy_type 9 and a
    // changed entry permission, the empty notice takes 0.1 and the entry toast still waits until
    // 1.6.
    float delay = kSettingsToastFirst;
    for (const auto& n : notices) {
        // The notice is captured by value, because the vector is gone by the time the delay ends.
        // The runtime is looked up again inside for the same reason: it may have gone too.
        performWithDelay(
            getView().get(),
            [n] {
                Runtime* rt = Runtime::peek();
                if (!rt) return;
                // Comes before the empty-text check, so closing the supply dialog does not depend
                // on there being a toast. The range notice is pushed first, so this happens at its
                // turn, 0.1 seconds after the push, and not during it.
                if (n.closeSupply) rt->zt.event.dispatch<ET::REMOVE_VIEW_DIALOG>(RemoveDialogArgs{"supply"});
                if (n.text.empty()) return;
                ToastArgs toast;
                toast.txt = n.text;
                rt->zt.event.dispatch<ET::GLOBAL_TOAST>(toast);
            },
            delay);
        delay += kSettingsToastStep;
    }

    // The model takes the push before the events below go out, so listeners that read the desk see
    // the new settings. The toasts need nothing from it, as their texts were built above.
    d->updateSettinDeskInfo(msg);
    table::bus().dispatch<ET::GAME_UPDATE_CARRY_INFO>();
    resetGameLabel();
    // The time left is read from the desk after the update, so it includes what this push brought;
    // an absent value is sent as 0.
    if (extended)
        if (auto info = d->getCustomizeInfo())
            table::bus().dispatch<ET::RESET_DESK_LEFTTIME>(DeskLeftTimeArgs{info->remain_time.value_or(0)});
}

void DialogController::resetGameLabel() {
    if (auto* panel = openAs<RoomPanelDialog>(this, "houseHolderMain")) panel->setLabel();
}

void DialogController::setGamePause() {
    if (auto* panel = openAs<RoomPanelDialog>(this, "houseHolderMain")) panel->setPause();
}

void DialogController::updateGameLeftTime(const GameLeftTimeTextArgs& args) {
    // A copy: a dialog may close something while it redraws.
    const auto open = views;
    // The copied map shares ownership, so a dialog closed by an earlier one in this loop stays
    // valid until the loop ends and still gets the call.
    for (const auto& [name, dialog] : open)
        if (auto* d = dynamic_cast<GameLeftTimeDialog*>(dialog.get())) d->updateGameLeftTime(args.text);
}

// ---- the room owner's requests ------------------------------------------------------------------------

void DialogController::reqRoomCommand(std::string_view cmdKey) {
    if (!mayRunRoom(cmdKey)) return;
    // Success does nothing here, so a caller that needs to show the new state has to learn of it
    // some other way.
    sendByKey(cmdKey, json::object(), [](DialogController*, const NetReply& reply) {
        if (reply.ret != 0) toastError(reply);
    });
}

void DialogController::settingDeskReq(const SettingDeskReqArgs& args) {
    if (!mayRunRoom(K::settingDeskCmd)) return;
    // Only the fields that are set go into the body. A change of carry_min and buy_type 3 sends
    // just those two keys, so an untouched setting is not mistaken for a 0.
    json body = json::object();
    if (args.carry_min) body["carry_min"] = *args.carry_min;
    if (args.carry_max) body["carry_max"] = *args.carry_max;
    if (args.buy_type) body["buy_type"] = *args.buy_type;
    if (args.buy_gold) body["buy_gold"] = *args.buy_gold;
    if (args.cost_diamond) body["cost_diamond"] = *args.cost_diamond;
    if (args.need_buyin_authority) body["need_buyin_authority"] = *args.need_buyin_authority;
    if (args.need_enter_authority) body["need_enter_authority"] = *args.need_enter_authority;
    sendByKey(K::settingDeskCmd, std::move(body), [](DialogController*, const NetReply& reply) {
        if (reply.ret != 0) toastError(reply);
    });
}

void DialogController::reqUserPermsList() {
    if (!mayRunRoom(K::userPermsListCmd)) return;
    sendByKey(K::userPermsListCmd, json::object(), [](DialogController* self, const NetReply& reply) {
        Cache* c = liveCache();
        if (!c) return;
        // A failure shows nothing: the panel keeps to the last list received.
        if (reply.ret == 0) c->admin.updateAdminList(reply.model.get());
        // Outside the success check, so the panel is filled from the store after a failed reply as
        // well. With the manager gone the store is still updated and the panel step is skipped.
        if (auto* panel = openAs<RoomPanelDialog>(self, "houseHolderMain"))
            panel->updateWithData_admin(c->admin.getAdminList());
    });
}

void DialogController::reqOneUserPerms(const OneUserPermsReqArgs& args) {
    if (!mayRunRoom(K::getUserPermsCmd)) return;
    const auto openid = args.openid;
    json body = json::object();
    if (openid) body["openid"] = *openid;
    sendByKey(K::getUserPermsCmd, std::move(body), [openid](DialogController*, const NetReply& reply) {
        Cache* c = liveCache();
        if (!c) return;
        // The store is written first and then read back below, so a fresh reply and a previously
        // kept member take the same path to the dialog.
        if (reply.ret == 0) c->admin.updateOne(openid, reply.model.get());
        // A failure shows nothing; a member fetched before opens from what was kept.
        const cache::AdminOne* kept = c->admin.getOneByOpenId(openid);
        // A failed request for a member never fetched before ends here, and no dialog opens.
        if (!kept) return;
        DialogOpenParams params;
        params.name = "vokadmin";
        params.data = VokAdminData{openid, kept->user_perms.chat, kept->user_perms.sit, kept->user_perms.enter};
        // Opened through the event bus, not through the manager pointer, so this callback does not
        // need to know whether the manager that sent the request is still alive.
        table::bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
    });
}

void DialogController::reqInteractPhiz(const InteractPhizReqArgs& args) {
    json body = json::object();
    if (args.to_uin) body["to_uin"] = *args.to_uin;
    if (args.expression_id) body["expression_id"] = *args.expression_id;
    // Sent by fixed number, so it needs no desk and no entry in the command map, and it does not
    // ask for the room owner's rights.
    sendCmd(CMD::CMD_INTERACT_PHIZ, std::move(body), [](DialogController* self, const NetReply& reply) {
        if (reply.ret != 0) {
            toastError(reply);
            return;
        }
        // Dims the card only once the server has accepted the throw. Only "othergamer" is looked
        // up, so my own card is not touched.
        if (auto* card = openAs<PlayerCardDialog>(self, "othergamer")) card->setInfoOpacity();
    });
}

}  // namespace rarov
