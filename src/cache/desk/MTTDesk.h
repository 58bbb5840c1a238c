// The desk model of a multi-table tournament table (game type 53): the contest status, blind
// levels with antes, each player's ante, rebuy and add-on state, event ranks, breaks and the
// tournament information.
//
// It is a sit-and-go desk for the auto-play, loss and seating answers it inherits, and nothing
// more: its construction, its command map and its enter, start and result updates run the plain
// desk versions directly, so no sit-and-go step runs here and no sit-and-go record is made.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "cache/desk/SNGDesk.h"

namespace rarov::cache {

class MTTDesk : public SNGDesk {
public:
    static constexpr const char* TAG = "MTTDesk";

    MTTDesk(Passkey key, DeskContext context) : SNGDesk(key, std::move(context)) {}

    // ---- the table kind's versions of desk operations -------------------------------------------
    void updateCacheByInput(const Message& msg) override;
    void updateCacheByStart(const Message& msg) override;
    void updateCacheByOver(const Message& msg) override;
    // The room configuration comes with the tournament part of my enter push instead.
    void updateRoomConfig(const Message*, const RoomConfigPtr&) override {}
    RoomConfigPtr getRoomInfo() const override { return mttRoomConfig; }
    // The ante of the current blind level; 0 without one.
    std::int64_t getPreviousBet() const override;
    std::int64_t getMustSpend() const override { return getPreviousBet(); }
    // The player's ante of this hand; 0 without one.
    std::int64_t getPreviousBetByUin(std::optional<std::int64_t> uin) const override;
    std::optional<std::int64_t> getViewUin() const override { return _mtt_desk_info->view_uin; }
    std::optional<std::string> getGameTypeName() const override;

    // ---- blinds, places and the contest ---------------------------------------------------------
    void updateBlindLevel(const Message* blind) override;
    // `mtt_result` holds only the `result` of the record given, when it has one.
    void updateMatchUserRank(const Message* withResult = nullptr) override;
    void updateContestStatus(std::optional<int> status);
    void updateContestDeskStatus(const Message* mtt);
    void updatePreviousBets(const Message& start);
    // Takes the status only when there is one.
    void updateStatus(std::optional<int> s);
    void updateContestStatusChanged(const Message& notice);
    void updateFinalResult(const Message& notice);
    void updateUserByOp(const Message& notice);
    void updateEnterTheMoney() { _mtt_desk_info->in_the_money = true; }
    // An empty rank list keeps the ranks there are.
    void updatEventRankInfo(const Message* notice);
    void updateMySelfRank(std::optional<int> rank);
    void updateMttRoomConfig(const Message* mttConf);
    void updateMTTGameInfo(const Message* reply);
    MttGameInfoPtr getMTTGameInfo() const { return mttGameInfo; }
    void updateMttMidRestInfo(const Message& notice);
    // Keeps the number when the notice has none.
    void setDeskNum(const Message* notice);
    std::optional<int> getDeskNum() const { return _mtt_desk_info->desk_num; }

    std::optional<std::int64_t> getEventId() const { return event_id; }
    std::optional<int> getContestStatus() const { return _mtt_desk_info->contest_status; }
    bool isMatchGameStart() const override { return _mtt_desk_info->is_game_start; }
    bool isMatchGameOver() const override { return _mtt_desk_info->is_game_over; }
    bool isMatchSyncStart() const { return _mtt_desk_info->is_sync_start; }
    bool isFinalTable() const { return _mtt_desk_info->is_final_table.value_or(false); }
    bool isInTheMoney() const { return _mtt_desk_info->in_the_money.value_or(false); }
    bool isMatchPrevFinal() const;
    bool isMatchFinal() const;
    MatchUserRank getMatchUserRankByUin(std::optional<std::int64_t> uin) const override;
    // The player's event rank; -1 when none.
    int getUserRankByUin(std::optional<std::int64_t> uin) const override;
    // Listed, out or not.
    bool getUserIsSeated(std::optional<std::int64_t> uin) const override;
    std::optional<int> getBlindRaiseLeftTime() const override { return _mtt_desk_info->blind_raise_time; }
    std::optional<int> getBlindRaiseIntervalTime() const override { return mttRoomConfig->raise_interval; }
    std::optional<BlindLevel> getDeskBlindInfo() const override { return _mtt_desk_info->blind; }
    std::optional<int> getMatchStartLeftTime() const override { return _mtt_desk_info->time_remain; }

    // ---- rebuys, add-ons, waits and breaks ----------------------------------------------------------
    std::optional<int> getRemainRebuyTimes() const { return _mtt_desk_info->remain_rebuy_times; }
    void setRemainRebuyTimes(std::optional<int> v = std::nullopt) { _mtt_desk_info->remain_rebuy_times = v; }
    std::optional<int> getRemainAddonTimes() const { return _mtt_desk_info->remain_addon_times; }
    void setRemainAddonTimes(std::optional<int> v = std::nullopt) { _mtt_desk_info->remain_addon_times = v; }
    std::optional<int> getRebuyAddonStatus() const { return _mtt_desk_info->rebuy_addon_status; }
    std::optional<int> getRebuyAddonRemainTime() const { return _mtt_desk_info->rebuy_addon_remain_time; }
    std::optional<int> getRebuyRevive() const { return mttRoomConfig->rebuy_revive; }
    std::optional<int> getAddonRevive() const { return mttRoomConfig->addon_revive; }
    void setLoseRebuyAddon(std::optional<int> v = std::nullopt) { _mtt_desk_info->lose_rebuy_addon = v; }
    bool getIsLoseRebuyAddon() const { return _mtt_desk_info->lose_rebuy_addon == 1; }
    void setRankWait(std::optional<int> v = std::nullopt) { _mtt_desk_info->rank_wait = v; }
    std::optional<int> getRankWait() const { return _mtt_desk_info->rank_wait; }
    bool isRankWait() const { return _mtt_desk_info->rank_wait == 1; }
    int getMttMidRestTime() const { return _mtt_desk_info->rest_remain_time.value_or(0); }
    bool getIsEventOver() const { return is_event_over.value_or(false); }

    // ---- fields ---------------------------------------------------------------------------------------
    std::optional<std::int64_t> event_id;
    MttDeskInfoPtr _mtt_desk_info;
    MttRoomConfigPtr mttRoomConfig;
    // At most one entry: my final result.
    std::map<std::int64_t, MttResultPtr> mtt_result;
    // uin -> current event rank.
    std::map<std::int64_t, MttRankInfo> mtt_rank_info_list;
    std::optional<bool> is_event_over = false;
    MttGameInfoPtr mttGameInfo;
    // Server time of the last event-status notice.
    std::optional<std::int64_t> curr_timestamp;

protected:
    // The desk's construction and then the tournament's own records, never the sit-and-go one.
    void init() override;
    RoomConfigPtr roomInfoToWrite() override;
    // The desk's map with the tournament's numbers, never the sit-and-go replacements.
    void initCMD() override;
    void initGameOperateCMD() override;
    void initDialogCMD() override;
    void initFriendCMD() override;
};

}  // namespace rarov::cache
