// The player's table requests: each local request event becomes one request whose number comes
// from the desk model's command map, so every mode sends its own. Nothing is resent: a time-out
// is a failure like any other.
#include "modules/game/normalgame/GameController.h"

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "eng/Actions.h"
#include "framework/log/Log.h"
#include "modules/game/AbstractGameEntry.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/TurnControls.h"
#include "modules/game/normalgame/components/user/User.h"
#include "net/Net.h"
#include "net/Pb.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// The host's position as the enter request carries it: a host without one (the desktop's) sends none.
void addGps(nlohmann::json& body) {
    Platform* host = table::rt().host.platform.get();
    if (!host) return;
    // Without a usable position the key is left out of the body altogether and not sent as null.
    if (auto gps = AbstractGameEntry::gpsRecord(host->getVokGPSPosition())) body["gps"] = std::move(*gps);
}

}  // namespace

// The common way out for the requests here. The command is looked up on the desk of the moment, so
// the same key can give another number at another table. Without a desk, a command for the key or
// a connection, the request is logged and dropped, and onReply is not called: a caller must not
// count on getting an answer.
void GameController::sendRequest(std::string_view key, nlohmann::json body,
                                 std::function<void(GameController&, const NetReply&)> onReply) {
    auto d = desk();
    Runtime& rt = table::rt();
    const auto cmd = d ? d->getReqCmd(key) : std::nullopt;
    if (!cmd || !rt.gameNet) {
        logw("no command for the request '" + std::string(key) + "' at this table", TAG);
        return;
    }
    NetRequest req;
    req.cmd = *cmd;
    req.body = std::move(body);
    // The reply handler is given the controller as an argument, so handlers use that reference and
    // do not capture this. An empty handler is allowed and simply ignores the reply.
    req.callback = with<GameController>([onReply](GameController& c, const NetReply& reply) {
        if (onReply) onReply(c, reply);
    });
    rt.gameNet->send(std::move(req));
}

void GameController::toastReplyError(const NetReply& reply, std::optional<std::string_view> fallbackKey) {
    table::toast(table::errorText(reply.ret, fallbackKey));
}

// ---- bets ----------------------------------------------------------------------------------------------------

void GameController::processFllowReq(const FollowReqArgs& args) {
    // The chips fly before the server has answered, and a refusal sends them back. A missing
    // amount or timeout is sent as 0, and an amount of 0 starts no flight in either direction.
    const std::int64_t chips = args.chips.value_or(0);
    const int timeout = args.timeout.value_or(0);
    double flight = 0;
    if (chips > 0) {
        if (auto mine = getUserByCache(table::myUin()); mine && mine->widget) {
            flight = mine->widget->flyChipAnimation(chips);
            // The flight's length is noted on the view under this action name. It stays 0 when
            // there was no animation, and then nothing is noted.
            if (auto v = liveGameView(); v && flight > 0) v->setActionLastTime("collect_chips", flight);
        }
    }
    // The chips flew on this view; a view built since has never seen them.
    std::weak_ptr<GameView> flownOn = view();
    sendRequest(cache::DeskCmdKey::followBetReqCmd, {{"chips", chips}, {"timeout", timeout}},
                [chips, flight, flownOn](GameController& c, const NetReply& reply) {
                    if (reply.ret == 0) return;
                    c.toastReplyError(reply);
                    auto v = c.view();
                    // The view that shows the refusal has to be the very one the chips flew on. If
                    // it was rebuilt, or no chips were bet, the error toast is all that happens.
                    if (!v || chips <= 0 || v != flownOn.lock()) return;
                    // The fly-back runs on the view, so a rebuilt table never sees it.
                    v->delayRun(static_cast<float>(flight + 0.1),
                                eng::bindWeak(std::weak_ptr<GameController>(
                                                  std::static_pointer_cast<GameController>(c.shared_from_this())),
                                              [chips](GameController& gc) {
                                                  if (!gc.liveGameView()) return;
                                                  auto mine = gc.getUserByCache(table::myUin());
                                                  // The chips return only if the bet in front of the
                                                  // player still covers them. If 200 were refused and
                                                  // the widget now shows 50, the bet has changed since
                                                  // and nothing flies.
                                                  if (mine && mine->widget && mine->widget->getBetNumber() >= chips)
                                                      mine->widget->flyChipsToSelf(chips);
                                              }));
                });
}

