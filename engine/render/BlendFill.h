// A flat colour blended over 32-bit pixels in memory, giving exactly the pixels SDL's software fill gives, faster.
#pragma once

#include <cstdint>

namespace eng {

// Blends the colour (r, g, b) at alpha `a` over a `width` x `height` block of ARGB8888 pixels
// (rows `pitch` bytes apart, `pixels` at its top left) the way SDL 2's software renderer blends
// a filled rectangle: the colour is pre-multiplied by a and every channel of a pixel, alpha
// included, becomes floor(d * (255 - a) / 255) + floor(c * a / 255), with c = 255 for alpha.
// The caller owns the pixels and must keep the block inside them; nothing is checked here.
void blendFillArgb8888(uint8_t* pixels, int pitch, int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

} // namespace eng
