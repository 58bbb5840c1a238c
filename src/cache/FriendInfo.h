// Remark names the player gave other players in the host app, and the friend lists, held as
// `Cache.FriendInfo`.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/ErrorOr.h"

namespace google::protobuf {
class Message;
}

namespace rarov {
class GameEvent;
}

namespace rarov::cache {

struct FriendOnlineInfo {
    std::optional<int> status;
    std::optional<std::int64_t> desk_id;
    std::optional<std::int64_t> room_id;
    std::optional<std::string> desc;
    std::optional<std::int64_t> last_online_time;
    std::optional<std::string> ip;
    std::optional<int> port;
    std::optional<int> room_type;
};

struct FriendItem {
    std::optional<std::string> nick;
    std::optional<std::int64_t> uin;
    std::optional<int> title;
    std::optional<int> win;
    std::optional<int> lose;
    std::optional<int> sex;
    std::optional<std::int64_t> gold;
    std::optional<int> send_gift_flag;
    std::optional<int> vip_days;
    std::optional<std::string> portrait;
    std::optional<FriendOnlineInfo> online_info;
};

struct FriendMessageItem {
    std::optional<std::int64_t> uin;
    std::optional<std::string> nick;
    std::optional<std::int64_t> gold;
    std::optional<int> status;
    std::optional<int> sex;
    std::optional<int> gift_id;
    std::optional<int> vip_days;
    std::optional<std::string> portrait;
    std::optional<FriendOnlineInfo> online_info;
};

struct FriendRequestItem {
    std::optional<std::int64_t> uin;
    std::optional<std::string> nick;
    std::optional<int> gift_id;
    std::optional<std::int64_t> gift_gold;
    std::optional<int> sex;
    std::optional<int> vip_days;
    std::optional<std::string> portrait;
};

struct OnlineFriendItem {
    std::optional<std::int64_t> desk_id;
    std::optional<int> sex;
    std::optional<std::string> nick;
    std::optional<std::int64_t> uin;
    std::optional<std::int64_t> gold;
    std::optional<std::string> portrait;
    std::optional<std::string> openid;

    bool operator==(const OnlineFriendItem&) const = default;
};

template <class Item>
struct FriendSlot {
    std::vector<Item> list;
    int number = 0;  // entries in the list
};

// The argument of REFRESH_FRIEND_LISTVIEW.
struct RefreshFriendListArgs {
    int chooice = 1;
};

class FriendInfo {
public:
    static constexpr const char* TAG = "FriendInfo";

    // The bus on which a friend-list update is announced.
    explicit FriendInfo(GameEvent& bus) : _bus(bus) {}

    // From the player's own enter notice: the notice's `remark_map` (a JSON object from openid to
    // remark name) replaces the map; missing or broken JSON leaves it empty.
    void createRemarkMap(const google::protobuf::Message* notice);
    // The remark names of a `remark_map` text; the reason when it is not a JSON object. Entries
    // whose name is not a text are left out.
    static eng::ErrorOr<std::map<std::string, std::string>> readRemarkMap(std::string_view json);
    // The remark name, or "" when there is none.
    std::string getRemarkByOpenid(const std::optional<std::string>& openid) const;
    // Nothing unless both are given.
    void updateRemarkMap(const std::optional<std::string>& openid, const std::optional<std::string>& name);

    // Slots 1 to 3 from a friend-list reply, then REFRESH_FRIEND_LISTVIEW {chooice 1}.
    void updateFriendList(const google::protobuf::Message* reply);
    // Slot 4 from an online-friend reply; empty without one.
    void updateOnLineFriendList(const google::protobuf::Message* reply);

    // Both present and equal in the seven online-friend fields.
    static bool isItemSame(const OnlineFriendItem* a, const OnlineFriendItem* b);
    // Both non-empty, of one length, and every uin of `a` found in `b` with an equal record.
    static bool isOnLineFriendListSame(const std::vector<OnlineFriendItem>& a, const std::vector<OnlineFriendItem>& b);

    std::map<std::string, std::string> remarkMap;
    FriendSlot<FriendItem> friends;               // slot 1
    FriendSlot<FriendMessageItem> messages;       // slot 2
    FriendSlot<FriendRequestItem> requests;       // slot 3
    std::vector<OnlineFriendItem> onlineFriends;  // slot 4

private:
    GameEvent& _bus;
};

}  // namespace rarov::cache
