// Copies of sprites turned by an angle other than a right angle, made once and then drawn as upright copies.
#include "render/TurnedSpriteCache.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "render/CopyEviction.h"
#include "render/TexelBlend.h"
#include "render/TriangleTexels.h"

namespace eng {

namespace {

// Turns a quad of two triangles into a 17-number shape and, from the shape's second recent draw
// on, keeps its texels in a texture to be copied upright. A draw is first tested by shapeOf, then
// looked up by choose, which returns a kept copy, fills a new one or leaves the draw to scratch or
// blendOnto. Those two work from the same corner arithmetic as the kept copies. Kept copies and
// the scratch share one byte count, bytes_, so code that adds or destroys a texture must also
// adjust it.
constexpr uint64_t kRecallFrames = 120; // a shape drawn again within two seconds is filled into a copy
constexpr uint64_t kKeepFrames = 120;   // a copy not drawn for two seconds goes
constexpr size_t kMostSightings = 4096; // past this, old sightings are forgotten at once

// Rounds to the nearest eighth: 1.3 pixels is 10.4 eighths and becomes 10, so draws that differ by
// less than the rounding can share a key.
int32_t eighths(float v) { return int32_t(std::lround(v * 8.0f)); }
int32_t imageUnits(float v) { return int32_t(std::lround(v * 65536.0f)); }

bool sameColor(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

} // namespace

// Works from cheap tests to dearer ones and writes `shape` only once all of them have passed, so a
// refused draw leaves it untouched.
bool TurnedSpriteCache::shapeOf(const SDL_Vertex* v, int vertexCount, const int* idx, int indexCount, Shape& shape) {
    if (vertexCount != 4 || indexCount != 6) return false;
    int uses[4] = {0, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        // The index must be checked before it is used, since it selects an element of the
        // four-element count.
        if (idx[i] < 0 || idx[i] > 3) return false;
        ++uses[idx[i]];
    }
    // Two triangles over the four corners share one diagonal: its ends are used twice, the
    // other two corners once.
    int shared[2], single[2], ns = 0, n1 = 0;
    // For indices 0 1 2 0 2 3 the counts are 2 1 2 1, so the shared corners are 0 and 2 and the
    // single ones 1 and 3. A corner used three times or not at all ends the test.
    for (int k = 0; k < 4; ++k) {
        if (uses[k] == 2 && ns < 2) shared[ns++] = k;
        else if (uses[k] == 1 && n1 < 2) single[n1++] = k;
        else return false;
    }
    if (ns != 2 || n1 != 2) return false;
    // The counts alone would let 0 0 1 1 2 3 through, whose first triangle names corner 0 twice.
    // With three different corners in each triangle, both shared corners are in both of them.
    for (int t = 0; t < 6; t += 3)
        if (idx[t] == idx[t + 1] || idx[t + 1] == idx[t + 2] || idx[t] == idx[t + 2]) return false;
    // A copy is blended with one colour modulation, and the colour is not part of the key, so one
    // copy serves draws of different colours.
    for (int k = 1; k < 4; ++k)
        if (!sameColor(v[k].color, v[0].color)) return false;
    const SDL_Vertex &a = v[shared[0]], &b = v[shared[1]], &c = v[single[0]], &d = v[single[1]];
    // A parallelogram (the diagonals halve each other) whose image coordinates do the same: one
    // affine map over the whole quad, so either triangle samples the image the same way.
    const float pe = 1e-2f, te = 1e-5f;
    // Corners (0,0), (10,2), (8,12), (-2,10) pass: both diagonals add up to (8,12). A position
    // that is not a number passes as well, because comparing it gives false; the finite test
    // further down turns it away.
    if (std::fabs(a.position.x + b.position.x - c.position.x - d.position.x) > pe ||
        std::fabs(a.position.y + b.position.y - c.position.y - d.position.y) > pe ||
        std::fabs(a.tex_coord.x + b.tex_coord.x - c.tex_coord.x - d.tex_coord.x) > te ||
        std::fabs(a.tex_coord.y + b.tex_coord.y - c.tex_coord.y - d.tex_coord.y) > te)
        return false;
    // Upright (or turned by a right angle): the rectangle copies take those.
    auto upright = [](const SDL_Vertex& p, const SDL_Vertex& q) {
        return std::fabs(p.position.x - q.position.x) < 1e-3f || std::fabs(p.position.y - q.position.y) < 1e-3f;
    };
    // a and b are the ends of the diagonal, so a-c and c-b are two neighbouring sides. Both must
    // lie along an axis for the quad to be left out; a slanted one with a single level side is
    // still taken.
    if (upright(a, c) && upright(c, b)) return false;
    float minX = v[0].position.x, maxX = minX, minY = v[0].position.y, maxY = minY;
    for (int k = 0; k < 4; ++k) {
        if (!std::isfinite(v[k].position.x) || !std::isfinite(v[k].position.y)) return false;
        minX = std::min(minX, v[k].position.x);
        maxX = std::max(maxX, v[k].position.x);
        minY = std::min(minY, v[k].position.y);
        maxY = std::max(maxY, v[k].position.y);
    }
    // The upper limit also keeps the offsets below within 32768 eighths either way, well inside 32
    // bits.
    if (maxX - minX < 1.0f || maxY - minY < 1.0f || maxX - minX > 4096.0f || maxY - minY > 4096.0f) return false;
    // The 17 numbers are eight image coordinates, six offsets, two places within the pixel and the
    // corner order. Adding one means changing the array size in Shape too.
    size_t n = 0;
    for (int k = 0; k < 4; ++k) {
        shape[n++] = imageUnits(v[k].tex_coord.x);
        shape[n++] = imageUnits(v[k].tex_coord.y);
    }
    // Offsets are taken from corner 0, so moving the whole sprite by whole pixels leaves the key
    // the same.
    for (int k = 1; k < 4; ++k) {
        shape[n++] = eighths(v[k].position.x - v[0].position.x);
        shape[n++] = eighths(v[k].position.y - v[0].position.y);
    }
    // The first corner's place within its pixel, in eighths (8 is the next pixel's 0).
    shape[n++] = eighths(v[0].position.x - std::floor(v[0].position.x)) & 7;
    shape[n++] = eighths(v[0].position.y - std::floor(v[0].position.y)) & 7;
    // The six indices are read as base 4 digits: 0 1 2 0 2 3 gives 395. Order matters because the
    // second triangle overwrites the first where they overlap.
    int32_t order = 0;
    for (int i = 0; i < 6; ++i) order = order * 4 + idx[i];
    shape[n++] = order;
    return n == shape.size();
}

size_t TurnedSpriteCache::budgetFor(int outputWidth, int outputHeight) {
    // Two bytes a pixel: 1920 x 1080 gives 4147200 bytes, while 640 x 400 falls back to the 1 MB
    // floor. Negative sizes become 0 before the conversion, which would otherwise make them huge.
    return std::max(size_t(1) << 20, size_t(std::max(outputWidth, 0)) * size_t(std::max(outputHeight, 0)) * 2);
}

namespace {

// The pixels a quad's triangles cover, whole pixels out: its top left and size.
void boundsOf(const SDL_Vertex* v, float& bx, float& by, int& w, int& h) {
    float minX = v[0].position.x, maxX = minX, minY = v[0].position.y, maxY = minY;
    for (int k = 1; k < 4; ++k) {
        minX = std::min(minX, v[k].position.x);
        maxX = std::max(maxX, v[k].position.x);
        minY = std::min(minY, v[k].position.y);
        maxY = std::max(maxY, v[k].position.y);
    }
    bx = std::floor(minX);
    by = std::floor(minY);
    // From 10.3 to 20.6 the left is 10 and the width 21 - 10 + 1 = 12, so columns 10 to 21 are
    // inside. The spare column stays clear if no triangle reaches it.
    w = int(std::ceil(maxX) - bx) + 1;
    h = int(std::ceil(maxY) - by) + 1;
}

// The filler's own conversions of the quad's corners: positions and texel coordinates truncated
// to whole numbers (positions on the screen, so an offset of (ox, oy) whole pixels is taken off
// afterwards), positions then in half pixels. False when a corner's texel is outside the image.
bool cornersOf(const SDL_Vertex* v, int tw, int th, int64_t ox, int64_t oy, int64_t corner[4][2], int64_t texel[4][2]) {
    for (int k = 0; k < 4; ++k) {
        // Truncation goes toward zero, so it must come before the offset is taken off: -0.5
        // becomes 0, and less an offset of -1 that is pixel 1. Taking the offset off first would
        // give 0.5 and so pixel 0.
        corner[k][0] = (int64_t(int(v[k].position.x)) - ox) * 2;
        corner[k][1] = (int64_t(int(v[k].position.y)) - oy) * 2;
        texel[k][0] = int(v[k].tex_coord.x * float(tw));
        texel[k][1] = int(v[k].tex_coord.y * float(th));
        // The image's size itself is allowed, being the far edge: 1.0 on a 64 texel image is 64.
        // The test sees the truncated value, so -0.3 of a texel counts as 0.
        if (texel[k][0] < 0 || texel[k][1] < 0 || texel[k][0] > tw || texel[k][1] > th) return false;
    }
    return true;
}

// The triangle of corners idx[0..2].
TriangleTexels triangle(const int64_t corner[4][2], const int64_t texel[4][2], const int* idx) {
    int64_t d[3][2], s[3][2];
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 2; ++k) {
            d[c][k] = corner[idx[c]][k];
            s[c][k] = texel[idx[c]][k];
        }
    return TriangleTexels(d, s);
}

// Fills the top left w x h pixels of `target` with the quad's texels as the triangle filler
// puts them down unblended, moved by (-bx, -by) whole pixels; clear where the quad is not. Both
// textures must be streaming ones of one 32-bit format (the software renderer's, whose locked
// pixels are the texture's own).
bool fill(SDL_Texture* texture, SDL_Texture* target, const SDL_Vertex* v, const int* idx, float bx, float by, int w,
          int h) {
    Uint32 sourceFormat = 0, targetFormat = 0;
    int sourceAccess = 0, targetAccess = 0, tw = 0, th = 0, cw = 0, ch = 0;
    if (SDL_QueryTexture(texture, &sourceFormat, &sourceAccess, &tw, &th) != 0 ||
        SDL_QueryTexture(target, &targetFormat, &targetAccess, &cw, &ch) != 0)
        return false;
    // Texels are moved as whole 32-bit words without conversion, hence the equal formats. The
    // target may be larger than w x h, as the scratch often is.
    if (sourceAccess != SDL_TEXTUREACCESS_STREAMING || targetAccess != SDL_TEXTUREACCESS_STREAMING ||
        sourceFormat != targetFormat || SDL_BYTESPERPIXEL(sourceFormat) != 4 || w > cw || h > ch)
        return false;
    int64_t corner[4][2], texel[4][2];
    if (!cornersOf(v, tw, th, int64_t(bx), int64_t(by), corner, texel)) return false;
    void* sp = nullptr;
    int spitch = 0;
    if (SDL_LockTexture(texture, nullptr, &sp, &spitch) != 0) return false;
    void* dp = nullptr;
    int dpitch = 0;
    const SDL_Rect part{0, 0, w, h};
    // Only the part is locked, so dp points at its top left pixel, while rows are still dpitch
    // bytes apart. If this lock fails, the source's lock has to be released here.
    if (SDL_LockTexture(target, &part, &dp, &dpitch) != 0) {
        SDL_UnlockTexture(texture);
        return false;
    }
    auto* dst = static_cast<uint8_t*>(dp);
    // The scratch still holds the draw before, and pixels outside the quad must end up with alpha
    // 0. Rows are cleared one by one because the pitch can be wider than the part.
    for (int y = 0; y < h; ++y) std::memset(dst + size_t(y) * size_t(dpitch), 0, size_t(w) * 4);
    auto row = [&](int y) { return reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(dpitch)); };
    // The second triangle is written over the first, so its texel stays where both cover a pixel;
    // blendOnto keeps the same rule.
    for (int t = 0; t < 6; t += 3) {
        const TriangleTexels tri = triangle(corner, texel, idx + t);
        // The walk divides by the area, so a triangle without one must be left out before its rows
        // are set up.
        if (tri.empty()) continue;
        const int64_t x0 = std::max<int64_t>(tri.left, 0), x1 = std::min<int64_t>(tri.right, w);
        const int64_t y0 = std::max<int64_t>(tri.top, 0), y1 = std::min<int64_t>(tri.bottom, h);
        const auto* image = static_cast<const uint32_t*>(sp); // 32-bit texels: the pitch is whole texels
        TriangleTexels::Rows rows(tri, x0, x1, y0);
        // The rows are stepped in the loop header so that a row skipped by `continue` still moves
        // them on; otherwise the later rows would be read from the wrong place.
        for (int64_t y = y0; y < y1; ++y, rows.next()) {
            int64_t first = 0, last = 0;
            if (!rows.run(first, last)) continue;
            // gather takes at most kMostGathered pixels, the length its fixed point error bound is
            // made for. A run of 4097 pixels goes as 4096 and 1, the second part starting from an
            // exactly advanced walk.
            for (int64_t x = first; x <= last; x += TriangleTexels::kMostGathered) {
                const int n = int(std::min<int64_t>(TriangleTexels::kMostGathered, last + 1 - x));
                tri.gather(x == first ? rows.walk() : tri.advanced(rows.walk(), x - first), n, image, spitch / 4,
                           row(int(y)) + x);
            }
        }
    }
    SDL_UnlockTexture(target);
    SDL_UnlockTexture(texture);
    return true;
}

} // namespace

