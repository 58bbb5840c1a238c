/*
 * Layers the state of a sit-and-go contest over the ordinary desk. Enter, start and over messages
 * go to the base class first, then refresh the contest record, the ranks, the game-over flag or my
 * auto-play flag from the message and the player list. Room configuration takes its own path: a
 * part of the enter message is copied through a field table into `sngRoomConfig`, which the prize
 * and raise-interval answers read. `init()` must run before enter and start messages, because
 * these write into the contest record without testing for it.
 */
#include "cache/desk/SNGDesk.h"

#include <string>

#include "cache/desk/DeskRead.h"
#include "common/CMD.h"
#include "common/GameConstants.h"
#include "framework/log/Log.h"
#include "net/Pb.h"

namespace rarov::cache {

using detail::intOf;
using detail::readUins;
using detail::toInt;

namespace GC = GameConstants;
namespace K = DeskCmdKey;

namespace {

// The macro makes the message key from the member's own name, so `F(entry_fee)` pairs "entry_fee"
// with `&SngRoomConfig::entry_fee`. Renaming a member here also changes the key that is read from
// the server's message.
const pb::CopyList<SngRoomConfig>& sngRoomConfigFields() {
#define F(name) \
    { #name, &SngRoomConfig::name }
    static const pb::CopyList<SngRoomConfig> f{F(room_id),        F(entry_fee), F(serve_fee),   F(init_chips),
                                               F(raise_interval), F(cost_card), F(cost_diamond)};
#undef F
    return f;
}

const pb::CopyList<SngGameInfo>& sngGameInfoFields() {
#define F(name) \
    { #name, &SngGameInfo::name }
    static const pb::CopyList<SngGameInfo> f{
        F(name),           F(playing_player_num), F(signed_up_player_num), F(entry_fee), F(server_fee), F(init_chips),
        F(raise_interval), F(desk_num),           F(desk_player_number),   F(pass_time), F(total_pool), F(winners_num),
        F(cur_desk_num),   F(restrict_gps_ip)};
#undef F
    return f;
}

// Folds "no prize" into one form: 500 stays 500, while 0, a negative amount and a missing value
// all become empty.
std::optional<std::int64_t> paidPlace(std::optional<std::int64_t> prize) {
    return prize && *prize > 0 ? prize : std::nullopt;
}

}  // namespace

void SNGDesk::init() {
    Desk::init();
    _sng_desk_info = std::make_shared<SngDeskInfo>();
    sngRoomConfig = std::make_shared<SngRoomConfig>();
}

// ---- command map -----------------------------------------------------------------------------------

void SNGDesk::initCMD() {
    // The base fills the map first and the sit-and-go numbers are set on top. Calling the base
    // afterwards could put its own numbers back under the same keys.
    Desk::initCMD();
    cmd.set(K::startAutoPlayReqCmd, CMD::CMD_SNG_START_AUTOPlAY);
    cmd.set(K::cancelAutoPlayReqCmd, CMD::CMD_SNG_EXIT_AUTOPlAY);
}

void SNGDesk::initDialogCMD() {
    Desk::initDialogCMD();
    cmd.set(K::requestProfitCmd, CMD::CMD_SNG_PERIOD_STAT_REQ);
    cmd.set(K::queryDeskInfoCmd, CMD::SNG_DESK_INFO_REQ);
}

// ---- hand messages -----------------------------------------------------------------------------------

void SNGDesk::updateCacheByInput(const Message& msg) {
    // The rank and auto-play steps below read the player list and not `msg`, so the base class has
    // to handle the message before them.
    Desk::updateCacheByInput(msg);
    const Message* sng = pb::getMessage(msg, "sng");
    updateBlindLevel(sng);
    updateMatchUserRank();
    _sng_desk_info->contest_status = toInt(intOf(sng, "contest_status"));
    _sng_desk_info->entry_cost_type = toInt(intOf(sng, "entry_cost_type"));
    // Read from the message itself, not from its `sng` part. A missing value is stored as 0, so
    // after an enter push `getViewUin` answers 0 and not empty.
    _sng_desk_info->view_uin = pb::getInt(msg, "view_uin").value_or(0);
    updateAutoPlayState();
}

void SNGDesk::updateCacheByStart(const Message& msg) {
    Desk::updateCacheByStart(msg);
    updateBlindLevel(pb::getMessage(msg, "sng"));
    // Set without looking at the message: a start push itself means the contest is running.
    // `isMatchGameStart` tests for this same 1.
    _sng_desk_info->contest_status = 1;
}

void SNGDesk::updateCacheByOver(const Message& msg) {
    // Ranks are rebuilt after the base has taken in the result of the hand, which is the point
    // where the last loser can end the contest.
    Desk::updateCacheByOver(msg);
    updateMatchUserRank();
}

// ---- room configuration ------------------------------------------------------------------------------

const Desk::Message* SNGDesk::getRoomConfigData(const Message* conf) const {
    return conf ? pb::getMessage(*conf, "sng_room_conf") : nullptr;
}

void SNGDesk::updateRoomConfig(const Message* data, const RoomConfigPtr&) {
    // The new record is made before the null test, so a push without configuration leaves an empty
    // one and not the previous table's fees and prizes.
    sngRoomConfig = std::make_shared<SngRoomConfig>();
    if (!data) return;
    SngRoomConfig& room = *sngRoomConfig;
    sngRoomConfigFields().apply(*data, room);
    // The room message spells the key `serve_fee`. The copy must follow `apply`, which fills the
    // source field.
    room.server_fee = room.serve_fee;
    room.call_time_gold_list = readUins(*data, "call_time_gold_list");
    room.call_time_diamond_list.clear();
    // Prizes are stored as sent, zeros included, and filtered when read. If two rows name the same
    // seat count, the later one replaces the earlier.
    for (const Message* row : pb::repeated(*data, "reward_list")) {
        SngReward reward{toInt(pb::getInt(*row, "seat_limit")), pb::getInt(*row, "first_gold"),
                         pb::getInt(*row, "second_gold"), pb::getInt(*row, "third_gold")};
        // A row is found by its seat count; one without cannot be found.
        if (reward.seat_limit) room.reward_list[*reward.seat_limit] = reward;
    }
}

RoomConfigPtr SNGDesk::roomInfoToWrite() {
    if (!sngRoomConfig) sngRoomConfig = std::make_shared<SngRoomConfig>();
    return sngRoomConfig;
}

// The fallback is a plain `RoomConfig` that is not kept, so it is fit for reading defaults but not
// for writing.
RoomConfigPtr SNGDesk::getRoomInfo() const {
    if (sngRoomConfig) return sngRoomConfig;
    return std::make_shared<RoomConfig>();
}

std::vector<std::optional<std::int64_t>> SNGDesk::getRoomRewardInfo() const {
    // An unknown seat limit gives an empty list here, the same answer as a seat count with no
    // prize row.
    if (!sngRoomConfig || !seat_limit) return {};
    auto row = sngRoomConfig->reward_list.find(*seat_limit);
    if (row == sngRoomConfig->reward_list.end()) return {};
    // The index is the place minus one, so gaps are kept. Prizes 500, 300, 0 give two entries,
    // whereas 500, 0, 100 give three with an empty one in the middle.
    std::vector<std::optional<std::int64_t>> places{
        paidPlace(row->second.first_gold), paidPlace(row->second.second_gold), paidPlace(row->second.third_gold)};
    // The list ends at the last paid place.
    while (!places.empty() && !places.back()) places.pop_back();
    return places;
}

// ---- answers of the table kind -----------------------------------------------------------------------

std::optional<std::int64_t> SNGDesk::getBigBlind() const {
    // The blind comes from the current level and not from the room configuration, because it
    // changes during the contest.
    auto blind = getDeskBlindInfo();
    return blind ? blind->big_blind : std::nullopt;
}

std::optional<std::int64_t> SNGDesk::getSmallBlind() const {
    auto blind = getDeskBlindInfo();
    return blind ? blind->small_blind : std::nullopt;
}

void SNGDesk::setUsersStatus(std::optional<int> s) {
    for (const auto& user : getUserList()) {
        // `updateMatchUserRank` counts losers by this status. Overwriting it for a player who is
        // out would lower the count and could reopen a finished contest.
        if (user->status != GC::USER_STATE_LOSE) user->status = s;
    }
}

std::optional<std::int64_t> SNGDesk::getViewUin() const {
    return _sng_desk_info ? _sng_desk_info->view_uin : std::nullopt;
}

std::optional<std::string> SNGDesk::getGameTypeName() const { return gameTypeText("game_type_name_sng"); }

// ---- blinds, places and the contest ----------------------------------------------------------------

void SNGDesk::updateBlindLevel(const Message* blind) {
    // A message without a contest part leaves the last known level standing.
    if (!blind || !_sng_desk_info) return;
    // If the part is there but has no `level`, this empty level still replaces the old one, and
    // both blinds then read as empty.
    BlindLevel level;
    if (const Message* lv = pb::getMessage(*blind, "level")) {
        level.level = toInt(pb::getInt(*lv, "level"));
        level.small_blind = pb::getInt(*lv, "small_blind");
        level.big_blind = pb::getInt(*lv, "big_blind");
    }
    _sng_desk_info->blind = level;
    _sng_desk_info->blind_raise_time = toInt(pb::getInt(*blind, "blind_raise_time"));
}

void SNGDesk::updateMatchUserRank(const Message*) {
    // Ranks are collected in a fresh map and moved in at the end, so players who have left the
    // list drop out. A player without a positive `game_rank` gets no entry but still counts as a
    // loser when his status says so.
    std::map<std::int64_t, MatchRankPtr> ranks;
    int losers = 0;
    for (const auto& user : getUserList()) {
        if (user->status == GC::USER_STATE_LOSE) ++losers;
        if (user->uin && user->game_rank.value_or(0) > 0) {
            auto rank = std::make_shared<MatchRank>();
            rank->rank = user->game_rank;
            ranks[*user->uin] = std::move(rank);
        }
    }
    // Every sit-and-go push runs this: the counts are a debug line, not an error.
    logd("ranks_count:" + std::to_string(ranks.size()) + " lose_num:" + std::to_string(losers), TAG);
    sng_result = std::move(ranks);
    // Without a seat limit of at least two the count of losers says nothing: a missing limit
    // would otherwise end the contest before anyone lost.
    const int limit = getMatchSeatLimit();
    // With six seats the contest ends at five losers, not at four. With a limit of 1 the second
    // test alone would be 0 >= 0, true with nobody out.
    is_game_over = limit >= 2 && losers >= limit - 1;
}

bool SNGDesk::isMatchGameStart() const { return _sng_desk_info && _sng_desk_info->contest_status == 1; }

MatchUserRank SNGDesk::getMatchUserRankByUin(std::optional<std::int64_t> uin) const {
    // Answers from the ranks of the last rebuild, whereas `getUserRankByUin` reads the player list
    // directly, so the two can differ until `updateMatchUserRank` runs again.
    if (!uin || !sng_result) return {};
    auto it = sng_result->find(*uin);
    if (it == sng_result->end()) return {};
    return {it->second->rank.value_or(-1), it->second};
}

int SNGDesk::getUserRankByUin(std::optional<std::int64_t> uin) const {
    auto user = getUserByUin(uin);
    return user ? user->game_rank.value_or(-1) : -1;
}

bool SNGDesk::getUserIsSeated(std::optional<std::int64_t> uin) const {
    auto user = getUserByUin(uin);
    return user && user->status != GC::USER_STATE_LOSE;
}

bool SNGDesk::isMatchUserLose(std::optional<std::int64_t> uin) const {
    auto user = getUserByUin(uin);
    if (!user || !user->status) {
        loge("isMatchUserLose: " + (uin ? std::to_string(*uin) : std::string("(none)")) +
                 (user ? " has no status" : " is not in the table list"),
             TAG);
        return true;
    }
    return *user->status == GC::USER_STATE_LOSE;
}

std::optional<int> SNGDesk::getBlindRaiseLeftTime() const {
    return _sng_desk_info ? _sng_desk_info->blind_raise_time : std::nullopt;
}

std::optional<int> SNGDesk::getBlindRaiseIntervalTime() const {
    return sngRoomConfig ? sngRoomConfig->raise_interval : std::nullopt;
}

std::optional<BlindLevel> SNGDesk::getDeskBlindInfo() const {
    return _sng_desk_info ? _sng_desk_info->blind : std::nullopt;
}

std::optional<int> SNGDesk::getCurrentBlindLevel() const {
    auto blind = getDeskBlindInfo();
    return blind ? blind->level : std::nullopt;
}

// ---- auto-play ---------------------------------------------------------------------------------------

void SNGDesk::updateAutoPlayState() {
    auto me = getUserByUin(myUin());
    if (!me) {
        loge("updateAutoPlayState: I am not in the table list; my auto-play stays", TAG);
        return;
    }
    // Being out wins over the player's own flag: a loser whose `auto_play` is still set gets false
    // here.
    isSelfAutoPlay = me->status != GC::USER_STATE_LOSE && me->auto_play.value_or(false);
}

void SNGDesk::setUserAutoPlayState(std::optional<std::int64_t> uin, bool on) {
    auto user = getUserByUin(uin);
    if (!user) return;
    user->auto_play = on;
    if (uin == myUin()) isSelfAutoPlay = on;
}

// ---- contest information -----------------------------------------------------------------------------

void SNGDesk::updateSNGameInfo(const Message* reply) {
    if (!reply) return;
    // The reply is read into a new object and swapped in when complete, so a holder of the earlier
    // pointer keeps an unchanged snapshot. Reward rows keep the order of the reply.
    auto info = std::make_shared<SngGameInfo>();
    sngGameInfoFields().apply(*reply, *info);
    for (const Message* row : pb::repeated(*reply, "rank_list")) {
        info->rankReward_list.push_back({toInt(pb::getInt(*row, "rank")), pb::getInt(*row, "reward")});
    }
    _sngameInfo = std::move(info);
}

}  // namespace rarov::cache
