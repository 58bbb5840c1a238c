// Blended copies and fills into an ARGB8888 software target, done here instead of by SDL where SDL falls
// back to its general per-pixel path: a picture faded (alpha modulation) or tinted (colour
// modulation), or a translucent colour filled over an area. The arithmetic is SDL's own, to the bit, so a frame looks the same whichever of
// the two draws it; it is only done four pixels at a time.
#pragma once

#include <cstdint>

namespace eng::softblit {

struct Modulation {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool none() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};

// Blends `w` x `h` ARGB8888 pixels of `src` (rows `srcPitch` pixels apart) over `dst` (rows
// `dstPitch` pixels apart), the source modulated by `m`: each source channel times its
// modulation / 255, colours premultiplied by the source alpha, then source + (255 - alpha) x
// destination / 255 in every channel, alpha included.
void blendModulated(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, int w, int h, Modulation m);

// Blends the colour `c` (its alpha as the weight) over `w` x `h` ARGB8888 pixels of `dst`, as
// SDL's blended fill does: colour x alpha / 255 + (255 - alpha) x destination / 255, and alpha +
// (255 - alpha) x destination alpha / 255.
void blendFill(uint32_t* dst, int dstPitch, int w, int h, Modulation c);

}  // namespace eng::softblit