TurnedSpriteCache::Choice TurnedSpriteCache::choose(SDL_Renderer* renderer, SDL_Texture* texture, const Key& key,
                                                    const SDL_Vertex* v, const int* indices, uint32_t format,
                                                    uint64_t frame) {
    auto it = copies_.find(key);
    if (it != copies_.end()) {
        // Marks the copy as drawn in this frame, which is what keeps dropStale from taking it.
        it->second.lastUsed = frame;
        return {&it->second, false};
    }
    float bx = 0, by = 0;
    int w = 0, h = 0;
    boundsOf(v, bx, by, w, h);
    const size_t bytes = size_t(w) * size_t(h) * 4;
    auto seen = seen_.find(key);
    // A shape seen in frame 100 is recalled up to frame 220; in frame 221 it counts as new again.
    if (seen == seen_.end() || seen->second + kRecallFrames < frame) {
        // Stale sightings go first, and the whole map only if that freed nothing. This may erase
        // the entry `seen` points at, so the sighting is stored by key afterwards.
        if (seen_.size() >= kMostSightings) dropStale(frame);
        if (seen_.size() >= kMostSightings) seen_.clear();
        seen_[key] = frame;
        return {nullptr, true};
    }
    // Refreshed before the budget is looked at, so a shape that finds no room stays recent and
    // tries for a copy again at its next draw.
    seen->second = frame;
    if (bytes > budget_) return {};
    // The count is tested again after the drop, since the copies still being drawn may fill the
    // budget by themselves; the draw then goes unkept.
    if (bytes_ + bytes > budget_) {
        dropCopiesNotDrawnSince(copies_, frame, bytes_);
        if (bytes_ + bytes > budget_) return {nullptr, true};
    }
    SDL_Texture* t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!t) return {};
    // Nothing has been added to bytes_ or copies_ yet, so destroying the texture is all there is
    // to undo.
    if (!fill(texture, t, v, indices, bx, by, w, h)) {
        SDL_DestroyTexture(t);
        return {};
    }
    // With blending on, the cleared pixels around the quad have alpha 0 and leave the background
    // as it is.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    Copy c;
    c.sdl = t;
    c.width = w;
    c.height = h;
    // A first corner at 10.3 in a copy whose left is 8 gives an anchor of 2.3. placeX takes it off
    // again for later draws.
    c.anchorX = v[0].position.x - bx;
    c.anchorY = v[0].position.y - by;
    c.bytes = bytes;
    c.lastUsed = frame;
    // From here the map entry owns the texture. Copy has no destructor, so whoever erases an entry
    // must destroy its texture and take its bytes off.
    bytes_ += bytes;
    seen_.erase(key);
    // Map entries do not move when others are added or erased, so the pointer holds until this
    // very copy is dropped.
    return {&copies_.emplace(key, c).first->second, false};
}

