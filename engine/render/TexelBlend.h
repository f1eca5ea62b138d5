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

} // namespace eng
