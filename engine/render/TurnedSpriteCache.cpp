// Copies of sprites turned by an angle other than a right angle, made once and then drawn as upright copies.
#include "render/TurnedSpriteCache.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "render/CopyEviction.h"

namespace eng {

namespace {

constexpr uint64_t kRecallFrames = 120; // a shape drawn again within two seconds is filled into a copy
constexpr uint64_t kKeepFrames = 120;   // a copy not drawn for two seconds goes
constexpr size_t kMostSightings = 4096; // past this, old sightings are forgotten at once

int32_t eighths(float v) { return int32_t(std::lround(v * 8.0f)); }
int32_t imageUnits(float v) { return int32_t(std::lround(v * 65536.0f)); }

bool sameColor(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

} // namespace

bool TurnedSpriteCache::shapeOf(const SDL_Vertex* v, int vertexCount, const int* idx, int indexCount, Shape& shape) {
    if (vertexCount != 4 || indexCount != 6) return false;
    int uses[4] = {0, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        if (idx[i] < 0 || idx[i] > 3) return false;
        ++uses[idx[i]];
    }
    // Two triangles over the four corners share one diagonal: its ends are used twice, the
    // other two corners once.
    int shared[2], single[2], ns = 0, n1 = 0;
    for (int k = 0; k < 4; ++k) {
        if (uses[k] == 2 && ns < 2) shared[ns++] = k;
        else if (uses[k] == 1 && n1 < 2) single[n1++] = k;
        else return false;
    }
    if (ns != 2 || n1 != 2) return false;
    for (int t = 0; t < 6; t += 3)
        if (idx[t] == idx[t + 1] || idx[t + 1] == idx[t + 2] || idx[t] == idx[t + 2]) return false;
    for (int k = 1; k < 4; ++k)
        if (!sameColor(v[k].color, v[0].color)) return false;
    const SDL_Vertex &a = v[shared[0]], &b = v[shared[1]], &c = v[single[0]], &d = v[single[1]];
    // A parallelogram (the diagonals halve each other) whose image coordinates do the same: one
    // affine map over the whole quad, so either triangle samples the image the same way.
    const float pe = 1e-2f, te = 1e-5f;
    if (std::fabs(a.position.x + b.position.x - c.position.x - d.position.x) > pe ||
        std::fabs(a.position.y + b.position.y - c.position.y - d.position.y) > pe ||
        std::fabs(a.tex_coord.x + b.tex_coord.x - c.tex_coord.x - d.tex_coord.x) > te ||
        std::fabs(a.tex_coord.y + b.tex_coord.y - c.tex_coord.y - d.tex_coord.y) > te)
        return false;
    // Upright (or turned by a right angle): the rectangle copies take those.
    auto upright = [](const SDL_Vertex& p, const SDL_Vertex& q) {
        return std::fabs(p.position.x - q.position.x) < 1e-3f || std::fabs(p.position.y - q.position.y) < 1e-3f;
    };
    if (upright(a, c) && upright(c, b)) return false;
    float minX = v[0].position.x, maxX = minX, minY = v[0].position.y, maxY = minY;
    for (int k = 0; k < 4; ++k) {
        if (!std::isfinite(v[k].position.x) || !std::isfinite(v[k].position.y)) return false;
        minX = std::min(minX, v[k].position.x);
        maxX = std::max(maxX, v[k].position.x);
        minY = std::min(minY, v[k].position.y);
        maxY = std::max(maxY, v[k].position.y);
    }
    if (maxX - minX < 1.0f || maxY - minY < 1.0f || maxX - minX > 4096.0f || maxY - minY > 4096.0f) return false;
    size_t n = 0;
    for (int k = 0; k < 4; ++k) {
        shape[n++] = imageUnits(v[k].tex_coord.x);
        shape[n++] = imageUnits(v[k].tex_coord.y);
    }
    for (int k = 1; k < 4; ++k) {
        shape[n++] = eighths(v[k].position.x - v[0].position.x);
        shape[n++] = eighths(v[k].position.y - v[0].position.y);
    }
    // The first corner's place within its pixel, in eighths (8 is the next pixel's 0).
    shape[n++] = eighths(v[0].position.x - std::floor(v[0].position.x)) & 7;
    shape[n++] = eighths(v[0].position.y - std::floor(v[0].position.y)) & 7;
    int32_t order = 0;
    for (int i = 0; i < 6; ++i) order = order * 4 + idx[i];
    shape[n++] = order;
    return n == shape.size();
}

size_t TurnedSpriteCache::budgetFor(int outputWidth, int outputHeight) {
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
    w = int(std::ceil(maxX) - bx) + 1;
    h = int(std::ceil(maxY) - by) + 1;
}

// Floor division (the triangle filler's quotients are taken of numbers that are not negative
// inside a triangle, where it is the same as C's; stepping across a row passes through others).
int64_t floorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

// One triangle of texels put down exactly as SDL's software triangle filler puts them when it
// does not blend: corners at whole pixels (its conversion truncates), pixel centres tested
// against the edges with its top-left rule, the texel taken by its integer barycentric
// interpolation (each quotient stepped along the row rather than divided at every pixel).
// `d` are the corners in half pixels, `s` in texels; `row(y)` gives row y of the w x h target.
template <class Row>
void fillTriangle(const int64_t d[3][2], int64_t s[3][2], const uint8_t* src, int srcPitch, int w, int h, Row row) {
    auto cross = [](const int64_t* a, const int64_t* b, int64_t cx, int64_t cy) {
        return (b[0] - a[0]) * (cy - a[1]) - (b[1] - a[1]) * (cx - a[0]);
    };
    int64_t area = cross(d[0], d[1], d[2][0], d[2][1]);
    if (area == 0) return;
    const bool clockwise = area > 0;
    area = area < 0 ? -area : area;
    auto topLeft = [clockwise](const int64_t* a, const int64_t* b) {
        if (clockwise) return (a[1] == b[1] && a[0] < b[0]) || b[1] < a[1];
        return (a[1] == b[1] && b[0] < a[0]) || a[1] < b[1];
    };
    // The texel rectangle's far sides are not sampled: corners on them move in by one.
    for (int k = 0; k < 2; ++k) {
        const int64_t lo = std::min({s[0][k], s[1][k], s[2][k]}), hi = std::max({s[0][k], s[1][k], s[2][k]});
        if (hi > lo)
            for (int c = 0; c < 3; ++c)
                if (s[c][k] == hi) --s[c][k];
    }
    const int64_t minX = std::min({d[0][0], d[1][0], d[2][0]}), maxX = std::max({d[0][0], d[1][0], d[2][0]});
    const int64_t minY = std::min({d[0][1], d[1][1], d[2][1]}), maxY = std::max({d[0][1], d[1][1], d[2][1]});
    const int64_t rx = minX >> 1, ry = minY >> 1, rw = (maxX - minX) >> 1, rh = (maxY - minY) >> 1;
    const int64_t x0 = std::max<int64_t>(rx, 0), x1 = std::min<int64_t>(rx + rw, w);
    const int64_t y0 = std::max<int64_t>(ry, 0), y1 = std::min<int64_t>(ry + rh, h);
    if (x1 <= x0 || y1 <= y0) return;
    const int64_t sign = clockwise ? 1 : -1;
    // Per pixel step along x and y of each barycentric weight (in half pixels, doubled).
    const int64_t e0x = (d[1][1] - d[2][1]) * 2 * sign, e1x = (d[2][1] - d[0][1]) * 2 * sign;
    const int64_t e2x = (d[0][1] - d[1][1]) * 2 * sign;
    const int64_t e0y = (d[2][0] - d[1][0]) * 2 * sign, e1y = (d[0][0] - d[2][0]) * 2 * sign;
    const int64_t e2y = (d[1][0] - d[0][0]) * 2 * sign;
    const int64_t b0 = topLeft(d[1], d[2]) ? 0 : -1, b1 = topLeft(d[2], d[0]) ? 0 : -1,
                  b2 = topLeft(d[0], d[1]) ? 0 : -1;
    const int64_t px = x0 * 2 + 1, py = y0 * 2 + 1; // the first pixel's centre, in half pixels
    int64_t w0Row = cross(d[1], d[2], px, py) * sign, w1Row = cross(d[2], d[0], px, py) * sign;
    int64_t w2Row = cross(d[0], d[1], px, py) * sign;
    const int64_t s20x = s[0][0] - s[2][0], s21x = s[1][0] - s[2][0];
    const int64_t s20y = s[0][1] - s[2][1], s21y = s[1][1] - s[2][1];
    // The texel numerators' step along a row, as whole quotients and remainders.
    const int64_t nx = e0x * s20x + e1x * s21x, ny = e0x * s20y + e1x * s21y;
    const int64_t qxStep = floorDiv(nx, area), rxStep = nx - qxStep * area;
    const int64_t qyStep = floorDiv(ny, area), ryStep = ny - qyStep * area;
    for (int64_t y = y0; y < y1; ++y) {
        // The pixels of the row inside all three edges: one run, found from each weight's step.
        int64_t first = x0, last = x1 - 1;
        const int64_t rowW[3] = {w0Row, w1Row, w2Row}, step[3] = {e0x, e1x, e2x}, bias[3] = {b0, b1, b2};
        for (int k = 0; k < 3 && first <= last; ++k) {
            const int64_t need = -bias[k] - rowW[k]; // step[k] * (x - x0) >= need
            if (step[k] > 0) first = std::max(first, x0 + floorDiv(need + step[k] - 1, step[k]));
            else if (step[k] < 0) last = std::min(last, x0 + floorDiv(-need, -step[k]));
            else if (need > 0) last = first - 1;
        }
        if (first <= last) {
            uint32_t* out = row(int(y));
            const int64_t skip = first - x0;
            const int64_t sxN = w0Row * s20x + w1Row * s21x + s[2][0] * area + skip * nx;
            const int64_t syN = w0Row * s20y + w1Row * s21y + s[2][1] * area + skip * ny;
            int64_t qx = floorDiv(sxN, area), rxr = sxN - qx * area;
            int64_t qy = floorDiv(syN, area), ryr = syN - qy * area;
            for (int64_t x = first; x <= last; ++x) {
                out[x] = *reinterpret_cast<const uint32_t*>(src + size_t(qy) * size_t(srcPitch) + size_t(qx) * 4);
                qx += qxStep;
                rxr += rxStep;
                if (rxr >= area) {
                    rxr -= area;
                    ++qx;
                }
                qy += qyStep;
                ryr += ryStep;
                if (ryr >= area) {
                    ryr -= area;
                    ++qy;
                }
            }
        }
        w0Row += e0y;
        w1Row += e1y;
        w2Row += e2y;
    }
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
    if (sourceAccess != SDL_TEXTUREACCESS_STREAMING || targetAccess != SDL_TEXTUREACCESS_STREAMING ||
        sourceFormat != targetFormat || SDL_BYTESPERPIXEL(sourceFormat) != 4 || w > cw || h > ch)
        return false;
    // The filler's own conversions: positions and texel coordinates truncated to whole numbers
    // (positions on the screen, so the copy's offset is taken off afterwards), positions then
    // in half pixels.
    const int64_t ox = int64_t(bx), oy = int64_t(by);
    int64_t corner[4][2], texel[4][2];
    for (int k = 0; k < 4; ++k) {
        corner[k][0] = (int64_t(int(v[k].position.x)) - ox) * 2;
        corner[k][1] = (int64_t(int(v[k].position.y)) - oy) * 2;
        texel[k][0] = int(v[k].tex_coord.x * float(tw));
        texel[k][1] = int(v[k].tex_coord.y * float(th));
        if (texel[k][0] < 0 || texel[k][1] < 0 || texel[k][0] > tw || texel[k][1] > th) return false;
    }
    void* sp = nullptr;
    int spitch = 0;
    if (SDL_LockTexture(texture, nullptr, &sp, &spitch) != 0) return false;
    void* dp = nullptr;
    int dpitch = 0;
    const SDL_Rect part{0, 0, w, h};
    if (SDL_LockTexture(target, &part, &dp, &dpitch) != 0) {
        SDL_UnlockTexture(texture);
        return false;
    }
    auto* dst = static_cast<uint8_t*>(dp);
    for (int y = 0; y < h; ++y) std::memset(dst + size_t(y) * size_t(dpitch), 0, size_t(w) * 4);
    auto row = [&](int y) { return reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(dpitch)); };
    for (int t = 0; t < 6; t += 3) {
        int64_t d[3][2], s[3][2];
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 2; ++k) {
                d[c][k] = corner[idx[t + c]][k];
                s[c][k] = texel[idx[t + c]][k];
            }
        fillTriangle(d, s, static_cast<const uint8_t*>(sp), spitch, w, h, row);
    }
    SDL_UnlockTexture(target);
    SDL_UnlockTexture(texture);
    return true;
}

} // namespace

