// The SDL2 back end of the renderer: a window (GPU if available, else software) or headless software.
#include "render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <future>

#include "base/Log.h"
#include "render/BlendFill.h"
#include "render/CopyEviction.h"
#include "render/PngImage.h"
#include "render/TexelBlend.h"
#include "render/TexelCopy.h"
#include "render/Texture.h"
#include "render/TexturePages.h"

namespace eng {

// What Texture::backendHandle points to when this back end uploaded the texture. While a file
// image is being decoded in the background, `decoding` is valid: the decoder writes into the
// locked texture (software) or into `staged` (GPU), and nothing else touches either until it
// has been waited for.
struct SdlTextureHandle {
    SDL_Texture* sdl = nullptr;
    SdlRenderer* owner = nullptr;
    Texture* texture = nullptr;
    std::future<std::string> decoding; // the error, empty when it went well
    bool locked = false;
    std::vector<uint8_t> staged;
    // Texels of the SDL texture per texel of the image (two-texel sides are doubled), and rows
    // the SDL texture has beyond the image: one, when a file image is inflated in place there.
    int sx = 1, sy = 1, extraRows = 0;
    // The texels with any alpha lie in [seen.x0, seen.x1) x [seen.y0, seen.y1) of the image
    // (empty when it is all clear), found for image version `seenVersion` when `seenKnown`.
    PixelRect seen{0, 0, 0, 0};
    unsigned seenVersion = 0;
    bool seenKnown = false;
    // The renderer frame this copy was last asked for in; 0 while only prepared.
    uint64_t lastUsed = 0;
    // The renderer frame its decoding was started in, ahead of the first draw.
    uint64_t preparedAt = 0;
    // The SDL texture's v for the image's v (its extra row lies below the image).
    float vScale() const {
        return extraRows ? float(texture->getPixelHeight() * sy) / float(texture->getPixelHeight() * sy + extraRows)
                         : 1.0f;
    }

