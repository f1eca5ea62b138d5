// The floor's own blended 1:1 copy of 32-bit pixels in memory: the pixels SDL's software renderer gives for an unmodulated blended copy, eight at a time.
#pragma once

#include <algorithm>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PINDOL_FLOOR_COPY_X86 1
#endif

// SDL 2 blends an ARGB8888 texture onto an ARGB8888 surface at its own size, with no colour or
// alpha modulation, by its per-pixel alpha blitter (on x86 the MMX one): a source pixel of alpha
// 0 leaves the destination as it is, one of alpha 255 replaces it, and any other alpha s_a sets
// each colour channel to (s * s_a >> 8) + (d * (255 - s_a) >> 8) and the alpha channel to
// (s_a * 255 >> 8) + (d_a * (255 - s_a) >> 8). Note the shifts: not a division by 255.
//
// A copy with colour or alpha modulation, or an added one, goes through SDL's generic blitter
// instead, which divides by 255: the source's channels are modulated, c * m / 255, then
// pre-multiplied by the modulated alpha a, c * a / 255; blending then gives
// c + d * (255 - a) / 255 for every channel (a for alpha), adding min(255, c + d) for the
// colours, the alpha left as it is.
//
// Here both are done on eight pixels at once with AVX2, where the CPU has it, and a pixel at a
// time otherwise (checked against SDL's own copies for every alpha and byte by the tests). The
// caller owns both blocks and keeps them inside their images; nothing is checked here. The two
// must not overlap.
class FloorCopy {
public:
    enum class Path { Best, Plain, Avx2 };

    // Blends `width` x `height` source pixels (rows `srcPitch` pixels apart) over as many
    // destination pixels (rows `dstPitch` bytes apart).
    static void blend(uint8_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int width, int height,
                      Path path = Path::Best) {
        if (width <= 0 || height <= 0) return;
        if (path == Path::Best) path = hasAvx2() ? Path::Avx2 : Path::Plain;
        for (int y = 0; y < height; ++y, dst += dstPitch, src += srcPitch) {
            auto* out = reinterpret_cast<uint32_t*>(dst);
            int x = 0;
#ifdef PINDOL_FLOOR_COPY_X86
            if (path == Path::Avx2) x = rowAvx2(out, src, width);
#endif
            for (; x < width; ++x) out[x] = pixel(src[x], out[x]);
        }
    }

    // The same with the source modulated by (r, g, b, a), blended or (`add`) added, as SDL's
    // generic blitter does it.
    static void blendModulated(uint8_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int width, int height,
                               uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool add, Path path = Path::Best) {
        if (width <= 0 || height <= 0) return;
        if (path == Path::Best) path = hasAvx2() ? Path::Avx2 : Path::Plain;
        const uint32_t mod = uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
        for (int y = 0; y < height; ++y, dst += dstPitch, src += srcPitch) {
            auto* out = reinterpret_cast<uint32_t*>(dst);
            int x = 0;
#ifdef PINDOL_FLOOR_COPY_X86
            if (path == Path::Avx2) x = rowModulatedAvx2(out, src, width, mod, add);
#endif
            for (; x < width; ++x) out[x] = modulated(src[x], out[x], mod, add);
        }
    }

    static bool hasAvx2() {
#ifdef PINDOL_FLOOR_COPY_X86
        static const bool has = __builtin_cpu_supports("avx2");
        return has;
#else
        return false;
#endif
    }

private:
    static uint32_t pixel(uint32_t s, uint32_t d) {
        const uint32_t a = s >> 24;
        if (a == 0) return d;
        if (a == 255) return s;
        const uint32_t inv = 255 - a;
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t sc = (s >> shift) & 0xff, dc = (d >> shift) & 0xff;
            const uint32_t mul = shift == 24 ? 255 : a;
            out |= (((sc * mul) >> 8) + ((dc * inv) >> 8)) << shift;
        }
        return out;
    }

    static uint32_t modulated(uint32_t s, uint32_t d, uint32_t mod, bool add) {
        auto channel = [](uint32_t v, int shift) { return (v >> shift) & 0xff; };
        const uint32_t a = channel(s, 24) * channel(mod, 24) / 255, inv = 255 - a;
        if (a == 0) return d; // adds nothing, blended or added
        uint32_t out = add ? d & 0xff000000u : (a + inv * channel(d, 24) / 255) << 24;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t c = channel(s, shift) * channel(mod, shift) / 255 * a / 255, dc = channel(d, shift);
            out |= (add ? std::min(255u, c + dc) : c + inv * dc / 255) << shift;
        }
        return out;
    }

