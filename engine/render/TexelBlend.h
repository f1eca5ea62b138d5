// Texels blended over 32-bit pixels in memory with a colour and alpha, giving exactly the pixels of SDL's blended copy.
#pragma once

#include <cstdint>

namespace eng {

// Blends `count` ARGB8888 texels (`src`) over as many ARGB8888 pixels (`dst`) the way SDL 2's
// software renderer blends a copy of a streaming texture with blend mode BLEND and colour
// modulation (r, g, b) and alpha modulation a:
// - untinted (all four 255), as its per-pixel alpha blitter does: a texel of alpha 0 leaves the
//   pixel, of alpha 255 replaces it, else each channel c becomes (s * A >> 8) + (c * (255 - A) >> 8)
//   with the texel's own alpha A (and 255 for s in the alpha channel);
// - tinted, as its generic blitter does: the texel is modulated (s * m / 255), its colour
//   multiplied by its modulated alpha A (/ 255), then c becomes s + (255 - A) * c / 255, alpha too.
// The caller owns both runs; nothing is checked here.
void blendTexelsArgb8888(uint32_t* dst, const uint32_t* src, int count, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// The ways copyTexelsArgb8888 can go; all give the same pixels. Best is the fastest the CPU has
// (AVX2, checked once at run time, else SSE2 where built for it, else the plain loop).
enum class TexelPath { Best, Plain, Sse2, Avx2 };
// Whether this CPU and build can take `path` (Best and Plain always).
bool texelPathAvailable(TexelPath path);

// A width x height block of ARGB8888 texels (rows `srcPitch` bytes apart) put over as many
// ARGB8888 pixels (rows `dstPitch` bytes apart) with exactly the pixels of SDL 2's software
// renderer copying a streaming texture 1:1 with colour modulation (r, g, b), alpha modulation a
// and blend mode BLEND (`add` false: as blendTexelsArgb8888 above) or ADD (`add` true: the
// texel modulated and multiplied by its modulated alpha A as for a tinted blend, then each colour
// channel becomes min(255, s + c), the pixel's alpha kept). The caller owns both blocks and keeps
// them inside their images; nothing is checked here. A path the CPU lacks falls back to Best.
void copyTexelsArgb8888(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int width, int height, uint8_t r,
                        uint8_t g, uint8_t b, uint8_t a, bool add, TexelPath path = TexelPath::Best);

} // namespace eng
