// The one road from the chat log to the table's voice player: a tap on a voice row hands its
// clip here, to stop the clip now sounding and play this one at once.
#pragma once

#include "cache/ChatRecord.h"

namespace rarov {

// Raised as the table's voice event: the voice controller stops the clip now sounding and plays
// this one next.
void playChatVoice(const cache::VoiceData& voice);

}  // namespace rarov
