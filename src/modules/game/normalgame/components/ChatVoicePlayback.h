// The one road from the chat log to the table's voice player: a tap on a voice row hands its
// clip here, to stop the clip now sounding and play this one at once.
#pragma once

#include "cache/ChatRecord.h"

namespace rarov {

// Until the table's voice player takes clips from the log, the tap is only logged.
void playChatVoice(const cache::VoiceData& voice);

}  // namespace rarov
