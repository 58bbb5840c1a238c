// The fingerprint check of the desk model against the server's digest of its own state, and the
// insurance records the insurance controller writes and reads through the model.
#include "cache/desk/Desk.h"
#include "framework/Md5.h"

#include <algorithm>

#include "cache/desk/DeskRead.h"
#include "common/CMD.h"
#include "framework/StackTrace.h"
#include "framework/log/Log.h"
#include "net/Pb.h"

namespace rarov::cache {

using detail::readCards;
using detail::readUins;
using detail::toInt;

namespace {

// Only A to Z change, so the digits of a digest compare as they are and the locale plays no part.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Hex digests compared without regard to the case of their letters.
bool sameDigest(std::string_view a, std::string_view b) {
    // The loop below indexes both views by the length of the first, so unequal lengths must leave
    // here.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

}  // namespace

// The namespace qualifier is needed: a plain md5Hex would find this member again and recurse
// without end.
std::string Desk::md5Hex(std::string_view text) { return rarov::md5Hex(text); }

// Chooses by command which parts of the model enter the check text: seat changes take the players,
// card and betting pushes the players and the board, other commands a default content. It returns
// nothing when the players cannot be put in order, which judgeMD5Checksum treats as a failed
// check.
std::optional<MD5CheckContent> Desk::getMD5CheckContent(int cmdNo, std::optional<std::int64_t> leaveOut) const {
    bool users = false, board = false;
    switch (cmdNo) {
    case CMD::INPUT_GAME_EVT:
    case CMD::GAME_STAR_EVT:
    case CMD::SIT_DOWN_EVT:
    case CMD::STAND_UP_RESPONSE_EVT:
    case CMD::EXIT_RESPONSE_EVT: users = true; break;
    case CMD::OPEN_SHARE_CARDS_EVT:
    case CMD::FOLLOW_RESPONSE_EVT:
    case CMD::GIVEUP_RESPONSE_EVT: users = board = true; break;
    default: return MD5CheckContent{};
    }

    MD5CheckContent content;
    if (users) {
        std::vector<MD5CheckContent::User> listed;
        listed.reserve(_currentList.size());
        for (std::int64_t uin : _currentList) {
            // An empty leaveOut equals no uin, so without one nobody is skipped here.
            if (leaveOut == uin) continue;
            auto user = getUserWithUinInAll(uin);
            // A uin in the list without a player record is dropped from the text and does not fail
            // the check.
            if (!user) continue;
            listed.push_back({uin, user->seatid, user->status, user->chips});
        }
        // A lone player needs no order, so a missing seat is accepted there. From two players on,
        // each needs a seat, because the comparison below dereferences it.
        if (listed.size() > 1) {
            // Seat order, as the server writes it; equal seats (a stale record) fall back to the uin.
            if (std::any_of(listed.begin(), listed.end(), [](const auto& u) { return !u.seatid; })) return std::nullopt;
            // Seats 3, 1, 1 with uins 50, 70, 60 come out as uins 60, 70, 50. The order matters
            // because it goes into the digest.
            std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
                return *a.seatid != *b.seatid ? *a.seatid < *b.seatid : a.uin < b.uin;
            });
        }
        content.users = std::move(listed);
    }
    if (board) content.shareCards = _share_cards;
    content.checkTotal = true;
    content.totalChips = total_chips;
    return content;
}

// Joins the content into three sections split by bars: players, board, total. Players 7 (status 1,
// chips 500) and 9 (status 2, chips 0) with cards 12 and 25 and a total of 900 give
// "7&1&500,9&2&0|12&25|900". Both bars are written even when a section is empty, so the sections
// keep their places.
std::optional<std::string> Desk::getMD5CheckString(const MD5CheckContent& content) {
    std::string text;
    text.reserve(256);
    if (content.users) {
        bool first = true;
        for (const auto& user : *content.users) {
            // One player without status or chips voids the whole text, while an absent total below
            // merely leaves its section empty.
            if (!user.status || !user.chips) return std::nullopt;
            if (!first) text += ',';
            first = false;
            text += std::to_string(user.uin);
            text += '&';
            text += std::to_string(*user.status);
            text += '&';
            text += std::to_string(*user.chips);
        }
    }
    text += '|';
    if (content.shareCards) {
        for (std::size_t i = 0; i < content.shareCards->size(); ++i) {
            if (i) text += '&';
            text += std::to_string((*content.shareCards)[i]);
        }
    }
    text += '|';
    if (content.checkTotal && content.totalChips) text += std::to_string(*content.totalChips);
    return text;
}

