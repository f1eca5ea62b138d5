// The floor a frame's drawing could reach: its quads recorded once, turned into the cheapest SDL calls, and replayed.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "FloorCopy.h"
#include "FloorFill.h"
#include "base/Ref.h"
#include "render/Renderer.h"
#include "render/SdlRenderer.h"
#include "render/Texture.h"

// A renderer that only records what a frame asks for (triangles with their texture, colours
// and clip), then compiles it into the cheapest plain SDL calls for the same software renderer
// that put up the same pixels: one fill per flat rectangle (unblended when opaque), one fill
// per band of equal colour for a gradient along one axis, one rectangle copy per upright or
// mirrored sprite, one 1:1 copy per turned sprite (its triangles filled into a texture of its
// own while compiling, as the triangle filler puts them down), triangles only for what is left
// (a quad with colours that change across it, a batch of many quads). Everything under the last
// opaque full-screen fill is left out, and the frame's clear covers only the pixels that an
// unblended fill or copy does not reach first. Copies are prepared while compiling, outside the timed replay:
// a source shown at another size or mirrored is scaled (by SDL's own linear stretch, the same
// one a scaled copy uses) and mirrored into a texture of the size shown, so the replay copies
// 1:1, and only the part of it that is not fully clear; a copy whose source pixels are all
// opaque, untinted in alpha, goes unblended. On the headless surface the floor then writes the
// pixels itself where the game does, with exactly SDL's results: a blended fill of one colour is
// laid on in memory (FloorFill; a copy of a pre-made texture of that colour measured slower than
// SDL's fill, and gives other pixels, off by 2), and an unblended untinted copy is made as row
// copies from the prepared copy's own pixels. Timing replay() measures what putting that frame
// on the screen needs at the least with SDL's calls; replay(true) also blends and adds copies in
// memory (FloorCopy), lower still, the floor for a game that writes all its copies itself.
// differentFrom() checks that either is the engine's frame.
//
// Render targets are passed straight to the real renderer (their drawing is not part of the
// floor). Textures are retained from recording until the next record; prepared copies live as
// long as the replay.
class FloorReplay : public eng::Renderer {
public:
    explicit FloorReplay(eng::SdlRenderer& real) : real_(real) {}
    ~FloorReplay() override {
        clear();
        for (auto& [key, prepared] : prepared_) drop(prepared);
        for (auto& [key, turned] : turned_) drop(turned);
        if (canvas_) SDL_DestroyTexture(canvas_);
    }

    // Records one frame of the scene drawn by `draw(renderer)`, and compiles it.
    template <class Draw> void record(Draw&& draw) {
        clear();
        draw(*this);
        compile();
    }