void GameController::processGiveUpReq(const GiveUpReqArgs& args) {
    const int timeout = args.timeout.value_or(0);
    // A fold caused by the clock is remembered before the request goes out, so the mark stands
    // whatever the server answers.
    if (timeout == GC::TIME_OUT) bolTimeOutToDrop = true;
    sendRequest(cache::DeskCmdKey::giveUpReqCmd, {{"timeout", timeout}}, [](GameController& c, const NetReply& reply) {
        if (reply.ret == 0) {
            // The pot figure is cleared only after the server accepted the fold; a refusal leaves
            // it as it was.
            if (auto d = desk()) d->setPotChips(0);
            return;
        }
        c.toastReplyError(reply);
    });
}

void GameController::confirmFoldReq() {
    sendRequest(cache::DeskCmdKey::confirmFoldCmd, nlohmann::json::object(),
                [](GameController& c, const NetReply& reply) {
                    if (reply.ret != 0) {
                        c.toastReplyError(reply);
                        return;
                    }
                    // The flag is stored only if the reply carries it. An accepted reply without
                    // the field leaves the desk's old value in place.
                    if (auto d = desk(); d && reply.model) {
                        if (auto flag = pb::getInt(*reply.model, "confirm_fold_flag"))
                            d->setConfirmFoldFlag(static_cast<int>(*flag));
                    }
                });
}

// The controls switch to the extended-time state at once, and the button is locked so that a
// second press cannot send another request while this one is open. The remaining time is read from
// the view first, and is 0 without one.
void GameController::handleCallTime() {
    auto v = view();
    const int remain = v ? v->getOperatorRemainTime() : 0;
    if (v) {
        v->turnControls().setTimeOrGiveUp(true);
        v->turnControls().setCallTimeCanTouch(false);
    }
    sendRequest(cache::DeskCmdKey::userCallTimeCmd, {{"remain_time", remain}},
                [](GameController& c, const NetReply& reply) {
                    if (reply.ret == 0) return;
                    c.toastReplyError(reply);
                    auto gv = c.liveGameView();
                    if (!gv) return;
                    // A refusal undoes both changes made before sending and then ends the call on
                    // the fold button. The view is fetched anew, since it may have been replaced
                    // while the request was open.
                    gv->turnControls().setCallTimeCanTouch(true);
                    gv->turnControls().setTimeOrGiveUp(false);
                    gv->turnControls().giveUpBtnexecuteEndCall();
                });
}

void GameController::showCards(const ShowCardsReqArgs& args) {
    nlohmann::json body = nlohmann::json::object();
    // Only the positions 1 to 5 are read, and a position without a card is left out. Cards at 2
    // and 5 therefore give card2 and card5 and no other card keys.
    for (int i = 1; i <= 5; ++i)
        if (auto it = args.cards.find(i); it != args.cards.end()) body["card" + std::to_string(i)] = it->second;
    auto d = desk();
    if (d && d->getPlayInfo()->max_cards_formation) body["max_card_type"] = *d->getPlayInfo()->max_cards_formation;
    sendRequest(cache::DeskCmdKey::showCardsReqCmd, body, [](GameController& c, const NetReply& reply) {
        if (reply.ret != 0) c.toastReplyError(reply);
    });
}

void GameController::notifyServerStart() {
    // No handler is passed, so a refusal of the start request shows nothing to the player.
    sendRequest(cache::DeskCmdKey::clientStartGameReqCmd, nlohmann::json::object(), {});
}

// ---- seats ---------------------------------------------------------------------------------------------------

bool GameController::isGPSAvailable() {
    // The check fails only when the room demands a position and the host reports it as switched
    // off with a state of 0. Without a host it passes. The tip is opened here, so callers just
    // return on false.
    auto d = desk();
    Platform* host = table::rt().host.platform.get();
    if (d && d->isGPSLimit() && host && host->getVokGPSState() == 0) {
        openModalTips(table::text("sit_down_gps_turn_off"));
        return false;
    }
    return true;
}

void GameController::showGPSConfilctDialog(const std::string& text) { openModalTips(text); }

void GameController::openSimpleTips(SimpleTipsData data) {
    DialogOpenParams params;
    params.name = "simpleTipsDialog";
    params.data = std::move(data);
    table::bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
}

