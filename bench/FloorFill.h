// The floor's own blend of one half-transparent colour over 32-bit pixels in memory: SDL's software fill's pixels, as fast as the machine allows.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PINDOL_FLOOR_FILL_X86 1
#endif

// SDL 2's software renderer blends a filled rectangle of colour (r, g, b) at alpha a onto an
// ARGB8888 surface by first pre-multiplying the colour, c' = floor(c * a / 255), and then
// setting every channel of every pixel, alpha included, to floor(d * (255 - a) / 255) + c',
// with c' = a for alpha. The sum never passes 255.
//
// Here that is done on 8 pixels at once (4 without AVX2): the two bytes of each 16-bit lane
// are taken apart, and floor(d * inv / 255) for d < 256 is (d * m) >> 16 with
// m = ceil(inv * 65536 / 255), which is exact because the error d * (m / 65536 - inv / 255)
// stays under 1/255, the smallest step between two fractions k / 255 (checked for every alpha
// and byte by the tests). The pixels are read and written once, in place.
//
// The caller owns the pixels and keeps the block inside them; nothing is checked here.
class FloorFill {
public:
    enum class Path { Best, Plain, Sse2, Avx2 };

    // Blends (r, g, b) at alpha `a` over `width` x `height` ARGB8888 pixels, rows `pitch`
    // bytes apart, `pixels` at the block's top left. Alpha 0 leaves them as they are; alpha
    // 255 gives the colour. `path` picks the loop (for tests); Best takes AVX2 where the CPU
    // has it.
    static void blend(uint8_t* pixels, int pitch, int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                      Path path = Path::Best) {
        if (width <= 0 || height <= 0 || a == 0) return;
        const unsigned inv = 255u - a;
        // Little-endian ARGB8888 lies in memory as B, G, R, A.
        const uint8_t add[4] = {uint8_t(unsigned(b) * a / 255), uint8_t(unsigned(g) * a / 255),
                                uint8_t(unsigned(r) * a / 255), a};
        if (path == Path::Best) path = hasAvx2() ? Path::Avx2 : Path::Sse2;
#ifdef PINDOL_FLOOR_FILL_X86
        const uint16_t m = uint16_t((inv * 65536u + 254u) / 255u); // below 65536: inv is at most 254 here
        const uint32_t addWord =
            uint32_t(add[0]) | uint32_t(add[1]) << 8 | uint32_t(add[2]) << 16 | uint32_t(add[3]) << 24;
        for (int y = 0; y < height; ++y, pixels += pitch) {
            int x = 0;
            if (path == Path::Avx2) x = rowAvx2(pixels, width, m, addWord);
            if (path == Path::Avx2 || path == Path::Sse2) x += rowSse2(pixels + x * 4, width - x, m, addWord);
            rowPlain(pixels + x * 4, width - x, inv, add);
        }
#else
        for (int y = 0; y < height; ++y, pixels += pitch) rowPlain(pixels, width, inv, add);
#endif
    }

    static bool hasAvx2() {
#ifdef PINDOL_FLOOR_FILL_X86
        static const bool has = __builtin_cpu_supports("avx2");
        return has;
#else
        return false;
#endif
    }

private:
    static void rowPlain(uint8_t* p, int n, unsigned inv, const uint8_t add[4]) {
        for (int i = 0; i < n * 4; ++i) p[i] = uint8_t(unsigned(p[i]) * inv / 255u + add[i & 3]);
    }

#ifdef PINDOL_FLOOR_FILL_X86
    // Each returns how many pixels of the row it did (a whole number of its width).
    static int rowSse2(uint8_t* p, int n, uint16_t m, uint32_t addWord) {
        const __m128i low = _mm_set1_epi16(0x00ff), mul = _mm_set1_epi16(short(m)), add = _mm_set1_epi32(int(addWord));
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            auto* at = reinterpret_cast<__m128i*>(p + i * 4);
            const __m128i px = _mm_loadu_si128(at);
            const __m128i even = _mm_mulhi_epu16(_mm_and_si128(px, low), mul);
            const __m128i odd = _mm_mulhi_epu16(_mm_srli_epi16(px, 8), mul);
            _mm_storeu_si128(at, _mm_add_epi8(_mm_or_si128(even, _mm_slli_epi16(odd, 8)), add));
        }
        return i;
    }

    __attribute__((target("avx2"))) static int rowAvx2(uint8_t* p, int n, uint16_t m, uint32_t addWord) {
        const __m256i low = _mm256_set1_epi16(0x00ff), mul = _mm256_set1_epi16(short(m)),
                      add = _mm256_set1_epi32(int(addWord));
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            auto* at = reinterpret_cast<__m256i*>(p + i * 4);
            const __m256i px = _mm256_loadu_si256(at);
            const __m256i even = _mm256_mulhi_epu16(_mm256_and_si256(px, low), mul);
            const __m256i odd = _mm256_mulhi_epu16(_mm256_srli_epi16(px, 8), mul);
            _mm256_storeu_si256(at, _mm256_add_epi8(_mm256_or_si256(even, _mm256_slli_epi16(odd, 8)), add));
        }
        return i;
    }
#endif
};