    // The recorded frame through SDL, flushed. With `ownCopies`, blended and added copies are made
    // in memory too (FloorCopy), not by SDL: the same pixels, a lower floor than SDL's calls give.
    void replay(bool ownCopies = false) {
        SDL_Renderer* r = real_.sdlRenderer();
        SDL_SetRenderTarget(r, nullptr);
        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        // Only the pixels that a blended draw reaches first, or that nothing reaches, are cleared.
        if (SDL_Surface* surface = real_.headlessSurface()) {
            SDL_RenderFlush(r);
            for (const SDL_Rect& c : clears_)
                for (int y = c.y; y < c.y + c.h; ++y)
                    std::fill_n(
                        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + long(y) * surface->pitch) +
                            c.x,
                        c.w, 0xff000000u);
        } else {
            for (const SDL_Rect& c : clears_) SDL_RenderFillRect(r, &c);
        }
        const SDL_Rect* clip = nullptr;
        turnedMs_ = 0;
        // Whether SDL holds calls not yet carried out: they go down before pixels are written here.
        bool queued = true;
        for (Call& c : calls_) {
            const auto started = c.turned ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
            const bool rows = c.rows && (ownCopies || c.blend == SDL_BLENDMODE_NONE);
            const bool inMemory = c.inMemory || rows;
            if (inMemory && queued) SDL_RenderFlush(r);
            queued = !inMemory;
            if (c.image && !c.prepared) c.texture = real_.sdlTexture(c.image);
            if (c.clip != clip) {
                SDL_RenderSetClipRect(r, c.clip);
                clip = c.clip;
            }
            switch (c.kind) {
            case Call::Fill:
                if (c.inMemory) {
                    SDL_Surface* s = real_.headlessSurface();
                    FloorFill::blend(static_cast<uint8_t*>(s->pixels) + long(c.dst.y) * s->pitch + long(c.dst.x) * 4,
                                     s->pitch, c.dst.w, c.dst.h, c.color.r, c.color.g, c.color.b, c.color.a);
                    break;
                }
                SDL_SetRenderDrawBlendMode(r, c.blend);
                SDL_SetRenderDrawColor(r, c.color.r, c.color.g, c.color.b, c.color.a);
                SDL_RenderFillRect(r, &c.dst);
                break;
            case Call::Copy:
                if (rows) {
                    copyRows(c);
                    break;
                }
                SDL_SetTextureBlendMode(c.texture, c.blend);
                SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
                SDL_SetTextureAlphaMod(c.texture, c.color.a);
                if (c.flip) SDL_RenderCopyEx(r, c.texture, &c.src, &c.dst, 0, nullptr, c.flip);
                else SDL_RenderCopy(r, c.texture, &c.src, &c.dst);
                break;
            case Call::Triangles:
                if (c.texture) {
                    SDL_SetTextureBlendMode(c.texture, c.blend);
                    SDL_SetTextureColorMod(c.texture, 255, 255, 255);
                    SDL_SetTextureAlphaMod(c.texture, 255);
                } else {
                    SDL_SetRenderDrawBlendMode(r, c.blend);
                }
                if (!c.oneByOne) {
                    SDL_RenderGeometry(r, c.texture, c.vertices.data(), int(c.vertices.size()), c.indices.data(),
                                       int(c.indices.size()));
                    break;
                }
                for (size_t i = 0; i + 2 < c.indices.size(); i += 3)
                    SDL_RenderGeometry(r, c.texture, c.vertices.data(), int(c.vertices.size()), &c.indices[i], 3);
                break;
            }
            if (c.turned)
                turnedMs_ +=
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        }
        SDL_RenderSetClipRect(r, nullptr);
        SDL_RenderPresent(r);
    }

    // How `other` (RGBA, as readFrame gives it) differs from the frame on the screen now: the
    // number of pixels that differ and the largest difference of one channel.
    void differentFrom(const std::string& other, int width, int height, long& pixels, int& largest) {
        int w = 0, h = 0;
        std::string now;
        pixels = 0;
        largest = 0;
        if (!real_.readFrame(w, h, now) || w != width || h != height || now.size() != other.size()) {
            pixels = long(width) * height;
            largest = 255;
            return;
        }
        for (size_t i = 0; i < now.size(); i += 4) {
            int d = 0;
            for (size_t k = 0; k < 4; ++k)
                d = std::max(d, std::abs(int(uint8_t(now[i + k])) - int(uint8_t(other[i + k]))));
            if (d) ++pixels;
            largest = std::max(largest, d);
        }
    }

    size_t quads() const { return draws_.size(); }
    size_t calls() const { return calls_.size(); }
    size_t hidden() const { return hidden_; }
    // Turned sprites in the frame, and what their calls took in the last replay (included in its time).
    size_t turned() const { return turnedCount_; }
    double turnedMs() const { return turnedMs_; }

    // --- eng::Renderer: recording
    void drawTriangles(eng::Texture* texture, const eng::Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount, eng::BlendMode blend) override {
        if (targetDepth_ > 0) {
            real_.drawTriangles(texture, vertices, vertexCount, indices, indexCount, blend);
            return;
        }
        if (clips_.back().empty() || vertexCount <= 0 || indexCount < 3) return;
        Draw d;
        d.texture = texture;
        if (texture) texture->retain();
        d.vertices.assign(vertices, vertices + vertexCount);
        d.indices.assign(indices, indices + indexCount);
        d.blend = blend;
        d.clip = int(clipSets_.size()) - 1;
        draws_.push_back(std::move(d));
    }
    void pushClip(const eng::Rect& worldRect, bool inverted) override {
        if (targetDepth_ > 0) return real_.pushClip(worldRect, inverted);
        const float s = real_.getScale();
        const eng::Rect vp = real_.getViewportPixels();
        const float h = real_.getDesignSize().height;
        // Pixels whose centres lie inside, as the rasterisers take them.
        SDL_Rect c{edge(vp.minX() + worldRect.minX() * s), edge(vp.minY() + (h - worldRect.maxY()) * s), 0, 0};
        c.w = edge(vp.minX() + worldRect.maxX() * s) - c.x;
        c.h = edge(vp.minY() + (h - worldRect.minY()) * s) - c.y;
        std::vector<SDL_Rect> next;
        for (const SDL_Rect& r : clips_.back()) {
            SDL_Rect i;
            const bool overlap = SDL_IntersectRect(&r, &c, &i) == SDL_TRUE;
            if (!inverted) {
                if (overlap) next.push_back(i);
                continue;
            }
            if (!overlap) {
                next.push_back(r);
                continue;
            }
            if (r.y < i.y) next.push_back({r.x, r.y, r.w, i.y - r.y});
            if (i.y + i.h < r.y + r.h) next.push_back({r.x, i.y + i.h, r.w, r.y + r.h - i.y - i.h});
            if (r.x < i.x) next.push_back({r.x, i.y, i.x - r.x, i.h});
            if (i.x + i.w < r.x + r.w) next.push_back({i.x + i.w, i.y, r.x + r.w - i.x - i.w, i.h});
        }
        clips_.push_back(next);
        clipSets_.push_back(std::move(next));
    }
    void popClip() override {
        if (targetDepth_ > 0) return real_.popClip();
        if (clips_.size() > 1) clips_.pop_back();
        clipSets_.push_back(clips_.back());
    }
    void beginTarget(eng::Texture* target, const eng::Color4B& clear) override {
        ++targetDepth_;
        real_.beginTarget(target, clear);
    }
    void beginTargetKeepingContents(eng::Texture* target) override {
        ++targetDepth_;
        real_.beginTargetKeepingContents(target);
    }
    void endTarget() override {
        if (targetDepth_ > 0) --targetDepth_;
        real_.endTarget();
    }
    void beginFrame(const eng::Color4B&) override {}
    void endFrame() override {}
    bool readFrame(int&, int&, std::string&) override { return false; }

