// Texels blended over 32-bit pixels in memory with a colour and alpha, giving exactly the pixels of SDL's blended copy.
#include "render/TexelBlend.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PINDOL_TEXEL_AVX2 1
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

// Whole blocks, for 1:1 copies: the plain loop, SSE2 and AVX2 (compiled for that CPU alone and
// chosen at run time), each with the pixels of the per-texel forms above.
namespace eng {

namespace {

// Added: the texel tinted and multiplied by its alpha as for a tinted blend, then added to the
// pixel's colour with saturation; the pixel's alpha stays.
inline uint32_t added(uint32_t s, uint32_t d, uint32_t mod) {
    const uint32_t a = div255((s >> 24) * (mod >> 24));
    uint32_t out = d & 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = div255(div255(((s >> shift) & 0xffu) * ((mod >> shift) & 0xffu)) * a);
        out |= std::min(255u, c + ((d >> shift) & 0xffu)) << shift;
    }
    return out;
}

void plainRow(uint32_t* dst, const uint32_t* src, int count, uint32_t mod, bool add) {
    if (add)
        for (int i = 0; i < count; ++i) dst[i] = added(src[i], dst[i], mod);
    else if (mod == 0xffffffffu)
        for (int i = 0; i < count; ++i) dst[i] = untinted(src[i], dst[i]);
    else
        for (int i = 0; i < count; ++i) dst[i] = tinted(src[i], dst[i], mod);
}

#if defined(__SSE2__)
// Returns how many texels it did (a multiple of four); the caller does the rest.
int addRowSse2(uint32_t* dst, const uint32_t* src, int count, uint32_t mod) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i m = _mm_unpacklo_epi8(_mm_set1_epi32(int(mod)), zero);
    const __m128i colourOnly = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    auto half = [&](__m128i s16, __m128i d16) {
        const __m128i sm = div255x8(_mm_mullo_epi16(s16, m));
        const __m128i pre = div255x8(_mm_mullo_epi16(sm, alphaLanes(sm)));
        return _mm_add_epi16(_mm_and_si128(pre, colourOnly), d16); // packing saturates at 255
    };
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero)) == 0xffff) continue;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
    return i;
}
#endif

#if defined(PINDOL_TEXEL_AVX2)
// The SSE2 steps on eight pixels at once. AVX2's unpacks and packs work within each 128-bit
// half, so unpacking and packing again keeps the pixels in order.
__attribute__((target("avx2"))) inline __m256i div255x16(__m256i t) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_set1_epi16(1)), _mm256_srli_epi16(t, 8)), 8);
}
__attribute__((target("avx2"))) inline __m256i alphaLanes16(__m256i p16) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Lambdas do not take their function's target, so the halves are functions of their own.
#define PINDOL_AVX2 __attribute__((target("avx2"))) inline
PINDOL_AVX2 __m256i addHalf16(__m256i s16, __m256i d16, __m256i m) {
    const __m256i colourOnly = _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
    const __m256i sm = div255x16(_mm256_mullo_epi16(s16, m));
    const __m256i pre = div255x16(_mm256_mullo_epi16(sm, alphaLanes16(sm)));
    return _mm256_add_epi16(_mm256_and_si256(pre, colourOnly), d16); // packing saturates at 255
}
PINDOL_AVX2 __m256i tintedHalf16(__m256i s16, __m256i d16, __m256i m) {
    const __m256i alphaOnly = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
    const __m256i sm = div255x16(_mm256_mullo_epi16(s16, m));
    const __m256i sa = alphaLanes16(sm);
    const __m256i pre = div255x16(_mm256_mullo_epi16(sm, _mm256_or_si256(sa, alphaOnly)));
    return _mm256_add_epi16(pre, div255x16(_mm256_mullo_epi16(d16, _mm256_sub_epi16(_mm256_set1_epi16(255), sa))));
}
PINDOL_AVX2 __m256i untintedHalf16(__m256i s16, __m256i d16) {
    const __m256i alphaOnly = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
    const __m256i sa = alphaLanes16(s16);
    const __m256i fromS = _mm256_srli_epi16(_mm256_mullo_epi16(s16, _mm256_or_si256(sa, alphaOnly)), 8);
    return _mm256_add_epi16(
        fromS, _mm256_srli_epi16(_mm256_mullo_epi16(d16, _mm256_sub_epi16(_mm256_set1_epi16(255), sa)), 8));
}