    // Waits for a background decode and puts its result in the texture; false when it failed.
    bool finishDecoding(std::string& error) {
        if (!decoding.valid()) return true;
        error = decoding.get();
        if (locked) SDL_UnlockTexture(sdl);
        locked = false;
        if (!staged.empty()) {
            if (error.empty()) SDL_UpdateTexture(sdl, nullptr, staged.data(), texture->getPixelWidth() * 4);
            std::vector<uint8_t>().swap(staged);
        }
        return error.empty();
    }
    ~SdlTextureHandle() {
        std::string ignored;
        finishDecoding(ignored);
    }
};

// A draw on the screen waiting for the end of the frame: its pixel-space vertices and indices
// (ranges in the renderer's shared arrays, so that waiting costs no allocation per draw), the
// texture (retained until it has gone out) and the clip region it was made in.
struct PendingDraw {
    Texture* texture = nullptr;
    size_t firstVertex = 0, firstIndex = 0;
    int vertexCount = 0, indexCount = 0;
    BlendMode blend = BlendMode::Normal;
    int region = 0; // index into frameRegions_
};

// An axis-aligned rectangle drawn as two triangles: its pixel-space corners and, per corner, the
// vertex that sits there. Found only when the four vertices make exactly such a rectangle.
struct AxisQuad {
    float x0, y0, x1, y1; // x0 < x1, y0 < y1 (pixels, y down)
    int at[2][2];         // at[row][col]: vertex at (col ? x1 : x0, row ? y1 : y0)
};

namespace {

// True when some triangle has a horizontal (vertical) edge along which only v (only u) changes.
bool hasTransposedEdge(const SDL_Vertex* v, const int* idx, int count) {
    const float e = 1e-4f;
    for (int i = 0; i + 2 < count; i += 3)
        for (int k = 0; k < 3; ++k) {
            const SDL_Vertex& a = v[idx[i + k]];
            const SDL_Vertex& b = v[idx[i + (k + 1) % 3]];
            float dx = std::fabs(a.position.x - b.position.x), dy = std::fabs(a.position.y - b.position.y);
            float du = std::fabs(a.tex_coord.x - b.tex_coord.x), dv = std::fabs(a.tex_coord.y - b.tex_coord.y);
            if (dy < e && dx > e && du < e && dv > e) return true;
            if (dx < e && dy > e && dv < e && du > e) return true;
        }
    return false;
}

bool sameFloat(float a, float b) { return std::fabs(a - b) < 1e-3f; }

bool findAxisQuad(const SDL_Vertex* v, int vertexCount, const int* idx, int indexCount, AxisQuad& q) {
    if (vertexCount != 4 || indexCount != 6) return false;
    // The two triangles must use all four corners, sharing one diagonal.
    int uses[4] = {0, 0, 0, 0};
    for (int i = 0; i < 6; ++i) ++uses[idx[i]];
    for (int k = 0; k < 4; ++k)
        if (uses[k] < 1 || uses[k] > 2) return false;
    if (idx[0] == idx[1] || idx[1] == idx[2] || idx[0] == idx[2] || idx[3] == idx[4] || idx[4] == idx[5] ||
        idx[3] == idx[5])
        return false;
    q.x0 = q.x1 = v[0].position.x;
    q.y0 = q.y1 = v[0].position.y;
    for (int k = 1; k < 4; ++k) {
        q.x0 = std::min(q.x0, v[k].position.x);
        q.x1 = std::max(q.x1, v[k].position.x);
        q.y0 = std::min(q.y0, v[k].position.y);
        q.y1 = std::max(q.y1, v[k].position.y);
    }
    if (!(q.x1 - q.x0 > 1e-3f) || !(q.y1 - q.y0 > 1e-3f)) return false;
    int seen = 0;
    for (int k = 0; k < 4; ++k) {
        const SDL_FPoint& p = v[k].position;
        int col = sameFloat(p.x, q.x0) ? 0 : sameFloat(p.x, q.x1) ? 1 : -1;
        int row = sameFloat(p.y, q.y0) ? 0 : sameFloat(p.y, q.y1) ? 1 : -1;
        if (col < 0 || row < 0) return false;
        int bit = 1 << (row * 2 + col);
        if (seen & bit) return false;
        seen |= bit;
        q.at[row][col] = k;
    }
    // The shared diagonal joins opposite corners (else the triangles overlap or leave a hole).
    return uses[q.at[0][0]] == uses[q.at[1][1]] && uses[q.at[0][1]] == uses[q.at[1][0]] &&
           uses[q.at[0][0]] != uses[q.at[0][1]];
}

bool sameColor(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// The pixels whose centres lie inside [a, b): the ones the triangle filler would cover.
int firstPixel(float a) { return int(std::ceil(a - 0.5f)); }

SDL_BlendMode toSdl(BlendMode b) { return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

// One axis of cropScaledCopy: the source span [from, from + fromLen) shown over [to, to + toLen)
// (reversed when `mirrored`), cut down to what covers [seen0, seen1) plus a texel either side.
void cropAxis(int from, int fromLen, int to, int toLen, int seen0, int seen1, bool mirrored, int& outFrom,
              int& outFromLen, int& outTo, int& outToLen) {
    const double k = double(toLen) / double(fromLen); // pixels per texel
    double a = double(std::max(seen0, to) - to) / k, b = double(std::min(seen1, to + toLen) - to) / k;
    if (mirrored) {
        const double m = a;
        a = double(fromLen) - b;
        b = double(fromLen) - m;
    }
    const int s0 = std::max(0, int(std::floor(a)) - 1), s1 = std::min(fromLen, int(std::ceil(b)) + 1);
    // The texels kept, and where they land: the part of the shown span that they cover.
    const int p0 = mirrored ? fromLen - s1 : s0, p1 = mirrored ? fromLen - s0 : s1;
    outFrom = from + s0;
    outFromLen = s1 - s0;
    outTo = to + int(std::lround(double(p0) * k));
    outToLen = to + int(std::lround(double(p1) * k)) - outTo;
}

// SDL's software renderer stretches a scaled copy that reaches past the edge of the surface
// drawn on into a temporary surface of the copy's whole size first: a sprite zoomed to five
// times the screen briefly takes 8 MB. Such a copy is cut down to the texels that cover
// `visible` (and one more on each side, so the filter at the edge still sees its neighbours).
// The kept part's stretch starts from another texel, so its filter weights round differently:
// pixels differ from the whole stretch's by two levels at most.
// False when nothing needs cutting.
bool cropScaledCopy(const SDL_Rect& from, const SDL_Rect& to, const PixelRect& visible, int flip, SDL_Rect& outFrom,
                    SDL_Rect& outTo) {
    if (to.x >= visible.x0 && to.y >= visible.y0 && to.x + to.w <= visible.x1 && to.y + to.h <= visible.y1)
        return false;
    cropAxis(from.x, from.w, to.x, to.w, visible.x0, visible.x1, (flip & SDL_FLIP_HORIZONTAL) != 0, outFrom.x,
             outFrom.w, outTo.x, outTo.w);
    cropAxis(from.y, from.h, to.y, to.h, visible.y0, visible.y1, (flip & SDL_FLIP_VERTICAL) != 0, outFrom.y, outFrom.h,
             outTo.y, outTo.h);
    return outFrom.w > 0 && outFrom.h > 0 && outTo.w > 0 && outTo.h > 0;
}

} // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::createHeadless(int width, int height, const Size& design) {
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->design_ = design;
    if (!r->makeSurfaceRenderer(width, height)) return nullptr;
    return r;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, const Size& design) {
    if (!window) {
        logError("renderer: no window to draw into");
        return nullptr;
    }
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->design_ = design;
    r->window_ = window;
    r->renderer_ = SDL_CreateRenderer(
        window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
    if (!r->renderer_) {
        logInfo(std::string("renderer: no accelerated renderer (") + SDL_GetError() + "), drawing in software");
        r->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r->renderer_) {
        logError(std::string("renderer: cannot create a renderer for the window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r->renderer_, &info) == 0) r->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    r->targetsSupported_ = SDL_RenderTargetSupported(r->renderer_) == SDL_TRUE;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r->renderer_, &w, &h);
    r->outW_ = std::max(1, w);
    r->outH_ = std::max(1, h);
    r->targets_.assign(1, Target());
    r->updateMainMapping();
    return r;
}

bool SdlRenderer::makeSurfaceRenderer(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    // ARGB8888: the format SDL's software fills and blits are fastest on (see textureFormat).
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        logError(std::string("renderer: cannot create a ") + std::to_string(width) + "x" + std::to_string(height) +
                 " frame surface: " + SDL_GetError());
        return false;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        logError(std::string("renderer: cannot create a software renderer: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        return false;
    }
    surface_ = surface;
    renderer_ = renderer;
    clipSet_ = false;
    software_ = true;
    targetsSupported_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
    outW_ = width;
    outH_ = height;
    frameDone_ = false;
    targets_.assign(1, Target());
    updateMainMapping();
    return true;
}

SdlRenderer::SdlRenderer() = default;

SdlRenderer::~SdlRenderer() {
    if (Renderer::current() == this) Renderer::setCurrent(nullptr);
    dropPending();
    for (Target& t : targets_)
        if (t.sdl) SDL_DestroyTexture(t.sdl);
    targets_.clear();
    freeAllUploads();
    if (expectedAt_) TexturePages::releaseUnclaimed();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void SdlRenderer::freeAllUploads() {
    dropScaledCopies(nullptr);
    turned_.clear();
    for (SdlTextureHandle* h : uploads_) {
        if (h->texture) {
            h->texture->backendHandle = nullptr;
            h->texture->backendFree = nullptr;
            h->texture->backendVersion = 0;
        }
        std::string ignored;
        h->finishDecoding(ignored);
        if (h->sdl) SDL_DestroyTexture(h->sdl);
        delete h;
    }
    uploads_.clear();
}

void SdlRenderer::freeHandle(void* p) {
    auto* h = static_cast<SdlTextureHandle*>(p);
    if (h->owner) {
        h->owner->uploads_.erase(h);
        h->owner->dropScaledCopies(h);
        h->owner->turned_.drop(h);
    }
    std::string ignored;
    h->finishDecoding(ignored);
    if (h->sdl) SDL_DestroyTexture(h->sdl);
    delete h;
}

size_t SdlRenderer::scaledCopyBudget() const {
    size_t bytes = size_t(4) << 20;
    if (std::fabs(scale_ - 1.0f) > 1e-3f) bytes += 2 * size_t(outW_) * size_t(outH_) * 4;
    return bytes;
}

const SdlRenderer::ScaledCopy* SdlRenderer::scaledCopy(SdlTextureHandle* handle, unsigned version, const SDL_Rect& src,
                                                       int width, int height, int flip) {
    const ScaledKey key{handle, src.x, src.y, src.w, src.h, width, height, flip};
    const bool plain = src.w == width && src.h == height && !flip;
    auto it = scaled_.find(key);
    if (it != scaled_.end()) {
        if (it->second.version == version) {
            it->second.lastUsed = frameCount_;
            return &it->second;
        }
        // The image changed: a new cut-out, except 1:1, where one that changes is not worth it.
        SDL_DestroyTexture(it->second.sdl);
        scaledBytes_ -= it->second.bytes;
        scaled_.erase(it);
        if (plain) return nullptr;
    }
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (!targetsSupported_ || bytes > scaledCopyBudget()) return nullptr;
    // A part whose size shown keeps changing (a zooming camera) is not cut out: each cut-out
    // would be drawn once or twice.
    constexpr uint64_t kSteadyFrames = 30;
    for (auto same = scaled_.lower_bound(ScaledKey{handle, src.x, src.y, src.w, src.h, INT_MIN, INT_MIN, INT_MIN});
         same != scaled_.end() && std::get<0>(same->first) == handle && std::get<1>(same->first) == src.x &&
         std::get<2>(same->first) == src.y && std::get<3>(same->first) == src.w && std::get<4>(same->first) == src.h;
         ++same)
        if (same->second.made + kSteadyFrames > frameCount_) return nullptr;
    if (scaledBytes_ + bytes > scaledCopyBudget()) {
        // Full: what this frame and the last have not drawn goes first (a zooming camera
        // leaves a trail of sizes no longer shown).
        dropCopiesNotDrawnSince(scaled_, frameCount_, scaledBytes_);
        if (scaledBytes_ + bytes > scaledCopyBudget()) return nullptr;
    }
    // Large parts shown 1:1 have long rows already; only small ones gain by being compact.
    if (plain && size_t(width) * size_t(height) > kLargestPlainCutOut) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(renderer_, textureFormat(), SDL_TEXTUREACCESS_TARGET, width, height);
    if (!t) return nullptr;
    SDL_SetRenderTarget(renderer_, t);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetTextureBlendMode(handle->sdl, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(handle->sdl, 255, 255, 255);
    SDL_SetTextureAlphaMod(handle->sdl, 255);
    const SDL_Rect whole{0, 0, width, height};
    if (src.w == width && src.h == height && !flip) {
        SDL_RenderCopy(renderer_, handle->sdl, &src, &whole);
    } else {
        // The part is cut out at its own size first and then scaled, as SDL scales a blended
        // copy: the filter then repeats the part's edge rather than reading its neighbours in
        // the sheet.
        SDL_Texture* part = SDL_CreateTexture(renderer_, textureFormat(), SDL_TEXTUREACCESS_TARGET, src.w, src.h);
        if (!part) {
            SDL_SetRenderTarget(renderer_, targets_.back().sdl);
            clipSet_ = false;
            clearClip();
            SDL_DestroyTexture(t);
            return nullptr;
        }
        SDL_SetTextureBlendMode(part, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(part, SDL_ScaleModeLinear);
        SDL_SetRenderTarget(renderer_, part);
        SDL_RenderCopy(renderer_, handle->sdl, &src, nullptr);
        SDL_SetRenderTarget(renderer_, t);
        SDL_RenderSetClipRect(renderer_, nullptr);
        if (flip) SDL_RenderCopyEx(renderer_, part, nullptr, &whole, 0, nullptr, SDL_RendererFlip(flip));
        else SDL_RenderCopy(renderer_, part, nullptr, &whole);
        SDL_DestroyTexture(part);
    }
    // In software the cut-out's pixels move into a texture that can be locked, read straight
    // into its memory, so that its opaque parts are copied as rows (see copyQuad) rather than
    // through SDL's blitter. Elsewhere (or if that fails) it stays a render target and is read
    // back in bands of rows (64 KB at most), stopping at the first pixel that is not opaque.
    bool opaque = true, lockable = false;
    PixelRect core{0, 0, 0, 0};
    SDL_Texture* rows =
        software_ ? SDL_CreateTexture(renderer_, textureFormat(), SDL_TEXTUREACCESS_STREAMING, width, height) : nullptr;
    void* rowPixels = nullptr;
    int rowPitch = 0;
    if (rows && SDL_LockTexture(rows, nullptr, &rowPixels, &rowPitch) == 0) {
        lockable = SDL_RenderReadPixels(renderer_, nullptr, textureFormat(), rowPixels, rowPitch) == 0;
        auto opaqueWithin = [&](const PixelRect& r) {
            for (int y = r.y0; y < r.y1; ++y) {
                const auto* row =
                    reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(rowPixels) + long(y) * rowPitch);
                for (int x = r.x0; x < r.x1; ++x)
                    if ((row[x] >> 24) != 0xff) return false;
            }
            return true;
        };
        opaque = lockable && opaqueWithin(PixelRect{0, 0, width, height});
        // Scaled or mirrored, the opaque texels the sheet tells of give an opaque middle here
        // too, less the filter's reach at its edges: checked pixel by pixel, it is kept so that
        // copies split around it as 1:1 copies split around the sheet's (see copyQuad).
        if (lockable && !opaque && !plain && handle->texture && handle->sx == 1 && handle->sy == 1)
            handle->texture->forOpaqueAreasNear(src.x, src.y, src.w, src.h, [&](const Texture::TexelRect& o) {
                const int a0 = std::max(src.x, o.x) - src.x, a1 = std::min(src.x + src.w, o.x + o.w) - src.x;
                const int b0 = std::max(src.y, o.y) - src.y, b1 = std::min(src.y + src.h, o.y + o.h) - src.y;
                if (a1 <= a0 || b1 <= b0) return false;
                const double kx = double(width) / double(src.w), ky = double(height) / double(src.h);
                PixelRect r{int(std::ceil(a0 * kx)) + 1, int(std::ceil(b0 * ky)) + 1, int(std::floor(a1 * kx)) - 1,
                            int(std::floor(b1 * ky)) - 1};
                if (flip & SDL_FLIP_HORIZONTAL) r = PixelRect{width - r.x1, r.y0, width - r.x0, r.y1};
                if (flip & SDL_FLIP_VERTICAL) r = PixelRect{r.x0, height - r.y1, r.x1, height - r.y0};
                r = PixelRect{std::max(0, r.x0), std::max(0, r.y0), std::min(width, r.x1), std::min(height, r.y1)};
                if (r.x1 <= r.x0 || r.y1 <= r.y0 || (r.x1 - r.x0) * (r.y1 - r.y0) < kSmallestOpaqueMiddle ||
                    !opaqueWithin(r))
                    return false;
                core = r;
                return true;
            });
        SDL_UnlockTexture(rows);
    }
    if (!lockable) {
        if (rows) SDL_DestroyTexture(rows);
        rows = nullptr;
        opaque = true;
        const int bandRows = std::max(1, int((size_t(64) << 10) / (size_t(width) * 4)));
        std::vector<uint32_t> px(size_t(width) * size_t(std::min(bandRows, height)));
        for (int y = 0; opaque && y < height; y += bandRows) {
            const SDL_Rect band{0, y, width, std::min(bandRows, height - y)};
            opaque = SDL_RenderReadPixels(renderer_, &band, SDL_PIXELFORMAT_ARGB8888, px.data(), width * 4) == 0;
            const size_t n = size_t(width) * size_t(band.h);
            for (size_t i = 0; opaque && i < n; ++i) opaque = (px[i] >> 24) == 0xff;
        }
    }
    SDL_SetRenderTarget(renderer_, targets_.back().sdl);
    clipSet_ = false;
    clearClip();
    if (rows) {
        SDL_DestroyTexture(t);
        t = rows;
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    ScaledCopy c;
    c.sdl = t;
    c.lockable = lockable;
    c.core = core;
    c.version = version;
    c.opaque = opaque;
    c.bytes = bytes;
    c.lastUsed = frameCount_;
    c.made = frameCount_;
    scaledBytes_ += bytes;
    return &scaled_.emplace(key, c).first->second;
}

void SdlRenderer::dropScaledCopies(const SdlTextureHandle* handle) {
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (handle && std::get<0>(it->first) != handle) {
            ++it;
            continue;
        }
        SDL_DestroyTexture(it->second.sdl);
        scaledBytes_ -= it->second.bytes;
        it = scaled_.erase(it);
    }
}

// Copies not drawn for two seconds of frames go: an old window size's, an old text's.
void SdlRenderer::dropStaleScaledCopies() {
    constexpr uint64_t kKeepFrames = 120;
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (it->second.lastUsed + kKeepFrames >= frameCount_) {
            ++it;
            continue;
        }
        SDL_DestroyTexture(it->second.sdl);
        scaledBytes_ -= it->second.bytes;
        it = scaled_.erase(it);
    }
}

// A sheet no screen has drawn for ten seconds of frames gives its memory back: its file holds the
// same pixels, and the next draw decodes them again (once, on that frame). A sheet only prepared
// stays twice as long, so what a screen loads ahead is there when it first shows; one that no
// screen has shown by then (loaded for a screen the player went past) goes too.
void SdlRenderer::dropIdleFileUploads() {
    constexpr uint64_t kIdleFrames = 600, kUnshownFrames = 2 * kIdleFrames;
    // Memory readied for a sheet that was never loaded after all goes as an unshown sheet does.
    if (expectedAt_ && expectedAt_ + kUnshownFrames < frameCount_) {
        TexturePages::releaseUnclaimed();
        expectedAt_ = 0;
    }
    for (auto it = uploads_.begin(); it != uploads_.end();) {
        SdlTextureHandle* h = *it;
        Texture* t = h->texture;
        const bool idle = h->lastUsed != 0 ? h->lastUsed + kIdleFrames < frameCount_ && !h->decoding.valid()
                                           : h->preparedAt + kUnshownFrames < frameCount_;
        if (!idle || !t || !decodesStraight(t) || t->backendHandle != h) {
            ++it;
            continue;
        }
        std::string ignored;
        h->finishDecoding(ignored); // long done by now: it unlocks the texture before it goes
        it = uploads_.erase(it);
        dropScaledCopies(h);
        turned_.drop(h);
        t->backendHandle = nullptr;
        t->backendFree = nullptr;
        t->backendVersion = 0;
        if (h->sdl) SDL_DestroyTexture(h->sdl);
        delete h;
    }
}

void SdlRenderer::setDesignSize(const Size& points) {
    if (points.width <= 0 || points.height <= 0) {
        logWarn("renderer: ignoring an empty design size");
        return;
    }
    design_ = points;
    updateMainMapping();
}

void SdlRenderer::setOutputSize(int width, int height) {
    dropPending(); // their pixel positions are the old size's
    if (surface_) {
        if (width == outW_ && height == outH_) return;
        for (Target& t : targets_)
            if (t.sdl) SDL_DestroyTexture(t.sdl);
        freeAllUploads();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
        renderer_ = nullptr;
        surface_ = nullptr;
        if (!makeSurfaceRenderer(width, height)) {
            // Keep a usable renderer at the old size rather than none at all.
            makeSurfaceRenderer(outW_, outH_);
        }
        return;
    }
    outW_ = std::max(1, width);
    outH_ = std::max(1, height);
    updateMainMapping();
}

void SdlRenderer::updateMainMapping() {
    if (targets_.empty()) targets_.assign(1, Target());
    Target& m = targets_[0];
    scale_ = std::min(float(outW_) / design_.width, float(outH_) / design_.height);
    m.width = outW_;
    m.height = outH_;
    m.scale = scale_;
    m.offsetX = (float(outW_) - design_.width * scale_) * 0.5f;
    m.offsetY = (float(outH_) - design_.height * scale_) * 0.5f;
    m.heightPoints = design_.height;
    Rect vp = getViewportPixels();
    PixelRect base{roundPixel(vp.minX()), roundPixel(vp.minY()), roundPixel(vp.maxX()), roundPixel(vp.maxY())};
    base.x0 = std::max(0, base.x0);
    base.y0 = std::max(0, base.y0);
    base.x1 = std::min(outW_, base.x1);
    base.y1 = std::min(outH_, base.y1);
    m.clips.assign(1, {});
    if (base.x1 > base.x0 && base.y1 > base.y0) m.clips[0].push_back(base);
    turned_.setBudget(TurnedSpriteCache::budgetFor(outW_, outH_));
}

Rect SdlRenderer::getViewportPixels() const {
    const Target& m = targets_[0];
    return Rect(m.offsetX, m.offsetY, design_.width * scale_, design_.height * scale_);
}

uint32_t SdlRenderer::textureFormat() const {
    // The software blitters have their fast paths (blended fills, tinted and blended copies)
    // for ARGB8888 onto ARGB8888; a GPU takes RGBA bytes as they are.
    return software_ ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
}

void SdlRenderer::writeTexture(SDL_Texture* sdl, const uint8_t* rgba, int width, int height) {
    if (!software_) {
        SDL_UpdateTexture(sdl, nullptr, rgba, width * 4);
        return;
    }
    // Software textures are streaming: their pixels are converted straight into the texture's
    // own memory, with no copy in between.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(sdl, nullptr, &pixels, &pitch) != 0) {
        logWarnOnce("renderer-lock", std::string("renderer: cannot write a texture: ") + SDL_GetError());
        return;
    }
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, width * 4, SDL_PIXELFORMAT_ARGB8888, pixels, pitch);
    SDL_UnlockTexture(sdl);
}

void SdlRenderer::writeTargetFromPixels(SDL_Texture* sdl, const uint8_t* rgba, int width, int height) {
    if (!software_) {
        SDL_UpdateTexture(sdl, nullptr, rgba, width * 4);
        return;
    }
    // Converted a band of rows at a time (64 KB at most), so no copy of the whole image is made.
    const int bandRows = std::max(1, int((size_t(64) << 10) / (size_t(width) * 4)));
    std::vector<uint8_t> band(size_t(width) * 4 * size_t(std::min(bandRows, height)));
    for (int y = 0; y < height; y += bandRows) {
        const int rows = std::min(bandRows, height - y);
        SDL_ConvertPixels(width, rows, SDL_PIXELFORMAT_RGBA32, rgba + size_t(y) * size_t(width) * 4, width * 4,
                          SDL_PIXELFORMAT_ARGB8888, band.data(), width * 4);
        const SDL_Rect r{0, y, width, rows};
        SDL_UpdateTexture(sdl, &r, band.data(), width * 4);
    }
}

SdlTextureHandle* SdlRenderer::handleFor(Texture* texture) {
    auto* h = static_cast<SdlTextureHandle*>(texture->backendHandle);
    if (h && (texture->backendFree != &SdlRenderer::freeHandle || h->owner != this)) {
        // Uploaded elsewhere: drop that copy, this renderer makes its own.
        if (texture->backendFree) texture->backendFree(texture->backendHandle);
        texture->backendHandle = nullptr;
        texture->backendFree = nullptr;
        h = nullptr;
    }
    if (h) return h;
    const int tw = texture->getPixelWidth(), th = texture->getPixelHeight();
    int width = 0, height = 0, extra = 0;
    sdlTextureSize(texture, width, height, extra);
    SDL_Texture* sdl = nullptr;
    {
        // The software renderer allocates (and clears) the pixels itself: memory readied for
        // this texture by expect() is handed to it here.
        TexturePages::Claim claim(software_ ? size_t(width) * 4 * size_t(height) : 0);
        sdl = SDL_CreateTexture(renderer_, textureFormat(),
                                software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, width, height);
    }
    if (!sdl) {
        logWarnOnce("renderer-upload:" + texture->getSourceName() + std::to_string(texture->getPixelWidth()),
                    "renderer: cannot upload the " + std::to_string(texture->getPixelWidth()) + "x" +
                        std::to_string(texture->getPixelHeight()) + " texture " + texture->getSourceName() + ": " +
                        SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(sdl, SDL_ScaleModeLinear);
    h = new SdlTextureHandle();
    h->sdl = sdl;
    h->owner = this;
    h->texture = texture;
    h->sx = width / tw;
    h->sy = (height - extra) / th;
    h->extraRows = extra;
    uploads_.insert(h);
    texture->backendHandle = h;
    texture->backendFree = &SdlRenderer::freeHandle;
    texture->backendVersion = 0;
    return h;
}

void SdlRenderer::sdlTextureSize(const Texture* texture, int& width, int& height, int& extraRows) const {
    // SDL's software triangle filler samples only the first texel along a side that is exactly
    // two pixels long; such textures go up at twice that size (each texel doubled), which maps
    // the same under nearest sampling.
    const int tw = texture->getPixelWidth(), th = texture->getPixelHeight();
    const int sx = software_ && tw == 2 ? 2 : 1, sy = software_ && th == 2 ? 2 : 1;
    // A sheet inflates into the texture's own memory, which takes a filter byte per row more
    // than the image: one row more gives the room (it is never sampled).
    extraRows = software_ && decodesStraight(texture) && texture->pixelFileDecodesInPlace() &&
                        pngInPlaceBytes(tw, th) <= size_t(tw) * 4 * size_t(th + 1)
                    ? 1
                    : 0;
    width = tw * sx;
    height = th * sy + extraRows;
}

// A sheet about to be loaded: the pages of the memory SDL will clear for it are faulted in on a
// background thread now, while the main thread goes on with the frames before it.
void SdlRenderer::expect(Texture* texture) {
    if (!renderer_ || !software_ || !texture || !decodesStraight(texture) || texture->backendHandle) return;
    int width = 0, height = 0, extra = 0;
    sdlTextureSize(texture, width, height, extra);
    // Small textures gain nothing: the hooks are for sheets.
    constexpr size_t kSmallest = size_t(1) << 20;
    const size_t bytes = size_t(width) * 4 * size_t(height);
    if (bytes < kSmallest) return;
    TexturePages::reserve(bytes);
    expectedAt_ = std::max<uint64_t>(frameCount_, 1);
}

// Whether the texture's image can go from its file straight into this renderer's copy.
bool SdlRenderer::decodesStraight(const Texture* texture) const {
    return !texture->hasPixels() && !texture->pixelFile().empty() &&
           !(software_ && (texture->getPixelWidth() == 2 || texture->getPixelHeight() == 2));
}

void SdlRenderer::prepare(Texture* texture) {
    if (!renderer_ || !texture || !decodesStraight(texture) || texture->backendHandle) return;
    SdlTextureHandle* h = handleFor(texture);
    if (!h) return;
    const int w = texture->getPixelWidth(), hgt = texture->getPixelHeight();
    uint8_t* dst = nullptr;
    int pitch = w * 4;
    PixelOrder order = PixelOrder::Rgba;
    size_t capacity = 0;
    if (software_) {
        void* pixels = nullptr;
        if (SDL_LockTexture(h->sdl, nullptr, &pixels, &pitch) != 0) return; // decoded at upload instead
        h->locked = true;
        dst = static_cast<uint8_t*>(pixels);
        capacity = size_t(pitch) * size_t(hgt + h->extraRows);
        order = PixelOrder::Bgra;
    } else {
        h->staged.resize(texture->pixelFileDecodesInPlace() ? pngInPlaceBytes(w, hgt) : size_t(w) * size_t(hgt) * 4);
        dst = h->staged.data();
        capacity = h->staged.size();
    }
#ifdef __EMSCRIPTEN__
    // A page without threads decodes when the texture is first drawn.
    constexpr std::launch kDecodePolicy = std::launch::deferred;
#else
    constexpr std::launch kDecodePolicy = std::launch::async;
#endif
    h->decoding = std::async(kDecodePolicy, [path = texture->pixelFile(), inPlace = texture->pixelFileDecodesInPlace(),
                                             w, hgt, dst, pitch, capacity, order] {
        std::string error;
        decodePngFastest(path, w, hgt, dst, pitch, capacity, order, inPlace, error);
        return error;
    });
    texture->backendVersion = texture->version();
    h->preparedAt = frameCount_;
}

SDL_Texture* SdlRenderer::sdlTexture(Texture* texture, float* vScale) {
    SDL_Texture* sdl = upload(texture);
    if (vScale) *vScale = sdl ? static_cast<const SdlTextureHandle*>(texture->backendHandle)->vScale() : 1.0f;
    return sdl;
}

SDL_Texture* SdlRenderer::upload(Texture* texture) {
    SdlTextureHandle* h = handleFor(texture);
    if (!h) return nullptr;
    h->lastUsed = frameCount_ + 1;
    std::string error;
    if (!h->finishDecoding(error))
        logWarnOnce("renderer-decode:" + texture->pixelFile(),
                    "renderer: cannot decode " + texture->pixelFile() + ": " + error);
    if (texture->backendVersion == texture->version()) return h->sdl;
    const int tw = texture->getPixelWidth(), th = texture->getPixelHeight();
    if (decodesStraight(texture)) {
        // Straight from the file into the texture: no CPU copy is made at all.
        if (software_) {
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(h->sdl, nullptr, &pixels, &pitch) == 0) {
                decodePngFastest(texture->pixelFile(), tw, th, static_cast<uint8_t*>(pixels), pitch,
                                 size_t(pitch) * size_t(th + h->extraRows), PixelOrder::Bgra,
                                 texture->pixelFileDecodesInPlace(), error);
                SDL_UnlockTexture(h->sdl);
            } else {
                error = SDL_GetError();
            }
        } else {
            std::vector<uint8_t> staged(texture->pixelFileDecodesInPlace() ? pngInPlaceBytes(tw, th)
                                                                           : size_t(tw) * size_t(th) * 4);
            if (decodePngFastest(texture->pixelFile(), tw, th, staged.data(), tw * 4, staged.size(), PixelOrder::Rgba,
                                 texture->pixelFileDecodesInPlace(), error))
                SDL_UpdateTexture(h->sdl, nullptr, staged.data(), tw * 4);
        }
        if (!error.empty())
            logWarnOnce("renderer-decode:" + texture->pixelFile(),
                        "renderer: cannot decode " + texture->pixelFile() + ": " + error);
        texture->backendVersion = texture->version();
        return h->sdl;
    }
    const int sx = software_ && tw == 2 ? 2 : 1, sy = software_ && th == 2 ? 2 : 1;
    const std::vector<uint8_t>& src = texture->pixels();
    std::vector<uint8_t> big;
    const uint8_t* from = src.data();
    if (sx != 1 || sy != 1) {
        big.resize(size_t(tw * sx) * size_t(th * sy) * 4);
        for (int y = 0; y < th * sy; ++y)
            for (int x = 0; x < tw * sx; ++x)
                std::memcpy(&big[(size_t(y) * size_t(tw * sx) + size_t(x)) * 4],
                            &src[(size_t(y / sy) * size_t(tw) + size_t(x / sx)) * 4], 4);
        from = big.data();
    }
    writeTexture(h->sdl, from, tw * sx, th * sy);
    texture->backendVersion = texture->version();
    // A file image need not stay twice in memory: the file has it.
    texture->dropPixelsIfInFile();
    return h->sdl;
}

void SdlRenderer::drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                                int indexCount, BlendMode blend) {
    if (!renderer_ || !vertices || vertexCount <= 0 || !indices || indexCount < 3) return;
    Target& t = targets_.back();
    if (targets_.size() > 1 && !t.sdl) return; // no usable target: the texture keeps its pixels
    const std::vector<PixelRect>& region = t.clips.back();
    if (region.empty()) return;
    for (int i = 0; i < indexCount; ++i)
        if (indices[i] < 0 || indices[i] >= vertexCount) {
            logWarnOnce("renderer-bad-index", "renderer: triangle index out of range, draw skipped");
            return;
        }

    sdlVertices_.resize(sizeof(SDL_Vertex) * size_t(vertexCount));
    auto* sv = reinterpret_cast<SDL_Vertex*>(sdlVertices_.data());
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        float px = t.offsetX + v.position.x * t.scale;
        float py = t.offsetY + (t.heightPoints - v.position.y) * t.scale;
        sv[i].position = SDL_FPoint{px, py};
        sv[i].color = SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a};
        sv[i].tex_coord = SDL_FPoint{v.uv.x, v.uv.y};
        minX = std::min(minX, px);
        minY = std::min(minY, py);
        maxX = std::max(maxX, px);
        maxY = std::max(maxY, py);
    }
    if (!(maxX >= minX) || !(maxY >= minY)) return; // NaN positions

    if (inFrame_ && targets_.size() == 1) {
        // On the screen, draws wait for the end of the frame so that an opaque layer over the
        // whole canvas can drop everything drawn under it.
        AxisQuad quad;
        if (blend == BlendMode::Normal && !texture && region.size() == 1 && t.clips.size() == 1 &&
            findAxisQuad(sv, vertexCount, indices, indexCount, quad)) {
            bool opaque = true;
            for (int i = 0; i < 4; ++i) opaque = opaque && sv[i].color.a == 255;
            if (opaque && coversCanvas(quad, region[0])) dropPending();
        }
        PendingDraw p;
        p.texture = texture;
        if (texture) texture->retain();
        p.firstVertex = pendingVertices_.size();
        p.firstIndex = pendingIndices_.size();
        p.vertexCount = vertexCount;
        p.indexCount = indexCount;
        pendingVertices_.insert(pendingVertices_.end(), sv, sv + vertexCount);
        pendingIndices_.insert(pendingIndices_.end(), indices, indices + indexCount);
        p.blend = blend;
        p.region = frameRegion_;
        pending_.push_back(std::move(p));
        return;
    }
    drawPixels(texture, sv, vertexCount, indices, indexCount, blend, region);
}

bool SdlRenderer::coversCanvas(const AxisQuad& q, const PixelRect& base) const {
    return firstPixel(q.x0) <= base.x0 && firstPixel(q.y0) <= base.y0 && firstPixel(q.x1) >= base.x1 &&
           firstPixel(q.y1) >= base.y1;
}

void SdlRenderer::dropPending() {
    for (PendingDraw& p : pending_)
        if (p.texture) p.texture->release();
    hiddenDraws_ += pending_.size();
    pending_.clear();
    pendingVertices_.clear();
    pendingIndices_.clear();
}

void SdlRenderer::flushPending() {
    if (clearDue_) clearFrame();
    // Textures stay retained until every draw has gone out: one may hold the last reference.
    // Drawing adds nothing to the lists (the screen is the target), so they are walked as they are.
    for (const PendingDraw& p : pending_)
        drawPixels(p.texture, &pendingVertices_[p.firstVertex], p.vertexCount, &pendingIndices_[p.firstIndex],
                   p.indexCount, p.blend, frameRegions_[size_t(p.region)]);
    for (PendingDraw& p : pending_)
        if (p.texture) p.texture->release();
    pending_.clear();
    pendingVertices_.clear();
    pendingIndices_.clear();
}

void SdlRenderer::drawPixels(Texture* texture, const SDL_Vertex* sv, int vertexCount, const int* indices,
                             int indexCount, BlendMode blend, const std::vector<PixelRect>& region) {
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int i = 0; i < vertexCount; ++i) {
        minX = std::min(minX, sv[i].position.x);
        minY = std::min(minY, sv[i].position.y);
        maxX = std::max(maxX, sv[i].position.x);
        maxY = std::max(maxY, sv[i].position.y);
    }
    AxisQuad quad;
    if (software_ && findAxisQuad(sv, vertexCount, indices, indexCount, quad)) {
        if (!texture && fillQuad(quad, sv, region, blend)) return;
        if (texture && copyQuad(texture, quad, sv, region, blend)) return;
    }

    // Before any blend mode is set: the clear sets its own.
    readyToDraw(
        PixelRect{int(std::floor(minX)), int(std::floor(minY)), int(std::ceil(maxX)) + 1, int(std::ceil(maxY)) + 1},
        region, false);
    SDL_Texture* sdl = nullptr;
    if (texture) {
        sdl = upload(texture);
        if (!sdl) return;
        const auto* h = static_cast<const SdlTextureHandle*>(texture->backendHandle);
        if (h->extraRows) {
            // v of the image, not of the taller SDL texture.
            const float k = h->vScale();
            scratchVertices_.assign(sv, sv + vertexCount);
            for (SDL_Vertex& v : scratchVertices_) v.tex_coord.y *= k;
            sv = scratchVertices_.data();
        }
        // Only on the screen: a render target keeps its alpha exactly as the triangles give it.
        if (software_ && targetsSupported_ && targets_.size() == 1 &&
            drawTurned(texture, sdl, sv, vertexCount, indices, indexCount, blend, region))
            return;
        SDL_SetTextureBlendMode(sdl, toSdl(blend));
        // Triangles carry their colour in the vertices; the copy path's modulation must not add to it.
        SDL_SetTextureColorMod(sdl, 255, 255, 255);
        SDL_SetTextureAlphaMod(sdl, 255);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, toSdl(blend));
    }
    // SDL's software back end turns axis-aligned quads into rectangle copies and fills, which
    // get the picture wrong when the texture runs across the quad (a frame stored turned in its
    // sheet, shown flipped or turned by a right angle) and ignore additive blending of flat
    // colour. Triangles drawn one per call are never merged into rectangles.
    bool oneByOne = software_ && (sdl ? hasTransposedEdge(sv, indices, indexCount) : blend == BlendMode::Additive);
    int bx0 = int(std::floor(minX)), by0 = int(std::floor(minY));
    int bx1 = int(std::ceil(maxX)) + 1, by1 = int(std::ceil(maxY)) + 1;
    for (const PixelRect& r : region) {
        if (r.x1 <= bx0 || bx1 <= r.x0 || r.y1 <= by0 || by1 <= r.y0) continue;
        setClip(PixelRect{r.x0, r.y0, r.x1, r.y1});
        if (oneByOne) {
            for (int i = 0; i + 2 < indexCount; i += 3)
                SDL_RenderGeometry(renderer_, sdl, sv, vertexCount, indices + i, 3);
        } else {
            SDL_RenderGeometry(renderer_, sdl, sv, vertexCount, indices, indexCount);
        }
    }
}

// A turned sprite drawn from its copy (see TurnedSpriteCache); false when it has none (over the
// budget) and goes as triangles. The copy holds the image's texels as the triangle filler puts them down; the
// sprite's colour is the copy's modulation and its blend the copy's.
bool SdlRenderer::drawTurned(Texture* texture, SDL_Texture* sdl, const SDL_Vertex* sv, int vertexCount,
                             const int* indices, int indexCount, BlendMode blend,
                             const std::vector<PixelRect>& region) {
    TurnedSpriteCache::Key key;
    if (!TurnedSpriteCache::shapeOf(sv, vertexCount, indices, indexCount, key.shape)) return false;
    key.image = texture->backendHandle;
    key.version = texture->version();
    const TurnedSpriteCache::Choice choice =
        turned_.choose(renderer_, sdl, key, sv, indices, textureFormat(), frameCount_);
    const SDL_Color& col = sv[0].color;
    const bool inMemory = blend == BlendMode::Normal && surface_ && targets_.size() == 1 &&
                          surface_->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(surface_);
    // A kept copy blended onto the headless surface is blended in memory, with SDL's pixels for
    // that copy, as the upright copies are.
    void* copyPixels = nullptr;
    int copyPitch = 0;
    if (choice.copy && inMemory && SDL_LockTexture(choice.copy->sdl, nullptr, &copyPixels, &copyPitch) == 0) {
        const TurnedSpriteCache::Copy& c = *choice.copy;
        if (col.a != 0) {
            SDL_RenderFlush(renderer_); // what was drawn before goes down first
            const int dx = TurnedSpriteCache::placeX(c, sv[0].position.x);
            const int dy = TurnedSpriteCache::placeY(c, sv[0].position.y);
            for (const PixelRect& r : region) {
                // Regions lie inside the output.
                const int x0 = std::max({r.x0, dx, 0}), x1 = std::min({r.x1, dx + c.width, surface_->w});
                const int y0 = std::max({r.y0, dy, 0}), y1 = std::min({r.y1, dy + c.height, surface_->h});
                if (x1 <= x0 || y1 <= y0) continue;
                copyTexelsArgb8888(static_cast<uint8_t*>(surface_->pixels) + long(y0) * surface_->pitch + long(x0) * 4,
                                   surface_->pitch,
                                   static_cast<const uint8_t*>(copyPixels) + long(y0 - dy) * copyPitch +
                                       long(x0 - dx) * 4,
                                   copyPitch, x1 - x0, y1 - y0, col.r, col.g, col.b, col.a, false);
            }
        }
        SDL_UnlockTexture(choice.copy->sdl);
        return true;
    }
    // A shape without a kept copy, blended onto the headless surface, is laid on in memory: the
    // pixels its copy would give, without filling one and copying it.
    if (choice.unkept && inMemory) {
        if (!turned_.holdScratch(sv, frameCount_)) return false;
        if (col.a == 0) return true;
        SDL_RenderFlush(renderer_); // what was drawn before goes down first
        bool drawn = true;
        for (const PixelRect& r : region)
            drawn = drawn &&
                    TurnedSpriteCache::blendOnto(sdl, sv, indices, col, static_cast<uint8_t*>(surface_->pixels),
                                                 surface_->pitch, surface_->w, surface_->h, r.x0, r.y0, r.x1, r.y1);
        if (drawn) return true;
    }
    const TurnedSpriteCache::Copy* c =
        choice.copy
            ? choice.copy
            : (choice.unkept ? turned_.scratch(renderer_, sdl, sv, indices, textureFormat(), frameCount_) : nullptr);
    if (!c) return false;
    if (col.a == 0) return true; // adds nothing, blended or added
    SDL_SetTextureBlendMode(c->sdl, toSdl(blend));
    SDL_SetTextureColorMod(c->sdl, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(c->sdl, col.a);
    const SDL_Rect dst{TurnedSpriteCache::placeX(*c, sv[0].position.x), TurnedSpriteCache::placeY(*c, sv[0].position.y),
                       c->width, c->height};
    const SDL_Rect src{0, 0, c->width, c->height};
    for (const PixelRect& r : region) {
        if (r.x1 <= dst.x || dst.x + dst.w <= r.x0 || r.y1 <= dst.y || dst.y + dst.h <= r.y0) continue;
        setClip(r);
        SDL_RenderCopy(renderer_, c->sdl, &src, &dst);
    }
    return true;
}

// Flat colour over an axis-aligned rectangle: one colour becomes a rectangle fill (no blending
// at all when it is opaque), a colour that changes only down (or only across) the rectangle
// becomes one fill per band of rows (or columns) of equal colour. Each pixel gets the colour at
// its centre, as the triangle filler gives it. False for what it does not cover (a gradient
// along both axes).
bool SdlRenderer::fillQuad(const AxisQuad& q, const SDL_Vertex* v, const std::vector<PixelRect>& region,
                           BlendMode blend) {
    const SDL_Color& c00 = v[q.at[0][0]].color;
    const SDL_Color& c01 = v[q.at[0][1]].color;
    const SDL_Color& c10 = v[q.at[1][0]].color;
    const SDL_Color& c11 = v[q.at[1][1]].color;
    const bool acrossSame = sameColor(c00, c01) && sameColor(c10, c11); // varies down at most
    const bool downSame = sameColor(c00, c10) && sameColor(c01, c11);   // varies across at most
    if (!acrossSame && !downSame) return false;
    const PixelRect area{firstPixel(q.x0), firstPixel(q.y0), firstPixel(q.x1), firstPixel(q.y1)};
    if (area.x1 <= area.x0 || area.y1 <= area.y0) return true; // covers no pixel centre

    auto fill = [&](const PixelRect& band, const SDL_Color& c) {
        if (c.a == 0) return; // adds nothing, blended or added
        SDL_BlendMode mode = blend == BlendMode::Additive ? SDL_BLENDMODE_ADD
                             : c.a == 255                 ? SDL_BLENDMODE_NONE
                                                          : SDL_BLENDMODE_BLEND;
        readyToDraw(band, region, mode == SDL_BLENDMODE_NONE);
        // Blended onto the headless surface, the colour is laid on in memory here: SDL's own
        // blended fill gives the same pixels a pixel at a time, several times slower (a fade's
        // full-screen overlay is most of its frame).
        uint8_t* direct = nullptr;
        if (mode == SDL_BLENDMODE_BLEND && surface_ && targets_.size() == 1 &&
            surface_->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(surface_)) {
            SDL_RenderFlush(renderer_); // what was drawn before goes down first
            direct = static_cast<uint8_t*>(surface_->pixels);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, mode);
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        }
        for (const PixelRect& r : region) {
            PixelRect i{std::max(r.x0, band.x0), std::max(r.y0, band.y0), std::min(r.x1, band.x1),
                        std::min(r.y1, band.y1)};
            if (i.x1 <= i.x0 || i.y1 <= i.y0) continue;
            if (direct) {
                // Regions lie inside the output, so the block is inside the surface.
                blendFillArgb8888(direct + long(i.y0) * surface_->pitch + long(i.x0) * 4, surface_->pitch, i.x1 - i.x0,
                                  i.y1 - i.y0, c.r, c.g, c.b, c.a);
                continue;
            }
            // Fills are clipped here, so the SDL clip must not cut them further.
            if (clipSet_) clearClip();
            SDL_Rect rect{i.x0, i.y0, i.x1 - i.x0, i.y1 - i.y0};
            SDL_RenderFillRect(renderer_, &rect);
        }
    };
    if (acrossSame && downSame) {
        fill(area, c00);
        return true;
    }
    // A gradient: bands of equal colour along the axis it runs on.
    const bool down = acrossSame;
    const SDL_Color& a = c00;
    const SDL_Color& b = down ? c10 : c01;
    const float from = down ? q.y0 : q.x0, span = down ? q.y1 - q.y0 : q.x1 - q.x0;
    const int first = down ? area.y0 : area.x0, last = down ? area.y1 : area.x1;
    auto at = [&](int p) {
        float t = std::clamp((float(p) + 0.5f - from) / span, 0.0f, 1.0f);
        auto mix = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(float(x) + (float(y) - float(x)) * t)); };
        return SDL_Color{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
    };
    SDL_Color bandColor = at(first);
    int bandStart = first;
    for (int p = first + 1; p <= last; ++p) {
        SDL_Color c = p < last ? at(p) : SDL_Color{0, 0, 0, 0};
        if (p < last && sameColor(c, bandColor)) continue;
        fill(down ? PixelRect{area.x0, bandStart, area.x1, p} : PixelRect{bandStart, area.y0, p, area.y1}, bandColor);
        bandColor = c;
        bandStart = p;
    }
    return true;
}

// A texture over an axis-aligned rectangle, upright or mirrored, with one colour: a rectangle
// copy with colour and alpha modulation. Both edges are rounded the same way as the triangle
// filler's, so pieces that share an edge in points (a 9-slice) share it in pixels at any scale.
// False when the picture is turned in the rectangle, the colour varies, or the image part does
// not start and end on whole texels.
bool SdlRenderer::copyQuad(Texture* texture, const AxisQuad& q, const SDL_Vertex* v,
                           const std::vector<PixelRect>& region, BlendMode blend) {
    const SDL_Vertex& a = v[q.at[0][0]]; // top left
    const SDL_Vertex& b = v[q.at[0][1]]; // top right
    const SDL_Vertex& c = v[q.at[1][0]]; // bottom left
    const SDL_Vertex& d = v[q.at[1][1]]; // bottom right
    if (!sameColor(a.color, b.color) || !sameColor(a.color, c.color) || !sameColor(a.color, d.color)) return false;
    // u must change only across and v only down.
    if (!sameFloat(a.tex_coord.y, b.tex_coord.y) || !sameFloat(c.tex_coord.y, d.tex_coord.y) ||
        !sameFloat(a.tex_coord.x, c.tex_coord.x) || !sameFloat(b.tex_coord.x, d.tex_coord.x))
        return false;
    const float tw = float(texture->getPixelWidth()), th = float(texture->getPixelHeight());
    const float u0 = a.tex_coord.x * tw, u1 = b.tex_coord.x * tw, v0 = a.tex_coord.y * th, v1 = c.tex_coord.y * th;
    auto whole = [](float t) { return std::fabs(t - std::round(t)) < 1e-2f; };
    if (!whole(u0) || !whole(u1) || !whole(v0) || !whole(v1)) return false;
    const int su0 = int(std::round(u0)), su1 = int(std::round(u1)), sv0 = int(std::round(v0)),
              sv1 = int(std::round(v1));
    if (su0 == su1 || sv0 == sv1) return false;
    int flip = (su1 < su0 ? SDL_FLIP_HORIZONTAL : 0) | (sv1 < sv0 ? SDL_FLIP_VERTICAL : 0);
    SDL_Rect src{std::min(su0, su1), std::min(sv0, sv1), std::abs(su1 - su0), std::abs(sv1 - sv0)};
    if (src.x < 0 || src.y < 0 || src.x + src.w > int(tw) || src.y + src.h > int(th)) return false;
    const PixelRect area{firstPixel(q.x0), firstPixel(q.y0), firstPixel(q.x1), firstPixel(q.y1)};
    if (area.x1 <= area.x0 || area.y1 <= area.y0) return true;
    if (a.color.a == 0) return true;

    SDL_Texture* sdl = upload(texture);
    if (!sdl) return true; // logged by the upload
    const SDL_Rect texels = src;
    // Doubled two-texel sides (see upload) scale the texel rectangle too.
    auto* h = static_cast<SdlTextureHandle*>(texture->backendHandle);
    src.x *= h->sx;
    src.w *= h->sx;
    src.y *= h->sy;
    src.h *= h->sy;
    const SDL_Rect dst{area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0};
    // Alpha blending an opaque pixel at full alpha gives that pixel: such copies go unblended.
    const bool plain = blend == BlendMode::Normal && a.color.a == 255;
    const bool oneToOne = src.w == dst.w && src.h == dst.h && !flip && h->sx == 1 && h->sy == 1;
    SDL_BlendMode mode = toSdl(blend);
    // The sheet's texel (ox, oy) is the source's (0, 0): a prepared copy starts at the part shown.
    int ox = 0, oy = 0;
    bool lockableCopy = false;
    PixelRect core{0, 0, 0, 0}; // the cut-out's opaque middle, in its pixels
    if (const ScaledCopy* s = scaledCopy(h, texture->version(), src, dst.w, dst.h, flip)) {
        sdl = s->sdl;
        lockableCopy = s->lockable;
        core = s->core;
        ox = src.x;
        oy = src.y;
        src = SDL_Rect{0, 0, dst.w, dst.h};
        flip = 0;
        if (plain && s->opaque) mode = SDL_BLENDMODE_NONE;
    } else if (plain && texture->isOpaqueArea(texels.x, texels.y, texels.w, texels.h)) {
        mode = SDL_BLENDMODE_NONE;
    }
    SDL_SetTextureColorMod(sdl, a.color.r, a.color.g, a.color.b);
    SDL_SetTextureAlphaMod(sdl, a.color.a);
    const Target& onto = targets_.back();
    // An unblended, untinted 1:1 copy out of the image's own texture (or out of a cut-out kept
    // where it can be locked) onto the headless surface is a copy of rows: made here, as SDL's
    // own row copy takes a much slower path when the part does not start on a 16-byte boundary
    // of the sheet (a background cut from a sheet), and each SDL copy that changes a texture's
    // blend mode makes SDL choose its blitter again (a sprite split into its opaque middle and
    // blended edges would do that twice).
    const bool rowCopies = (sdl == h->sdl || lockableCopy) && !flip && a.color.r == 255 && a.color.g == 255 &&
                           a.color.b == 255 && surface_ && targets_.size() == 1 &&
                           surface_->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(surface_);
    auto put = [&](const SDL_Rect& from, const SDL_Rect& to, SDL_BlendMode m) {
        readyToDraw(PixelRect{to.x, to.y, to.x + to.w, to.y + to.h}, region, m == SDL_BLENDMODE_NONE);
        if (m == SDL_BLENDMODE_NONE && rowCopies && from.w == to.w && from.h == to.h) {
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(sdl, nullptr, &pixels, &pitch) == 0) {
                SDL_RenderFlush(renderer_); // what was drawn before goes down first
                for (const PixelRect& r : region) {
                    const int x0 = std::max(r.x0, to.x), y0 = std::max(r.y0, to.y);
                    const int x1 = std::min(r.x1, to.x + to.w), y1 = std::min(r.y1, to.y + to.h);
                    if (x1 <= x0 || y1 <= y0) continue;
                    // Regions lie inside the output and `from` inside the texture.
                    const auto* in = static_cast<const uint8_t*>(pixels) + long(from.y + (y0 - to.y)) * pitch +
                                     long(from.x + (x0 - to.x)) * 4;
                    auto* out = static_cast<uint8_t*>(surface_->pixels) + long(y0) * surface_->pitch + long(x0) * 4;
                    for (int y = y0; y < y1; ++y, in += pitch, out += surface_->pitch)
                        std::memcpy(out, in, size_t(x1 - x0) * 4);
                }
                SDL_UnlockTexture(sdl);
                return;
            }
        }
        // Blended or added 1:1 from pixels that can be read, tinted or not: blended in memory with
        // SDL's pixels for that copy (its blitter goes a pixel at a time, and its tinted one
        // divides), eight pixels at a time.
        if (m != SDL_BLENDMODE_NONE && from.w == to.w && from.h == to.h && (sdl == h->sdl || lockableCopy) && !flip &&
            surface_ && targets_.size() == 1 && surface_->format->format == SDL_PIXELFORMAT_ARGB8888 &&
            !SDL_MUSTLOCK(surface_) &&
            copyTexelsOnto(renderer_, surface_, sdl, from, to, region, a.color, m == SDL_BLENDMODE_ADD))
            return;
        SDL_SetTextureBlendMode(sdl, m);
        for (const PixelRect& r : region) {
            if (r.x1 <= to.x || to.x + to.w <= r.x0 || r.y1 <= to.y || to.y + to.h <= r.y0) continue;
            setClip(r);
            SDL_Rect cutFrom = from, cutTo = to;
            // Only a scaled copy past the surface's edge is cut (see cropScaledCopy); the rest stay
            // as they are, pixel for pixel.
            const bool scaled = from.w != to.w || from.h != to.h;
            const bool pastEdge = to.x < 0 || to.y < 0 || to.x + to.w > onto.width || to.y + to.h > onto.height;
            if (scaled && pastEdge && !cropScaledCopy(from, to, r, flip, cutFrom, cutTo)) {
                cutFrom = from;
                cutTo = to;
            }
            if (flip) SDL_RenderCopyEx(renderer_, sdl, &cutFrom, &cutTo, 0, nullptr, SDL_RendererFlip(flip));
            else SDL_RenderCopy(renderer_, sdl, &cutFrom, &cutTo);
        }
    };
    // Shown 1:1 and partly over the opaque part of a sheet frame (or from a cut-out with an opaque
    // middle): that part unblended, the rest (the bands above and below it, the pieces left and
    // right of it) blended. The rectangles are in one space: `d` takes them to the screen, `f`
    // to the texture copied from.
    auto splitAround = [&](const PixelRect& whole, const PixelRect& mid, int dx, int dy, int fx, int fy) {
        auto piece = [&](int px0, int py0, int px1, int py1, SDL_BlendMode m) {
            if (px1 > px0 && py1 > py0)
                put({px0 - fx, py0 - fy, px1 - px0, py1 - py0}, {px0 + dx, py0 + dy, px1 - px0, py1 - py0}, m);
        };
        piece(whole.x0, whole.y0, whole.x1, mid.y0, mode);
        piece(whole.x0, mid.y0, mid.x0, mid.y1, mode);
        piece(mid.x0, mid.y0, mid.x1, mid.y1, SDL_BLENDMODE_NONE);
        piece(mid.x1, mid.y0, whole.x1, mid.y1, mode);
        piece(whole.x0, mid.y1, whole.x1, whole.y1, mode);
    };
    bool split = false;
    if (mode != SDL_BLENDMODE_NONE && plain && oneToOne)
        texture->forOpaqueAreasNear(texels.x, texels.y, texels.w, texels.h, [&](const Texture::TexelRect& o) {
            const int x0 = std::max(texels.x, o.x), x1 = std::min(texels.x + texels.w, o.x + o.w);
            const int y0 = std::max(texels.y, o.y), y1 = std::min(texels.y + texels.h, o.y + o.h);
            if (x1 <= x0 || y1 <= y0 || (x1 - x0) * (y1 - y0) < kSmallestOpaqueMiddle) return false;
            // Sheet texels to pixels, 1:1.
            splitAround({texels.x, texels.y, texels.x + texels.w, texels.y + texels.h}, {x0, y0, x1, y1},
                        dst.x - texels.x, dst.y - texels.y, ox, oy);
            split = true;
            return true;
        });
    if (!split && mode != SDL_BLENDMODE_NONE && plain && core.x1 > core.x0) {
        splitAround({0, 0, dst.w, dst.h}, core, dst.x, dst.y, 0, 0);
        split = true;
    }
    if (!split && sdl == h->sdl && oneToOne && (mode == SDL_BLENDMODE_BLEND || mode == SDL_BLENDMODE_ADD)) {
        // Blending a clear texel leaves the pixel under it as it is: a copy straight from the
        // image leaves out its clear margins (a logo on a wide clear canvas is mostly margin).
        const PixelRect* seen = visibleTexels(h);
        if (seen) {
            const int x0 = std::max(src.x, seen->x0), y0 = std::max(src.y, seen->y0);
            const int x1 = std::min(src.x + src.w, seen->x1), y1 = std::min(src.y + src.h, seen->y1);
            if (x1 <= x0 || y1 <= y0) return true;
            const SDL_Rect from{x0, y0, x1 - x0, y1 - y0};
            const SDL_Rect to{dst.x + (x0 - src.x), dst.y + (y0 - src.y), x1 - x0, y1 - y0};
            put(from, to, mode);
            return true;
        }
    }
    if (!split) put(src, dst, mode);
    return true;
}