void GameController::openModalTips(const std::string& text) {
    SimpleTipsData data;
    data.content = text;
    data.is_model = true;
    data.is_only = true;
    openSimpleTips(std::move(data));
}

// First step of sitting down: the server is asked how many chips the player has, and the view
// continues with the answer. Two numberings meet here: args.index is the place on the screen, and
// getRightIndex turns it into the table's seat. A place that names no seat does not stop the
// request; the view then receives an empty seat.
void GameController::checkChipToSetDown(const CheckChipToSetDownArgs& args) {
    if (!isGPSAvailable()) return;
    auto d = desk();
    if (!d) return;
    // The place is kept on the desk because the chip exchange falls back on it when it is given no
    // seat of its own.
    d->setSelectedToSetDown(args.index);
    // The place can move under the player before the answer: the seat is the one it shows now.
    auto v = view();
    const auto seat = v && args.index ? v->getRightIndex(*args.index) : std::nullopt;
    // The member remembers the chosen seat until the sit-down reply clears it; the reply handler
    // below works with its own captured copy.
    _chosenSeat = seat;
    sendRequest(cache::DeskCmdKey::checkChipToSitDownCmd, nlohmann::json::object(),
                [seat](GameController& c, const NetReply& reply) {
                    if (reply.ret != 0) {
                        c.toastReplyError(reply);
                        return;
                    }
                    auto gv = c.view();
                    if (!gv) return;
                    gv->checkChipToSetDown(reply.model ? pb::getInt(*reply.model, "chips") : std::nullopt, seat);
                });
}

// Second step: the actual request for the seat. The position check runs again, as the setting may
// have changed since the first step.
void GameController::requestSitdownByIndex(const UserReturnIndexArgs& args) {
    if (!isGPSAvailable()) return;
    auto v = view();
    auto d = desk();
    if (!args.index || !v || !d) return;
    // A seat fixed earlier takes precedence over the place. If the places have shifted since the
    // choice, converting the place now could give a different seat from the one the player picked.
    const auto seat = args.seat ? args.seat : v->getRightIndex(*args.index);
    if (!seat) {
        logw("the place " + std::to_string(args.index->value) + " names no seat of this table", TAG);
        return;
    }
    // Without a chosen amount the player brings the room's minimum, or 0 if the desk knows none.
    nlohmann::json body = {{"seat_id", seat->value},
                           {"carry_chips", args.chips ? *args.chips : d->getRoomCarryMin().value_or(0)}};
    addGps(body);
    // The waiting cover goes up just before sending and is taken down by the first step of
    // processSitDownRsp.
    bus().dispatch<ET::GLOBAL_WAIT_EVENT>(WaitArgs{WaitMethod::Show, table::text("main001")});
    sendRequest(cache::DeskCmdKey::gameUserSitDownCmd, body,
                [](GameController& c, const NetReply& reply) { c.processSitDownRsp(reply); });
}

// The waiting cover and the remembered seat are cleared before any check, so that every result,
// and even a table that has since gone, leaves neither behind.
void GameController::processSitDownRsp(const NetReply& reply) {
    bus().dispatch<ET::GLOBAL_WAIT_EVENT>(WaitArgs{WaitMethod::Hide});
    _chosenSeat.reset();
    auto v = view();
    auto d = desk();
    if (!v || !d) return;
    if (reply.ret == 0) {
        if (auto me = d->getUserByUin(table::myUin())) {
            // The player's status is set to ready locally, without waiting for a push. It is set
            // before the view is called, so the view already finds the new state.
            me->status = GC::USER_STATE_READY;
            v->OnTheSidelines();
        }
        return;
    }
    // If somebody else took the seat first, the view is adjusted back to a standing player and no
    // error text is shown.
    if (reply.ret == GC::SERVER_ERROR::OTHER_ALREADY_SITDOWN) {
        if (auto gv = liveGameView()) gv->adjustByMyselfStand();
        return;
    }
    // A position or address conflict is shown in a modal dialog and not in a toast, so it needs an
    // early return to avoid being reported twice.
    if (reply.ret == GC::SERVER_ERROR::GPS_IP_CONFILCT) {
        showGPSConfilctDialog(table::errorText(reply.ret));
        return;
    }
    toastReplyError(reply);
}