const TurnedSpriteCache::Copy* TurnedSpriteCache::get(SDL_Renderer* renderer, SDL_Texture* texture, const Key& key,
                                                      const SDL_Vertex* v, const int* indices, uint32_t format,
                                                      uint64_t frame) {
    const Choice c = choose(renderer, texture, key, v, indices, format, frame);
    if (c.copy) return c.copy;
    // A scratch result is overwritten by the next scratch draw, so it has to be copied to the
    // output before another call.
    return c.unkept ? scratch(renderer, texture, v, indices, format, frame) : nullptr;
}

const TurnedSpriteCache::Copy* TurnedSpriteCache::scratch(SDL_Renderer* renderer, SDL_Texture* texture,
                                                          const SDL_Vertex* v, const int* indices, uint32_t format,
                                                          uint64_t frame) {
    float bx = 0, by = 0;
    int w = 0, h = 0;
    boundsOf(v, bx, by, w, h);
    return scratchFor(renderer, texture, v, indices, format, bx, by, w, h, frame);
}

// Does in one pass what filling a copy and blending it would: for each output row it finds both
// triangles' runs, cuts the second's out of the first's, and blends the pieces through a small
// buffer.
bool TurnedSpriteCache::blendOnto(SDL_Texture* texture, const SDL_Vertex* v, const int* indices,
                                  const SDL_Color& colour, uint8_t* pixels, int pitch, int width, int height,
                                  int clipX0, int clipY0, int clipX1, int clipY1) {
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    if (SDL_QueryTexture(texture, &format, &access, &tw, &th) != 0 || access != SDL_TEXTUREACCESS_STREAMING ||
        format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    int64_t corner[4][2], texel[4][2];
    if (!cornersOf(v, tw, th, 0, 0, corner, texel)) return false;
    // Where a copy of the quad would go, cut by the clip and the pixels.
    float bx = 0, by = 0;
    int w = 0, h = 0;
    boundsOf(v, bx, by, w, h);
    const int64_t x0 = std::max<int64_t>({int64_t(bx), clipX0, 0});
    const int64_t x1 = std::min<int64_t>({int64_t(bx) + w, clipX1, width});
    const int64_t y0 = std::max<int64_t>({int64_t(by), clipY0, 0});
    const int64_t y1 = std::min<int64_t>({int64_t(by) + h, clipY1, height});
    // A draw wholly outside the clip counts as done, so the caller does not fall back to
    // triangles. Returning before the lock leaves nothing to release.
    if (x1 <= x0 || y1 <= y0) return true;
    void* sp = nullptr;
    int spitch = 0;
    if (SDL_LockTexture(texture, nullptr, &sp, &spitch) != 0) return false;
    const auto* image = static_cast<const uint32_t*>(sp); // 32-bit texels: the pitch is whole texels
    // The copy holds the second triangle's texel where both cover a pixel: each pixel is
    // blended once, with the texel the copy would hold.
    const TriangleTexels tris[2] = {triangle(corner, texel, indices), triangle(corner, texel, indices + 3)};
    struct Rows {
        TriangleTexels::Rows rows;
        int64_t from, to; // the rows of the triangle inside the clip
    };
    // Each triangle starts at its own first visible row, which may lie below y0. The Rows object
    // keeps a reference to its triangle, so `tris` has to outlive it.
    auto rowsOf = [&](const TriangleTexels& t) {
        const int64_t from = std::max(y0, t.top);
        return Rows{TriangleTexels::Rows(t, std::max(x0, t.left), std::min(x1, t.right), from), from,
                    std::min(y1, t.bottom)};
    };
    Rows rows[2] = {rowsOf(tris[0]), rowsOf(tris[1])};
    // Must stay at or below kMostGathered. A run of 300 pixels goes as 256 and 44.
    constexpr int kChunk = 256;
    uint32_t texels[kChunk];
    for (int64_t y = y0; y < y1; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(pitch));
        // Both ends are included, and a run whose last is before its first draws nothing; the
        // split below relies on that.
        auto run = [&](const TriangleTexels& t, const TriangleTexels::Walk& wk, int64_t first, int64_t last) {
            for (int64_t x = first; x <= last; x += kChunk) {
                const int n = int(std::min<int64_t>(kChunk, last + 1 - x));
                t.gather(x == first ? wk : t.advanced(wk, x - first), n, image, spitch / 4, texels);
                blendTexelsArgb8888(out + x, texels, n, colour.r, colour.g, colour.b, colour.a);
            }
        };
        int64_t f[2] = {0, 0}, l[2] = {-1, -1};
        bool has[2] = {false, false};
        for (int k = 0; k < 2; ++k)
            if (y >= rows[k].from && y < rows[k].to) has[k] = rows[k].rows.run(f[k], l[k]);
        if (has[0]) {
            const TriangleTexels::Walk& wk = rows[0].rows.walk();
            // The runs overlap when each starts no later than the other ends. With the first at 10
            // to 20 and the second at 14 to 16, the first draws 10 to 13 and 17 to 20, and the
            // second fills the gap. Blending a pixel twice would show on half-transparent texels.
            if (has[1] && f[1] <= l[0] && f[0] <= l[1]) {
                run(tris[0], wk, f[0], std::min(l[0], f[1] - 1));
                const int64_t after = std::max(f[0], l[1] + 1);
                // The walk belongs to the run's first pixel, so it is moved on by the distance: 17
                // - 10 = 7 pixels in that example.
                if (after <= l[0]) run(tris[0], tris[0].advanced(wk, after - f[0]), after, l[0]);
            } else {
                run(tris[0], wk, f[0], l[0]);
            }
        }
        if (has[1]) run(tris[1], rows[1].rows.walk(), f[1], l[1]);
        // Stepped once for each output row inside the triangle, even one without a run, and only
        // after the walks of this row have been used.
        for (int k = 0; k < 2; ++k)
            if (y >= rows[k].from && y < rows[k].to) rows[k].rows.next();
    }
    SDL_UnlockTexture(texture);
    return true;
}

