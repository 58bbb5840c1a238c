// The table's notices that are not hand pushes: time bank, room clock, pause and resume, room
// settings, rights and managers, chips, the rest of the board, away seats, hand counters, chat and
// thrown expressions, and the local notices of the table's own widgets. None carries a fingerprint.
#include "modules/game/normalgame/GameController.h"

#include <cctype>
#include <string_view>
#include <variant>

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "cache/desk/DeskRead.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/components/user/User.h"
#include "modules/game/normalgame/dialog/GamerInDeskOther.h"
#include "music/MusicPlayer.h"
#include "net/NetReply.h"
#include "net/Pb.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {
std::optional<int> toInt(std::optional<std::int64_t> v) { return cache::detail::toInt(v); }
}  // namespace

// A push without the time or the count still reaches the view, with 0 in place of the missing
// number. The player id is passed on as an optional instead, so a missing id is not turned into
// player 0.
void GameController::someoneUserCallTime(const NetReply& reply) {
    auto v = liveGameView();
    if (!v || !reply.model) return;
    const pb::Message& m = *reply.model;
    v->updateCallTimeWithUsed(pb::getInt(m, "uin"), static_cast<double>(pb::getInt(m, "last_time").value_or(0)),
                              static_cast<int>(pb::getInt(m, "call_time_count").value_or(0)));
}

// The desk model is written before the view is told: the view call carries no value, so whatever
// it shows has to be in place by then. The view is refreshed even when the push had no body or
// there is no desk.
void GameController::updateUsersCallTime(const NetReply& reply) {
    auto d = desk();
    if (d && reply.model) d->updateCallTime(toInt(pb::getInt(*reply.model, "call_time")));
    if (auto v = liveGameView()) v->updateCallTimeStatus();
}

// The text is shown as the server sent it, with no lookup in the local text table. A push without
// a text shows nothing.
void GameController::gameLeftTimeTips(const NetReply& reply) {
    if (reply.model)
        if (auto t = pb::getString(*reply.model, "text")) table::toast(*t);
}

// The details go into the desk model first, and the timeline is then only flagged that chip
// details exist. The flag goes up even for a push without a body.
void GameController::nofityChipsDetail(const NetReply& reply) {
    auto d = desk();
    if (d && reply.model) d->updateTotalChipsDetails(*reply.model);
    if (auto v = liveGameView()) v->timeline().setChipDetail(true);
}

void GameController::deskResetNtf(const NetReply&) {
    if (auto v = view()) v->deskResetNtf();
}

// The push is merged into the desk first and the pause state is read back from there, so the
// decision rests on the merged room settings and not on the raw message. A pause with immediate
// effect turns the view to its waiting state. Any other pause changes nothing on the table and is
// only confirmed by a toast to the room's master. With an immediate effect of 0 and another player
// as master, for example, the event at the end is all that happens.
void GameController::puaseDeskNotify(const NetReply& reply) {
    auto d = desk();
    if (!d || !reply.model) return;
    d->updateWhenPauseGame(*reply.model);
    auto info = d->getCustomizeInfo();
    // Only an explicit 1 counts as paused. A missing field ends the handler here, before the
    // event, whereas the resume handler takes a missing field as 0.
    if (!info || info->is_paused != 1) return;
    if (d->getImmediateEffect() == 1) {
        if (auto v = liveGameView()) {
            v->setPanelCardKuangVisible(false);
            v->showWaitStartGame();
        }
    } else if (table::isMe(info->master_uin)) {
        table::toast(table::text("householder_pausegametips"));
    }
    bus().dispatch<ET::HOUSEHOLDER_PAUSE_GAME>();
}