const PixelRect* SdlRenderer::visibleTexels(SdlTextureHandle* h) {
    Texture* texture = h->texture;
    if (!software_ || !texture || h->sx != 1 || h->sy != 1) return nullptr;
    const int w = texture->getPixelWidth(), hgt = texture->getPixelHeight();
    // Sheets are packed from trimmed frames already; scanning one would cost more than it saves.
    if (size_t(w) * size_t(hgt) > kLargestScannedImage) return nullptr;
    if (h->seenKnown && h->seenVersion == texture->version()) return &h->seen;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(h->sdl, nullptr, &pixels, &pitch) != 0) return nullptr;
    PixelRect r{w, hgt, 0, 0};
    for (int y = 0; y < hgt; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) + long(y) * pitch);
        int first = 0;
        while (first < w && (row[first] >> 24) == 0) ++first;
        if (first == w) continue;
        int last = w - 1;
        while ((row[last] >> 24) == 0) --last;
        r.x0 = std::min(r.x0, first);
        r.x1 = std::max(r.x1, last + 1);
        r.y0 = std::min(r.y0, y);
        r.y1 = y + 1;
    }
    SDL_UnlockTexture(h->sdl);
    if (r.x1 <= r.x0) r = PixelRect{0, 0, 0, 0};
    h->seen = r;
    h->seenVersion = texture->version();
    h->seenKnown = true;
    return &h->seen;
}