// Eight texels over eight pixels; only the lanes of `lanes` (all ones for a lane taken) are
// read and written when not `whole`: the others read as clear texels and are left alone.
PINDOL_AVX2 void stepAvx2(uint32_t* dst, const uint32_t* src, __m256i m, bool add, bool tint, __m256i lanes,
                          bool whole) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i s = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src))
                            : _mm256_maskload_epi32(reinterpret_cast<const int*>(src), lanes);
    const __m256i alpha = _mm256_srli_epi32(s, 24);
    const __m256i clear = _mm256_cmpeq_epi32(alpha, zero);
    if (_mm256_movemask_epi8(clear) == -1) return; // eight clear texels leave the pixels
    __m256i solid = zero;
    if (!add && !tint) solid = _mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255));
    __m256i out;
    if (!add && !tint && _mm256_movemask_epi8(solid) == -1) {
        out = s;
    } else {
        const __m256i d = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst))
                                : _mm256_maskload_epi32(reinterpret_cast<const int*>(dst), lanes);
        const __m256i sLo = _mm256_unpacklo_epi8(s, zero), sHi = _mm256_unpackhi_epi8(s, zero);
        const __m256i dLo = _mm256_unpacklo_epi8(d, zero), dHi = _mm256_unpackhi_epi8(d, zero);
        if (add) {
            out = _mm256_packus_epi16(addHalf16(sLo, dLo, m), addHalf16(sHi, dHi, m));
        } else if (tint) {
            out = _mm256_packus_epi16(tintedHalf16(sLo, dLo, m), tintedHalf16(sHi, dHi, m));
        } else {
            // Alpha 0 keeps the pixel and alpha 255 takes the texel as it is.
            const __m256i mixed = _mm256_packus_epi16(untintedHalf16(sLo, dLo), untintedHalf16(sHi, dHi));
            out = _mm256_andnot_si256(_mm256_or_si256(clear, solid), mixed);
            out = _mm256_or_si256(out, _mm256_and_si256(clear, d));
            out = _mm256_or_si256(out, _mm256_and_si256(solid, s));
        }
    }
    if (whole) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), out);
    else _mm256_maskstore_epi32(reinterpret_cast<int*>(dst), lanes, out);
}

// A whole row, its last few texels (fewer than eight) through masked loads and stores.
__attribute__((target("avx2"))) void rowAvx2(uint32_t* dst, const uint32_t* src, int count, __m256i m, bool add,
                                             bool tint) {
    int i = 0;
    for (; i + 8 <= count; i += 8) stepAvx2(dst + i, src + i, m, add, tint, m, true); // lanes unread when whole
    if (i == count) return;
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    stepAvx2(dst + i, src + i, m, add, tint, lanes, false);
}

// Every row of a block, the constants made once.
__attribute__((target("avx2"))) void blockAvx2(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int width,
                                               int height, uint32_t mod, bool add) {
    const __m256i m = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(mod)), _mm256_setzero_si256());
    const bool tint = mod != 0xffffffffu;
    for (int y = 0; y < height; ++y)
        rowAvx2(reinterpret_cast<uint32_t*>(dst + long(y) * dstPitch),
                reinterpret_cast<const uint32_t*>(src + long(y) * srcPitch), width, m, add, tint);
}
#undef PINDOL_AVX2

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

bool texelPathAvailable(TexelPath path) {
    switch (path) {
    case TexelPath::Sse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case TexelPath::Avx2:
#if defined(PINDOL_TEXEL_AVX2)
        return hasAvx2();
#else
        return false;
#endif
    default: return true;
    }
}

void copyTexelsArgb8888(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int width, int height, uint8_t r,
                        uint8_t g, uint8_t b, uint8_t a, bool add, TexelPath path) {
    if (width <= 0 || height <= 0) return;
    if (!texelPathAvailable(path)) path = TexelPath::Best;
    if (path == TexelPath::Best)
        path = texelPathAvailable(TexelPath::Avx2)   ? TexelPath::Avx2
               : texelPathAvailable(TexelPath::Sse2) ? TexelPath::Sse2
                                                     : TexelPath::Plain;
    const uint32_t mod = (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
#if defined(PINDOL_TEXEL_AVX2)
    if (path == TexelPath::Avx2) {
        blockAvx2(dst, dstPitch, src, srcPitch, width, height, mod, add);
        return;
    }
#endif
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(dst + long(y) * dstPitch);
        const auto* in = reinterpret_cast<const uint32_t*>(src + long(y) * srcPitch);
        int done = 0;
#if defined(__SSE2__)
        if (path == TexelPath::Sse2) {
            if (add) done += addRowSse2(out + done, in + done, width - done, mod);
            else {
                // The per-texel form's own four-at-a-time steps and tail.
                blendTexelsArgb8888(out + done, in + done, width - done, r, g, b, a);
                done = width;
            }
        }
#endif
        plainRow(out + done, in + done, width - done, mod, add);
    }
}

} // namespace eng