// Mirrors the pause handler: the settings are merged, read back, and the view's two pause changes
// are undone. A missing is_paused counts as running, so a push that leaves it out still resumes
// the table unless the merged settings say otherwise.
void GameController::restartDeskNotify(const NetReply& reply) {
    auto d = desk();
    if (!d || !reply.model) return;
    d->updateCustomizeInfo(pb::getMessage(*reply.model, "cm_data"));
    auto info = d->getCustomizeInfo();
    if (!info || info->is_paused.value_or(0) != 0) return;
    // The immediate-effect mark belongs to one pause. Clearing it at the resume keeps an old 1
    // from being read as part of a later pause.
    d->setImmediateEffect(std::nullopt);
    if (auto v = liveGameView()) {
        v->hideWaitStartGame();
        v->setPanelCardKuangVisible(true);
    }
    // Pause and resume send the same event without arguments, so a listener has to read the desk's
    // pause state to tell which one happened. That is why the settings are updated before it goes
    // out.
    bus().dispatch<ET::HOUSEHOLDER_PAUSE_GAME>();
}

// The clock is reset only while the merged settings say the room is not ready, and a missing
// is_ready counts as not ready. With is_ready absent and a remain_time of 1800, the event carries
// 1800; without a remain_time it carries 0.
void GameController::gameRestartDeskNotify(const NetReply& reply) {
    auto d = desk();
    if (!d || !reply.model) return;
    d->updateCustomizeInfo(pb::getMessage(*reply.model, "cm_data"));
    auto info = d->getCustomizeInfo();
    if (info && info->is_ready.value_or(0) == 0)
        bus().dispatch<ET::RESET_DESK_LEFTTIME>(DeskLeftTimeArgs{info->remain_time.value_or(0)});
}

// The start needs a live view, a desk and a body together; if one is missing, the started flag is
// not stored either. The view is then taken out of its waiting state and the begin button is
// removed.
void GameController::userBeginGame(const NetReply& reply) {
    auto v = liveGameView();
    auto d = desk();
    if (!v || !d || !reply.model) return;
    d->setIsStarted(toInt(pb::getInt(*reply.model, "is_started")));
    auto info = d->getCustomizeInfo();
    // The choice goes by presence, not by size: a last_time of 0 is used even when remain_time is
    // 600. The remaining time serves only when last_time is absent, and without room settings the
    // clock is set to 0.
    const auto clock = info ? (info->last_time ? info->last_time : info->remain_time) : std::nullopt;
    v->updateGameLeftTime(clock.value_or(0));
    v->setPanelCardKuangVisible(true);
    v->hideWaitStartGame();
    v->hideBtnBeign();
}

// The whole reply travels on with the event, so listeners read the new settings from it
// themselves.
void GameController::settingDeskNotify(const NetReply& reply) {
    bus().dispatch<ET::HOUSEHOLDER_SETTINE_DESK_INFO>(reply);
    if (auto v = liveGameView()) v->showSeatDownBtn();
}

// One toast is shown for each entry of perm_status. Its text is put together from up to three
// parts, the lead text, the word for the status and the word for the permission, joined by single
// spaces.
void GameController::editUserPermiNotify(const NetReply& reply) {
    if (!reply.model) return;
    Runtime& rt = table::rt();
    const nlohmann::json* texts = rt.gameTxt ? rt.gameTxt->find("admin_stop_tips") : nullptr;
    for (const pb::Message* entry : pb::repeated(*reply.model, "perm_status")) {
        std::string text;
        if (texts && texts->is_object()) {
            // The codes count from 1 while the lists count from 0: a status of 2 takes the element
            // at position 1. A missing code, one below 1, one past the end, or an element that is
            // not a string gives an empty part. The test for a value below 1 has to come before
            // the subtraction, because the result is cast to an unsigned index.
            auto item = [&](const char* list, std::optional<std::int64_t> at) -> std::string {
                if (!texts->contains(list) || !(*texts)[list].is_array() || !at || *at < 1) return "";
                const auto& l = (*texts)[list];
                const auto i = static_cast<std::size_t>(*at - 1);
                return i < l.size() && l[i].is_string() ? l[i].get<std::string>() : "";
            };
            // A code outside a list leaves its part out: the rest still reads.
            for (const std::string& part :
                 {texts->value("txt", std::string()), item("status", pb::getInt(*entry, "status")),
                  item("stop", pb::getInt(*entry, "perm"))})
                if (!part.empty()) text += (text.empty() ? "" : " ") + part;
        }
        table::toast(text);
    }
}

