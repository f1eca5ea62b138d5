// Pixel rectangles for the renderers: design points to output pixels, and clip regions as lists of rectangles.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Types.h"

namespace eng {

// Half open, rows counted from the top.
struct PixelRect {
    int x0, y0, x1, y1;
};

// The first pixel whose centre lies at or past v: where the rasterisers (SDL's triangle filler,
// a GPU's fill rule) start and end a shape. Clips and the canvas's own edges round the same
// way, so a layer over the whole canvas (or a clip) reaches exactly the pixels it covers: with
// an edge on a half pixel (a 1136-point canvas in a 1920-pixel window starts at 1.5), rounding
// the halves up instead would leave the canvas's last column out of every layer.
inline int roundPixel(float v) { return int(std::ceil(v - 0.5f)); }

// Where design points land in a target: `scale` pixels a point, the drawable area starting at
// (offsetX, offsetY) pixels from the top left, `heightPoints` tall (the y axis points up).
struct PixelMapping {
    float scale = 1, offsetX = 0, offsetY = 0, heightPoints = 0;

    PixelRect toPixels(const Rect& world) const {
        return PixelRect{
            roundPixel(offsetX + world.minX() * scale), roundPixel(offsetY + (heightPoints - world.maxY()) * scale),
            roundPixel(offsetX + world.maxX() * scale), roundPixel(offsetY + (heightPoints - world.minY()) * scale)};
    }
};

// The region left of `region` inside `clip`, or (inverted) outside it.
inline std::vector<PixelRect> clipRegion(const std::vector<PixelRect>& region, const PixelRect& clip, bool inverted) {
    std::vector<PixelRect> next;
    for (const PixelRect& r : region) {
        PixelRect i{std::max(r.x0, clip.x0), std::max(r.y0, clip.y0), std::min(r.x1, clip.x1), std::min(r.y1, clip.y1)};
        const bool overlap = i.x1 > i.x0 && i.y1 > i.y0;
        if (!inverted) {
            if (overlap) next.push_back(i);
            continue;
        }
        if (!overlap) {
            next.push_back(r);
            continue;
        }
        // r minus the clip: the bands above and below it, then the pieces left and right of it.
        if (r.y0 < i.y0) next.push_back({r.x0, r.y0, r.x1, i.y0});
        if (i.y1 < r.y1) next.push_back({r.x0, i.y1, r.x1, r.y1});
        if (r.x0 < i.x0) next.push_back({r.x0, i.y0, i.x0, i.y1});
        if (i.x1 < r.x1) next.push_back({i.x1, i.y0, r.x1, i.y1});
    }
    return next;
}

} // namespace eng
