// The records of the sit-and-go and tournament desk models: blind levels, the contest record of
// each kind, their room configurations, final places and the contest information replies.
// Members keep the server's field names; an absent member is one the server did not send.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cache/desk/DeskRecords.h"

namespace rarov::cache {

// A blind level. A sit-and-go level has the blinds only; a tournament level adds the ante
// (`must_spend`) and the rebuy and add-on offers of the level.
struct BlindLevel {
    std::optional<int> level;
    std::optional<std::int64_t> small_blind;
    std::optional<std::int64_t> big_blind;
    std::optional<std::int64_t> must_spend;
    std::optional<int> rebuy;
    std::optional<int> addon;
};

// A final place. The tournament's record carries what the place paid.
struct MatchRank {
    virtual ~MatchRank() = default;
    std::optional<int> rank;
};
using MatchRankPtr = std::shared_ptr<MatchRank>;

// A player's final place and its record; the place is -1 and the record null when there is none.
struct MatchUserRank {
    int rank = -1;
    MatchRankPtr record;
};

struct RankReward {
    std::optional<int> rank;
    std::optional<std::int64_t> reward;
};

// ---- sit-and-go ------------------------------------------------------------------------------------

struct SngDeskInfo {
    // The player whose seat a spectator follows; 0 when none.
    std::optional<std::int64_t> view_uin = 0;
    // 1: the contest has started.
    std::optional<int> contest_status;
    std::optional<int> entry_cost_type;
    std::optional<BlindLevel> blind;
    // Seconds until the blinds rise.
    std::optional<int> blind_raise_time;
};
using SngDeskInfoPtr = std::shared_ptr<SngDeskInfo>;

struct SngReward {
    std::optional<int> seat_limit;
    std::optional<std::int64_t> first_gold;
    std::optional<std::int64_t> second_gold;
    std::optional<std::int64_t> third_gold;
};

// The sit-and-go room configuration. The buy-in and blind members of the base stay empty: the
// blinds come from the blind level and a sit-and-go has no buy-in range.
struct SngRoomConfig : RoomConfig {
    std::optional<std::int64_t> room_id;
    std::optional<std::int64_t> entry_fee;
    std::optional<std::int64_t> serve_fee;
    // The same value as `serve_fee`, under the name the tournament uses.
    std::optional<std::int64_t> server_fee;
    std::optional<std::int64_t> init_chips;
    // Seconds between blind raises.
    std::optional<int> raise_interval;
    std::optional<std::int64_t> cost_card;
    std::optional<std::int64_t> cost_diamond;
    // Prize rows by seat count.
    std::map<int, SngReward> reward_list;
};
using SngRoomConfigPtr = std::shared_ptr<SngRoomConfig>;

// The contest information of the sit-and-go information reply.
struct SngGameInfo {
    std::optional<std::string> name;
    std::optional<int> playing_player_num;
    std::optional<int> signed_up_player_num;
    std::optional<std::int64_t> entry_fee;
    std::optional<std::int64_t> server_fee;
    std::optional<std::int64_t> init_chips;
    std::optional<int> raise_interval;
    std::optional<int> desk_num;
    std::optional<int> desk_player_number;
    std::optional<std::int64_t> pass_time;
    std::optional<std::int64_t> total_pool;
    std::optional<int> winners_num;
    std::optional<int> cur_desk_num;
    std::optional<int> restrict_gps_ip;
    std::vector<RankReward> rankReward_list;
};
using SngGameInfoPtr = std::shared_ptr<SngGameInfo>;

// ---- tournament ------------------------------------------------------------------------------------

struct MttDeskInfo {
    std::optional<std::int64_t> view_uin = 0;
    // `MTT_CONTEST_STATUS`, and the flags derived from it.
    std::optional<int> contest_status;
    bool is_game_start = false;
    bool is_sync_start = false;
    bool is_game_over = false;
    std::optional<bool> is_final_table;
    std::optional<bool> in_the_money;
    std::optional<BlindLevel> blind;
    std::optional<int> blind_raise_time;
    // uin -> the ante posted this hand.
    std::map<std::int64_t, std::int64_t> previousBets;
    std::optional<int> remain_rebuy_times;
    std::optional<int> remain_addon_times;
    std::optional<int> rebuy_addon_status;
    std::optional<int> rebuy_addon_remain_time;
    std::optional<int> lose_rebuy_addon;
    std::optional<int> rank_wait;
    // The table's number in the event.
    std::optional<int> desk_num;
    // Seconds until the event starts.
    std::optional<int> time_remain;
    // The mid-event break.
    std::optional<int> rest_remain_time;
    std::optional<int> on_rest;
    // 1 after my final result.
    std::optional<int> is_lose;
};
using MttDeskInfoPtr = std::shared_ptr<MttDeskInfo>;

struct MttRoomConfig : RoomConfig {
    std::optional<std::int64_t> init_chips;
    std::optional<std::int64_t> entry_fee;
    std::optional<std::int64_t> server_fee;
    std::optional<int> raise_interval;
    std::optional<int> stop_enroll_level;
    std::optional<int> player_min;
    std::optional<int> player_max;
    std::optional<int> max_rebuy_times;
    std::optional<std::int64_t> rebuy_gold;
    std::optional<std::int64_t> rebuy_chips;
    std::optional<std::int64_t> addon_gold;
    std::optional<std::int64_t> addon_chips;
    std::optional<int> max_addon_times;
    // Seconds a rebuy or add-on is offered after busting.
    std::optional<int> rebuy_revive;
    std::optional<int> addon_revive;
    std::optional<int> is_halftime;
    std::optional<std::int64_t> begin_time;
    std::optional<int> entry_cost_type;
    std::optional<int> rebuy_cost_type;
    std::optional<int> addon_cost_type;
    std::optional<int> ticket_num;
    std::optional<int> is_official;
};
using MttRoomConfigPtr = std::shared_ptr<MttRoomConfig>;

// My final place in a tournament and what it paid.
struct MttResult : MatchRank {
    std::optional<std::int64_t> uin;
    std::optional<std::int64_t> coin;
    std::optional<std::int64_t> jifen;
    std::optional<std::int64_t> coupon_id;
    std::optional<std::string> coupon_name;
    std::optional<int> coupon_num;
    std::optional<std::int64_t> ticket_id;
    std::optional<std::string> ticket_name;
    std::optional<int> ticket_num;
    std::optional<int> is_bubble_reward;
    std::optional<double> float_ratio;
    // 2 for a woman, else 1.
    int sex = 1;
    bool can_share = false;
    std::optional<int> is_winner;
    std::optional<std::string> desc;
    std::optional<int> reward_type;
    // From the player's record in the table list; empty when the player is not listed.
    std::string portrait;
    std::string nick;
};
using MttResultPtr = std::shared_ptr<MttResult>;

struct MttRankInfo {
    std::optional<std::int64_t> uin;
    std::optional<int> rank;
    std::optional<int> total;
};

struct MttManager {
    std::optional<std::string> openid;
    std::optional<std::string> nick;
};

// The tournament information of the information reply.
struct MttGameInfo {
    std::optional<std::string> name;
    std::optional<int> player_curr_num;
    std::optional<int> player_max;
    std::optional<std::int64_t> entry_fee;
    std::optional<std::int64_t> server_fee;
    std::optional<std::int64_t> init_chips;
    std::optional<int> raise_interval;
    std::optional<int> desk_num;
    std::optional<int> desk_player_number;
    std::optional<int> stop_enroll_level;
    std::optional<int> rebuy_times;
    std::optional<int> addon_times;
    std::optional<int> has_half_time;
    std::optional<int> is_hunter;
    std::optional<std::int64_t> pass_time;
    std::optional<std::int64_t> total_pool;
    std::optional<int> winners_num;
    std::optional<int> cur_desk_num;
    std::optional<int> total_rebuy_times;
    std::optional<int> total_addon_times;
    std::optional<std::int64_t> reward_base;
    std::optional<std::int64_t> margin;
    std::optional<std::string> event_desc;
    std::optional<std::int64_t> current_pool;
    std::optional<int> enroll_num;
    std::optional<int> participate_num;
    // Which of the two blind schedules applies.
    std::optional<int> blind_conf_num;
    std::vector<RankReward> rank_list;
    std::vector<MttManager> manager_list;
};
using MttGameInfoPtr = std::shared_ptr<MttGameInfo>;

}  // namespace rarov::cache