bool TurnedSpriteCache::holdScratch(int w, int h, uint64_t frame) {
    // Growth keeps the larger of each side: 100 x 40 asked for 60 x 80 becomes 100 x 80. The sizes
    // are worked out first because dropScratch sets them to 0, and the old bytes leave the budget
    // before the new ones are tested.
    if (scratchHeld_ && (scratchWidth_ < w || scratchHeight_ < h)) {
        const int grownW = std::max(w, scratchWidth_), grownH = std::max(h, scratchHeight_);
        dropScratch();
        scratchWidth_ = grownW;
        scratchHeight_ = grownH;
    }
    if (!scratchHeld_) {
        scratchWidth_ = std::max(scratchWidth_, w);
        scratchHeight_ = std::max(scratchHeight_, h);
        const size_t bytes = size_t(scratchWidth_) * size_t(scratchHeight_) * 4;
        // The scratch may take at most a quarter of the budget: with 1 MB that is 262144 bytes,
        // exactly 256 x 256 pixels.
        if (bytes > budget_ / 4 || bytes_ + bytes > budget_) { // such a part goes as triangles
            // Set back to 0 so that the refused size is not carried into the next, perhaps
            // smaller, request by the maximum above.
            scratchWidth_ = scratchHeight_ = 0;
            return false;
        }
        scratch_.bytes = bytes;
        bytes_ += bytes;
        scratchHeld_ = true;
    }
    scratch_.lastUsed = frame;
    return true;
}