// Compares the digest at the head of the fingerprint with the MD5 of the text built from the
// model. A missing digest and a running settlement display pass before the model is read, so an
// incomplete model fails only outside those two cases.
bool Desk::judgeMD5Checksum(int cmdNo, const std::optional<std::string>& fingerprint,
                            std::optional<std::int64_t> leaveOut) const {
    // Every table push is checked: a passing check writes one debug line, a failing one error block.
    const std::string cmdText = std::to_string(cmdNo);
    if (!fingerprint || fingerprint->empty()) {
        logd("fingerprint cmd=" + cmdText + ": no digest, passes", TAG);
        return true;
    }
    if (isGameSettling) {
        logd("fingerprint cmd=" + cmdText + ": the settlement display runs, passes", TAG);
        return true;
    }
    const auto hash = fingerprint->find('#');
    // Without a '#', find gives npos and substr takes the whole string as the digest.
    const std::string serverDigest = fingerprint->substr(0, hash);
    std::optional<std::string> serverText;
    if (hash != std::string::npos) {
        const auto end = fingerprint->find('#', hash + 1);
        // The server's plain text lies between the first '#' and the second, or the end. For
        // "ab#cd#e" the marks are at 2 and 5, so 5 - 2 - 1 = 2 characters, "cd", are taken. It
        // serves the log lines only.
        serverText = fingerprint->substr(hash + 1, end == std::string::npos ? std::string::npos : end - hash - 1);
    }

    const auto content = getMD5CheckContent(cmdNo, leaveOut);
    const auto text = content ? getMD5CheckString(*content) : std::nullopt;
    if (!text) {
        // A listed player without a seat, status or chips. Passing would pass every push until a
        // whole list came; the model cannot be trusted either, so the check fails and the caller
        // asks for the desk.
        logw("fingerprint cmd=" + cmdText + ": the model has no complete check text; it does not pass", TAG);
        return false;
    }
    const std::string digest = md5Hex(*text);
    // The server may write its hex digits in either case.
    if (sameDigest(serverDigest, digest)) {
        // The closing true or false tells whether the plain texts agree and does not affect the
        // result; it is also false when the server sent no text, since an empty optional equals no
        // string.
        logd(cmdText + ":" + *fingerprint + "  " + *text + "   " + (serverText == *text ? "true" : "false"), TAG);
        return true;
    }
    loge("[MD5 CHECK FAILED] cmd=" + cmdText + ", server=" + serverDigest + ", client=" + digest + ", client=" + *text +
             ", server=" + serverText.value_or("") + "\n" + stackTrace(),
         TAG);
    return false;
}

// ---- insurance records ---------------------------------------------------------------------------------