void GameController::processExchangeChipsReq(const ExchangeChipsReqArgs& args) {
    if (!isGPSAvailable()) return;
    auto v = view();
    auto d = desk();
    if (!d) return;
    // An explicit seat_id is still a place on the screen and is converted like the others. Without
    // it, the place stored by checkChipToSetDown is used. If there is neither, or no view to
    // convert them, the request goes out without a seat_id.
    std::optional<SeatId> seat;
    if (args.seat_id && v) {
        seat = v->getRightIndex(*args.seat_id);
    } else if (auto chosen = d->getSelectedToSetDown(); chosen && v) {
        seat = v->getRightIndex(SeatPlace(*chosen));
    }
    nlohmann::json body = {{"exchange_chips", args.exchange_chips.value_or(0)},
                           {"action", args.action.value_or(0)},
                           {"immediately", args.immediately.value_or(0)}};
    if (seat) body["seat_id"] = seat->value;
    addGps(body);
    sendRequest(cache::DeskCmdKey::exchangeChipsCmd, body, [](GameController& c, const NetReply& reply) {
        if (reply.ret == 0) {
            if (!reply.model) return;
            // The buy-in total comes from the server's reply and is not added up here, so it holds
            // even when the exchanged amount differs from the one asked for.
            if (auto d = desk()) d->updateMyTotalBuyin(pb::getInt(*reply.model, "total_buyin_chips"));
            if (auto gv = c.view()) gv->OnTheSidelines();
            // An accepted exchange has two outcomes with a text each, for 0 and for 1. The value
            // is an optional, so a missing field equals neither and shows no toast.
            const auto exchanged = pb::getInt(*reply.model, "exchanged");
            if (exchanged == 0) table::toast(table::text("tip_new_desc_3"));
            if (exchanged == 1) table::toast(table::text("tip_new_desc_7"));
            return;
        }
        if (reply.ret == GC::SERVER_ERROR::GPS_IP_CONFILCT) {
            c.showGPSConfilctDialog(table::errorText(reply.ret));
            return;
        }
        c.toastReplyError(reply, "string677");
    });
}

// Nothing changes locally before the server agrees: after a refusal the player keeps both seat and
// status.
void GameController::processStandUpReq() {
    sendRequest(cache::DeskCmdKey::gameUserStandUpCmd, nlohmann::json::object(),
                [](GameController& c, const NetReply& reply) {
                    if (reply.ret != 0) {
                        c.toastReplyError(reply);
                        return;
                    }
                    if (auto gv = c.view()) gv->OnTheSidelines();
                    if (auto d = desk())
                        if (auto me = d->getUserByUin(table::myUin())) me->status = GC::USER_STATE_STAND;
                });
}

// ---- leaving ------------------------------------------------------------------------------------------------

void GameController::processExitToOther(const MenuActionArgs& args) {
    // An empty or unknown type does nothing. Both known actions end in a bus event, so the request
    // itself is sent by the handler of that event.
    if (args.type.empty()) return;
    if (args.type == "exit") {
        if (auto gv = liveGameView()) gv->setGameReBackFlag(false);
        // With send unset there is nothing to ask the server: the exit handling runs at once with
        // an empty reply.
        if (!args.send) {
            getExitActionRet(NetReply{});
            return;
        }
        ExitReqArgs exit;
        exit.callback = with<GameController>([](GameController& c, const NetReply& reply) {
            // The desk is fetched when the reply arrives, not when the request is made. Only
            // success goes on to getExitActionRet; a refusal takes back the self-exit mark, so the
            // player still counts as staying.
            auto d = desk();
            if (reply.ret == 0) {
                if (auto gv = c.liveGameView()) gv->removeGameCountDown();
                if (d) d->setIsSelfExit(true);
                c.getExitActionRet(reply);
                return;
            }
            if (d) d->setIsSelfExit(false);
            c.toastReplyError(reply, "exit_to_other_fail");
        });
        bus().dispatch<ET::NET_EXIT_REQ>(exit);
        return;
    }
    if (args.type == "stand") bus().dispatch<ET::NET_STAND_UP_REQ>();
}

