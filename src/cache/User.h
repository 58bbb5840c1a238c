// The logged-in player record held as `Cache.user`: filled by the login reply, refreshed by the
// player's own profile reply, plus a few client fields other parts of the module keep here.
// (The seat widget of the same name is a different class outside this namespace.)
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/Seat.h"

namespace google::protobuf {
class Message;
}

namespace rarov::cache {

// The hot-update order of a login.
struct PatchUpdate {
    std::optional<int> patch_status;
    std::optional<std::string> patch_url_prefix;
    std::optional<std::string> patch_file_list;
    std::optional<std::string> patch_md5sum;
    std::optional<std::string> update_prompt;
    std::optional<int> update_type;
    std::optional<std::string> zip_url;
    std::optional<std::string> md5sum_url;
    std::optional<std::int64_t> file_size;
};

// A gift the player sent.
struct SendGift {
    std::optional<std::int64_t> price;
    std::optional<std::string> name;
    std::optional<int> id;
};

// A gift the player holds.
struct Gift {
    std::optional<int> id;
    std::optional<int> num;
    std::optional<std::string> name;
    std::optional<std::int64_t> price;
    std::optional<int> remain;
    // The server's category + 1, so the first category is 1.
    std::optional<int> category;
};

class User {
public:
    static constexpr const char* TAG = "User";

    // Login fields; a field the reply lacks is absent.
    std::optional<std::int64_t> uin;
    std::optional<std::string> key;  // the login key: never logged
    std::optional<std::string> nick;
    std::optional<int> sex;
    std::optional<std::int64_t> gold;
    std::optional<int> win;
    std::optional<int> lose;
    std::optional<int> day;
    std::optional<int> title;
    std::optional<int> vip_level;
    std::optional<int> got_day_reward;
    std::optional<int> got_vip_day_reward;
    std::optional<int> recharged;
    std::optional<int> view_times;
    std::optional<int> play_over_times;
    std::optional<int> play_times;
    std::optional<std::int64_t> max_history_win_chips;
    std::optional<int> level;
    std::optional<int> beauty;
    std::optional<int> got_beauty_day_reward;
    std::optional<int> got_beauty_rank_week_reward;
    std::optional<int> last_week_beauty_rank;
    std::optional<std::string> invite_code;
    std::optional<int> online;
    // Above 0: the login brings the player back to a room he was in.
    std::optional<std::int64_t> old_roomid;
    std::optional<int> room_type;
    std::optional<int> account_bind_status;
    std::optional<int> remain_times;
    std::optional<std::int64_t> score;
    std::optional<int> pokerface;
    std::optional<std::string> portrait;
    std::optional<std::int64_t> card_amount;
    std::optional<std::int64_t> diamond_amount;

    // Fields only the profile reply carries.
    std::optional<int> is_beauty;
    std::optional<int> is_collect_player;
    std::optional<int> is_be_collected_player;
    std::optional<double> ruju_prob;
    std::optional<double> tanpai_prob;
    std::optional<double> win_prob;
    std::optional<int> decoration;
    std::optional<int> vip_days;
    std::optional<int> hiding;

    // Absent when the last login reply carried no order.
    std::optional<PatchUpdate> patch_update;
    // The best hand so far, as card values.
    std::vector<int> max_history_cards;
    // In reply order.
    std::vector<SendGift> send_gifts;
    // By gift id, so iteration runs from the lowest id (id 0 first).
    std::map<int, Gift> gifts;

    // Client fields.
    // Host account token and openid of the last successful login.
    std::optional<std::string> pre_access_token;
    std::optional<std::string> pre_openid;
    // True while the table is rebuilt after a desk re-query.
    bool come_back = false;
    // The seat id shown at place 1, from which the table view turns the seats
    // (seats::placeOf); absent until the view first places the seats.
    std::optional<SeatId> meIndex;

    // From the login reply; nothing without one.
    void updateCacheByLogin(const google::protobuf::Message* reply);
    // From a profile reply; nothing unless it is about the stored player.
    void updateCacheByUseInfo(const google::protobuf::Message* reply, std::optional<std::int64_t> uin);

    bool isVip() const { return vip_days && *vip_days > 0; }
    bool isHiding() const { return isVip() && hiding == 1; }
};

}  // namespace rarov::cache
