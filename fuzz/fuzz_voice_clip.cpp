// A voice clip as the desktop host reads it before playing it: a file downloaded from the game
// server. Whatever the bytes, the reader refuses them or returns the samples of a 16-bit PCM
// clip with a positive rate, never more frames than the bytes hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/windows/DesktopVoice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    int rate = 0;
    const auto samples = rarov::DesktopVoice::parseWav(bytes, &rate);
    if (samples && (rate <= 0 || samples->size() * 2 > size)) std::abort();
    return 0;
}
