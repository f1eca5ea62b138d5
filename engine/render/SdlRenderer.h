// The SDL2 back end of the renderer: a window (GPU if available, else software) or headless software.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "render/PixelClip.h"
#include "render/Renderer.h"
#include "render/TurnedSpriteCache.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Rect;

namespace eng {

struct SdlTextureHandle;
struct AxisQuad;
struct PendingDraw;

// Maps the design canvas onto its output with show-all fitting: scale = min(W / dw, H / dh),
// centred, design y up turned into pixel rows down; the letterbox outside the canvas stays
// black and nothing is drawn there. Render targets map one point to one texture pixel, their
// origin at the texture's bottom left.
//
// Textures are uploaded on first use and cached in Texture::backendHandle (re-uploaded when
// their version changes). A texture uploaded by another SdlRenderer is uploaded again for
// this one. Destroying the renderer frees every upload it made, so textures may outlive it;
// destroy it before SDL_Quit. A renderer that is Renderer::current() unsets itself on the way out.
//
// Clipping keeps the drawable area as a set of disjoint pixel rectangles; a normal clip
// intersects it with a rectangle, an inverted clip cuts the rectangle out. Each draw is issued
// once per rectangle it touches, so every pixel is blended at most once.
//
// Software copies go the cheapest way that gives the same pixels: the part of an image a copy
// shows is cut out once into a texture of the size shown (scaled by SDL's linear filter, as a
// scaled copy would, and mirrored), kept while it is in use and copied 1:1 each frame. A small
// texture of its own is also much quicker to read than rows spread across a big sheet. Copies
// whose pixels are all opaque (seen when the cut-out is made) are not blended, and of a copy
// shown 1:1 the part that the sheet says is opaque is not blended either; in software, such
// unblended parts are copied as rows in memory, from the sheet or from the cut-out. A sprite turned by an
// angle other than a right angle that is drawn the same way again is filled once into a copy of
// its own by the triangle filler and copied after that (see TurnedSpriteCache).
class SdlRenderer : public Renderer {
public:
    // Software rendering into an ARGB8888 surface of width x height device pixels. Null (and an
    // error logged) when SDL cannot make one.
    static std::unique_ptr<SdlRenderer> createHeadless(int width, int height, const Size& design);
    // Draws into `window` (owned by the caller, which must outlive the renderer): accelerated
    // when available, else software. The output size follows the window's drawable size in
    // pixels (high DPI aware), re-read at every beginFrame.
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window, const Size& design);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void setDesignSize(const Size& points);
    const Size& getDesignSize() const { return design_; }
    // Headless: a new surface of that size (the old frame is dropped). Window: used until the
    // next beginFrame re-reads the drawable size.
    void setOutputSize(int width, int height);
    int getOutputWidth() const { return outW_; }
    int getOutputHeight() const { return outH_; }
    // Device pixels per design point.
    float getScale() const { return scale_; }
    // Where the canvas lies in the output, in pixels, origin top left.
    Rect getViewportPixels() const;
    bool isHeadless() const { return surface_ != nullptr; }
    bool isSoftware() const { return software_; }
    // Window mode only: keep a copy of every finished frame so readFrame works (costs a read
    // back per frame). Headless frames can always be read.
    void setFrameCapture(bool on) { capture_ = on; }
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    // The headless frame's surface (null in a window), for measuring tools that write its pixels
    // themselves: they flush the SDL renderer first. The renderer owns it; setOutputSize replaces it.
    SDL_Surface* headlessSurface() const { return surface_; }
    // This renderer's SDL texture for `texture`, uploaded now if it is not yet (null when that
    // fails). For measuring tools that draw through SDL directly; the texture owns it. The SDL
    // texture may be taller than the image: `vScale`, when given, is what turns the image's v
    // into the SDL texture's.
    SDL_Texture* sdlTexture(Texture* texture, float* vScale = nullptr);
    // Uploads made by this renderer that are still alive (for leak checks).
    size_t uploadCount() const { return uploads_.size(); }
    // Draws of the last frame left out because an opaque fill over the whole canvas came after them.
    size_t hiddenDrawCount() const { return hiddenDraws_; }
    // Cut-outs kept now, and their bytes.
    size_t scaledCopyCount() const { return scaled_.size(); }
    size_t scaledCopyBytes() const { return scaledBytes_; }
    // At most this many bytes of cut-outs are kept (past it, copies read the image itself): 4 MB,
    // and room for two screens more when the canvas is scaled, where the backgrounds need it.
    size_t scaledCopyBudget() const;
    // Copies of turned sprites kept now, and their bytes (counted apart from the cut-outs).
    size_t turnedCopyCount() const { return turned_.count(); }
    size_t turnedCopyBytes() const { return turned_.bytes(); }
    size_t turnedCopyBudget() const { return turned_.budget(); }
    // Parts shown 1:1 larger than this many pixels are read from the image itself.
    static constexpr size_t kLargestPlainCutOut = 256 * 256;
    // Images up to this many texels are scanned once for their clear margins (see copyQuad).
    static constexpr size_t kLargestScannedImage = size_t(1) << 20;
    // Copies split around an opaque middle only when it has this many pixels.
    static constexpr int kSmallestOpaqueMiddle = 1024;