void SdlRenderer::setClip(const PixelRect& r) {
    if (clipSet_ && r.x0 == lastClip_.x0 && r.y0 == lastClip_.y0 && r.x1 == lastClip_.x1 && r.y1 == lastClip_.y1)
        return;
    SDL_Rect c{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
    SDL_RenderSetClipRect(renderer_, &c);
    lastClip_ = r;
    clipSet_ = true;
}

void SdlRenderer::clearClip() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipSet_ = false;
}

void SdlRenderer::pushClip(const Rect& worldRect, bool inverted) {
    Target& t = targets_.back();
    PixelRect c = t.toPixels(worldRect);
    const std::vector<PixelRect>& cur = t.clips.back();
    t.clips.push_back(clipRegion(cur, c, inverted));
    if (inFrame_ && targets_.size() == 1) {
        frameRegions_.push_back(t.clips.back());
        regionStack_.push_back(int(frameRegions_.size()) - 1);
        frameRegion_ = regionStack_.back();
    }
}

void SdlRenderer::popClip() {
    Target& t = targets_.back();
    if (t.clips.size() <= 1) {
        logWarnOnce("renderer-clip-underflow", "renderer: popClip without a matching pushClip");
        return;
    }
    t.clips.pop_back();
    if (inFrame_ && targets_.size() == 1 && regionStack_.size() > 1) {
        regionStack_.pop_back();
        frameRegion_ = regionStack_.back();
    }
}

