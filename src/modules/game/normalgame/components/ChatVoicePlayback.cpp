#include "modules/game/normalgame/components/ChatVoicePlayback.h"

#include <string>

#include "framework/log/Log.h"

namespace rarov {

void playChatVoice(const cache::VoiceData& voice) {
    logi("a voice clip of " + std::to_string(voice.uin) + " asked for from the chat log; no voice player takes it",
         "Chat");
}

}  // namespace rarov
