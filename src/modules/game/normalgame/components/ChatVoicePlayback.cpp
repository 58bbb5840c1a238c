#include "modules/game/normalgame/components/ChatVoicePlayback.h"

#include <cmath>
#include <string>

#include "common/ET.h"
#include "common/TableEventArgs.h"
#include "modules/game/TableContext.h"

namespace rarov {

void playChatVoice(const cache::VoiceData& voice) {
    InsertVoiceArgs args;
    args.bolBreak = true;
    args.npos = 1;
    args.voice.broadcasting = false;
    args.voice.uin = voice.uin;
    if (voice.duration > 0) args.voice.duration = std::to_string(static_cast<long long>(std::lround(voice.duration)));
    args.voice.uuid = voice.uuid.value_or("");
    args.voice.file = voice.file.value_or("");
    table::bus().dispatch<ET::INSERT_AUDIO_VOICE>(args);
}

}  // namespace rarov