const TurnedSpriteCache::Copy* TurnedSpriteCache::get(SDL_Renderer* renderer, SDL_Texture* texture, const Key& key,
                                                      const SDL_Vertex* v, const int* indices, uint32_t format,
                                                      uint64_t frame) {
    auto it = copies_.find(key);
    if (it != copies_.end()) {
        it->second.lastUsed = frame;
        return &it->second;
    }
    float bx = 0, by = 0;
    int w = 0, h = 0;
    boundsOf(v, bx, by, w, h);
    const size_t bytes = size_t(w) * size_t(h) * 4;
    auto seen = seen_.find(key);
    if (seen == seen_.end() || seen->second + kRecallFrames < frame) {
        if (seen_.size() >= kMostSightings) dropStale(frame);
        if (seen_.size() >= kMostSightings) seen_.clear();
        seen_[key] = frame;
        return scratchFor(renderer, texture, v, indices, format, bx, by, w, h, frame);
    }
    seen->second = frame;
    if (bytes > budget_) return nullptr;
    if (bytes_ + bytes > budget_) {
        dropCopiesNotDrawnSince(copies_, frame, bytes_);
        if (bytes_ + bytes > budget_) return scratchFor(renderer, texture, v, indices, format, bx, by, w, h, frame);
    }
    SDL_Texture* t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!t) return nullptr;
    if (!fill(texture, t, v, indices, bx, by, w, h)) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    Copy c;
    c.sdl = t;
    c.width = w;
    c.height = h;
    c.anchorX = v[0].position.x - bx;
    c.anchorY = v[0].position.y - by;
    c.bytes = bytes;
    c.lastUsed = frame;
    bytes_ += bytes;
    seen_.erase(key);
    return &copies_.emplace(key, c).first->second;
}