void GameController::handleDeskManagerNofity(const NetReply& reply) {
    auto d = desk();
    if (!d || reply.ret != 0) return;
    // The managers push replaces the list with what it carries, an empty list included (whose
    // message is empty on the wire, so it arrives without one).
    d->updateManagerIds(reply.model ? cache::detail::readUins(*reply.model, "manager_ids")
                                    : std::vector<std::int64_t>{});
    if (auto v = liveGameView()) v->refreshGameBeginBtn();
    // The open card is reached by its dialog name, not by a pointer. The callback receives a plain
    // node, so the cast checks that it really is this kind of card before refreshing it and leaves
    // another node alone.
    RefreshDialogArgs refresh;
    refresh.name = "othergamer";
    refresh.cb = [](eng::Node& card) {
        if (auto* other = dynamic_cast<GamerInDeskOther*>(&card)) other->refreshUI();
    };
    bus().dispatch<ET::REFRESH_VIEW_DIALOG>(refresh);
}

// The new status is stored before the view is called, because the view is given the player id
// alone and not the status.
void GameController::userStatusChangeNotify(const NetReply& reply) {
    auto d = desk();
    if (!d || !reply.model) return;
    const auto uin = pb::getInt(*reply.model, "uin");
    d->updateStatusByUin(uin, toInt(pb::getInt(*reply.model, "status")));
    if (auto v = liveGameView()) v->updateAthorityStatus(uin);
}

// A player who is not in the cache or has no widget is skipped as a whole: neither the label nor
// the desk's chip count is touched. Otherwise both receive the same optional value.
void GameController::processUserChipsChangeEvt(const NetReply& reply) {
    auto d = desk();
    if (!d || !reply.model) return;
    const auto uin = pb::getInt(*reply.model, "uin");
    auto player = getUserByCache(uin);
    if (!player || !player->widget) return;
    const auto chips = pb::getInt(*reply.model, "chips");
    player->widget->updateMoneyLable(chips);
    d->updateChipsByUin(uin, chips);
}

// A push without a gold field keeps the amount already cached. Both events go out in every case,
// so their listeners refresh even when nothing changed.
void GameController::processUpdateGoldEvt(const NetReply& reply) {
    Runtime& rt = table::rt();
    if (rt.cache && reply.model)
        if (auto gold = pb::getInt(*reply.model, "gold")) rt.cache->user.gold = gold;
    bus().dispatch<ET::REFRESH_USER_GOLD>();
    bus().dispatch<ET::MTT_REBUY_ADDON_CHARGE_UPDATE>();
}

void GameController::handleInvalidPoolNofity(const NetReply& reply) {
    if (auto d = desk(); d && reply.model) d->updateInvalidPool(*reply.model);
}

// The information on the remaining cards has to be in the desk before the view is called, since
// that call takes no argument.
void GameController::openRestShareCardsNotify(const NetReply& reply) {
    auto d = desk();
    if (!d || !reply.model) return;
    d->updateCheckLeftCardInfo(*reply.model);
    if (auto v = liveGameView()) v->userCheckLeftCards();
}

void GameController::notifyOccupySeat(const NetReply& reply) {
    auto v = liveGameView();
    if (v && reply.model) v->notifyOccupySeat(*reply.model);
}

// The record cache takes the new hand index first, and the view then refreshes its page counts.
// The refresh also runs when the push had no body.
void GameController::deskHandsIndexNotify(const NetReply& reply) {
    Runtime& rt = table::rt();
    if (rt.cache && reply.model) rt.cache->record.updateWithDeskHandsIndex(reply.model.get());
    if (auto v = liveGameView()) v->updateRecordInDeskPageCounts();
}