void SdlRenderer::beginTarget(Texture* target, const Color4B& clear) { openTarget(target, &clear); }

void SdlRenderer::beginTargetKeepingContents(Texture* target) { openTarget(target, nullptr); }

void SdlRenderer::openTarget(Texture* target, const Color4B* clear) {
    if (targets_.size() == 1) flushPending(); // the screen's draws so far go out before the switch
    Target t;
    t.texture = target;
    if (target) {
        target->retain();
        t.width = target->getPixelWidth();
        t.height = target->getPixelHeight();
    }
    t.heightPoints = float(t.height);
    t.clips.assign(1, {});
    if (target && targetsSupported_ && renderer_) {
        t.sdl = SDL_CreateTexture(renderer_, textureFormat(), SDL_TEXTUREACCESS_TARGET, t.width, t.height);
        if (!t.sdl)
            logWarnOnce("renderer-target-create",
                        std::string("renderer: cannot create a render target: ") + SDL_GetError());
    } else if (target) {
        logWarnOnce("renderer-no-targets", "renderer: this renderer cannot draw into textures; nothing is drawn");
    }
    if (t.sdl) {
        // Drawing on over what the texture holds: from its upload when that is current, else from
        // its own pixels straight into the target, so that no upload is made (and kept as long as
        // the texture lives) only to be copied once.
        SDL_Texture* old = nullptr;
        const bool fromPixels = !clear && target->hasPixels() && !decodesStraight(target) &&
                                target->backendVersion != target->version() &&
                                !(software_ && (t.width == 2 || t.height == 2));
        if (!clear && !fromPixels) old = upload(target);
        if (fromPixels) writeTargetFromPixels(t.sdl, target->pixels().data(), t.width, t.height);
        SDL_SetRenderTarget(renderer_, t.sdl);
        clipSet_ = false;
        clearClip();
        if (clear) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, clear->r, clear->g, clear->b, clear->a);
            SDL_RenderClear(renderer_);
        } else {
            if (!fromPixels) {
                SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
                SDL_RenderClear(renderer_);
            }
            if (old) {
                SDL_SetTextureBlendMode(old, SDL_BLENDMODE_NONE);
                SDL_RenderCopy(renderer_, old, nullptr, nullptr);
            }
        }
        t.clips[0].push_back({0, 0, t.width, t.height});
    }
    targets_.push_back(std::move(t));
}

