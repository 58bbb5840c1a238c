/*
 * Copies server replies into the stored player record through tables that pair a reply field's
 * name with the member it fills. The login reply fills the account fields, the update order and
 * the best hand. A profile reply then refreshes a partly overlapping set of fields and rebuilds
 * both gift lists, but is taken only when it is about the uin the login stored, so a login has to
 * come first. Nested messages are read into fresh local objects before they are stored, and lists
 * are replaced as a whole, not merged.
 */
#include "cache/User.h"

#include "framework/log/Log.h"
#include "net/Pb.h"

namespace rarov::cache {

namespace {

using L = pb::CopyList<User>;

// The table is a function-local static, built at the first call and shared by all later ones. The
// uin copied here is what updateCacheByUseInfo later compares against.
const L& loginFields() {
    static const L list{
        {"uin", &User::uin},
        {"key", &User::key},
        {"nick", &User::nick},
        {"sex", &User::sex},
        {"gold", &User::gold},
        {"win", &User::win},
        {"lose", &User::lose},
        {"day", &User::day},
        {"title", &User::title},
        {"vip_level", &User::vip_level},
        {"got_day_reward", &User::got_day_reward},
        {"got_vip_day_reward", &User::got_vip_day_reward},
        {"recharged", &User::recharged},
        {"view_times", &User::view_times},
        {"play_over_times", &User::play_over_times},
        {"play_times", &User::play_times},
        {"max_history_win_chips", &User::max_history_win_chips},
        {"level", &User::level},
        {"beauty", &User::beauty},
        {"got_beauty_day_reward", &User::got_beauty_day_reward},
        {"got_beauty_rank_week_reward", &User::got_beauty_rank_week_reward},
        {"last_week_beauty_rank", &User::last_week_beauty_rank},
        {"invite_code", &User::invite_code},
        {"online", &User::online},
        {"old_roomid", &User::old_roomid},
        {"room_type", &User::room_type},
        {"account_bind_status", &User::account_bind_status},
        {"remain_times", &User::remain_times},
        {"score", &User::score},
        {"pokerface", &User::pokerface},
        {"portrait", &User::portrait},
        {"card_amount", &User::card_amount},
        {"diamond_amount", &User::diamond_amount},
    };
    return list;
}

// Overlaps the login table in fields such as nick, gold and portrait, so the later of the two
// replies decides those. uin and key are not listed, so a profile reply leaves the player's
// identity and login key alone. vip_days and hiding come from here alone; isVip and isHiding rest
// on them.
const L& profileFields() {
    static const L list{
        {"nick", &User::nick},
        {"gold", &User::gold},
        {"win", &User::win},
        {"lose", &User::lose},
        {"title", &User::title},
        {"sex", &User::sex},
        {"vip_level", &User::vip_level},
        {"last_week_beauty_rank", &User::last_week_beauty_rank},
        {"is_beauty", &User::is_beauty},
        {"is_collect_player", &User::is_collect_player},
        {"is_be_collected_player", &User::is_be_collected_player},
        {"play_times", &User::play_times},
        {"ruju_prob", &User::ruju_prob},
        {"tanpai_prob", &User::tanpai_prob},
        {"win_prob", &User::win_prob},
        {"view_times", &User::view_times},
        {"play_over_times", &User::play_over_times},
        {"max_history_win_chips", &User::max_history_win_chips},
        {"level", &User::level},
        {"decoration", &User::decoration},
        {"vip_days", &User::vip_days},
        {"hiding", &User::hiding},
        {"portrait", &User::portrait},
        {"card_amount", &User::card_amount},
    };
    return list;
}

// Fills a PatchUpdate, not the User, so an order is complete before it is stored.
const pb::CopyList<PatchUpdate>& patchFields() {
    static const pb::CopyList<PatchUpdate> list{
        {"patch_status", &PatchUpdate::patch_status},
        {"patch_url_prefix", &PatchUpdate::patch_url_prefix},
        {"patch_file_list", &PatchUpdate::patch_file_list},
        {"patch_md5sum", &PatchUpdate::patch_md5sum},
        {"update_prompt", &PatchUpdate::update_prompt},
        {"update_type", &PatchUpdate::update_type},
        {"zip_url", &PatchUpdate::zip_url},
        {"md5sum_url", &PatchUpdate::md5sum_url},
        {"file_size", &PatchUpdate::file_size},
    };
    return list;
}

const pb::CopyList<SendGift>& sendGiftFields() {
    static const pb::CopyList<SendGift> list{
        {"price", &SendGift::price},
        {"name", &SendGift::name},
        {"id", &SendGift::id},
    };
    return list;
}

const pb::CopyList<Gift>& giftFields() {
    static const pb::CopyList<Gift> list{
        {"id", &Gift::id},       {"num", &Gift::num},       {"name", &Gift::name},
        {"price", &Gift::price}, {"remain", &Gift::remain}, {"category", &Gift::category},
    };
    return list;
}

std::vector<int> cardValues(const pb::Message& msg) { return pb::repeatedInts32(msg, "max_history_cards"); }

// One log line for the order, with "-" for each absent value and "none" for no order at all. The
// text after "version" is md5sum_url, and update_prompt is left out.
std::string patchText(const std::optional<PatchUpdate>& p) {
    if (!p) return "none";
    auto s = [](const std::optional<std::string>& v) { return v ? *v : std::string("-"); };
    auto n = [](const auto& v) { return v ? std::to_string(*v) : std::string("-"); };
    return "status " + n(p->patch_status) + ", type " + n(p->update_type) + ", prefix " + s(p->patch_url_prefix) +
           ", list " + s(p->patch_file_list) + ", md5 " + s(p->patch_md5sum) + ", zip " + s(p->zip_url) + ", version " +
           s(p->md5sum_url) + ", size " + n(p->file_size);
}

}  // namespace

void User::updateCacheByLogin(const google::protobuf::Message* reply) {
    if (!reply) return;
    loginFields().apply(*reply, *this);
    // Dropped before the lookup, so a login without an order does not keep the one from an earlier
    // login.
    patch_update.reset();
    if (const pb::Message* order = pb::getMessage(*reply, "patch_update")) {
        PatchUpdate p;
        patchFields().apply(*order, p);
        patch_update = p;
    }
    logd("patch order: " + patchText(patch_update), TAG);
    // Replaces the whole vector, so cards of an earlier reply do not linger.
    max_history_cards = cardValues(*reply);
}

void User::updateCacheByUseInfo(const google::protobuf::Message* reply, std::optional<std::int64_t> about) {
    // Both uins must be known: before the first login no profile is the player's own.
    if (!reply || !about || !uin || *about != *uin) return;
    profileFields().apply(*reply, *this);
    // Emptied first because the loop appends; without this each profile reply would add its gifts
    // to the previous ones.
    send_gifts.clear();
    for (const pb::Message* m : pb::repeated(*reply, "send_gifts")) {
        SendGift g;
        sendGiftFields().apply(*m, g);
        send_gifts.push_back(std::move(g));
    }
    // Emptied so that gifts missing from the new reply disappear from the map.
    gifts.clear();
    for (const pb::Message* m : pb::repeated(*reply, "gifts")) {
        Gift g;
        giftFields().apply(*m, g);
        // A gift without an id, or with a negative one, has no place in the list.
        if (!g.id || *g.id < 0) continue;
        // Shifts the server's numbering by one: category 0 is stored as 1 and 3 as 4. An absent
        // category stays absent.
        if (g.category) *g.category += 1;
        // If the reply lists an id twice, the later entry replaces the earlier one.
        gifts[*g.id] = std::move(g);
    }
    max_history_cards = cardValues(*reply);
}

}  // namespace rarov::cache