const TurnedSpriteCache::Copy* TurnedSpriteCache::scratchFor(SDL_Renderer* renderer, SDL_Texture* texture,
                                                             const SDL_Vertex* v, const int* indices, uint32_t format,
                                                             float bx, float by, int w, int h, uint64_t frame) {
    if (scratch_.sdl && (scratchWidth_ < w || scratchHeight_ < h)) {
        const int grownW = std::max(w, scratchWidth_), grownH = std::max(h, scratchHeight_);
        dropScratch();
        scratchWidth_ = grownW;
        scratchHeight_ = grownH;
    }
    if (!scratch_.sdl) {
        scratchWidth_ = std::max(scratchWidth_, w);
        scratchHeight_ = std::max(scratchHeight_, h);
        const size_t bytes = size_t(scratchWidth_) * size_t(scratchHeight_) * 4;
        if (bytes > budget_ / 4 || bytes_ + bytes > budget_) { // such a part goes as triangles
            scratchWidth_ = scratchHeight_ = 0;
            return nullptr;
        }
        scratch_.sdl = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, scratchWidth_, scratchHeight_);
        if (!scratch_.sdl) {
            scratchWidth_ = scratchHeight_ = 0;
            return nullptr;
        }
        scratch_.bytes = bytes;
        bytes_ += bytes;
        SDL_SetTextureBlendMode(scratch_.sdl, SDL_BLENDMODE_BLEND);
    }
    if (!fill(texture, scratch_.sdl, v, indices, bx, by, w, h)) return nullptr;
    scratch_.width = w;
    scratch_.height = h;
    scratch_.anchorX = v[0].position.x - bx;
    scratch_.anchorY = v[0].position.y - by;
    scratch_.lastUsed = frame;
    return &scratch_;
}

