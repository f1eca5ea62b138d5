// The SDL2 back end of the renderer: a window (GPU if available, else software) or headless software.
#include "render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Log.h"
#include "render/Texture.h"

namespace eng {

// What Texture::backendHandle points to when this back end uploaded the texture.
struct SdlTextureHandle {
    SDL_Texture* sdl = nullptr;
    SdlRenderer* owner = nullptr;
    Texture* texture = nullptr;
};

namespace {

int roundPixel(float v) { return int(std::floor(v + 0.5f)); }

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

SDL_BlendMode toSdl(BlendMode b) { return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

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
    r->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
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
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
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

SdlRenderer::~SdlRenderer() {
    if (Renderer::current() == this) Renderer::setCurrent(nullptr);
    for (Target& t : targets_)
        if (t.sdl) SDL_DestroyTexture(t.sdl);
    targets_.clear();
    freeAllUploads();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void SdlRenderer::freeAllUploads() {
    for (SdlTextureHandle* h : uploads_) {
        if (h->texture) {
            h->texture->backendHandle = nullptr;
            h->texture->backendFree = nullptr;
            h->texture->backendVersion = 0;
        }
        if (h->sdl) SDL_DestroyTexture(h->sdl);
        delete h;
    }
    uploads_.clear();
}

void SdlRenderer::freeHandle(void* p) {
    auto* h = static_cast<SdlTextureHandle*>(p);
    if (h->owner) h->owner->uploads_.erase(h);
    if (h->sdl) SDL_DestroyTexture(h->sdl);
    delete h;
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
}

Rect SdlRenderer::getViewportPixels() const {
    const Target& m = targets_[0];
    return Rect(m.offsetX, m.offsetY, design_.width * scale_, design_.height * scale_);
}

SdlRenderer::PixelRect SdlRenderer::toPixels(const Target& t, const Rect& world) const {
    float x0 = t.offsetX + world.minX() * t.scale;
    float x1 = t.offsetX + world.maxX() * t.scale;
    float y0 = t.offsetY + (t.heightPoints - world.maxY()) * t.scale;
    float y1 = t.offsetY + (t.heightPoints - world.minY()) * t.scale;
    return PixelRect{roundPixel(x0), roundPixel(y0), roundPixel(x1), roundPixel(y1)};
}

SDL_Texture* SdlRenderer::upload(Texture* texture) {
    auto* h = static_cast<SdlTextureHandle*>(texture->backendHandle);
    if (h && (texture->backendFree != &SdlRenderer::freeHandle || h->owner != this)) {
        // Uploaded elsewhere: drop that copy, this renderer makes its own.
        if (texture->backendFree) texture->backendFree(texture->backendHandle);
        texture->backendHandle = nullptr;
        texture->backendFree = nullptr;
        h = nullptr;
    }
    // SDL's software triangle filler samples only the first texel along a side that is exactly
    // two pixels long; such textures go up at twice that size (each texel doubled), which maps
    // the same under nearest sampling.
    const int tw = texture->getPixelWidth(), th = texture->getPixelHeight();
    const int sx = software_ && tw == 2 ? 2 : 1, sy = software_ && th == 2 ? 2 : 1;
    if (!h) {
        SDL_Texture* sdl =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, tw * sx, th * sy);
        if (!sdl) {
            logWarnOnce("renderer-upload:" + texture->getSourceName() + std::to_string(texture->getPixelWidth()),
                        "renderer: cannot upload the " + std::to_string(texture->getPixelWidth()) + "x" +
                            std::to_string(texture->getPixelHeight()) + " texture " + texture->getSourceName() +
                            ": " + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureScaleMode(sdl, SDL_ScaleModeLinear);
        h = new SdlTextureHandle{sdl, this, texture};
        uploads_.insert(h);
        texture->backendHandle = h;
        texture->backendFree = &SdlRenderer::freeHandle;
        texture->backendVersion = 0;
    }
    if (texture->backendVersion != texture->version()) {
        if (sx == 1 && sy == 1) {
            SDL_UpdateTexture(h->sdl, nullptr, texture->pixels().data(), tw * 4);
        } else {
            const std::vector<uint8_t>& src = texture->pixels();
            std::vector<uint8_t> big(size_t(tw * sx) * size_t(th * sy) * 4);
            for (int y = 0; y < th * sy; ++y)
                for (int x = 0; x < tw * sx; ++x)
                    std::memcpy(&big[(size_t(y) * size_t(tw * sx) + size_t(x)) * 4],
                                &src[(size_t(y / sy) * size_t(tw) + size_t(x / sx)) * 4], 4);
            SDL_UpdateTexture(h->sdl, nullptr, big.data(), tw * sx * 4);
        }
        texture->backendVersion = texture->version();
    }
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

    SDL_Texture* sdl = nullptr;
    if (texture) {
        sdl = upload(texture);
        if (!sdl) return;
        SDL_SetTextureBlendMode(sdl, toSdl(blend));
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
            for (int i = 0; i + 2 < indexCount; i += 3) SDL_RenderGeometry(renderer_, sdl, sv, vertexCount, indices + i, 3);
        } else {
            SDL_RenderGeometry(renderer_, sdl, sv, vertexCount, indices, indexCount);
        }
    }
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
    PixelRect c = toPixels(t, worldRect);
    const std::vector<PixelRect>& cur = t.clips.back();
    std::vector<PixelRect> next;
    for (const PixelRect& r : cur) {
        PixelRect i{std::max(r.x0, c.x0), std::max(r.y0, c.y0), std::min(r.x1, c.x1), std::min(r.y1, c.y1)};
        bool overlap = i.x1 > i.x0 && i.y1 > i.y0;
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
    t.clips.push_back(std::move(next));
}

void SdlRenderer::popClip() {
    Target& t = targets_.back();
    if (t.clips.size() <= 1) {
        logWarnOnce("renderer-clip-underflow", "renderer: popClip without a matching pushClip");
        return;
    }
    t.clips.pop_back();
}

void SdlRenderer::beginTarget(Texture* target, const Color4B& clear) { openTarget(target, &clear); }

void SdlRenderer::beginTargetKeepingContents(Texture* target) { openTarget(target, nullptr); }

void SdlRenderer::openTarget(Texture* target, const Color4B* clear) {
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
        t.sdl = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, t.width, t.height);
        if (!t.sdl)
            logWarnOnce("renderer-target-create", std::string("renderer: cannot create a render target: ") +
                                                      SDL_GetError());
    } else if (target) {
        logWarnOnce("renderer-no-targets", "renderer: this renderer cannot draw into textures; nothing is drawn");
    }
    if (t.sdl) {
        SDL_Texture* old = clear ? nullptr : upload(target);
        SDL_SetRenderTarget(renderer_, t.sdl);
        clipSet_ = false;
        clearClip();
        if (clear) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, clear->r, clear->g, clear->b, clear->a);
            SDL_RenderClear(renderer_);
        } else {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
            SDL_RenderClear(renderer_);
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
            logWarnOnce("renderer-target-read", std::string("renderer: cannot read a render target back: ") +
                                                    SDL_GetError());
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
    inFrame_ = true;
    SDL_SetRenderTarget(renderer_, nullptr);
    clipSet_ = false;
    clearClip();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const std::vector<PixelRect>& base = targets_[0].clips[0];
    if (!base.empty() && !(clear.r == 0 && clear.g == 0 && clear.b == 0 && clear.a == 255)) {
        SDL_Rect r{base[0].x0, base[0].y0, base[0].x1 - base[0].x0, base[0].y1 - base[0].y0};
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderFillRect(renderer_, &r);
    }
}

void SdlRenderer::endFrame() {
    if (!renderer_) return;
    while (targets_.size() > 1) {
        logWarnOnce("renderer-target-open-end", "renderer: a render target was left open at the end of a frame");
        endTarget();
    }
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
        for (int y = 0; y < height; ++y)
            std::memcpy(&rgba[size_t(y) * size_t(width) * 4],
                        static_cast<const uint8_t*>(surface_->pixels) + size_t(y) * size_t(surface_->pitch),
                        size_t(width) * 4);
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