void GameController::processExitReq(const ExitReqArgs& args) {
    // The mark is set before the request is sent and stays for the time of the wait. This method
    // does not clear it on failure: that is left to the caller's callback, as in
    // processExitToOther.
    if (auto d = desk()) d->setIsSelfExit(true);
    auto callback = args.callback;
    sendRequest(cache::DeskCmdKey::exitDeskReqCmd, nlohmann::json::object(),
                [callback](GameController&, const NetReply& reply) {
                    if (callback) callback(reply);
                });
}

// A request without an action is not sent. The reply handler keeps the action, because success
// means different things: for 0 the held seat is given up and the local status is reset, while for
// any other action nothing is changed here.
void GameController::reqOccupySeat(const OccupySeatReqArgs& args) {
    if (!args.action) return;
    const int action = *args.action;
    sendRequest(cache::DeskCmdKey::occupySeatCmd, {{"action", action}},
                [action](GameController& c, const NetReply& reply) {
                    auto d = desk();
                    // The player is looked up when the reply arrives and may not be found, so each
                    // use of me is guarded. The toast and the event for a cancelled hold go out
                    // even then.
                    auto me = d ? d->getUserWithUinInAll(table::myUin()) : nullptr;
                    if (reply.ret == 0) {
                        if (action != 0) return;
                        if (me) me->occupy_status = GC::OCCUPY_STATUS::OCCUPY_NOT;
                        table::toast(table::text("cancel_occupy_seat_suc_tip"));
                        c.bus().dispatch<ET::OCCUPY_BACK_TO_GAME_NOTIFY>();
                        return;
                    }
                    // This code is not treated as an error: the hold is put down as applied for,
                    // and the player is told so instead of seeing the general error text.
                    if (reply.ret == GC::OCCUPY_RET::RET_OCCUPY_SEAT_DELAY_ACTIVE) {
                        if (me) {
                            me->occupy_status = GC::OCCUPY_STATUS::OCCUPY_APPLYING;
                            table::toast(table::text("occupy_seat_fail_tip"));
                        }
                        return;
                    }
                    // Too few chips opens the supply dialog on the top dialog layer in place of an
                    // error toast, so the player can act on it directly.
                    if (reply.ret == GC::OCCUPY_RET::RET_NOT_ENOUGH_CHIPS) {
                        DialogOpenParams params;
                        params.name = "supply";
                        params.zorder = GC::GAME_LAYER_DIALOG_ZORDER_TOP;
                        c.bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
                        return;
                    }
                    c.toastReplyError(reply);
                });
}

void GameController::processChatReq(const ChatReqArgs& args) {
    sendRequest(cache::DeskCmdKey::gameDeskChatCmd, {{"content_type", args.content_type}, {"content", args.content}},
                [](GameController& c, const NetReply& reply) {
                    if (reply.ret != 0) c.toastReplyError(reply);
                });
}

void GameController::choseIsNewHandBlind(const NewHandBlindArgs& args) {
    // Without a choice the new-blind option is sent. The value is copied into the reply handler,
    // since the toast there goes by what was asked.
    const int type = args.handtype.value_or(GC::NEW_HAND_STATUS::NEW_BLIND);
    sendRequest(cache::DeskCmdKey::setNoviceJoinTypeCmd, {{"novice_join_type", type}},
                [type](GameController& c, const NetReply& reply) {
                    if (reply.ret != 0) {
                        c.toastReplyError(reply);
                        return;
                    }
                    auto d = desk();
                    if (!d) return;
                    // The desk stores the type the server returned, not the one requested. If the
                    // reply carries none, the desk is given an empty value.
                    const auto given = reply.model ? pb::getInt(*reply.model, "novice_join_type") : std::nullopt;
                    d->updateNewHandBlindType(given ? std::optional<int>(static_cast<int>(*given)) : std::nullopt);
                    auto me = d->getUserByUin(table::myUin());
                    // A player who is not found, or has no status, reads as 0. The confirming
                    // toast appears only in the two states tested here; in any other the choice is
                    // stored silently.
                    const int s = me ? me->status.value_or(0) : 0;
                    if (s == GC::USER_STATE_OCCUPY_LEAVE || s == GC::USER_STATE_READY)
                        table::toast(table::text(type == GC::NEW_HAND_STATUS::NEW_BLIND ? "newhand_newblind_txt"
                                                                                        : "newhand_bigblind_txt"));
                });
}

