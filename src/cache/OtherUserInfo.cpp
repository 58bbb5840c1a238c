/*
 * Copies a profile reply into a record and files it under the player's uin in a flat list. Writing
 * and reading both go through the same linear search, which keeps one record per uin. The remark
 * being edited is separate state that no profile write touches.
 */
#include "cache/OtherUserInfo.h"

#include "net/Pb.h"

namespace rarov::cache {

namespace {

const pb::CopyList<OtherProfile>& profileFields() {
    // Built on the first call and shared by later ones; a reply field without an entry here is not
    // copied by `apply`.
    static const pb::CopyList<OtherProfile> list{
        {"nick", &OtherProfile::nick},
        {"gold", &OtherProfile::gold},
        {"sex", &OtherProfile::sex},
        {"portrait", &OtherProfile::portrait},
        {"voice_url", &OtherProfile::voice_url},
        {"ruchi_ratio", &OtherProfile::ruchi_ratio},
        {"ruchi_win_ratio", &OtherProfile::ruchi_win_ratio},
        {"tanpai_ratio", &OtherProfile::tanpai_ratio},
        {"card_amount", &OtherProfile::card_amount},
        {"play_times", &OtherProfile::play_times},
        {"ruju_prob", &OtherProfile::ruju_prob},
        {"tanpai_prob", &OtherProfile::tanpai_prob},
        {"win_prob", &OtherProfile::win_prob},
        {"view_times", &OtherProfile::view_times},
        {"play_over_times", &OtherProfile::play_over_times},
        {"user_play_times", &OtherProfile::user_play_times},
    };
    return list;
}

const pb::CopyList<ProfileExpression>& expressionFields() {
    static const pb::CopyList<ProfileExpression> list{
        {"id", &ProfileExpression::id},
        {"price", &ProfileExpression::price},
    };
    return list;
}

}  // namespace

void OtherUserInfo::insertInfo(std::int64_t uin, const google::protobuf::Message* reply,
                               const std::optional<std::string>& openid) {
    if (!reply) return;
    OtherProfile p;
    profileFields().apply(*reply, p);
    p.max_history_cards = pb::repeatedInts32(*reply, "max_history_cards");
    for (const pb::Message* m : pb::repeated(*reply, "expressions")) {
        ProfileExpression e;
        expressionFields().apply(*m, e);
        p.expressions.push_back(e);
    }
    // The openid and the uin come from the caller and not from the reply.
    p.openid = openid;
    p.uin = uin;
    auto [found, at] = isExist(uin);
    if (found)
        userinfo_list[static_cast<std::size_t>(at)] = std::move(p);
    else
        userinfo_list.push_back(std::move(p));
}

std::pair<bool, int> OtherUserInfo::isExist(std::int64_t uin) const {
    for (std::size_t i = 0; i < userinfo_list.size(); ++i) {
        if (userinfo_list[i].uin == uin) return {true, static_cast<int>(i)};
    }
    return {false, -1};
}

// The pointer leads into the vector: an insert that appends may move the storage and leave it
// dangling, so it must not be held across `insertInfo`.
const OtherProfile* OtherUserInfo::getInfo(std::int64_t uin) const {
    auto [found, at] = isExist(uin);
    return found ? &userinfo_list[static_cast<std::size_t>(at)] : nullptr;
}

// All four parts are replaced together, so an absent argument clears the earlier value.
void OtherUserInfo::updateRemarkAndDesc(const std::optional<std::string>& name, const std::optional<std::string>& desc,
                                        const std::optional<std::string>& friendId, std::optional<std::int64_t> uin) {
    _remark = {name, desc, friendId, uin};
}

}  // namespace rarov::cache
