/*
 * Keeps the cached state of a tournament table in step with the server. The enter, start and
 * result updates run the plain desk's version first and then take the tournament values out of the
 * message's "mtt" part, while smaller notices change single pieces of the same state. Both routes
 * go through shared helpers such as updateContestStatus and updateMatchUserRank, so a value
 * follows the same rules wherever it came from. The getters read the records that init() creates,
 * so init() has to run before updates and getters alike. The command map is layered in the same
 * way: plain desk numbers first, tournament numbers after.
 */
#include "cache/desk/MTTDesk.h"

#include "cache/desk/DeskRead.h"
#include "common/CMD.h"
#include "common/GameConstants.h"
#include "net/Pb.h"

namespace rarov::cache {

using detail::intOf;
using detail::readUins;
using detail::toInt;

namespace GC = GameConstants;
namespace STATUS = GameConstants::MTT_CONTEST_STATUS;
namespace K = DeskCmdKey;

namespace {

// Pairs each message field with the member that receives it. F uses one name for both, so renaming
// a member here also changes the message field that is looked up. The list is a function-local
// static, built on the first call and shared afterwards. The call-time lists are not in it;
// updateMttRoomConfig handles them.
const pb::CopyList<MttRoomConfig>& mttRoomConfigFields() {
#define F(name) \
    { #name, &MttRoomConfig::name }
    static const pb::CopyList<MttRoomConfig> f{
        F(init_chips),      F(entry_fee),       F(server_fee),  F(raise_interval),  F(stop_enroll_level),
        F(seat_limit),      F(player_min),      F(player_max),  F(max_rebuy_times), F(rebuy_gold),
        F(rebuy_chips),     F(addon_gold),      F(addon_chips), F(max_addon_times), F(rebuy_revive),
        F(addon_revive),    F(is_halftime),     F(begin_time),  F(service_rate),    F(entry_cost_type),
        F(rebuy_cost_type), F(addon_cost_type), F(ticket_num),  F(is_official)};
#undef F
    return f;
}

// Fields whose message name differs from the member name are written out as pairs instead of going
// through F. "gender" and "share" need converting, so updateMatchUserRank reads them itself.
const pb::CopyList<MttResult>& mttResultFields() {
#define F(name) \
    { #name, &MttResult::name }
    // The server's `award` and `master_credit` are kept as `coin` and `jifen`.
    static const pb::CopyList<MttResult> f{F(uin),
                                           F(rank),
                                           F(coupon_id),
                                           F(coupon_name),
                                           F(coupon_num),
                                           F(ticket_id),
                                           F(ticket_name),
                                           F(ticket_num),
                                           F(is_bubble_reward),
                                           F(float_ratio),
                                           F(is_winner),
                                           F(desc),
                                           F(reward_type),
                                           {"award", &MttResult::coin},
                                           {"master_credit", &MttResult::jifen}};
#undef F
    return f;
}

// Holds the single-valued fields; the repeated "rank_list" and "manager_list" are read row by row
// in updateMTTGameInfo.
const pb::CopyList<MttGameInfo>& mttGameInfoFields() {
#define F(name) \
    { #name, &MttGameInfo::name }
    static const pb::CopyList<MttGameInfo> f{F(name),
                                             F(player_curr_num),
                                             F(player_max),
                                             F(entry_fee),
                                             F(server_fee),
                                             F(init_chips),
                                             F(raise_interval),
                                             F(desk_num),
                                             F(desk_player_number),
                                             F(stop_enroll_level),
                                             F(rebuy_times),
                                             F(addon_times),
                                             F(has_half_time),
                                             F(is_hunter),
                                             F(pass_time),
                                             F(total_pool),
                                             F(winners_num),
                                             F(cur_desk_num),
                                             F(total_rebuy_times),
                                             F(total_addon_times),
                                             F(reward_base),
                                             F(margin),
                                             F(event_desc),
                                             F(current_pool),
                                             F(enroll_num),
                                             F(participate_num),
                                             F(blind_conf_num)};
#undef F
    return f;
}

}  // namespace

void MTTDesk::init() {
    // Deliberately not SNGDesk::init(): a tournament desk has no sit-and-go records.
    Desk::init();
    // Most updates and getters dereference these two records without a null check, so they must
    // exist before the first message or query arrives.
    _mtt_desk_info = std::make_shared<MttDeskInfo>();
    mttRoomConfig = std::make_shared<MttRoomConfig>();
}

// ---- command map -----------------------------------------------------------------------------------

void MTTDesk::initCMD() {
    // The base map is filled first so that the tournament numbers set after it are the ones that
    // stay. The same order holds in the other three command groups.
    Desk::initCMD();
    cmd.set(K::startAutoPlayReqCmd, CMD::CMD_MTT_START_AUTO_PLAY_REQ);
    cmd.set(K::cancelAutoPlayReqCmd, CMD::CMD_MTT_CANCEL_AUTO_PLAY_REQ);
}

void MTTDesk::initGameOperateCMD() {
    Desk::initGameOperateCMD();
    cmd.set(K::queryDeskCmd, CMD::CMD_MTT_QUERY_PLAYER_DESK_REQ);
    cmd.set(K::clientStartGameReqCmd, CMD::CMD_MTT_CLIENT_START_GAME_REQ);
    cmd.set(K::exitDeskReqCmd, CMD::CMD_MTT_EXIT_DESK_REQ);
    cmd.set(K::giveUpReqCmd, CMD::CMD_MTT_USER_GIVE_UP_REQ);
    cmd.set(K::followBetReqCmd, CMD::CMD_MTT_FOLLOW_BET_REQ);
    cmd.set(K::userCallTimeCmd, CMD::CMD_MTT_USE_CALL_TIME_REQ);
    cmd.set(K::confirmFoldCmd, CMD::CMD_MTT_STAT_POP_CONFIRM_FOLD_REQ);
    cmd.set(K::showCardsReqCmd, CMD::CMD_MTT_SHOW_CARDS_REQ);
    cmd.set(K::setShortcutActionCmd, CMD::CMD_MTT_SET_SHORTCUT_REQ);
}

void MTTDesk::initDialogCMD() {
    // The plain desk group: the sit-and-go numbers of this group are not the tournament's.
    Desk::initDialogCMD();
    cmd.set(K::handsCardCollectCmd, CMD::CMD_MTT_HANDS_CARD_COLLECT_REQ);
    cmd.set(K::requestProfitCmd, CMD::CMD_MTT_PERIODSTAT_REQ);
    cmd.set(K::gameLastRecordCmd, CMD::CMD_MTT_GAME_LAST_RECORD);
    cmd.set(K::queryDeskInfoCmd, CMD::CMD_MTT_CONTEST_INFO_REQ);
}

void MTTDesk::initFriendCMD() {
    Desk::initFriendCMD();
    cmd.set(K::inviteFriendCmd, CMD::CMD_MTT_RELATIVE_OPENID_LIST_REQ);
}

// ---- hand messages -----------------------------------------------------------------------------------

void MTTDesk::updateCacheByInput(const Message& msg) {
    // The plain desk update comes first; the tournament values are then laid over its result.
    Desk::updateCacheByInput(msg);
    const Message* mtt = pb::getMessage(msg, "mtt");
    MttDeskInfo& info = *_mtt_desk_info;

    // Stored before the context callback below, which is handed this value. The callback is
    // optional and is tested before it is called.
    event_id = intOf(mtt, "event_id");
    event_uuid = intOf(mtt, "event_uuid");
    // The pending tournament notices belong to one event; the store drops them on another one,
    // and a record without an event id names no event they could belong to.
    if (context().setMttEventId) context().setMttEventId(event_id);
    // Must come before updateContestDeskStatus: a final-table status sets is_final_table, and the
    // push's own "is_final_table" field then has the last word when there is an "mtt" part.
    updateContestStatus(toInt(intOf(mtt, "contest_status")));
    updateContestDeskStatus(mtt);
    updateBlindLevel(mtt);
    updateMatchUserRank(mtt);

    // Rebuy and add-on counts, the waiting state, the desk number and the rank describe the player
    // who entered, so they are taken from my own enter push and left alone when somebody else's
    // arrives.
    if (isMine(msg)) {
        updateMttRoomConfig(mtt ? pb::getMessage(*mtt, "mtt_conf") : nullptr);
        info.remain_rebuy_times = toInt(intOf(mtt, "remain_rebuy_times"));
        info.remain_addon_times = toInt(intOf(mtt, "remain_addon_times"));
        info.rebuy_addon_status = toInt(intOf(mtt, "rebuy_addon_status"));
        info.rebuy_addon_remain_time = toInt(intOf(mtt, "rebuy_addon_remain_time"));
        info.lose_rebuy_addon = toInt(intOf(mtt, "lose_rebuy_addon"));
        // Read from the message itself, not from its "mtt" part; 0 stands for a missing value.
        info.view_uin = pb::getInt(msg, "view_uin").value_or(0);
        info.rank_wait = toInt(intOf(mtt, "rank_wait"));
        info.desk_num = toInt(intOf(mtt, "desk_num"));
        updateMySelfRank(toInt(intOf(mtt, "rank")));
    }

    info.time_remain = toInt(intOf(mtt, "time_remain"));
    updateAutoPlayState();
    info.rest_remain_time = toInt(intOf(mtt, "rest_remain_time"));
}

void MTTDesk::updateCacheByStart(const Message& msg) {
    Desk::updateCacheByStart(msg);
    const Message* mtt = pb::getMessage(msg, "mtt");
    updateContestStatus(toInt(intOf(mtt, "contest_status")));
    updateContestDeskStatus(mtt);
    updateBlindLevel(mtt);
    // Clears the result kept so far unless this push carries one, so an old result does not last
    // into the new hand.
    updateMatchUserRank(mtt);
    // Takes the whole message because "previous_bets" lies beside the "mtt" part, not inside it.
    updatePreviousBets(msg);
}

void MTTDesk::updateCacheByOver(const Message& msg) {
    Desk::updateCacheByOver(msg);
    const Message* mtt = pb::getMessage(msg, "mtt");
    updateContestStatus(toInt(intOf(mtt, "contest_status")));
    updateMatchUserRank(mtt);
    // The plain result leaves the desk at 0; a tournament table may go on to a break or a wait.
    updateStatus(toInt(pb::getInt(msg, "status")));
}

// ---- answers of the table kind -----------------------------------------------------------------------

std::int64_t MTTDesk::getPreviousBet() const {
    // The ante set by the blind level, the same for everyone; getPreviousBetByUin gives what one
    // player was listed with at the start of this hand.
    const auto& blind = _mtt_desk_info->blind;
    return blind ? blind->must_spend.value_or(0) : 0;
}

std::int64_t MTTDesk::getPreviousBetByUin(std::optional<std::int64_t> uin) const {
    if (!uin) return 0;
    const auto& bets = _mtt_desk_info->previousBets;
    auto it = bets.find(*uin);
    return it == bets.end() ? 0 : it->second;
}

std::optional<std::string> MTTDesk::getGameTypeName() const { return gameTypeText("game_type_name_mtt"); }

// ---- blinds, places and the contest ----------------------------------------------------------------

void MTTDesk::updateBlindLevel(const Message* blind) {
    // The argument is the record that contains "level", not the level itself. Without a record the
    // old blinds stay.
    if (!blind) return;
    BlindLevel level;
    if (const Message* lv = pb::getMessage(*blind, "level")) {
        level.level = toInt(pb::getInt(*lv, "level"));
        level.small_blind = pb::getInt(*lv, "small_blind");
        level.big_blind = pb::getInt(*lv, "big_blind");
        level.must_spend = pb::getInt(*lv, "must_spend");
        level.rebuy = toInt(pb::getInt(*lv, "rebuy"));
        level.addon = toInt(pb::getInt(*lv, "addon"));
    }
    // Stored even when "level" was missing. The blind is then present but its fields are unset,
    // and getPreviousBet answers 0.
    _mtt_desk_info->blind = level;
    _mtt_desk_info->blind_raise_time = toInt(pb::getInt(*blind, "time_for_raise_blind"));
}

void MTTDesk::updateMatchUserRank(const Message* withResult) {
    // Cleared before the null checks, so a call without a result leaves the map empty and the map
    // never holds more than one entry.
    mtt_result.clear();
    const Message* result = withResult ? pb::getMessage(*withResult, "result") : nullptr;
    if (!result) return;
    auto record = std::make_shared<MttResult>();
    mttResultFields().apply(*result, *record);
    // The two sides number the sexes differently: gender 1 becomes sex 2, and any other value, or
    // none, becomes 1.
    record->sex = pb::getInt(*result, "gender") == 1 ? 2 : 1;
    record->can_share = pb::getInt(*result, "share") == 1;
    // The name and picture come from the desk's own user record, not from the result, so they are
    // filled in only if that user is found here.
    if (auto user = getUserByUin(record->uin)) {
        record->portrait = user->portrait.value_or("");
        record->nick = user->nick.value_or("");
    }
    // A result is kept by its uin; one without cannot be found again.
    if (record->uin) mtt_result[*record->uin] = std::move(record);
}

void MTTDesk::updateContestStatus(std::optional<int> s) {
    MttDeskInfo& info = *_mtt_desk_info;
    info.contest_status = s;
    // Reaching the final table is kept; only the contest part of a push can say otherwise.
    if (s == STATUS::EVENT_STATUS_FINAL) info.is_final_table = true;
    // The range includes PLAYING and excludes END: at END this turns false and is_game_over turns
    // true. Without a status, all three flags below become false, since an empty optional equals
    // no value.
    info.is_game_start = s && *s >= STATUS::EVENT_STATUS_PLAYING && *s < STATUS::EVENT_STATUS_END;
    info.is_sync_start = s == STATUS::EVENT_STATUS_SYNC_PLAY;
    info.is_game_over = s && *s >= STATUS::EVENT_STATUS_END;
}

void MTTDesk::updateContestDeskStatus(const Message* mtt) {
    if (!mtt) return;
    _mtt_desk_info->in_the_money = pb::getBool(*mtt, "in_the_money");
    _mtt_desk_info->is_final_table = pb::getBool(*mtt, "is_final_table");
}

void MTTDesk::updatePreviousBets(const Message& start) {
    auto& bets = _mtt_desk_info->previousBets;
    // Antes belong to one hand, so the previous ones go first. With entries {uin 7, bet 50}, {uin
    // 7, bet 20} and {bet 30}, the map ends as 7 -> 20: the later entry wins and the one without a
    // uin is skipped.
    bets.clear();
    for (const Message* entry : pb::repeated(start, "previous_bets")) {
        if (auto uin = pb::getInt(*entry, "uin")) bets[*uin] = pb::getInt(*entry, "bet").value_or(0);
    }
}

void MTTDesk::updateStatus(std::optional<int> s) {
    if (s) status = s;
}

void MTTDesk::updateContestStatusChanged(const Message& notice) {
    // "status" in this notice is the contest's status; in updateMttMidRestInfo the field of the
    // same name is the desk's.
    updateContestStatus(toInt(pb::getInt(notice, "status")));
    curr_timestamp = pb::getInt(notice, "curr_timestamp");
}

void MTTDesk::updateFinalResult(const Message& notice) {
    // A missing field counts as not over, because an empty optional does not equal 1.
    is_event_over = pb::getInt(notice, "is_event_over") == 1;
    // The notice carries "result" at its top level, so it is passed itself rather than an "mtt"
    // part.
    updateMatchUserRank(&notice);
    _mtt_desk_info->is_lose = 1;
}

void MTTDesk::updateUserByOp(const Message& notice) {
    auto me = getUserByUin(myUin());
    if (me && pb::getInt(notice, "op") == GC::MTT_USER_OP::LOSE) me->status = GC::USER_STATE_LOSE;
}

void MTTDesk::updatEventRankInfo(const Message* notice) {
    if (!notice) return;
    const auto entries = pb::repeated(*notice, "ranks");
    if (entries.empty()) return;
    mtt_rank_info_list.clear();
    for (const Message* entry : entries) {
        MttRankInfo rank{pb::getInt(*entry, "uin"), toInt(pb::getInt(*entry, "rank")),
                         toInt(pb::getInt(*entry, "total"))};
        if (rank.uin) mtt_rank_info_list[*rank.uin] = rank;
    }
}

void MTTDesk::updateMySelfRank(std::optional<int> rank) {
    const auto me = myUin();
    if (!me) return;
    // Overwrites my whole entry, so a total from an earlier rank list is lost. An empty rank is
    // stored too and reads back as -1.
    mtt_rank_info_list[*me] = MttRankInfo{me, rank, std::nullopt};
}

RoomConfigPtr MTTDesk::roomInfoToWrite() {
    // Creates the record if there is none, so the caller gets one it can write to.
    if (!mttRoomConfig) mttRoomConfig = std::make_shared<MttRoomConfig>();
    return mttRoomConfig;
}

void MTTDesk::updateMttRoomConfig(const Message* mttConf) {
    if (!mttConf) return;
    // Filled in place: holders of the record see the new values.
    MttRoomConfig& room = *mttRoomConfig;
    mttRoomConfigFields().apply(*mttConf, room);
    // The call-time lists are replaced on each configuration; the diamond list is emptied and not
    // read from this message.
    room.call_time_gold_list = readUins(*mttConf, "call_time_gold_list");
    room.call_time_diamond_list.clear();
}

void MTTDesk::updateMTTGameInfo(const Message* reply) {
    if (!reply) return;
    // Built as a new record and swapped in at the end, unlike the room configuration: holders of
    // the earlier record keep the old values and must call getMTTGameInfo again.
    auto info = std::make_shared<MttGameInfo>();
    mttGameInfoFields().apply(*reply, *info);
    for (const Message* row : pb::repeated(*reply, "rank_list")) {
        info->rank_list.push_back({toInt(pb::getInt(*row, "rank")), pb::getInt(*row, "reward")});
    }
    for (const Message* row : pb::repeated(*reply, "manager_list")) {
        info->manager_list.push_back({pb::getString(*row, "openid"), pb::getString(*row, "nick")});
    }
    mttGameInfo = std::move(info);
}

void MTTDesk::updateMttMidRestInfo(const Message& notice) {
    updateStatus(toInt(pb::getInt(notice, "status")));
    // Unlike the status above, these two are overwritten even when the notice lacks them.
    _mtt_desk_info->rest_remain_time = toInt(pb::getInt(notice, "rest_remain_time"));
    _mtt_desk_info->on_rest = toInt(pb::getInt(notice, "on_rest"));
}

void MTTDesk::setDeskNum(const Message* notice) {
    if (!notice) return;
    if (auto num = pb::getInt(*notice, "desk_num")) _mtt_desk_info->desk_num = toInt(num);
}

bool MTTDesk::isMatchPrevFinal() const { return _mtt_desk_info->contest_status == STATUS::EVENT_STATUS_MONEY; }

// Compares the current status, so it turns false once the contest moves on; isFinalTable reads the
// flag that updateContestStatus sets and does not reset.
bool MTTDesk::isMatchFinal() const { return _mtt_desk_info->contest_status == STATUS::EVENT_STATUS_FINAL; }

MatchUserRank MTTDesk::getMatchUserRankByUin(std::optional<std::int64_t> uin) const {
    if (!uin) return {};
    auto it = mtt_result.find(*uin);
    if (it == mtt_result.end()) return {};
    // A result found without a rank gives -1 along with the record; an unknown uin gives a
    // default-made answer instead.
    return {it->second->rank.value_or(-1), it->second};
}

int MTTDesk::getUserRankByUin(std::optional<std::int64_t> uin) const {
    if (!uin) return -1;
    auto it = mtt_rank_info_list.find(*uin);
    // -1 covers a player who is not listed as well as one listed without a rank.
    return it == mtt_rank_info_list.end() ? -1 : it->second.rank.value_or(-1);
}

bool MTTDesk::getUserIsSeated(std::optional<std::int64_t> uin) const { return getSitDownByUin(uin); }

}  // namespace rarov::cache
