// Copies of sprites turned by an angle other than a right angle, made once and then drawn as upright copies.
#include "render/TurnedSpriteCache.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iterator>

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

// Fills the top left w x h pixels of `target` with the quad's texels as the triangle filler
// samples them, moved by (-bx, -by): unblended, untinted, clear where the quad is not.
bool fill(SDL_Renderer* renderer, SDL_Texture* texture, SDL_Texture* target, const SDL_Vertex* v, const int* indices,
          float bx, float by, int w, int h) {
    if (SDL_SetRenderTarget(renderer, target) != 0) return false;
    const SDL_Rect area{0, 0, w, h};
    SDL_RenderSetClipRect(renderer, &area);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderFillRect(renderer, &area);
    SDL_Vertex local[4];
    for (int k = 0; k < 4; ++k) {
        local[k] = v[k];
        local[k].position.x -= bx;
        local[k].position.y -= by;
        local[k].color = SDL_Color{255, 255, 255, 255};
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    return SDL_RenderGeometry(renderer, texture, local, 4, indices, 6) == 0;
}

} // namespace

const TurnedSpriteCache::Copy* TurnedSpriteCache::get(SDL_Renderer* renderer, SDL_Texture* texture, const Key& key,
                                                      const SDL_Vertex* v, const int* indices, uint32_t format,
                                                      uint64_t frame, bool& filled) {
    filled = false;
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
        return scratchFor(renderer, texture, v, indices, format, bx, by, w, h, filled, frame);
    }
    seen->second = frame;
    if (bytes > budget_) return nullptr;
    if (bytes_ + bytes > budget_) {
        for (auto old = copies_.begin(); old != copies_.end();) {
            if (old->second.lastUsed + 1 >= frame) {
                ++old;
                continue;
            }
            SDL_DestroyTexture(old->second.sdl);
            bytes_ -= old->second.bytes;
            old = copies_.erase(old);
        }
        if (bytes_ + bytes > budget_)
            return scratchFor(renderer, texture, v, indices, format, bx, by, w, h, filled, frame);
    }
    SDL_Texture* t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) return nullptr;
    filled = true;
    if (!fill(renderer, texture, t, v, indices, bx, by, w, h)) {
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
                                                             float bx, float by, int w, int h, bool& filled,
                                                             uint64_t frame) {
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
        scratch_.sdl = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, scratchWidth_, scratchHeight_);
        if (!scratch_.sdl) {
            scratchWidth_ = scratchHeight_ = 0;
            return nullptr;
        }
        scratch_.bytes = bytes;
        bytes_ += bytes;
        SDL_SetTextureBlendMode(scratch_.sdl, SDL_BLENDMODE_BLEND);
    }
    filled = true;
    if (!fill(renderer, texture, scratch_.sdl, v, indices, bx, by, w, h)) return nullptr;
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