private:
    struct Draw {
        eng::Texture* texture = nullptr;
        std::vector<eng::Vertex> vertices;
        std::vector<int> indices;
        eng::BlendMode blend = eng::BlendMode::Normal;
        int clip = 0; // index into clipSets_
    };
    struct Call {
        enum Kind { Fill, Copy, Triangles } kind = Fill;
        const SDL_Rect* clip = nullptr;
        eng::Texture* image = nullptr; // its SDL texture is looked up (and re-uploaded if changed) at replay
        SDL_Texture* texture = nullptr;
        bool prepared = false; // `texture` is a prepared copy, not the image's own
        SDL_Rect src{}, dst{};
        SDL_Color color{};
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        // An axis-aligned rectangle whose picture is turned: SDL would merge its two triangles
        // into a rectangle copy and lose the turn, so they go one at a time.
        bool oneByOne = false;
        bool turned = false; // a turned sprite (timed apart, as part of the replay)
        // A blended fill laid on the headless surface's pixels by FloorFill, not by SDL; `dst`
        // is then inside the surface.
        bool inMemory = false;
        // A 1:1 copy of a prepared copy made in memory from these pixels (rowsPitch a row, owned
        // by the prepared copy) instead of by SDL's blit.
        const uint32_t* rows = nullptr;
        int rowsPitch = 0;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };

    void clear() {
        for (Draw& d : draws_)
            if (d.texture) d.texture->release();
        draws_.clear();
        calls_.clear();
        clipSets_.clear();
        clips_.clear();
        const eng::Rect vp = real_.getViewportPixels();
        full_ = SDL_Rect{edge(vp.minX()), edge(vp.minY()), 0, 0};
        full_.w = edge(vp.maxX()) - full_.x;
        full_.h = edge(vp.maxY()) - full_.y;
        clips_.push_back({full_});
        clipSets_.push_back({full_});
        hidden_ = 0;
        turnedCount_ = 0;
    }

    // First pixel whose centre is at or past v: 10.5 gives 10, 10.6 gives 11. Rectangles meeting
    // at v therefore neither overlap nor leave a gap, which matters for blended fills.
    static int edge(float v) { return int(std::ceil(v - 0.5f)); }

    void compile() {
        // Copies of images not drawn for a second go (changing text leaves many behind); turned
        // sprites that move are filled anew each frame, so what the last frame did not use goes.
        ++compiles_;
        dropUnused(prepared_, 60);
        dropUnused(turned_, 1);
        const float s = real_.getScale();
        const eng::Rect vp = real_.getViewportPixels();
        const float h = real_.getDesignSize().height;
        std::vector<std::vector<Call>> perDraw;
        size_t start = 0;
        for (size_t k = 0; k < draws_.size(); ++k) {
            const Draw& d = draws_[k];
            std::vector<SDL_Vertex> v(d.vertices.size());
            for (size_t i = 0; i < v.size(); ++i) {
                const eng::Vertex& e = d.vertices[i];
                v[i].position = SDL_FPoint{vp.minX() + e.position.x * s, vp.minY() + (h - e.position.y) * s};
                v[i].color = SDL_Color{e.color.r, e.color.g, e.color.b, e.color.a};
                v[i].tex_coord = SDL_FPoint{e.uv.x, e.uv.y};
            }
            std::vector<Call> out = compileOne(d, v);
            // Opaque fills (one colour or a gradient) over the whole canvas, unclipped, hide
            // everything before them.
            bool opaque = !out.empty() && clipSets_[size_t(d.clip)].size() == 1 &&
                          SDL_RectEquals(&clipSets_[size_t(d.clip)][0], &full_);
            SDL_Rect covered{0, 0, 0, 0};
            for (const Call& c : out) {
                opaque = opaque && c.kind == Call::Fill && c.blend == SDL_BLENDMODE_NONE;
                if (opaque) SDL_UnionRect(&covered, &c.dst, &covered);
            }
            SDL_Rect i;
            if (opaque && SDL_IntersectRect(&covered, &full_, &i) && SDL_RectEquals(&i, &full_)) start = k;
            perDraw.push_back(std::move(out));
        }
        for (size_t k = 0; k < start; ++k) hidden_ += perDraw[k].size();
        for (size_t k = start; k < perDraw.size(); ++k) {
            const std::vector<SDL_Rect>& region = clipSets_[size_t(draws_[k].clip)];
            for (Call& c : perDraw[k])
                for (const SDL_Rect& r : region) {
                    Call one = c;
                    one.clip = &r;
                    if (one.kind == Call::Fill) {
                        SDL_Rect i;
                        if (!SDL_IntersectRect(&c.dst, &r, &i)) continue;
                        one.dst = i;
                        one.clip = nullptr;
                    }
                    calls_.push_back(std::move(one));
                }
        }
        for (Call& c : calls_) {
            prepare(c);
            fillInMemory(c);
        }
        // Copies of nothing but clear pixels add nothing.
        calls_.erase(std::remove_if(calls_.begin(), calls_.end(),
                                    [](const Call& c) {
                                        return c.kind == Call::Copy && c.prepared && (c.dst.w <= 0 || c.dst.h <= 0);
                                    }),
                     calls_.end());
        SDL_SetRenderTarget(real_.sdlRenderer(), nullptr);
        findClears();
    }

    // The rectangles the frame's clear must still cover: every pixel that an unblended fill or
    // copy (which writes all of its pixels) does not reach before anything else does. Worked out
    // a pixel at a time while compiling; triangles count as reaching their whole bounding box.
    void findClears() {
        clears_.clear();
        const int w = real_.getOutputWidth(), h = real_.getOutputHeight();
        if (w <= 0 || h <= 0) return;
        enum : uint8_t { Open, Covered, Reached };
        std::vector<uint8_t> first(size_t(w) * size_t(h), Open);
        for (const Call& c : calls_) {
            SDL_Rect box = c.dst;
            if (c.kind == Call::Triangles) {
                float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
                for (const SDL_Vertex& v : c.vertices) {
                    x0 = std::min(x0, v.position.x);
                    y0 = std::min(y0, v.position.y);
                    x1 = std::max(x1, v.position.x);
                    y1 = std::max(y1, v.position.y);
                }
                if (c.vertices.empty()) continue;
                box = SDL_Rect{int(std::floor(x0)) - 1, int(std::floor(y0)) - 1, int(std::ceil(x1 - x0)) + 3,
                               int(std::ceil(y1 - y0)) + 3};
            }
            const SDL_Rect screen{0, 0, w, h};
            SDL_Rect in;
            if (!SDL_IntersectRect(&box, c.clip ? c.clip : &screen, &in) || !SDL_IntersectRect(&in, &screen, &in))
                continue;
            const uint8_t mark = c.kind != Call::Triangles && c.blend == SDL_BLENDMODE_NONE ? Covered : Reached;
            for (int y = in.y; y < in.y + in.h; ++y) {
                uint8_t* row = &first[size_t(y) * size_t(w)];
                for (int x = in.x; x < in.x + in.w; ++x)
                    if (row[x] == Open) row[x] = mark;
            }
        }
        // Runs of pixels to clear, a row at a time; a run that repeats the row above's grows its rectangle.
        std::vector<size_t> open; // clears_ indices whose rectangles end at the row above
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = &first[size_t(y) * size_t(w)];
            std::vector<size_t> next;
            for (int x = 0; x < w;) {
                if (row[x] == Covered) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < w && row[end] != Covered) ++end;
                bool grown = false;
                for (size_t k : open)
                    if (clears_[k].x == x && clears_[k].w == end - x) {
                        ++clears_[k].h;
                        next.push_back(k);
                        grown = true;
                        break;
                    }
                if (!grown) {
                    next.push_back(clears_.size());
                    clears_.push_back(SDL_Rect{x, y, end - x, 1});
                }
                x = end;
            }
            open.swap(next);
        }
    }

    // A prepared texture and whether all its pixels are opaque.
    // Each entry holds a reference to the image it was made from: a new image at the address of
    // a freed one starts again at version 1, and must not find the old one's copies.
    struct Prepared {
        SDL_Texture* texture = nullptr;
        bool opaque = false;
        eng::Texture* image = nullptr; // retained
        uint64_t lastUsed = 0;
        SDL_Rect shown{};             // the part with any pixel not fully clear (empty when none is)
        std::vector<uint32_t> pixels; // all of them, for copies made in memory
    };
    using Key = std::tuple<const void*, unsigned, int, int, int, int, int, int, int>;

    static bool allOpaque(const std::vector<uint32_t>& argb) {
        for (uint32_t p : argb)
            if ((p >> 24) != 0xff) return false;
        return true;
    }

    // A copy's rows put straight into the headless surface (unblended, or blended or added as SDL
    // does it), inside the call's clip.
    void copyRows(const Call& c) {
        SDL_Surface* s = real_.headlessSurface();
        SDL_Rect box{0, 0, s->w, s->h};
        if (!SDL_IntersectRect(&c.dst, &box, &box)) return;
        if (c.clip && !SDL_IntersectRect(&box, c.clip, &box)) return;
        const size_t pitch = size_t(c.rowsPitch);
        const uint32_t* in = c.rows + size_t(box.y - c.dst.y + c.src.y) * pitch + size_t(box.x - c.dst.x + c.src.x);
        auto* out = static_cast<uint8_t*>(s->pixels) + long(box.y) * s->pitch + long(box.x) * 4;
        const SDL_Color& m = c.color;
        if (c.blend == SDL_BLENDMODE_BLEND && m.r == 255 && m.g == 255 && m.b == 255 && m.a == 255) {
            FloorCopy::blend(out, s->pitch, in, int(pitch), box.w, box.h);
            return;
        }
        if (c.blend != SDL_BLENDMODE_NONE) {
            FloorCopy::blendModulated(out, s->pitch, in, int(pitch), box.w, box.h, m.r, m.g, m.b, m.a,
                                      c.blend == SDL_BLENDMODE_ADD);
            return;
        }
        for (int y = 0; y < box.h; ++y, in += pitch, out += s->pitch) std::memcpy(out, in, size_t(box.w) * 4);
    }

    // A blended fill of one colour onto the headless surface is made in memory: SDL fills it a
    // pixel at a time, several times slower than the same pixels made eight at once.
    void fillInMemory(Call& c) {
        SDL_Surface* s = real_.headlessSurface();
        if (c.kind != Call::Fill || c.blend != SDL_BLENDMODE_BLEND || !s ||
            s->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(s))
            return;
        const SDL_Rect all{0, 0, s->w, s->h};
        SDL_Rect inside;
        if (!SDL_IntersectRect(&c.dst, &all, &inside)) inside = SDL_Rect{0, 0, 0, 0};
        c.dst = inside;
        c.inMemory = true;
    }

    // Turns a copy into a 1:1 unflipped copy of a prepared texture, unblended when all its
    // pixels are opaque and the copy's alpha is full.
    void prepare(Call& c) {
        SDL_Renderer* r = real_.sdlRenderer();
        if (c.kind != Call::Copy || !c.texture || !c.image) return;
        const Key key{c.texture, c.image->version(), c.src.x, c.src.y, c.src.w, c.src.h, int(c.flip), c.dst.w, c.dst.h};
        auto it = prepared_.find(key);
        if (it == prepared_.end()) {
            SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, c.dst.w, c.dst.h);
            if (!t) return;
            SDL_SetRenderTarget(r, t);
            SDL_RenderSetClipRect(r, nullptr);
            SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(c.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(c.texture, 255);
            const SDL_Rect whole{0, 0, c.dst.w, c.dst.h};
            // Cut out at its own size, then scaled: a blended scaled copy repeats the part's
            // edge, it does not filter in its neighbours from the sheet.
            SDL_Texture* part =
                SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, c.src.w, c.src.h);
            if (!part) {
                SDL_SetRenderTarget(r, nullptr);
                SDL_DestroyTexture(t);
                return;
            }
            SDL_SetTextureBlendMode(part, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(part, SDL_ScaleModeLinear);
            SDL_SetRenderTarget(r, part);
            SDL_RenderCopy(r, c.texture, &c.src, nullptr);
            SDL_SetRenderTarget(r, t);
            SDL_RenderSetClipRect(r, nullptr);
            if (c.flip) SDL_RenderCopyEx(r, part, nullptr, &whole, 0, nullptr, c.flip);
            else SDL_RenderCopy(r, part, nullptr, &whole);
            SDL_DestroyTexture(part);
            std::vector<uint32_t> px(size_t(c.dst.w) * size_t(c.dst.h));
            SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), c.dst.w * 4);
            SDL_SetRenderTarget(r, nullptr);
            c.image->retain();
            Prepared made;
            made.texture = t;
            made.opaque = allOpaque(px);
            made.image = c.image;
            made.shown = notClear(px, c.dst.w, c.dst.h);
            made.pixels = std::move(px);
            it = prepared_.emplace(key, std::move(made)).first;
        }
        const Prepared& p = it->second;
        it->second.lastUsed = compiles_;
        const int width = c.dst.w; // the prepared copy's
        c.texture = p.texture;
        c.prepared = true;
        c.flip = SDL_FLIP_NONE;
        if (p.opaque && c.color.a == 255 && c.blend == SDL_BLENDMODE_BLEND) c.blend = SDL_BLENDMODE_NONE;
        // Clear pixels blended or added change nothing: only the part with some colour is copied.
        c.src = p.shown;
        c.dst = SDL_Rect{c.dst.x + p.shown.x, c.dst.y + p.shown.y, p.shown.w, p.shown.h};
        inMemory(c, p.pixels, width);
    }

    // A copy onto the headless surface, unblended and untinted, blended or added, can be made in
    // memory from the prepared copy's pixels (`pixels`, rows of `width`): SDL copies rows in
    // 64-byte pieces and blends a pixel at a time (unblended ones always are, see replay).
    void inMemory(Call& c, const std::vector<uint32_t>& pixels, int width) {
        SDL_Surface* s = real_.headlessSurface();
        const bool white = c.color.r == 255 && c.color.g == 255 && c.color.b == 255 && c.color.a == 255;
        if ((c.blend == SDL_BLENDMODE_NONE ? white : c.blend == SDL_BLENDMODE_BLEND || c.blend == SDL_BLENDMODE_ADD) &&
            !pixels.empty() && s && s->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(s)) {
            c.rows = pixels.data();
            c.rowsPitch = width;
        }
    }

    // The smallest rectangle of the w x h ARGB pixels holding every pixel whose alpha is not 0.
    static SDL_Rect notClear(const std::vector<uint32_t>& argb, int w, int h) {
        int x0 = w, y0 = h, x1 = 0, y1 = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (argb[size_t(y) * size_t(w) + size_t(x)] >> 24) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x + 1);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y + 1);
                }
        return x1 > x0 ? SDL_Rect{x0, y0, x1 - x0, y1 - y0} : SDL_Rect{0, 0, 0, 0};
    }

    std::vector<Call> compileOne(const Draw& d, const std::vector<SDL_Vertex>& v) {
        std::vector<Call> out;
        const SDL_BlendMode normal = d.blend == eng::BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (const SDL_Vertex& p : v) {
            x0 = std::min(x0, p.position.x);
            y0 = std::min(y0, p.position.y);
            x1 = std::max(x1, p.position.x);
            y1 = std::max(y1, p.position.y);
        }
        auto corner = [&](bool right, bool bottom) -> const SDL_Vertex* {
            for (const SDL_Vertex& p : v)
                if (std::fabs(p.position.x - (right ? x1 : x0)) < 1e-3f &&
                    std::fabs(p.position.y - (bottom ? y1 : y0)) < 1e-3f)
                    return &p;
            return nullptr;
        };
        const SDL_Vertex *tl = corner(false, false), *tr = corner(true, false), *bl = corner(false, true),
                         *br = corner(true, true);
        const bool rect = v.size() == 4 && d.indices.size() == 6 && tl && tr && bl && br && tl != tr && bl != br &&
                          tl != bl && tr != br;
        auto same = [](const SDL_Color& a, const SDL_Color& b) {
            return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
        };
        const SDL_Rect area{edge(x0), edge(y0), edge(x1) - edge(x0), edge(y1) - edge(y0)};
        if (rect && !d.texture) {
            const bool across = same(tl->color, tr->color) && same(bl->color, br->color);
            const bool down = same(tl->color, bl->color) && same(tr->color, br->color);
            if (across || down) {
                auto fill = [&](SDL_Rect r, SDL_Color c) {
                    if (r.w <= 0 || r.h <= 0 || c.a == 0) return; // nothing to add
                    Call f;
                    f.kind = Call::Fill;
                    f.dst = r;
                    f.color = c;
                    f.blend = c.a == 255 && d.blend == eng::BlendMode::Normal ? SDL_BLENDMODE_NONE : normal;
                    out.push_back(f);
                };
                if (across && down) {
                    fill(area, tl->color);
                    return out;
                }
                const SDL_Color a = tl->color, b = across ? bl->color : tr->color;
                const float from = across ? y0 : x0, span = across ? y1 - y0 : x1 - x0;
                const int first = across ? area.y : area.x, n = across ? area.h : area.w;
                int bandStart = first;
                auto at = [&](int p) {
                    const float t = std::clamp((float(p) + 0.5f - from) / span, 0.0f, 1.0f);
                    auto mix = [t](uint8_t x, uint8_t y) {
                        return uint8_t(std::lround(float(x) + (float(y) - float(x)) * t));
                    };
                    return SDL_Color{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
                };
                SDL_Color bandColor = at(first);
                for (int p = first + 1; p <= first + n; ++p) {
                    const SDL_Color c = p < first + n ? at(p) : SDL_Color{0, 0, 0, 0};
                    if (p < first + n && same(c, bandColor)) continue;
                    fill(across ? SDL_Rect{area.x, bandStart, area.w, p - bandStart}
                                : SDL_Rect{bandStart, area.y, p - bandStart, area.h},
                         bandColor);
                    bandColor = c;
                    bandStart = p;
                }
                return out;
            }
        }
        float vScale = 1;
        SDL_Texture* sdl = d.texture ? real_.sdlTexture(d.texture, &vScale) : nullptr;
        if (d.texture && !sdl) return out;
        if (rect && sdl && same(tl->color, tr->color) && same(tl->color, bl->color) && same(tl->color, br->color) &&
            std::fabs(tl->tex_coord.y - tr->tex_coord.y) < 1e-4f &&
            std::fabs(tl->tex_coord.x - bl->tex_coord.x) < 1e-4f) {
            int tw = 0, th = 0;
            SDL_QueryTexture(sdl, nullptr, nullptr, &tw, &th);
            th = int(std::lround(float(th) * vScale)); // the image's rows, not a taller texture's
            const int u0 = int(std::lround(tl->tex_coord.x * float(tw))),
                      u1 = int(std::lround(tr->tex_coord.x * float(tw)));
            const int v0 = int(std::lround(tl->tex_coord.y * float(th))),
                      v1 = int(std::lround(bl->tex_coord.y * float(th)));
            if (u0 != u1 && v0 != v1) {
                Call c;
                c.kind = Call::Copy;
                c.image = d.texture;
                c.texture = sdl;
                c.src = SDL_Rect{std::min(u0, u1), std::min(v0, v1), std::abs(u1 - u0), std::abs(v1 - v0)};
                c.dst = area;
                c.color = tl->color;
                c.blend = normal;
                c.flip = SDL_RendererFlip((u1 < u0 ? SDL_FLIP_HORIZONTAL : 0) | (v1 < v0 ? SDL_FLIP_VERTICAL : 0));
                if (area.w > 0 && area.h > 0 && c.color.a > 0) out.push_back(c);
                return out;
            }
        }
        if (sdl && !rect && turnedCopy(d, v, vScale, normal, out)) return out;
        Call c;
        c.kind = Call::Triangles;
        c.image = d.texture;
        c.texture = sdl;
        c.blend = normal;
        c.vertices = v;
        for (SDL_Vertex& p : c.vertices) p.tex_coord.y *= vScale;
        c.indices = d.indices;
        c.oneByOne = rect;
        out.push_back(std::move(c));
        return out;
    }

    // One textured quad of one colour, not an upright rectangle: its triangles are filled into a
    // texture of their own (unblended, untinted, moved by whole pixels), which is then copied
    // 1:1 with the colour as modulation, as SDL's triangle filler blends what it fills. False
    // for what that does not cover.
    bool turnedCopy(const Draw& d, const std::vector<SDL_Vertex>& v, float vScale, SDL_BlendMode blend,
                    std::vector<Call>& out) {
        if (v.size() != 4 || d.indices.size() != 6) return false;
        for (const SDL_Vertex& p : v)
            if (p.color.r != v[0].color.r || p.color.g != v[0].color.g || p.color.b != v[0].color.b ||
                p.color.a != v[0].color.a)
                return false;
        for (int i : d.indices)
            if (i < 0 || i > 3) return false;
        float x0 = v[0].position.x, y0 = v[0].position.y, x1 = x0, y1 = y0;
        for (const SDL_Vertex& p : v) {
            x0 = std::min(x0, p.position.x);
            y0 = std::min(y0, p.position.y);
            x1 = std::max(x1, p.position.x);
            y1 = std::max(y1, p.position.y);
        }
        if (!(x1 - x0 >= 1) || !(y1 - y0 >= 1) || x1 - x0 > 4096 || y1 - y0 > 4096) return false;
        ++turnedCount_;
        if (v[0].color.a == 0) return true;
        const float bx = std::floor(x0), by = std::floor(y0);
        const int w = int(std::ceil(x1) - bx) + 1, h = int(std::ceil(y1) - by) + 1;
        // Moved by whole pixels a sprite fills the same, unless a corner crosses the frame's top or left edge.
        TurnedKey key{d.texture, d.texture->version(), {}, d.indices};
        for (const SDL_Vertex& p : v)
            key.corners.insert(key.corners.end(),
                               {p.position.x - bx, p.position.y - by, p.tex_coord.x, p.tex_coord.y * vScale,
                                float(p.position.x < 0), float(p.position.y < 0)});
        auto it = turned_.find(key);
        if (it == turned_.end()) {
            // The filler takes its corners' positions as whole pixels, cut towards zero: filled at
            // their places on a canvas of the frame's size (so that corners left of or above the
            // frame are cut as on the screen), then moved into the sprite's own texture.
            SDL_Renderer* r = real_.sdlRenderer();
            SDL_Texture* source = real_.sdlTexture(d.texture);
            const int fw = real_.getOutputWidth(), fh = real_.getOutputHeight();
            if (!canvas_ || canvasW_ != fw || canvasH_ != fh) {
                if (canvas_) SDL_DestroyTexture(canvas_);
                canvas_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, fw, fh);
                canvasW_ = fw;
                canvasH_ = fh;
            }
            SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
            if (!t || !source || !canvas_) {
                if (t) SDL_DestroyTexture(t);
                return false;
            }
            const SDL_Rect box{int(bx), int(by), w, h};
            SDL_SetRenderTarget(r, canvas_);
            SDL_RenderSetClipRect(r, nullptr);
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
            SDL_RenderFillRect(r, &box);
            std::vector<SDL_Vertex> placed = v;
            for (SDL_Vertex& p : placed) {
                p.tex_coord.y *= vScale;
                p.color = SDL_Color{255, 255, 255, 255};
            }
            SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(source, 255, 255, 255);
            SDL_SetTextureAlphaMod(source, 255);
            SDL_RenderGeometry(r, source, placed.data(), 4, d.indices.data(), 6);
            SDL_SetRenderTarget(r, t);
            SDL_RenderSetClipRect(r, nullptr);
            SDL_RenderClear(r);
            SDL_Rect from = box, to{0, 0, w, h};
            const SDL_Rect frame{0, 0, fw, fh};
            if (SDL_IntersectRect(&box, &frame, &from)) {
                to = SDL_Rect{from.x - box.x, from.y - box.y, from.w, from.h};
                SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
                SDL_RenderCopy(r, canvas_, &from, &to);
            }
            Turned made;
            made.texture = t;
            made.image = d.texture;
            made.pixels.resize(size_t(w) * size_t(h));
            SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, made.pixels.data(), w * 4);
            SDL_SetRenderTarget(r, nullptr);
            d.texture->retain();
            it = turned_.emplace(std::move(key), std::move(made)).first;
        }
        it->second.lastUsed = compiles_;
        Call c;
        c.kind = Call::Copy;
        c.texture = it->second.texture;
        c.prepared = true;
        c.src = SDL_Rect{0, 0, w, h};
        c.dst = SDL_Rect{int(bx), int(by), w, h};
        c.color = v[0].color;
        c.blend = blend;
        c.turned = true;
        inMemory(c, it->second.pixels, w);
        out.push_back(c);
        return true;
    }

    struct TurnedKey {
        const void* image;
        unsigned version;
        std::vector<float> corners; // x, y (from the copy's top left), u, v, x < 0, y < 0 of each vertex
        std::vector<int> indices;
        bool operator<(const TurnedKey& o) const {
            return std::tie(image, version, corners, indices) < std::tie(o.image, o.version, o.corners, o.indices);
        }
    };
    struct Turned {
        SDL_Texture* texture = nullptr;
        eng::Texture* image = nullptr; // retained, as in Prepared
        uint64_t lastUsed = 0;
        std::vector<uint32_t> pixels; // all of them, as in Prepared
    };
    template <class Entry> static void drop(Entry& e) {
        SDL_DestroyTexture(e.texture);
        if (e.image) e.image->release();
    }
    // Drops the entries not used in the last `keep` compiles.
    template <class Map> void dropUnused(Map& map, uint64_t keep) {
        for (auto it = map.begin(); it != map.end();) {
            if (it->second.lastUsed + keep >= compiles_) {
                ++it;
                continue;
            }
            drop(it->second);
            it = map.erase(it);
        }
    }

    eng::SdlRenderer& real_;
    std::vector<Draw> draws_;
    std::vector<Call> calls_;
    std::vector<SDL_Rect> clears_;                // what the frame's clear covers
    std::vector<std::vector<SDL_Rect>> clips_;    // the stack while recording
    std::vector<std::vector<SDL_Rect>> clipSets_; // every clip state a draw was made in (stable storage)
    SDL_Rect full_{};
    std::map<Key, Prepared> prepared_;
    size_t hidden_ = 0;
    int targetDepth_ = 0;
    std::map<TurnedKey, Turned> turned_;
    SDL_Texture* canvas_ = nullptr; // where turned sprites are filled, the frame's size
    int canvasW_ = 0, canvasH_ = 0;
    uint64_t compiles_ = 0;
    size_t turnedCount_ = 0;
    double turnedMs_ = 0;
};
