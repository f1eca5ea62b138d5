// How far two RGBA frames of the same size are apart, for checking one renderer against another.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

// Two rasterisers may put the edge of a shape one pixel apart (they round sub-pixel corners
// differently), so a pixel counts as matching when the other frame has a colour within the
// threshold at the same place or one pixel around it, both ways. A sprite missing, moved,
// flipped, tinted or blended wrong still shows as whole areas of pixels off.
struct FrameDiff {
    long pixels = 0;              // pixels compared
    long off = 0;                 // pixels with no match within the threshold nearby
    int largest = 0;              // the largest difference of any channel at the same place
    double mean = 0;              // mean absolute difference of every channel at the same place
    int firstX = -1, firstY = -1; // the first pixel counted in `off`, top row first

    // Compares RGBA buffers of width x height (top row first); `threshold` is per channel, 0..255.
    static FrameDiff of(const std::string& a, const std::string& b, int width, int height, int threshold) {
        FrameDiff d;
        if (a.size() != b.size() || a.size() != size_t(width) * size_t(height) * 4) {
            d.off = d.pixels = -1;
            return d;
        }
        auto at = [&](const std::string& img, int x, int y, int c) {
            return int(uint8_t(img[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)]));
        };
        auto worst = [&](const std::string& p, int px, int py, const std::string& q, int qx, int qy) {
            int w = 0;
            for (int c = 0; c < 4; ++c) w = std::max(w, std::abs(at(p, px, py, c) - at(q, qx, qy, c)));
            return w;
        };
        auto matchesNearby = [&](const std::string& p, const std::string& q, int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int qx = x + dx, qy = y + dy;
                    if (qx >= 0 && qy >= 0 && qx < width && qy < height && worst(p, x, y, q, qx, qy) <= threshold)
                        return true;
                }
            return false;
        };
        double sum = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int here = worst(a, x, y, b, x, y);
                d.largest = std::max(d.largest, here);
                for (int c = 0; c < 4; ++c) sum += std::abs(at(a, x, y, c) - at(b, x, y, c));
                if (here <= threshold) continue;
                if (matchesNearby(a, b, x, y) && matchesNearby(b, a, x, y)) continue;
                if (d.off++ == 0) {
                    d.firstX = x;
                    d.firstY = y;
                }
            }
        d.pixels = long(width) * height;
        d.mean = sum / double(d.pixels * 4);
        return d;
    }
    double offShare() const { return pixels > 0 ? double(off) / double(pixels) : 1.0; }
    std::string describe() const {
        return std::to_string(off) + " of " + std::to_string(pixels) + " pixels off (first at " +
               std::to_string(firstX) + "," + std::to_string(firstY) + "), largest " + std::to_string(largest) +
               ", mean " + std::to_string(mean);
    }
};
