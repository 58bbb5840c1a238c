/*
 * Blends a modulated picture or one flat colour over rows of 32-bit pixels in integer arithmetic.
 * Where SSE2 is there, each row goes four pixels at a time and the scalar code finishes the last
 * zero to three; elsewhere the scalar code does it all. Both ways must round down at the same
 * steps, or the right edge of a row would differ from the rest.
 */
#include "SoftwareBlit.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng::softblit {

namespace {

// x / 255 rounded down, exact for 0 <= x <= 65280.
inline uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// For red 255 at alpha 255, with only the alpha modulated to 128, over red 100: sa is 128, sr is
// 128, the backdrop gives 127 x 100 / 255 = 49, and the result is 177. The source part is at most
// sa and the backdrop part at most 255 - sa, so no channel spills into its neighbour.
inline uint32_t blendPixel(uint32_t s, uint32_t d, Modulation m) {
    uint32_t sa = div255((s >> 24) * m.a);
    uint32_t sr = div255(((s >> 16) & 0xff) * m.r);
    uint32_t sg = div255(((s >> 8) & 0xff) * m.g);
    uint32_t sb = div255((s & 0xff) * m.b);
    sr = div255(sr * sa);
    sg = div255(sg * sa);
    sb = div255(sb * sa);
    const uint32_t keep = 255 - sa;
    const uint32_t da = sa + div255(keep * (d >> 24));
    const uint32_t dr = sr + div255(keep * ((d >> 16) & 0xff));
    const uint32_t dg = sg + div255(keep * ((d >> 8) & 0xff));
    const uint32_t db = sb + div255(keep * (d & 0xff));
    return da << 24 | dr << 16 | dg << 8 | db;
}

#if defined(__SSE2__)
// The largest product, 255 x 255, gives a sum of 65280 here, which still fits an unsigned 16-bit
// lane.
inline __m128i div255x8(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Two pixels as eight 16-bit lanes (B, G, R, A each).
inline __m128i blendTwo(__m128i s, __m128i d, __m128i mod, __m128i alphaLanes) {
    s = div255x8(_mm_mullo_epi16(s, mod));
    // Copies each pixel's alpha, its fourth lane, over all four of its lanes.
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff);
    // Premultiplying by an opaque alpha changes nothing, so it needs no test; alpha itself is not.
    __m128i p = div255x8(_mm_mullo_epi16(s, a));
    p = _mm_or_si128(_mm_andnot_si128(alphaLanes, p), _mm_and_si128(alphaLanes, s));
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_add_epi16(p, div255x8(_mm_mullo_epi16(keep, d)));
}
#endif

}  // namespace

void blendModulated(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, int w, int h, Modulation m) {
    if (w <= 0 || h <= 0) return;
#if defined(__SSE2__)
    // Lowest lane first, matching the B, G, R, A byte order of an ARGB8888 pixel in little-endian
    // memory.
    const __m128i mod = _mm_setr_epi16(m.b, m.g, m.r, m.a, m.b, m.g, m.r, m.a);
    const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    const __m128i zero = _mm_setzero_si128();
#endif
    for (int y = 0; y < h; ++y) {
        const uint32_t* s = src + static_cast<long>(y) * srcPitch;
        uint32_t* d = dst + static_cast<long>(y) * dstPitch;
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= w; x += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i lo = blendTwo(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), mod, alphaLanes);
            const __m128i hi = blendTwo(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), mod, alphaLanes);
            // The lanes never exceed 255, so the saturating pack only narrows them.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < w; ++x) d[x] = blendPixel(s[x], d[x], m);
    }
}

void blendFill(uint32_t* dst, int dstPitch, int w, int h, Modulation c) {
    if (w <= 0 || h <= 0) return;
    const uint32_t keep = 255 - c.a;
    // The colour is the same for each pixel, so it is premultiplied once: 200 at alpha 128 gives
    // 100, and over 50 the result is 100 + 24 = 124.
    const uint32_t r = div255(uint32_t{c.r} * c.a), g = div255(uint32_t{c.g} * c.a), b = div255(uint32_t{c.b} * c.a);
#if defined(__SSE2__)
    const __m128i add = _mm_setr_epi16(b, g, r, c.a, b, g, r, c.a);
    const __m128i weight = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i zero = _mm_setzero_si128();
#endif
    for (int y = 0; y < h; ++y) {
        uint32_t* d = dst + static_cast<long>(y) * dstPitch;
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= w; x += 4) {
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i lo = _mm_add_epi16(add, div255x8(_mm_mullo_epi16(weight, _mm_unpacklo_epi8(dv, zero))));
            const __m128i hi = _mm_add_epi16(add, div255x8(_mm_mullo_epi16(weight, _mm_unpackhi_epi8(dv, zero))));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < w; ++x) {
            const uint32_t p = d[x];
            d[x] = (c.a + div255(keep * (p >> 24))) << 24 | (r + div255(keep * ((p >> 16) & 0xff))) << 16 |
                   (g + div255(keep * ((p >> 8) & 0xff))) << 8 | (b + div255(keep * (p & 0xff)));
        }
    }
}

}  // namespace eng::softblit
