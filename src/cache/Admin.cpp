/*
 * Turns permission replies into two separate stores: a member list that a list reply replaces, and
 * a map by openid that collects single members' flags. Static field lists, pairing a reply's field
 * name with a struct member, do the copying for both. Nothing passes from one store to the other,
 * so flags updated in the map don't show in the list.
 */
#include "cache/Admin.h"

#include "net/Pb.h"

namespace rarov::cache {

namespace {

const pb::CopyList<AdminMember>& memberFields() {
    static const pb::CopyList<AdminMember> list{
        {"nick", &AdminMember::nick},     {"openid", &AdminMember::openid}, {"chat", &AdminMember::chat},
        {"sit", &AdminMember::sit},       {"enter", &AdminMember::enter},   {"portrait", &AdminMember::portrait},
        {"status", &AdminMember::status},
    };
    return list;
}

const pb::CopyList<MemberPerms>& permFields() {
    static const pb::CopyList<MemberPerms> list{
        {"chat", &MemberPerms::chat},
        {"sit", &MemberPerms::sit},
        {"enter", &MemberPerms::enter},
    };
    return list;
}

}  // namespace

void Admin::updateAdminList(const google::protobuf::Message* reply) {
    // Emptied before the null check, so a missing reply leaves no members, whereas updateOne then
    // keeps what it has.
    adminModel = AdminList{};
    if (!reply) return;
    for (const pb::Message* m : pb::repeated(*reply, "user_perms")) {
        AdminMember member;
        memberFields().apply(*m, member);
        adminModel.user_perms.push_back(std::move(member));
    }
}

void Admin::updateOne(const std::optional<std::string>& openid, const google::protobuf::Message* reply) {
    if (!openid || !reply) return;
    // Starts from an empty record, so a reply without `user_perms` overwrites earlier flags with
    // absent ones.
    AdminOne one;
    if (const pb::Message* perms = pb::getMessage(*reply, "user_perms")) permFields().apply(*perms, one.user_perms);
    adminOneModel[*openid] = one;
}

const AdminOne* Admin::getOneByOpenId(const std::optional<std::string>& openid) const {
    if (!openid) return nullptr;
    auto it = adminOneModel.find(*openid);
    return it == adminOneModel.end() ? nullptr : &it->second;
}

}  // namespace rarov::cache
