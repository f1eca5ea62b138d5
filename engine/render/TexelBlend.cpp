// Texels blended over 32-bit pixels in memory with a colour and alpha, giving exactly the pixels of SDL's blended copy.
#include "render/TexelBlend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng {

namespace {

// floor(t / 255) for t in [0, 255 * 255], without a division (checked for every t by the tests).
inline uint32_t div255(uint32_t t) { return (t + 1 + (t >> 8)) >> 8; }

inline uint32_t untinted(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((s >> shift) & 0xffu) * a >> 8) + (((d >> shift) & 0xffu) * (255 - a) >> 8)) << shift;
    out |= ((a * 255 >> 8) + ((d >> 24) * (255 - a) >> 8)) << 24;
    return out;
}

// `mod` holds the modulation in the texel's byte order (blue, green, red, alpha from the low byte).
inline uint32_t tinted(uint32_t s, uint32_t d, uint32_t mod) {
    const uint32_t a = div255((s >> 24) * (mod >> 24));
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = div255(div255(((s >> shift) & 0xffu) * ((mod >> shift) & 0xffu)) * a);
        out |= (c + div255((255 - a) * ((d >> shift) & 0xffu))) << shift;
    }
    out |= (a + div255((255 - a) * (d >> 24))) << 24;
    return out;
}

#if defined(__SSE2__)
// div255 on eight 16-bit lanes: t + 1 + (t >> 8) stays below 65536 for t up to 255 * 255.
inline __m128i div255x8(__m128i t) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_set1_epi16(1)), _mm_srli_epi16(t, 8)), 8);
}
// Each pixel's alpha lane copied into its four lanes.
inline __m128i alphaLanes(__m128i p16) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
#endif

} // namespace

void blendTexelsArgb8888(uint32_t* dst, const uint32_t* src, int count, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    int i = 0;
    const bool tint = (r & g & b & a) != 255;
    const uint32_t mod = (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaOnly = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i all255 = _mm_set1_epi16(255);
    if (tint) {
        const __m128i m = _mm_unpacklo_epi8(_mm_set1_epi32(int(mod)), zero);
        auto half = [&](__m128i s16, __m128i d16) {
            const __m128i sm = div255x8(_mm_mullo_epi16(s16, m));
            const __m128i sa = alphaLanes(sm);
            // Colour times alpha; alpha times 255 / 255 stays itself.
            const __m128i pre = div255x8(_mm_mullo_epi16(sm, _mm_or_si128(sa, alphaOnly)));
            return _mm_add_epi16(pre, div255x8(_mm_mullo_epi16(d16, _mm_sub_epi16(all255, sa))));
        };
        for (; i + 4 <= count; i += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            // Four clear texels leave the pixels as they are (a turned copy's corners are clear).
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero)) == 0xffff) continue;
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
            const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
        }
    } else {
        auto half = [&](__m128i s16, __m128i d16) {
            const __m128i sa = alphaLanes(s16);
            const __m128i fromS = _mm_srli_epi16(_mm_mullo_epi16(s16, _mm_or_si128(sa, alphaOnly)), 8);
            return _mm_add_epi16(fromS, _mm_srli_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(all255, sa)), 8));
        };
        for (; i + 4 <= count; i += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            // Alpha 0 keeps the pixel, alpha 255 takes the texel as it is.
            const __m128i alpha = _mm_srli_epi32(s, 24);
            const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
            const __m128i solid = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(255));
            const int clearMask = _mm_movemask_epi8(clear), solidMask = _mm_movemask_epi8(solid);
            if (clearMask == 0xffff) continue;
            if (solidMask == 0xffff) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
                continue;
            }
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
            const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
            const __m128i mixed = _mm_packus_epi16(lo, hi);
            __m128i out = _mm_andnot_si128(_mm_or_si128(clear, solid), mixed);
            out = _mm_or_si128(out, _mm_and_si128(clear, d));
            out = _mm_or_si128(out, _mm_and_si128(solid, s));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
        }
    }
#endif
    if (tint)
        for (; i < count; ++i) dst[i] = tinted(src[i], dst[i], mod);
    else
        for (; i < count; ++i) dst[i] = untinted(src[i], dst[i]);
}

} // namespace eng
