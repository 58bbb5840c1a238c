/*
 * Reads one chat push in two ways: as a row for the chat log and as a clip to play. Missing fields
 * get defaults, so neither reading fails. The log row's content is set to text here even for a
 * voice push; a caller that wants the clip in the log must put it there.
 */
#include "cache/ChatRecord.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "cache/desk/Desk.h"
#include "common/GameConstants.h"
#include "net/Pb.h"

namespace rarov::cache {

namespace {

// The length after the first "?voice_time=" of a clip's address, up to a following one.
std::optional<double> voiceTimeOf(std::string_view url) {
    constexpr std::string_view kKey = "?voice_time=";
    const auto at = url.find(kKey);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = url.substr(at + kKey.size());
    // For "x?voice_time=12?voice_time=30" the rest is cut at the second key and "12" is read.
    // Without a second key the whole rest is taken, so anything after the digits makes the length
    // unusable.
    return voiceSeconds(rest.substr(0, rest.find(kKey)));
}

}  // namespace

std::optional<double> voiceSeconds(std::string_view text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    // More than nine digits is past any clamp (and past an int).
    if (text.size() > 9) return static_cast<double>(GameConstants::MAX_VOICE_RECORD_TIME);
    // At most nine digits get here, so the value fits an int and the parse can't fail. "0" is
    // raised to 1.
    int seconds = 0;
    std::from_chars(text.data(), text.data() + text.size(), seconds);
    return static_cast<double>(std::clamp(seconds, 1, GameConstants::MAX_VOICE_RECORD_TIME));
}

ChatRecord getChatRecord(const google::protobuf::Message& push, const Desk* desk) {
    ChatRecord record;
    record.content = pb::getString(push, "content").value_or("");
    record.op_uin = pb::getInt(push, "op_uin").value_or(0);
    // This tests whether the field is present, not its value: a gender of 0 counts as given and
    // the seat isn't asked. `op_uin` must already be set, since the seat lookup uses it.
    if (auto gender = pb::getInt(push, "gender")) {
        record.sex = static_cast<int>(*gender);
    } else if (auto seated = desk ? desk->getUserByUin(record.op_uin) : nullptr) {
        record.sex = seated->sex.value_or(0);
    }
    record.portrait = pb::getString(push, "portrait").value_or("");
    record.nick = pb::getString(push, "nick").value_or("");
    record.content_type = static_cast<int>(pb::getInt(push, "content_type").value_or(0));
    return record;
}

VoiceData getVoiceData(const google::protobuf::Message& push) {
    VoiceData voice;
    voice.broadcasting = true;
    voice.uin = pb::getInt(push, "op_uin").value_or(0);
    // A negative or missing time leaves the duration at 0, while a time of 0 becomes 1.
    if (const auto time = pb::getInt(push, "voice_time"); time && *time >= 0)
        voice.duration = static_cast<double>(std::clamp<std::int64_t>(*time, 1, GameConstants::MAX_VOICE_RECORD_TIME));
    voice.uuid = pb::getString(push, "content");
    voice.nick = pb::getString(push, "nick");
    voice.content_type = static_cast<int>(pb::getInt(push, "content_type").value_or(0));
    // For this kind the address decides alone: a `voice_time` of 8 is replaced by 0 when the
    // address has no usable length. It reads `uuid`, so that must be filled first.
    if (voice.content_type == GameConstants::CHAT_CONTENT_TYPE::NORMAL_VOICE)
        voice.duration = voiceTimeOf(voice.uuid.value_or("")).value_or(0);
    return voice;
}

}  // namespace rarov::cache