void GameController::leaveDesk() {
    auto d = desk();
    auto me = d ? d->getUserByUin(table::myUin()) : nullptr;
    // A player not found among the desk's users counts as away too, and gets the same text as one
    // who has left the seat on hold.
    const bool away = !me || me->status == GC::USER_STATE_OCCUPY_LEAVE;
    SimpleTipsData data;
    data.content = table::text(away ? "game_settlement_content" : "game_stand_leave_content");
    // The settlement request is sent only from the dialog's confirm callback, so closing the
    // dialog without confirming sends nothing.
    data.sureCb = with<GameController>([](GameController& c) {
        c.sendRequest(cache::DeskCmdKey::settlementReq, nlohmann::json::object(),
                      [](GameController& gc, const NetReply& reply) {
                          if (reply.ret == 0) {
                              table::toast(table::text("string_settlement_success"));
                              return;
                          }
                          gc.toastReplyError(reply, "string_exception");
                      });
    });
    openSimpleTips(std::move(data));
}

void GameController::checkMenu() {
    sendRequest(cache::DeskCmdKey::checkSettlement, nlohmann::json::object(),
                [](GameController& c, const NetReply& reply) {
                    if (reply.ret != 0) {
                        c.toastReplyError(reply, "string_exception");
                        return;
                    }
                    auto d = desk();
                    // Only an explicit 1 or 0 changes the desk's setting. A missing field or any
                    // other number leaves the last known state standing.
                    const auto flag = reply.model ? pb::getInt(*reply.model, "is_settlement") : std::nullopt;
                    if (d && flag == 1) d->setSettlement(true);
                    if (d && flag == 0) d->setSettlement(false);
                });
}

// ---- statistics and hand records ------------------------------------------------------------------------------

void GameController::handleRequestProfit() {
    // The id of the profit data already in the cache goes along with the request, if there is one.
    // On the first request the key is simply absent.
    Runtime& rt = table::rt();
    nlohmann::json body = nlohmann::json::object();
    if (rt.cache)
        if (const auto& uuid = rt.cache->profit.getUUID()) body["uuid"] = *uuid;
    sendRequest(cache::DeskCmdKey::requestProfitCmd, body,
                [](GameController& c, const NetReply& reply) { c.handleRspProfit(reply); });
}

// The cache is updated before the view is called, because that call takes no argument. A refused
// reply changes neither, so the old figures stay on display.
void GameController::handleRspProfit(const NetReply& reply) {
    if (reply.ret != 0) {
        toastReplyError(reply);
        return;
    }
    Runtime& rt = table::rt();
    if (rt.cache) rt.cache->profit.updateWithData(reply.model.get());
    if (auto gv = liveGameView()) gv->updateProfitData();
}

// The panel opens at once from a cached page, and otherwise only after the page has been fetched.
// A failed fetch shows the error and leaves the panel closed.
void GameController::openRecordInDesk() {
    Runtime& rt = table::rt();
    if (!rt.cache) return;
    auto [type, index] = rt.cache->record.getCurSelTypeAndIndex();
    // Without a selected page the last one is taken, because the page count is also the number of
    // the last page: with 37 hands of this type and no selection, page 37 opens.
    const std::int64_t page = index.value_or(rt.cache->record.getPageCountByType(type));
    if (auto v = liveGameView()) v->setGameReBackFlag(true);
    if (auto cached = rt.cache->record.getDataByIndex(page, type)) {
        if (auto v = view()) v->openRecordInDesk(cached);
        return;
    }
    // No hand yet: there is no page to ask for, and the panel opens on its empty tab.
    if (page == 0) {
        if (auto v = view()) v->openRecordInDesk();
        return;
    }
    sendRequest(cache::DeskCmdKey::gameLastRecordCmd, {{"hands_index", page}, {"hand_type", type}},
                [type, page](GameController& c, const NetReply& reply) {
                    if (reply.ret != 0) {
                        c.toastReplyError(reply);
                        return;
                    }
                    auto gv = c.liveGameView();
                    Runtime& r = table::rt();
                    if (!gv || !r.cache) return;
                    // The type and page captured at the request are used here, not the current
                    // selection, so the data is filed under the page it was asked for even if the
                    // selection has moved on in the meantime.
                    auto got = r.cache->record.updateWithData(reply.model.get(), true, type, page);
                    gv->openRecordInDesk(got);
                });
}

}  // namespace rarov