bool TurnedSpriteCache::holdScratch(const SDL_Vertex* v, uint64_t frame) {
    float bx = 0, by = 0;
    int w = 0, h = 0;
    boundsOf(v, bx, by, w, h);
    return holdScratch(w, h, frame);
}

const TurnedSpriteCache::Copy* TurnedSpriteCache::scratchFor(SDL_Renderer* renderer, SDL_Texture* texture,
                                                             const SDL_Vertex* v, const int* indices, uint32_t format,
                                                             float bx, float by, int w, int h, uint64_t frame) {
    // Has to come before the texture is looked at: when the scratch grows, this destroys the old
    // texture, and a new one is then made at the new size.
    if (!holdScratch(w, h, frame)) return nullptr;
    if (!scratch_.sdl) {
        scratch_.sdl = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, scratchWidth_, scratchHeight_);
        if (!scratch_.sdl) {
            // Gives back the room just held, as there is no texture to use it.
            dropScratch();
            return nullptr;
        }
        SDL_SetTextureBlendMode(scratch_.sdl, SDL_BLENDMODE_BLEND);
    }
    if (!fill(texture, scratch_.sdl, v, indices, bx, by, w, h)) return nullptr;
    // The part in use, which can be smaller than the texture; what lies beyond it may be left from
    // earlier draws and must not be copied.
    scratch_.width = w;
    scratch_.height = h;
    scratch_.anchorX = v[0].position.x - bx;
    scratch_.anchorY = v[0].position.y - by;
    return &scratch_;
}