void SdlRenderer::endTarget() {
    if (targets_.size() <= 1) {
        logWarnOnce("renderer-target-underflow", "renderer: endTarget without a matching beginTarget");
        return;
    }
    Target t = std::move(targets_.back());
    targets_.pop_back();
    if (t.sdl) {
        std::vector<uint8_t>& px = t.texture->mutablePixels();
        clearClip();
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), t.width * 4) == 0)
            t.texture->markDirty();
        else
            logWarnOnce("renderer-target-read",
                        std::string("renderer: cannot read a render target back: ") + SDL_GetError());
        const Target& under = targets_.back();
        SDL_SetRenderTarget(renderer_, under.sdl);
        clipSet_ = false;
        SDL_DestroyTexture(t.sdl);
    }
    if (t.texture) t.texture->release();
}

void SdlRenderer::beginFrame(const Color4B& clear) {
    if (!renderer_) return;
    while (targets_.size() > 1) {
        logWarnOnce("renderer-target-open", "renderer: a render target was left open at the start of a frame");
        endTarget();
    }
    if (window_) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        if (w > 0 && h > 0 && (w != outW_ || h != outH_)) {
            outW_ = w;
            outH_ = h;
        }
    }
    updateMainMapping();
    dropPending();
    hiddenDraws_ = 0;
    frameRegions_.assign(1, targets_[0].clips[0]);
    regionStack_.assign(1, 0);
    frameRegion_ = 0;
    inFrame_ = true;
    SDL_SetRenderTarget(renderer_, nullptr);
    clipSet_ = false;
    clearClip();
    // The clear goes out with the frame's first draws, or not at all when they begin with an
    // opaque fill over the whole of it.
    clearColor_ = clear;
    clearDue_ = true;
    uncleared_.clear();
}

