#include "cache/ChatRecord.h"

#include <charconv>
#include <string_view>

#include "cache/desk/Desk.h"
#include "common/GameConstants.h"
#include "net/Pb.h"

namespace rarov::cache {

namespace {

// The seconds after the first "?voice_time=" of a clip's address, up to a following one.
double voiceTimeOf(std::string_view url) {
    constexpr std::string_view kKey = "?voice_time=";
    const auto at = url.find(kKey);
    if (at == std::string_view::npos) return 0;
    std::string_view rest = url.substr(at + kKey.size());
    rest = rest.substr(0, rest.find(kKey));
    double seconds = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), seconds);
    return ec == std::errc() && end != rest.data() ? seconds : 0;
}

}  // namespace

ChatRecord getChatRecord(const google::protobuf::Message& push, const Desk* desk) {
    ChatRecord record;
    record.content = pb::getString(push, "content").value_or("");
    record.op_uin = pb::getInt(push, "op_uin").value_or(0);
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
    voice.duration = static_cast<double>(pb::getInt(push, "voice_time").value_or(0));
    voice.uuid = pb::getString(push, "content");
    voice.nick = pb::getString(push, "nick");
    voice.content_type = static_cast<int>(pb::getInt(push, "content_type").value_or(0));
    if (voice.content_type == GameConstants::CHAT_CONTENT_TYPE::NORMAL_VOICE)
        voice.duration = voiceTimeOf(voice.uuid.value_or(""));
    return voice;
}

}  // namespace rarov::cache