void TurnedSpriteCache::dropScratch() {
    if (scratch_.sdl) SDL_DestroyTexture(scratch_.sdl);
    // The room is counted from holdScratch on, with or without a texture, so the held flag decides
    // here. It must be read before the fields are reset.
    if (scratchHeld_) bytes_ -= scratch_.bytes;
    scratch_ = Copy();
    scratchHeld_ = false;
    scratchWidth_ = scratchHeight_ = 0;
}

int TurnedSpriteCache::placeX(const Copy& c, float x) { return int(std::floor(x - c.anchorX + 0.5f)); }
int TurnedSpriteCache::placeY(const Copy& c, float y) { return int(std::floor(y - c.anchorY + 0.5f)); }

void TurnedSpriteCache::drop(const void* image) {
    for (auto it = copies_.begin(); it != copies_.end();) {
        // Compares the image alone, so copies of all its versions go. The scratch can stay,
        // because it is refilled before each use.
        if (it->first.image != image) {
            ++it;
            continue;
        }
        SDL_DestroyTexture(it->second.sdl);
        bytes_ -= it->second.bytes;
        it = copies_.erase(it);
    }
    for (auto it = seen_.begin(); it != seen_.end();) it = it->first.image == image ? seen_.erase(it) : std::next(it);
}

void TurnedSpriteCache::dropStale(uint64_t frame) {
    // A scratch last used in frame 100 goes from frame 221 on. Its size is forgotten with it, so
    // one large draw does not hold its room for good.
    if (scratchHeld_ && scratch_.lastUsed + kKeepFrames < frame) dropScratch();
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (it->second.lastUsed + kKeepFrames >= frame) {
            ++it;
            continue;
        }
        SDL_DestroyTexture(it->second.sdl);
        bytes_ -= it->second.bytes;
        it = copies_.erase(it);
    }
    // The same limit as in choose, so only sightings it would no longer recall are forgotten.
    for (auto it = seen_.begin(); it != seen_.end();)
        it = it->second + kRecallFrames < frame ? seen_.erase(it) : std::next(it);
}

void TurnedSpriteCache::clear() {
    // Must come before bytes_ is set to 0, since it subtracts the scratch's bytes and the unsigned
    // count would wrap around.
    dropScratch();
    for (auto& [key, copy] : copies_) SDL_DestroyTexture(copy.sdl);
    copies_.clear();
    seen_.clear();
    bytes_ = 0;
}

} // namespace eng