void SdlRenderer::clearFrame() {
    clearDue_ = false;
    if (software_) {
        // Cleared as the draws come (see readyToDraw): what opaque draws cover first is never cleared.
        uncleared_.assign(1, PixelRect{0, 0, outW_, outH_});
        return;
    }
    // A GPU clears the whole target at no cost; the canvas then gets the clear colour.
    uncleared_.clear();
    if (clipSet_) clearClip();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const std::vector<PixelRect>& base = targets_[0].clips[0];
    const Color4B& c = clearColor_;
    if (!base.empty() && !(c.r == 0 && c.g == 0 && c.b == 0 && c.a == 255)) {
        const SDL_Rect r{base[0].x0, base[0].y0, base[0].x1 - base[0].x0, base[0].y1 - base[0].y0};
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(renderer_, &r);
    }
}

// Black outside the canvas, the clear colour on it.
void SdlRenderer::fillClear(const PixelRect& r) {
    if (r.x1 <= r.x0 || r.y1 <= r.y0) return;
    if (clipSet_) clearClip();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const std::vector<PixelRect>& base = targets_[0].clips[0];
    const Color4B& c = clearColor_;
    const bool coloured = !base.empty() && !(c.r == 0 && c.g == 0 && c.b == 0 && c.a == 255);
    auto fill = [&](const PixelRect& f) {
        const SDL_Rect rect{f.x0, f.y0, f.x1 - f.x0, f.y1 - f.y0};
        SDL_RenderFillRect(renderer_, &rect);
    };
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (!coloured) {
        fill(r);
        return;
    }
    for (const PixelRect& f : clipRegion({r}, base[0], true)) fill(f);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    for (const PixelRect& f : clipRegion({r}, base[0], false)) fill(f);
}

