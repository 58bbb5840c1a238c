// The room's statistics as the last statistics reply or push of each table kind left them: who
// bought in and won or lost what, who watches, the settlement rows and the averages; and for
// sit-and-go and tournament tables the standings and the event's figures. A passive store: the
// table controllers write it from messages with return code 0, the statistics panels read it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/Pb.h"

namespace rarov {

// One player of the ordinary and Omaha statistics.
struct ProfitRow {
    std::optional<std::int64_t> uin;
    std::optional<std::int64_t> exchange_chips;  // chips bought in
    std::optional<std::int64_t> win_chips;       // net result, may be negative
    std::optional<std::string> nick;
    std::optional<bool> is_insurance;  // the insurance row, whose buy-in the panel leaves blank
    std::optional<std::string> portrait;
    std::optional<int> sex;
    std::optional<int> just_view;  // 0 seated, 1 spectator
    std::optional<int> status;     // a spectator's: 1 on line
    std::optional<std::string> openid;
    std::optional<int> rank;
    std::optional<std::int64_t> remain_chips;
};

struct SettlementRow {
    std::optional<std::int64_t> uin;
    std::optional<std::string> nick;
    std::optional<std::int64_t> settlement_chips;
    std::optional<std::int64_t> win_chips;
    std::optional<std::string> nick_index;  // shown after the name when not empty
    std::optional<std::string> openid;      // the remark store's key, when the row has one
};

// One player of a sit-and-go or tournament table, or of a tournament's ranking.
struct MatchPlayerRow {
    std::optional<std::int64_t> uin;
    std::optional<std::string> nick;
    std::optional<int> rank;  // 0: none
    std::optional<std::int64_t> remain_chips;
    std::optional<int> kill_num;
    std::optional<double> bb_num;  // stack in big blinds
    std::optional<std::string> openid;
    std::optional<int> sex;
};

// One spectator of a sit-and-go or tournament table.
struct SpectatorRow {
    std::optional<std::int64_t> uin;
    std::optional<std::string> nick;
    std::optional<std::string> portrait;
    std::optional<bool> is_online;
    std::optional<std::string> openid;
    std::optional<int> sex;
};

// The on-line and off-line spectator lists hold the rows of whichever reply filled them last:
// ordinary rows after an ordinary reply, spectator rows after a sit-and-go reply.
using ViewerRows = std::variant<std::vector<ProfitRow>, std::vector<SpectatorRow>>;

class Profit {
public:
    static constexpr const char* TAG = "Profit";
    // The rows kept of each list of a reply; the server's longer lists are cut there. Well above
    // what a room sees (a full table of spectators and everyone who left over a long session).
    static constexpr std::size_t kMaxRows = 5'000;
    // A tournament's ranking lists every entrant: as many as its panel can show.
    static constexpr std::size_t kMaxRankRows = 50'000;

    // Figures, each copied by name from the reply that carries it; absent until the first such
    // reply, and absent again after a reply of that kind that lacks it.
    std::optional<std::int64_t> round_count;
    std::optional<std::int64_t> average_time;  // whole seconds
    std::optional<std::int64_t> average_pot_chips;
    std::optional<std::string> uuid;  // sent back in the next ordinary or Omaha request
    std::optional<std::int64_t> remain_time;
    std::optional<std::int64_t> average_left_chips;
    std::optional<std::int64_t> signed_up_player_num;
    std::optional<std::int64_t> playing_player_num;
    std::optional<std::int64_t> total_chips;
    std::optional<std::int64_t> reward_chips;
    std::optional<std::int64_t> current_jackpot;
    std::optional<bool> is_participate_in;
    std::optional<std::int64_t> rank;  // mine; 0 or less: none yet
    std::optional<std::int64_t> rebuy_times;
    std::optional<std::int64_t> addon_times;
    std::optional<std::int64_t> running_time;  // seconds

    // An absent message changes nothing.
    void updateWithData(const pb::Message* msg);     // ordinary and Omaha tables
    void updateSNGWithData(const pb::Message* msg);  // sit-and-go
    void updateWitMTTData(const pb::Message* msg);   // tournament

    // The store's own lists, in the order of the reply that filled them.
    const std::vector<ProfitRow>& getNowList() const { return nowList; }
    const std::vector<ProfitRow>& getLeaveList() const { return leaveList; }
    const std::vector<ProfitRow>& getViewList() const { return viewList; }
    const ViewerRows& getOnlineViewList() const { return onlineViewList; }
    const ViewerRows& getLeaveViewList() const { return leaveViewList; }
    const std::vector<SettlementRow>& getSettlementList() const { return settlementList; }
    const std::vector<MatchPlayerRow>& getSNGInDeskList() const { return _sng_inDeskList; }
    const std::vector<MatchPlayerRow>& getMTTNowList() const { return _mtt_nowList; }
    const std::vector<MatchPlayerRow>& getMTTRankList() const { return _mtt_rankList; }
    const std::vector<SpectatorRow>& getMTTOnlineViewList() const { return _mtt_onlineViewList; }
    const std::vector<SpectatorRow>& getMTTleaveViewList() const { return _mtt_leaveViewList; }
    const std::optional<std::string>& getUUID() const { return uuid; }

private:
    static void fillSpectators(const pb::Message& msg, std::vector<SpectatorRow>& online,
                               std::vector<SpectatorRow>& offline);

    std::vector<ProfitRow> nowList;
    std::vector<ProfitRow> leaveList;
    std::vector<ProfitRow> viewList;
    ViewerRows onlineViewList;
    ViewerRows leaveViewList;
    std::vector<SettlementRow> settlementList;
    std::vector<MatchPlayerRow> _sng_inDeskList;
    std::vector<MatchPlayerRow> _mtt_nowList;
    std::vector<MatchPlayerRow> _mtt_rankList;
    std::vector<SpectatorRow> _mtt_onlineViewList;
    std::vector<SpectatorRow> _mtt_leaveViewList;
};

}  // namespace rarov
