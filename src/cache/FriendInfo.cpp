/*
 * Keeps the remark names by openid and the player's friend lists. An enter notice rebuilds the
 * names from JSON text, and single renames then patch the map until the next notice. Friend
 * replies pass through copyItems with one field list for each item type. The first three lists are
 * replaced together and announced on the bus, while the online list is replaced without an event;
 * the comparison functions tell whether two online lists match.
 */
#include "cache/FriendInfo.h"

#include "common/ET.h"
#include "framework/Zt.h"
#include "framework/event/GameEvent.h"
#include "framework/log/Log.h"
#include "net/Pb.h"

namespace rarov::cache {

namespace {

const pb::CopyList<FriendOnlineInfo>& onlineInfoFields() {
    static const pb::CopyList<FriendOnlineInfo> list{
        {"status", &FriendOnlineInfo::status},
        {"desk_id", &FriendOnlineInfo::desk_id},
        {"room_id", &FriendOnlineInfo::room_id},
        {"desc", &FriendOnlineInfo::desc},
        {"last_online_time", &FriendOnlineInfo::last_online_time},
        {"ip", &FriendOnlineInfo::ip},
        {"port", &FriendOnlineInfo::port},
        {"room_type", &FriendOnlineInfo::room_type},
    };
    return list;
}

// `online_info` has no row here because it is a nested message, which copyItems fills itself. A
// new plain field needs both a struct member and a row in this list.
const pb::CopyList<FriendItem>& friendFields() {
    static const pb::CopyList<FriendItem> list{
        {"nick", &FriendItem::nick},         {"uin", &FriendItem::uin},
        {"title", &FriendItem::title},       {"win", &FriendItem::win},
        {"lose", &FriendItem::lose},         {"sex", &FriendItem::sex},
        {"gold", &FriendItem::gold},         {"send_gift_flag", &FriendItem::send_gift_flag},
        {"vip_days", &FriendItem::vip_days}, {"portrait", &FriendItem::portrait},
    };
    return list;
}

const pb::CopyList<FriendMessageItem>& messageFields() {
    static const pb::CopyList<FriendMessageItem> list{
        {"uin", &FriendMessageItem::uin},           {"nick", &FriendMessageItem::nick},
        {"gold", &FriendMessageItem::gold},         {"status", &FriendMessageItem::status},
        {"sex", &FriendMessageItem::sex},           {"gift_id", &FriendMessageItem::gift_id},
        {"vip_days", &FriendMessageItem::vip_days}, {"portrait", &FriendMessageItem::portrait},
    };
    return list;
}

const pb::CopyList<FriendRequestItem>& requestFields() {
    static const pb::CopyList<FriendRequestItem> list{
        {"uin", &FriendRequestItem::uin},           {"nick", &FriendRequestItem::nick},
        {"gift_id", &FriendRequestItem::gift_id},   {"gift_gold", &FriendRequestItem::gift_gold},
        {"sex", &FriendRequestItem::sex},           {"vip_days", &FriendRequestItem::vip_days},
        {"portrait", &FriendRequestItem::portrait},
    };
    return list;
}

// Covers the same seven fields that the item's equality compares. A member without a row here
// would stay absent in each copied item, and the comparison would miss its changes.
const pb::CopyList<OnlineFriendItem>& onlineFriendFields() {
    static const pb::CopyList<OnlineFriendItem> list{
        {"desk_id", &OnlineFriendItem::desk_id}, {"sex", &OnlineFriendItem::sex},
        {"nick", &OnlineFriendItem::nick},       {"uin", &OnlineFriendItem::uin},
        {"gold", &OnlineFriendItem::gold},       {"portrait", &OnlineFriendItem::portrait},
        {"openid", &OnlineFriendItem::openid},
    };
    return list;
}

// One list of a reply, each element copied by its field list and, where the item has one, with
// its nested online record.
template <class Item>
std::vector<Item> copyItems(const pb::Message* reply, const char* name, const pb::CopyList<Item>& fields) {
    // Without a reply the result is an empty list, so callers that assign it drop their old
    // entries.
    std::vector<Item> items;
    if (!reply) return items;
    for (const pb::Message* m : pb::repeated(*reply, name)) {
        Item item;
        fields.apply(*m, item);
        // Decided at compile time: friend and message items have the member, request and online
        // items don't. A plain `if` would not compile for the latter two.
        if constexpr (requires { item.online_info; }) {
            // With no nested record in the reply, `online_info` stays absent, which differs from a
            // record whose fields are absent.
            if (const pb::Message* info = pb::getMessage(*m, "online_info")) {
                FriendOnlineInfo o;
                onlineInfoFields().apply(*info, o);
                item.online_info = o;
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

template <class Item>
FriendSlot<Item> slotOf(const pb::Message* reply, const char* name, const pb::CopyList<Item>& fields) {
    FriendSlot<Item> slot{copyItems(reply, name, fields), 0};
    // Counted from the rows actually copied, not read from the reply. Code that changes the list
    // later must update the number too.
    slot.number = static_cast<int>(slot.list.size());
    return slot;
}

}  // namespace

void FriendInfo::createRemarkMap(const google::protobuf::Message* notice) {
    // Cleared before anything is read, so the early returns below can't leave names from an
    // earlier notice.
    remarkMap.clear();
    auto text = notice ? pb::getString(*notice, "remark_map") : std::nullopt;
    if (!text) {
        logd("no remark names in the enter notice", TAG);
        return;
    }
    auto names = readRemarkMap(*text);
    if (!names) {
        logw("remark names not read (" + names.error().reason + "); none kept", TAG);
        return;
    }
    remarkMap = std::move(*names);
    // Names are the player's private notes: only their count goes to the log.
    logd("remark names kept: " + std::to_string(remarkMap.size()), TAG);
}

eng::ErrorOr<std::map<std::string, std::string>> FriendInfo::readRemarkMap(std::string_view json) {
    auto decoded = ZtJson::decode(json);
    if (!decoded) return eng::fail("not JSON");
    // An array or a bare text is valid JSON too, but has no openid keys to read.
    if (!decoded->is_object()) return eng::fail("not a JSON object");
    std::map<std::string, std::string> names;
    for (const auto& [openid, name] : decoded->items()) {
        // One bad entry doesn't spoil the rest: {"a":"Bo","b":5} gives just a = "Bo".
        if (name.is_string()) names[openid] = name.get<std::string>();
    }
    return names;
}

// An openid without an entry and one with an empty remark both give "", so callers can't tell them
// apart.
std::string FriendInfo::getRemarkByOpenid(const std::optional<std::string>& openid) const {
    if (!openid) return "";
    auto it = remarkMap.find(*openid);
    return it == remarkMap.end() ? "" : it->second;
}

void FriendInfo::updateRemarkMap(const std::optional<std::string>& openid, const std::optional<std::string>& name) {
    if (!openid || !name) return;
    // Adds or overwrites. An empty name is stored as an entry and not erased, though it reads back
    // like no remark.
    remarkMap[*openid] = *name;
}

void FriendInfo::updateFriendList(const google::protobuf::Message* reply) {
    // A null reply empties all three slots, and the event below is still sent.
    friends = slotOf(reply, "friends", friendFields());
    messages = slotOf(reply, "messages", messageFields());
    requests = slotOf(reply, "requests", requestFields());
    // Comes last, so a listener that reads the slots finds all three already replaced.
    _bus.dispatch<ET::REFRESH_FRIEND_LISTVIEW>(RefreshFriendListArgs{1});
}

void FriendInfo::updateOnLineFriendList(const google::protobuf::Message* reply) {
    onlineFriends = copyItems(reply, "friends", onlineFriendFields());
}

// Two null pointers are not the same. Fields that are absent on both sides do count as equal.
bool FriendInfo::isItemSame(const OnlineFriendItem* a, const OnlineFriendItem* b) { return a && b && *a == *b; }

bool FriendInfo::isOnLineFriendListSame(const std::vector<OnlineFriendItem>& a,
                                        const std::vector<OnlineFriendItem>& b) {
    // Two empty lists therefore count as different, not as unchanged.
    if (a.empty() || b.empty() || a.size() != b.size()) return false;
    for (const OnlineFriendItem& x : a) {
        const OnlineFriendItem* match = nullptr;
        for (const OnlineFriendItem& y : b) {
            // Rows are paired by uin, so order doesn't matter: uins 1, 2 match 2, 1 if the records
            // are equal. As the lengths are equal, searching from `a` alone is enough when the
            // uins are distinct.
            if (y.uin == x.uin) {
                match = &y;
                break;
            }
        }
        // `match` is still null when the uin wasn't found, which isItemSame turns into false.
        if (!isItemSame(&x, match)) return false;
    }
    return true;
}

}  // namespace rarov::cache
