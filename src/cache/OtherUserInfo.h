// Profiles of other players, one per uin in order of first insertion, and the remark edit under
// way, held as `Cache.otherUserInfos`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace google::protobuf {
class Message;
}

namespace rarov::cache {

struct ProfileExpression {
    std::optional<int> id;
    std::optional<std::int64_t> price;
};

// What a cached profile keeps of a profile reply.
struct OtherProfile {
    std::optional<std::string> nick;
    std::optional<std::int64_t> gold;
    std::optional<int> sex;
    std::optional<std::string> portrait;
    std::optional<std::string> voice_url;
    std::optional<double> ruchi_ratio;
    std::optional<double> ruchi_win_ratio;
    std::optional<double> tanpai_ratio;
    std::optional<std::int64_t> card_amount;
    std::optional<int> play_times;
    std::optional<double> ruju_prob;
    std::optional<double> tanpai_prob;
    std::optional<double> win_prob;
    std::optional<int> view_times;
    std::optional<int> play_over_times;
    std::optional<int> user_play_times;
    std::vector<int> max_history_cards;
    std::vector<ProfileExpression> expressions;
    std::optional<std::string> openid;
    std::optional<std::int64_t> uin;
};

// The remark name being changed in the host app, and for whom.
struct PendingRemark {
    std::optional<std::string> remarkName;
    std::optional<std::string> remarkDesc;
    std::optional<std::string> friendId;  // the player's openid
    std::optional<std::int64_t> remarkUin;
};

class OtherUserInfo {
public:
    static constexpr const char* TAG = "OtherUserInfo";

    // Replaces the uin's record whole, where it stands, or appends one; nothing without a reply.
    // Without an openid the new record has none, even if the old one had.
    void insertInfo(std::int64_t uin, const google::protobuf::Message* reply,
                    const std::optional<std::string>& openid = std::nullopt);
    // Whether the uin has a record, and its position in the list (-1 when none).
    std::pair<bool, int> isExist(std::int64_t uin) const;
    const OtherProfile* getInfo(std::int64_t uin) const;
    std::vector<OtherProfile> getAllInfo() const { return userinfo_list; }

    void updateRemarkAndDesc(const std::optional<std::string>& name, const std::optional<std::string>& desc,
                             const std::optional<std::string>& friendId, std::optional<std::int64_t> uin);
    const PendingRemark& getRemarkAndDesc() const { return _remark; }

    std::vector<OtherProfile> userinfo_list;

private:
    PendingRemark _remark;
};

}  // namespace rarov::cache
