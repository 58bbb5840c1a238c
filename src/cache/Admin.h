// The room's member permissions for the room owner's dialogs, held as `Cache.admin`. A failed
// permission request leaves what is stored, so the dialogs show the last good list.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace google::protobuf {
class Message;
}

namespace rarov::cache {

// One member of the room; the flags are 1 when granted.
struct AdminMember {
    std::optional<std::string> nick;
    std::optional<std::string> openid;
    std::optional<int> chat;
    std::optional<int> sit;
    std::optional<int> enter;
    std::optional<std::string> portrait;
    std::optional<int> status;
};

struct AdminList {
    std::vector<AdminMember> user_perms;
};

struct MemberPerms {
    std::optional<int> chat;
    std::optional<int> sit;
    std::optional<int> enter;
};

struct AdminOne {
    MemberPerms user_perms;
};

class Admin {
public:
    static constexpr const char* TAG = "Admin";

    // Replaces the member list by the reply's; empty without a reply.
    void updateAdminList(const google::protobuf::Message* reply);
    const AdminList& getAdminList() const { return adminModel; }
    // One member's flags under the openid; nothing unless both are given.
    void updateOne(const std::optional<std::string>& openid, const google::protobuf::Message* reply);
    const AdminOne* getOneByOpenId(const std::optional<std::string>& openid) const;

    AdminList adminModel;
    std::map<std::string, AdminOne> adminOneModel;
};

}  // namespace rarov::cache