namespace {

// The macro uses one name both as the message key and as the member, so renaming a member also
// changes the key that is read. The list is built on the first call and then shared.
const pb::CopyList<RiskNormalInfo>& riskFields() {
#define F(name) \
    { #name, &RiskNormalInfo::name }
    static const pb::CopyList<RiskNormalInfo> f{
        F(order_id),         F(outs_probability), F(claim_odds),     F(max_buy_gold), F(dengli_buy_gold),
        F(baoben_buy_gold),  F(min_buy_gold),     F(delay_time),     F(pool_gold),    F(bet_chips),
        F(buy_all_outs),     F(can_divide),       F(can_multi_card), F(ahead_uid),    F(delay_money),
        F(delay_left_count), F(divide_count),     F(risk_type),      F(resume_timer)};
#undef F
    return f;
}

const pb::CopyList<ProtocolPollInfo>& protocolPollFields() {
#define F(name) \
    { #name, &ProtocolPollInfo::name }
    static const pb::CopyList<ProtocolPollInfo> f{
        F(type),  F(divide_count), F(multicard_count), F(ahead_uin),
        F(timer), F(pool_gold),    F(order_id),        F(enable_confirm_multicard)};
#undef F
    return f;
}

const pb::CopyList<InsuranceActionInfo>& insuranceActionFields() {
#define F(name) \
    { #name, &InsuranceActionInfo::name }
    static const pb::CopyList<InsuranceActionInfo> f{
        F(uin),       F(order_gold),   F(bought), F(has_next),        F(order_id),     F(finished),      F(be_canceled),
        F(left_time), F(payout_money), F(type),   F(multicard_count), F(divide_count), F(payout_money64)};
#undef F
    return f;
}

// The same fields as the insurance action list, less type, multicard_count and divide_count.
const pb::CopyList<BuyInsuranceInfo>& buyInsuranceFields() {
#define F(name) \
    { #name, &BuyInsuranceInfo::name }
    static const pb::CopyList<BuyInsuranceInfo> f{F(uin),          F(order_gold),    F(bought),      F(has_next),
                                                  F(order_id),     F(finished),      F(be_canceled), F(left_time),
                                                  F(payout_money), F(payout_money64)};
#undef F
    return f;
}

}  // namespace

// Fills a fresh record and puts it in place only at the end, so no value of the previous offer
// carries over into it.
void Desk::updateRiskInfo(const Message& msg) {
    auto info = std::make_shared<RiskNormalInfo>();
    riskFields().apply(msg, *info);
    // Must follow the field copy above, which sets delay_left_count; it keeps the count as this
    // message gave it.
    info->totalDelayTime = info->delay_left_count;
    info->pot_chips_list = readUins(msg, "pot_chips_list");
    info->outs_cards_list = readCards(msg, "outs_cards_list");
    for (const Message* entry : pb::repeated(msg, "users")) {
        RiskPlayer player;
        player.uin = pb::getInt(*entry, "uin");
        player.nick = pb::getString(*entry, "nick_name");
        player.seatid = detail::toSeatId(pb::getInt(*entry, "seatid"));
        player.outs_num = toInt(pb::getInt(*entry, "outs_num"));
        player.portrait = pb::getString(*entry, "portrait");
        player.sex = toInt(pb::getInt(*entry, "sex"));
        player.cards = readCards(*entry, "cards");
        // The first test keeps an entry without a uin from matching an ahead_uid that is unset
        // too. The copies are made here because the player is moved into the list right after.
        if (player.uin && player.uin == info->ahead_uid) {
            info->ahead_mynick = player.nick;
            info->ahead_portrait = player.portrait;
            info->ahead_sex = player.sex;
        }
        info->user.push_back(std::move(player));
    }
    info->equal_outs_list = readCards(msg, "equal_outs_list");
    // Keeps the outs that are not in equal_outs_list, in their order: outs 5, 18, 31 with equal
    // outs 18 leave 5 and 31.
    for (int card : info->outs_cards_list) {
        if (std::find(info->equal_outs_list.begin(), info->equal_outs_list.end(), card) ==
            info->equal_outs_list.end()) {
            info->only_Out_list.push_back(card);
        }
    }
    riskNormalInfo = std::move(info);
}

void Desk::updateProtocolPollInfo(const Message& msg) {
    auto info = std::make_shared<ProtocolPollInfo>();
    protocolPollFields().apply(msg, *info);
    info->pot_gold = readUins(msg, "pot_gold");
    protocolPollInfo = std::move(info);
}

// The field list covers the single values; the two lists are read separately before the record
// replaces the old one.
void Desk::updateInsuranceActionInfo(const Message& msg) {
    auto info = std::make_shared<InsuranceActionInfo>();
    insuranceActionFields().apply(msg, *info);
    info->cardlist = readCards(msg, "buy_cards");
    info->pot_gold = readUins(msg, "pot_gold");
    insuranceActionInfo = std::move(info);
}

void Desk::updateBuyInsuranceInfo(const Message& msg) {
    auto info = std::make_shared<BuyInsuranceInfo>();
    buyInsuranceFields().apply(msg, *info);
    info->buy_cards = readCards(msg, "buy_cards");
    buyInsuranceInfo = std::move(info);
}

// The first row with this table's game type and the same number of outs decides, and a row without
// odds counts as 0. With no rows loaded the result is 0 for any number of outs, even 20 or more.
double Desk::getOddsByOuts(std::optional<int> outs) const {
    if (!insurance_sheets || insurance_sheets->empty()) return 0;
    if (!outs || *outs <= 0) return 0;
    for (const auto& row : *insurance_sheets) {
        if (row.game_type == game_type && row.outs_num == outs) return row.claim_odds.value_or(0);
    }
    // Reached only when no row matched: 22 outs give 0.5, 12 give 0.
    return *outs >= 20 ? 0.5 : 0;
}

}  // namespace rarov::cache