void GameController::handleInteractPhiz(const NetReply& reply) {
    auto v = liveGameView();
    if (!v || !reply.model) return;
    const pb::Message& m = *reply.model;
    v->interactPhizAnimation(pb::getInt(m, "from_uin"), pb::getInt(m, "to_uin"),
                             static_cast<int>(pb::getInt(m, "expression_id").value_or(0)), pb::getString(m, "nick"),
                             pb::getString(m, "from_openid"));
}

// The content type decides where a chat goes. Text is logged and shown in the sender's bubble, an
// expression gets the bubble but no log entry, and a voice clip gets a log entry and a download
// instead of a bubble. Other types go straight to the end of the handler. A push without a sender
// id is dropped at the start, while a sender who has no widget merely gets no bubble.
void GameController::processGameChatEvt(const NetReply& reply) {
    auto v = liveGameView();
    if (!v || !reply.model) return;
    const pb::Message& m = *reply.model;
    const auto opUin = pb::getInt(m, "op_uin");
    if (!opUin) return;
    Runtime& rt = table::rt();
    const int type = static_cast<int>(pb::getInt(m, "content_type").value_or(0));
    auto content = pb::getString(m, "content").value_or("");
    // A text is cut before anything keeps or draws it: the log and the bubbles hold what a table shows.
    if (type == GC::CHAT_CONTENT_TYPE::TEXT) {
        // The text is compared with its cut version, so the log line appears only when something
        // was removed. It gives the original length in bytes but the limit in characters, which
        // differ for text outside ASCII.
        if (std::string cut = Util::cutText(content, cache::kChatTextChars); cut != content) {
            logw("a chat text of " + std::to_string(content.size()) + " bytes from " + std::to_string(*opUin) +
                     " is cut at " + std::to_string(cache::kChatTextChars) + " characters",
                 TAG);
            content = std::move(cut);
        }
    }
    auto record = cache::getChatRecord(m, desk().get());
    auto sender = getUserByCache(opUin);
    ChatNoticeArgs chat;
    chat.content_type = type;
    chat.nick = pb::getString(m, "nick");
    chat.op_uin = opUin;
    chat.content = content;
    if (type == GC::CHAT_CONTENT_TYPE::TEXT) {
        // A text made up of nothing but filtered characters ends up empty: it gets neither a log
        // entry nor a bubble. The bubble receives the cut text before filtering; the log gets the
        // filtered one.
        const std::string cleaned = Util::filterEmoji(content);
        if (!cleaned.empty()) {
            if (rt.cache) {
                // The record was built from the raw message, so its content has to be replaced
                // here, or the log would hold the uncut text.
                record.content = cleaned;
                rt.cache->addChat(record);
            }
            if (sender && sender->widget) sender->widget->showPopChat(chat);
        }
    } else if (type == GC::CHAT_CONTENT_TYPE::EXPRESSION) {
        if (sender && sender->widget) sender->widget->showPopChat(chat);
    } else if (type == GC::CHAT_CONTENT_TYPE::NORMAL_VOICE) {
        // Voice clips are logged and played only while chat voice is on.
        if (rt.musicPlayer && !rt.musicPlayer->getChatEffectsEnabled() && rt.cache) {
            const cache::VoiceData voice = cache::getVoiceData(m);
            cache::VoiceData copy = voice;
            // The stored copy starts as not playing, whatever the parsed clip says. It goes into
            // the log before the download starts, because the download's answer looks for this
            // entry to attach the file.
            copy.broadcasting = false;
            record.content = copy;
            rt.cache->addChat(record);
            downloadVoice(voice, content, table::isMe(opUin));
        }
    }
    // The chat panel, when it has been opened, reads the log again.
    if (const auto& panel = v->chatInDesk()) panel->refreshRecord();
    if (type != GC::CHAT_CONTENT_TYPE::NORMAL_VOICE && type != GC::CHAT_CONTENT_TYPE::TENCENT_GVOICE)
        v->updateChatOrVoice(chat);
}

