// The entries of a table's chat log (`Cache.chat`) and the voice clip record they may carry, and
// how each is built from a chat push (`EvtDeskChat`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace google::protobuf {
class Message;
}

namespace rarov::cache {

class Desk;

// The chat log keeps the newest rows; a text from the server is cut to this many characters.
inline constexpr std::size_t kChatLogRows = 100;
inline constexpr std::size_t kChatTextChars = 120;

// One voice clip, as queued for playback and as kept in the chat log.
struct VoiceData {
    std::int64_t uin = 0;
    // Absent for own clips and clips replayed from a player card.
    std::optional<std::string> nick;
    // Whole seconds, 1 to the longest recording; 0 when the clip has none (or an unusable one).
    // A pushed clip's is read from the text after "?voice_time=" in its URL.
    double duration = 0;
    // The clip's URL; absent for the player's own new clip.
    std::optional<std::string> uuid;
    // True for a clip that arrived by push and is played for the table.
    bool broadcasting = false;
    // Local path once the clip is on the device.
    std::optional<std::string> file;
    int content_type = 0;
};

struct ChatRecord {
    // The text, or for a voice entry a copy of the clip.
    std::variant<std::string, VoiceData> content;
    std::int64_t op_uin = 0;
    int sex = 0;
    std::string portrait;
    std::string nick;
    int content_type = 0;
};

// The seconds of a clip's length text: a whole number, clamped to 1 .. the longest recording;
// nothing for anything else (a fraction, a sign, letters, an empty text).
std::optional<double> voiceSeconds(std::string_view text);

// The log entry of a chat push: its text (empty without one), sender and kind; the sex is the
// push's `gender`, else that of the seated player with the sender's uin (from `desk`), else 0.
ChatRecord getChatRecord(const google::protobuf::Message& push, const Desk* desk);
// The clip of a chat push, as played for the table: `content` is its address, and a voice
// message's length is the text after "?voice_time=" in that address (0 without a usable one).
VoiceData getVoiceData(const google::protobuf::Message& push);

}  // namespace rarov::cache