#ifdef PINDOL_FLOOR_COPY_X86
    // floor(x / 255) in every 16-bit lane, exact for x up to 65535.
    __attribute__((target("avx2"))) static __m256i div255(__m256i x) {
        return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(short(0x8081))), 7);
    }

    __attribute__((target("avx2"))) static int rowModulatedAvx2(uint32_t* out, const uint32_t* in, int n, uint32_t mod,
                                                                bool add) {
        const __m256i low = _mm256_set1_epi32(0x00ff00ff);
        const __m256i alphaLane = _mm256_set1_epi32(0x00ff0000);
        // The even bytes (blue, red) and the odd ones (green, alpha) in 16-bit lanes, as the pixels are taken apart.
        const __m256i modEven = _mm256_set1_epi32(int((mod & 0xff) | ((mod >> 16) & 0xff) << 16));
        const __m256i modOdd = _mm256_set1_epi32(int(((mod >> 8) & 0xff) | (mod >> 24) << 16));
        // The modulated alpha (the odd half's second lane) into all four lanes of its pixel.
        const __m256i spread = _mm256_setr_epi8(2, -1, 2, -1, 6, -1, 6, -1, 10, -1, 10, -1, 14, -1, 14, -1, 2, -1, 2,
                                                -1, 6, -1, 6, -1, 10, -1, 10, -1, 14, -1, 14, -1);
        const __m256i colourOnly = _mm256_set1_epi32(0x00ffffff);
        const __m256i alphaOnly = _mm256_set1_epi32(int(0xff000000u));
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
            // Eight clear texels add nothing, blended or added.
            if (_mm256_testz_si256(s, alphaOnly)) continue;
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
            const __m256i even = div255(_mm256_mullo_epi16(_mm256_and_si256(s, low), modEven));
            const __m256i odd = div255(_mm256_mullo_epi16(_mm256_srli_epi16(s, 8), modOdd));
            const __m256i a = _mm256_shuffle_epi8(odd, spread);
            // Pre-multiplied; alpha's own lane is multiplied by 255, so it stays a.
            const __m256i preEven = div255(_mm256_mullo_epi16(even, a));
            const __m256i preOdd = div255(_mm256_mullo_epi16(odd, _mm256_or_si256(a, alphaLane)));
            __m256i result;
            if (add) {
                const __m256i colour =
                    _mm256_and_si256(_mm256_or_si256(preEven, _mm256_slli_epi16(preOdd, 8)), colourOnly);
                result = _mm256_adds_epu8(d, colour);
            } else {
                const __m256i inv = _mm256_xor_si256(a, low);
                const __m256i outEven =
                    _mm256_add_epi16(preEven, div255(_mm256_mullo_epi16(_mm256_and_si256(d, low), inv)));
                const __m256i outOdd =
                    _mm256_add_epi16(preOdd, div255(_mm256_mullo_epi16(_mm256_srli_epi16(d, 8), inv)));
                result = _mm256_or_si256(outEven, _mm256_slli_epi16(outOdd, 8));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), result);
        }
        return i;
    }

    // Returns how many pixels of the row it did (a multiple of 8).
    __attribute__((target("avx2"))) static int rowAvx2(uint32_t* out, const uint32_t* in, int n) {
        const __m256i low = _mm256_set1_epi32(0x00ff00ff);
        const __m256i alphaOnly = _mm256_set1_epi32(int(0xff000000u));
        const __m256i alphaLane = _mm256_set1_epi32(0x00ff0000); // the alpha channel's 16-bit lane, odd bytes
        // Each pixel's alpha byte into both 16-bit lanes of its own 32 bits.
        const __m256i spread = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3,
                                                -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
        const __m256i zero = _mm256_setzero_si256();
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
            const __m256i sa = _mm256_and_si256(s, alphaOnly);
            const __m256i clear = _mm256_cmpeq_epi32(sa, zero);
            const __m256i solid = _mm256_cmpeq_epi32(sa, alphaOnly);
            if (_mm256_movemask_epi8(clear) == -1) continue; // nothing to add
            __m256i result;
            if (_mm256_movemask_epi8(solid) == -1) {
                result = s;
            } else {
                const __m256i a = _mm256_shuffle_epi8(s, spread);
                const __m256i inv = _mm256_xor_si256(a, low);
                const __m256i aOdd = _mm256_or_si256(a, alphaLane); // alpha's own lane takes 255
                const __m256i even =
                    _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(s, low), a), 8),
                                     _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(d, low), inv), 8));
                const __m256i odd =
                    _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(s, 8), aOdd), 8),
                                     _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(d, 8), inv), 8));
                result = _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
                result = _mm256_blendv_epi8(result, s, solid);
                result = _mm256_blendv_epi8(result, d, clear);
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), result);
        }
        return i;
    }
#endif
};