// The address must start with one of the two schemes in lower case, and what follows, up to the
// first slash, question mark or hash, must equal the host. Letter case in the host does not
// matter. A port or a user part counts as part of the compared text: against the host "abc",
// "abc:80" fails because six characters are not three. An empty host allows nothing.
bool GameController::voiceAddressAllowed(const std::string& url, const std::string& host) {
    std::string_view rest = url;
    if (rest.substr(0, 7) == "http://") {
        rest.remove_prefix(7);
    } else if (rest.substr(0, 8) == "https://") {
        rest.remove_prefix(8);
    } else {
        return false;
    }
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (host.empty() || authority.size() != host.size()) return false;
    // The lengths are equal by now, so one index serves both strings. The casts are needed because
    // tolower is undefined for negative char values.
    for (std::size_t i = 0; i < host.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(authority[i])) != std::tolower(static_cast<unsigned char>(host[i])))
            return false;
    return true;
}

void GameController::downloadVoice(const cache::VoiceData& voice, const std::string& url, bool mine) {
    Runtime& rt = table::rt();
    // A clip's address comes from the push: only the game server's own host, mine included.
    if (!voiceAddressAllowed(url, rt.globals.HOST_NAME)) {
        logw("a voice clip from " + std::to_string(voice.uin) + " is not on the game server; dropped", TAG);
        return;
    }
    // The download can outlast the table, so the callback holds the view and the voice player
    // weakly and keeps neither alive.
    std::weak_ptr<GameView> weakView = view();
    std::weak_ptr<TableVoice> weakVoice = voiceController;
    Util::downloadFile(
        url,
        [voice, weakView, weakVoice, mine](const std::string& file) {
            // The log entry takes the file even when the table was rebuilt meanwhile.
            Runtime* r = Runtime::peek();
            if (!r || !r->cache) return;
            for (auto& entry : r->cache->chat) {
                auto* kept = std::get_if<cache::VoiceData>(&entry.content);
                // An entry matches by clip id, by sender and by still having no file. The search
                // stops at the first match, so if the same clip was logged twice, each finished
                // download fills one entry.
                if (kept && kept->uuid == voice.uuid && entry.op_uin == voice.uin && !kept->file) {
                    kept->file = file;
                    break;
                }
            }
            auto v = weakView.lock();
            // The player's own clip gets its file in the log but is not queued for playback.
            // Nothing is queued either when the view is gone or no longer has a parent.
            if (mine || !v || !v->getParent()) return;
            cache::VoiceData played = voice;
            played.file = file;
            // The delay runs on the view, and the voice player is looked up again when it ends,
            // since it may have been destroyed in the meantime.
            v->delayRun(kVoiceQueueDelay, [weakVoice, played] {
                if (auto vc = weakVoice.lock()) vc->addVoice(played);
            });
        },
        [uin = voice.uin] { logw("a voice clip of " + std::to_string(uin) + " failed to download", TAG); },
        [uin = voice.uin] { logw("a voice clip of " + std::to_string(uin) + " timed out", TAG); }, "amr");
}

// ---- local notices ----------------------------------------------------------------------------------------

void GameController::notityProcessBatchResult(const BatchResultArgs& args) {
    if (auto v = view()) v->processBatchResult(args);
}

void GameController::notityAfterShowLeftCards() {
    if (auto v = view()) v->afterShowLeftCards();
}

void GameController::updateDeskCardFormation(const DeskCardFormationArgs& args) {
    if (auto v = view()) v->updateDeskCardFormation(args.index);
}

void GameController::wifiSignalChangeNofify(const WifiSignalArgs&) {
    // The status bar keeps its network icon current by its own poll.
}

void GameController::resetRemarkName(const RemarkNameArgs& args) {
    auto v = view();
    if (!v) return;
    if (auto widget = v->getUserWidgetByUin(args.uin)) widget->resetNameString(true);
}

}  // namespace rarov