void SdlRenderer::readyToDraw(const PixelRect& rect, const std::vector<PixelRect>& region, bool overwrites) {
    if (uncleared_.empty() || targets_.size() != 1) return;
    bool meets = false;
    for (const PixelRect& r : region) {
        const PixelRect i{std::max(r.x0, rect.x0), std::max(r.y0, rect.y0), std::min(r.x1, rect.x1),
                          std::min(r.y1, rect.y1)};
        if (i.x1 <= i.x0 || i.y1 <= i.y0) continue;
        for (const PixelRect& u : uncleared_)
            meets = meets || (u.x0 < i.x1 && i.x0 < u.x1 && u.y0 < i.y1 && i.y0 < u.y1);
        if (meets && overwrites) uncleared_ = clipRegion(uncleared_, i, true);
    }
    if (!meets) return;
    // Every pixel of the rectangle is written unblended: it needs no clear. The rest is
    // cleared now, at once, when a draw blends over it or the uncovered part breaks up.
    constexpr size_t kMostPieces = 8;
    if (overwrites && uncleared_.size() <= kMostPieces) return;
    clearUncleared();
}

void SdlRenderer::clearUncleared() {
    for (const PixelRect& u : uncleared_) fillClear(u);
    uncleared_.clear();
}

void SdlRenderer::endFrame() {
    if (!renderer_) return;
    while (targets_.size() > 1) {
        logWarnOnce("renderer-target-open-end", "renderer: a render target was left open at the end of a frame");
        endTarget();
    }
    flushPending();
    clearUncleared();
    if (targets_[0].clips.size() > 1) {
        logWarnOnce("renderer-clip-open", "renderer: a clip was left pushed at the end of a frame");
        targets_[0].clips.resize(1);
    }
    clearClip();
    if (window_ && capture_) {
        lastFrame_.resize(size_t(outW_) * size_t(outH_) * 4);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, &lastFrame_[0], outW_ * 4) == 0) {
            lastFrameW_ = outW_;
            lastFrameH_ = outH_;
        } else {
            lastFrameW_ = lastFrameH_ = 0;
        }
    }
    SDL_RenderPresent(renderer_);
    if (++frameCount_ % 60 == 0) {
        dropStaleScaledCopies();
        turned_.dropStale(frameCount_);
        dropIdleFileUploads();
    }
    inFrame_ = false;
    frameDone_ = true;
}

bool SdlRenderer::readFrame(int& width, int& height, std::string& rgba) {
    if (!frameDone_ || inFrame_) return false;
    if (surface_) {
        SDL_RenderFlush(renderer_);
        width = surface_->w;
        height = surface_->h;
        rgba.resize(size_t(width) * size_t(height) * 4);
        SDL_LockSurface(surface_);
        SDL_ConvertPixels(width, height, surface_->format->format, surface_->pixels, surface_->pitch,
                          SDL_PIXELFORMAT_RGBA32, &rgba[0], width * 4);
        SDL_UnlockSurface(surface_);
        return true;
    }
    if (lastFrameW_ <= 0) return false;
    width = lastFrameW_;
    height = lastFrameH_;
    rgba = lastFrame_;
    return true;
}

} // namespace eng
