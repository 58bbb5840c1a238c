// The desk model of a sit-and-go table (game type 51): blind levels with a raise clock, the
// sit-and-go room configuration with its prize table, final places, the end of the contest and
// auto-play. A sit-and-go has no buy-in range and no seat reservation.
//
// The tournament model derives from this one for its auto-play, loss and seating answers, but
// none of the sit-and-go records: those are made by `init()`, which the tournament replaces, and
// every operation that reads them is one the tournament overrides.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cache/desk/Desk.h"
#include "cache/desk/DeskModeRecords.h"

namespace rarov::cache {

class SNGDesk : public Desk {
public:
    static constexpr const char* TAG = "SNGDesk";

    SNGDesk(Passkey key, DeskContext context) : Desk(key, std::move(context)) {}

    // ---- the table kind's versions of desk operations -------------------------------------------
    void updateCacheByInput(const Message& msg) override;
    void updateCacheByStart(const Message& msg) override;
    void updateCacheByOver(const Message& msg) override;
    // The `sng_room_conf` of the enter push's `conf`.
    const Message* getRoomConfigData(const Message* conf) const override;
    // Builds `sngRoomConfig` anew; the record the desk made is not used.
    void updateRoomConfig(const Message* data, const RoomConfigPtr& record) override;
    RoomConfigPtr getRoomInfo() const override;
    std::optional<std::int64_t> getBigBlind() const override;
    std::optional<std::int64_t> getSmallBlind() const override;
    std::optional<std::int64_t> getRoomCarryMin() const override { return 0; }
    std::optional<std::int64_t> getRoomCarryMax() const override { return 0; }
    // A player who is out keeps his status.
    void setUsersStatus(std::optional<int> status) override;
    std::vector<std::optional<std::int64_t>> getRoomRewardInfo() const override;
    std::optional<std::int64_t> getViewUin() const override;
    std::optional<std::string> getGameTypeName() const override;
    bool CanOccupySeat() const override { return false; }
    bool isEventGame() const override { return true; }

    // ---- blinds, places and the contest ---------------------------------------------------------
    // Nothing without a record. The enter and start pushes pass their contest part; the
    // raise-blind push passes itself.
    virtual void updateBlindLevel(const Message* blind);
    // Rebuilds the final places and whether the contest is over from the table list. The
    // tournament's version reads the record it is given instead.
    virtual void updateMatchUserRank(const Message* withResult = nullptr);
    virtual bool isMatchGameOver() const { return is_game_over.value_or(false); }
    virtual bool isMatchGameStart() const;
    virtual MatchUserRank getMatchUserRankByUin(std::optional<std::int64_t> uin) const;
    // The listed player's `game_rank`; -1 when not listed or unranked.
    virtual int getUserRankByUin(std::optional<std::int64_t> uin) const;
    // Listed and not out.
    virtual bool getUserIsSeated(std::optional<std::int64_t> uin) const;
    // True also, with an error line, for a player who is not listed or has no status.
    bool isMatchUserLose(std::optional<std::int64_t> uin) const;
    int getMatchSeatLimit() const { return seat_limit.value_or(0); }
    virtual std::optional<int> getBlindRaiseLeftTime() const;
    virtual std::optional<int> getBlindRaiseIntervalTime() const;
    virtual std::optional<BlindLevel> getDeskBlindInfo() const;
    virtual std::optional<int> getCurrentBlindLevel() const;
    int getBlindLevel() const { return getCurrentBlindLevel().value_or(0); }
    virtual std::optional<int> getMatchStartLeftTime() const { return left_time; }

    // ---- auto-play --------------------------------------------------------------------------------
    // My flag from my record: on only while I am not out and my `auto_play` is set.
    void updateAutoPlayState();
    void setSelfAutoPlayState(std::optional<bool> v = std::nullopt) { isSelfAutoPlay = v; }
    bool getSelfAutoPlayState() const { return isSelfAutoPlay.value_or(false); }
    // A listed player's `auto_play`, and my flag when the player is me; nothing for others.
    void setUserAutoPlayState(std::optional<std::int64_t> uin, bool on);

    // ---- contest information ----------------------------------------------------------------------
    void updateSNGameInfo(const Message* reply);
    SngGameInfoPtr getSNGameInfo() const { return _sngameInfo; }

    // ---- fields (null or absent on a tournament desk) ---------------------------------------------
    SngDeskInfoPtr _sng_desk_info;
    SngRoomConfigPtr sngRoomConfig;
    // uin -> final place.
    std::optional<std::map<std::int64_t, MatchRankPtr>> sng_result;
    std::optional<bool> is_game_over;
    SngGameInfoPtr _sngameInfo;
    // Shared with the tournament.
    std::optional<bool> isSelfAutoPlay;

protected:
    // The sit-and-go construction: the desk's, then the contest record and an empty room
    // configuration.
    void init() override;
    RoomConfigPtr roomInfoToWrite() override;
    void initCMD() override;
    void initDialogCMD() override;
};

}  // namespace rarov::cache
