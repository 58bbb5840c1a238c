// The tournament's own notices: contest status and the pending news they leave, the final result,
// players' operations and table moves, ranks, breaks, the blind clock, lost purchases, the table
// number, the remaining purchases, and the tournament information.
#include <algorithm>
#include <limits>

#include "cache/Cache.h"
#include "cache/desk/MTTDesk.h"
#include "common/CMD.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/mttgame/MTTGameController.h"
#include "modules/game/mttgame/MTTGameView.h"
#include "net/NetReply.h"
#include "net/Pb.h"

namespace rarov {

namespace GC = GameConstants;
namespace STATUS = GameConstants::MTT_CONTEST_STATUS;

namespace {

// The notice names this table's event.
bool sameEvent(const cache::MTTDesk& d, const pb::Message& notice) {
    // Both ids have to be present: a notice without event_id stops at the first test, and a desk
    // that holds no event yet is unequal to every id.
    const auto id = pb::getInt(notice, "event_id");
    return id && id == d.getEventId();
}

}  // namespace

// ---- contest status and result --------------------------------------------------------------------------

void MTTGameController::processEventStatusNtf(const NetReply& reply) {
    auto d = mttDesk();
    auto v = mttView();
    if (!d || !v || !reply.model) return;
    if (!sameEvent(*d, *reply.model)) {
        logd("a status notice of another event is ignored", TAG);
        return;
    }
    // The desk takes the notice first because the flags and the prompt below read the status back
    // from the desk, not from the message.
    d->updateContestStatusChanged(*reply.model);
    setFlagByStatusChange(d->getContestStatus());
    v->updateContestAndGameStatusPrompt();
}

// Only raises flags and never lowers them: MTTGameView::playEnterAnimation clears each one once
// its news has been dealt with. Any other status, or an empty one, leaves both as they are, so
// news still waiting survives the next status change.
void MTTGameController::setFlagByStatusChange(std::optional<int> status) {
    auto* f = flags();
    if (!f) return;
    if (status == STATUS::EVENT_STATUS_FINAL) f->setFinalFlag(true);
    if (status == STATUS::EVENT_STATUS_SYNC_PLAY) f->setSycFlag(true);
}

void MTTGameController::processEventMyResultEvt(const NetReply& reply) {
    auto d = mttDesk();
    if (!d || !view() || !reply.model) return;
    if (!sameEvent(*d, *reply.model)) {
        logd("a final result of another event is ignored", TAG);
        return;
    }
    // Stored before it is shown, since the dialog looks my place up in the desk; the other way
    // round it would find the ranking from before this notice.
    d->updateFinalResult(*reply.model);
    showMyResultEvt();
}

void MTTGameController::showMyResultEvt() {
    if (auto v = mttView()) v->showReusltDialog();
}

// ---- players' operations, the money and table moves ----------------------------------------------------------

void MTTGameController::processUserOpEvt(const NetReply& reply) {
    auto d = mttDesk();
    if (!d || !view() || !reply.model) return;
    const pb::Message& msg = *reply.model;
    const auto uin = pb::getInt(msg, "uin");
    const bool mine = table::isMe(uin);
    // My own operation reaches the desk whatever its kind, so this comes before the merge test. Of
    // the other players' operations only a merge goes further, and it changes nothing in the desk:
    // it just becomes a line at the top.
    if (mine) d->updateUserByOp(msg);
    if (pb::getInt(msg, "op") != GC::MTT_USER_OP::MERGE) return;
    if (mine) {
        // Told on the new table, once I am there.
        if (auto* f = flags()) f->setDepartDeskFlag(true);
        return;
    }
    PromptTopArgs top;
    top.content =
        table::textFormat("mtt_op_merge", {Util::cutText(pb::getString(msg, "nick").value_or(""), kMaxNameChars)});
    top.times = 1;
    bus().dispatch<ET::UPDATE_GAME_PROMPT_TOP>(top);
}

void MTTGameController::processInTheMoneyEvt(const NetReply&) {
    auto d = mttDesk();
    auto v = mttView();
    if (!d || !v) return;
    // The arrival alone is the news, so the message is not read. The desk is updated before the
    // text because updateDeskTxtInfo draws from it; the flag then waits for playEnterAnimation,
    // which shows it only to a seated player and outside a break.
    d->updateEnterTheMoney();
    v->updateDeskTxtInfo();
    if (auto* f = flags()) f->setMoneyFlag(true);
}

void MTTGameController::processMergeToMergeUser(const NetReply& reply) {
    if (reply.ret != 0) {
        toastReplyError(reply);
        return;
    }
    auto d = mttDesk();
    // The event to move in comes from the desk, not from the reply. Without a desk, or with one
    // that has no event, the id is empty and no enter request goes out.
    const auto eventId = d ? d->getEventId() : std::nullopt;
    if (!eventId) {
        logw("a table move without an event to move in is ignored", TAG);
        return;
    }
    // The global controller leaves this table and enters the new one, rebuilding the module.
    EnterDeskArgs args;
    args.cmd = CMD::CMD_MTT_ENTER_DESK_REQ;
    args.body = {{"event_id", *eventId}, {"desk_id", 0}};
    bus().dispatch<ET::NET_INPUT_REQ>(args);
}

// ---- ranks, breaks, the clock and the purchases -------------------------------------------------------------

void MTTGameController::eventRankChangedNotify(const NetReply& reply) {
    if (reply.ret != 0) {
        toastReplyError(reply);
        return;
    }
    auto d = mttDesk();
    if (!d || !reply.model) return;
    // A list over the limit is refused whole rather than cut: 10000 ranks pass, 10001 leave the
    // desk with the ranking it had and the label untouched.
    if (pb::repeated(*reply.model, "ranks").size() > kMaxRanks) {
        logw("a rank notice of more than " + std::to_string(kMaxRanks) + " players is refused", TAG);
        return;
    }
    d->updatEventRankInfo(reply.model.get());
    if (auto v = mttView()) v->updatePlayerProfitRank();
}

void MTTGameController::eventMttMidRestNotify(const NetReply& reply) {
    auto d = mttDesk();
    if (!d || !reply.model) return;
    // The break's length is stored even when it cannot be shown yet: the prompt counts it down
    // only while the desk's status is GAME_STATE_REST and no ranking is being waited for.
    d->updateMttMidRestInfo(*reply.model);
    if (auto v = mttView()) v->updateContestAndGameStatusPrompt();
}

void MTTGameController::eventMttStopBindTimeNotify(const NetReply&) {
    if (auto v = view()) v->stopGameCountDown();
}

void MTTGameController::processMttLoseRebuyAddonNotify(const NetReply& reply) {
    auto d = mttDesk();
    if (!d || !reply.model) return;
    // A mark outside the int range is no mark.
    auto asInt = [](std::optional<std::int64_t> v) -> std::optional<int> {
        // The range is tested on the 64-bit value before the cast: 2147483648 comes out empty
        // instead of turning into some other int.
        if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(*v);
    };
    d->setLoseRebuyAddon(asInt(pb::getInt(*reply.model, "lose_rebuy_addon")));
    d->setRankWait(asInt(pb::getInt(*reply.model, "rank_wait")));
    // Only a pending ranking has a prompt of its own. The lost-purchase mark needs no redraw here,
    // as the menu reads it when it builds its purchase row.
    if (!d->isRankWait()) return;
    if (auto v = mttView()) v->updateContestAndGameStatusPrompt();
}

void MTTGameController::processMttGameDeskNumNotify(const NetReply& reply) {
    auto d = mttDesk();
    if (!d || !reply.model) return;
    d->setDeskNum(reply.model.get());
    if (auto v = mttView()) v->updateDeskTxtInfo();
}

void MTTGameController::processMttRebuyAddonNotify(const NetReply& reply) {
    auto d = mttDesk();
    if (!d || !reply.model) return;
    // An absent count stays empty and so differs from a count of 0. A present one is held in range
    // before the cast: -3 becomes 0, 5000 becomes 1000.
    auto count = [&](const char* field) -> std::optional<int> {
        const auto v = pb::getInt(*reply.model, field);
        if (!v) return std::nullopt;
        return static_cast<int>(std::clamp<std::int64_t>(*v, 0, kMaxPurchases));
    };
    d->setRemainRebuyTimes(count("remain_rebuy_times"));
    d->setRemainAddonTimes(count("remain_addon_times"));
    // Sent once both counts are in the desk, so a listener never reads a new rebuy count beside an
    // old add-on count.
    bus().dispatch<ET::MTT_REBUY_ADDON_REMAIN_UPDATE>();
}

// ---- tournament information ---------------------------------------------------------------------------------

void MTTGameController::openMTTGameInfoLayer() {
    // The dialog opens only from the reply, after the desk has taken the information in. The desk
    // is looked up again at that point instead of being captured, because the table may have
    // changed while the request was under way; a refused request ends in a toast and opens
    // nothing.
    sendRequest(cache::DeskCmdKey::queryDeskInfoCmd, nlohmann::json::object(),
                [](GameController&, const NetReply& reply) {
                    if (reply.ret != 0) {
                        table::toast(table::errorText(reply.ret));
                        return;
                    }
                    auto d = mttDesk();
                    if (!d || !reply.model) return;
                    d->updateMTTGameInfo(reply.model.get());
                    DialogOpenParams params;
                    params.name = "rewardmtt";
                    table::bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
                });
}

}  // namespace rarov