void TurnedSpriteCache::dropScratch() {
    if (scratch_.sdl) {
        SDL_DestroyTexture(scratch_.sdl);
        bytes_ -= scratch_.bytes;
    }
    scratch_ = Copy();
    scratchWidth_ = scratchHeight_ = 0;
}

int TurnedSpriteCache::placeX(const Copy& c, float x) { return int(std::floor(x - c.anchorX + 0.5f)); }
int TurnedSpriteCache::placeY(const Copy& c, float y) { return int(std::floor(y - c.anchorY + 0.5f)); }

void TurnedSpriteCache::drop(const void* image) {
    for (auto it = copies_.begin(); it != copies_.end();) {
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
    if (scratch_.sdl && scratch_.lastUsed + kKeepFrames < frame) dropScratch();
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (it->second.lastUsed + kKeepFrames >= frame) {
            ++it;
            continue;
        }
        SDL_DestroyTexture(it->second.sdl);
        bytes_ -= it->second.bytes;
        it = copies_.erase(it);
    }
    for (auto it = seen_.begin(); it != seen_.end();)
        it = it->second + kRecallFrames < frame ? seen_.erase(it) : std::next(it);
}

void TurnedSpriteCache::clear() {
    dropScratch();
    for (auto& [key, copy] : copies_) SDL_DestroyTexture(copy.sdl);
    copies_.clear();
    seen_.clear();
    bytes_ = 0;
}

} // namespace eng
