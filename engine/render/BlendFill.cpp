// A flat colour blended over 32-bit pixels in memory, giving exactly the pixels SDL's software fill gives, faster.
#include "render/BlendFill.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng {

namespace {

// floor(t / 255) for t in [0, 255 * 255], without a division (checked for every t by the tests).
inline unsigned div255(unsigned t) { return (t + 1 + (t >> 8)) >> 8; }

} // namespace

void blendFillArgb8888(uint8_t* pixels, int pitch, int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (width <= 0 || height <= 0) return;
    const unsigned keep = 255u - a;
    // What each channel gets added, in memory order of an ARGB8888 pixel on a little-endian
    // machine (blue, green, red, alpha); the packed word serves either byte order.
    const uint32_t add = (uint32_t(a) << 24) | (div255(unsigned(r) * a) << 16) | (div255(unsigned(g) * a) << 8) |
                         div255(unsigned(b) * a);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + long(y) * pitch);
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i k = _mm_set1_epi16(short(keep));
        const __m128i one = _mm_set1_epi16(1);
        const __m128i addWide = _mm_unpacklo_epi8(_mm_set1_epi32(int(add)), zero);
        for (; x + 4 <= width; x += 4) {
            __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), k);
            __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), k);
            // At most 65025 + 1 + 254: the sums stay inside 16 bits.
            lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo, one), _mm_srli_epi16(lo, 8)), 8);
            hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(hi, one), _mm_srli_epi16(hi, 8)), 8);
            lo = _mm_add_epi16(lo, addWide);
            hi = _mm_add_epi16(hi, addWide);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < width; ++x) {
            const uint32_t p = row[x];
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8)
                out |= (div255(((p >> shift) & 0xffu) * keep) + ((add >> shift) & 0xffu)) << shift;
            row[x] = out;
        }
    }
}

} // namespace eng