    // A file image starts decoding in a thread of its own, straight into this renderer's copy.
    void prepare(Texture* texture) override;
    void drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                       BlendMode blend) override;
    void pushClip(const Rect& worldRect, bool inverted) override;
    void popClip() override;
    void beginTarget(Texture* target, const Color4B& clear) override;
    void beginTargetKeepingContents(Texture* target) override;
    void endTarget() override;
    void beginFrame(const Color4B& clear) override;
    void endFrame() override;
    bool readFrame(int& width, int& height, std::string& rgba) override;

private:
    // One drawing destination: the main output or a render texture.
    struct Target : PixelMapping {
        Texture* texture = nullptr; // null for the main output
        SDL_Texture* sdl = nullptr; // null for the main output or when targets are unsupported
        int width = 0, height = 0;
        std::vector<std::vector<PixelRect>> clips; // clips[0] is the whole drawable area
    };

    SdlRenderer();
    // Draws pixel-space triangles now, through the cheapest SDL call that draws them right.
    void drawPixels(Texture* texture, const SDL_Vertex* sv, int vertexCount, const int* indices, int indexCount,
                    BlendMode blend, const std::vector<PixelRect>& region);
    bool drawTurned(Texture* texture, SDL_Texture* sdl, const SDL_Vertex* sv, int vertexCount, const int* indices,
                    int indexCount, BlendMode blend, const std::vector<PixelRect>& region);
    bool coversCanvas(const AxisQuad& q, const PixelRect& base) const;
    void flushPending();
    void dropPending();
    // Clears the screen at the start of its first flush in a frame (see beginFrame); in
    // software, marks it all as still to clear instead.
    void clearFrame();
    void fillClear(const PixelRect& r);
    // Before a draw on the screen writes `rect` within `region`: clears what it touches that is
    // not cleared yet, unless the draw writes every pixel of it unblended (`overwrites`).
    void readyToDraw(const PixelRect& rect, const std::vector<PixelRect>& region, bool overwrites);
    void clearUncleared();
    bool makeSurfaceRenderer(int width, int height);
    void updateMainMapping();
    void openTarget(Texture* target, const Color4B* clear);
    SDL_Texture* upload(Texture* texture);
    // The texture's upload record for this renderer, made (with an empty SDL texture) if missing.
    SdlTextureHandle* handleFor(Texture* texture);
    bool decodesStraight(const Texture* texture) const;
    // The pixel format of this renderer's textures and targets (SDL_PIXELFORMAT_*).
    uint32_t textureFormat() const;
    // Fills a whole texture of this renderer from RGBA pixels, top row first.
    void writeTexture(SDL_Texture* sdl, const uint8_t* rgba, int width, int height);
    // The same for a render target (which cannot be locked).
    void writeTargetFromPixels(SDL_Texture* sdl, const uint8_t* rgba, int width, int height);
    bool fillQuad(const AxisQuad& q, const SDL_Vertex* v, const std::vector<PixelRect>& region, BlendMode blend);
    bool copyQuad(Texture* texture, const AxisQuad& q, const SDL_Vertex* v, const std::vector<PixelRect>& region,
                  BlendMode blend);
    void freeAllUploads();
    // The texels of `handle`'s image that have any alpha (scanned once per image version), or
    // null when the image is not scanned: too large, doubled, or not a software texture.
    const PixelRect* visibleTexels(SdlTextureHandle* handle);
    // A part of an image prepared at the size shown (see the class comment).
    struct ScaledCopy {
        SDL_Texture* sdl = nullptr;
        unsigned version = 0; // of the image it was cut from
        bool opaque = false;
        bool lockable = false;      // a streaming texture whose rows can be read in memory (software only)
        PixelRect core{0, 0, 0, 0}; // an opaque middle of a scaled or mirrored cut-out, or empty
        size_t bytes = 0;
        uint64_t lastUsed = 0;
        uint64_t made = 0; // frame numbers
    };
    // Handle, source rectangle (SDL texels), size shown, mirroring.
    using ScaledKey = std::tuple<const SdlTextureHandle*, int, int, int, int, int, int, int>;
    // The copy of `src` of `handle`'s texture at width x height, made now if need be; null when
    // it cannot be made or the budget is spent. Leaves the current target's SDL clip unset.
    const ScaledCopy* scaledCopy(SdlTextureHandle* handle, unsigned version, const SDL_Rect& src, int width, int height,
                                 int flip);
    void dropScaledCopies(const SdlTextureHandle* handle); // null: all of them
    void dropStaleScaledCopies();
    void dropIdleFileUploads();
    static void freeHandle(void* handle);
    // Sets the SDL clip rectangle unless it is already the one in force.
    void setClip(const PixelRect& r);
    void clearClip();

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false;
    bool targetsSupported_ = false;
    bool capture_ = false;
    bool inFrame_ = false;
    bool frameDone_ = false;
    Size design_{960, 640};
    int outW_ = 0, outH_ = 0;
    float scale_ = 1;
    std::vector<Target> targets_; // targets_[0] is the main output
    std::unordered_set<SdlTextureHandle*> uploads_;
    std::vector<uint8_t> sdlVertices_; // scratch, SDL_Vertex storage
    // The screen's draws of the frame so far, and the clip regions they were made in.
    std::vector<PendingDraw> pending_;
    std::vector<SDL_Vertex> pendingVertices_;
    std::vector<SDL_Vertex> scratchVertices_; // geometry with its v adjusted
    std::vector<int> pendingIndices_;
    std::vector<std::vector<PixelRect>> frameRegions_;
    std::vector<int> regionStack_;
    int frameRegion_ = 0;
    size_t hiddenDraws_ = 0;
    // The frame's clear, held until its draws go out, and (software) the screen's pixels that
    // no draw has reached yet this frame and are still to be cleared: the draws that come
    // first and write their pixels unblended (a sky, the ground) are not cleared under.
    Color4B clearColor_{0, 0, 0, 255};
    bool clearDue_ = false;
    std::vector<PixelRect> uncleared_;
    std::map<ScaledKey, ScaledCopy> scaled_;
    TurnedSpriteCache turned_;
    size_t scaledBytes_ = 0;
    uint64_t frameCount_ = 0;
    PixelRect lastClip_{0, 0, 0, 0};
    bool clipSet_ = false;
    std::string lastFrame_;
    int lastFrameW_ = 0, lastFrameH_ = 0;
};

} // namespace eng
