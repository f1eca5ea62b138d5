// The OpenGL ES 2 back end of the renderer: draws into whatever GLES2 (or WebGL) context is current.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "render/PixelClip.h"
#include "render/Renderer.h"

namespace eng {

struct GlesTextureHandle;

// Maps the design canvas onto the surface as the SDL back end does (show-all fitting, centred,
// letterbox left black, render targets one point to one texel with their origin bottom left), so
// both draw the same pixels. Only GLES2 calls are used (no desktop GL, no extensions), so the same
// code runs on a phone's GLES2/3 context and in WebGL.
//
// Every call, construction and destruction included, must happen on the thread whose current
// context the renderer was made in, with that context (or one sharing its objects) current. The
// main output is the framebuffer bound when beginFrame is called (the surface's, usually 0), of
// the size given by setOutputSize in pixels; the host presents it (eglSwapBuffers) after endFrame.
// readFrame reads that framebuffer back, so it must come before the swap.
//
// Textures are uploaded once from their decoded images (again when their version changes) and
// freed with the renderer or the texture, whichever goes first; a texture uploaded by another
// renderer is uploaded again for this one. Draws are batched: consecutive triangles with the same
// texture, blend mode and clip go out as one draw call. Clipping keeps the drawable area as a set
// of disjoint pixel rectangles (an inverted clip cuts its rectangle out); a batch is drawn once
// per rectangle under the scissor, so every pixel is blended at most once.
class GlesRenderer : public Renderer {
public:
    // Null (and an error logged) when the current context cannot build the renderer's shader.
    static std::unique_ptr<GlesRenderer> create(int width, int height, const Size& design);
    ~GlesRenderer() override;
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;

    void setDesignSize(const Size& points);
    const Size& getDesignSize() const { return design_; }
    // The surface's size in pixels (after the phone's surface changes size).
    void setOutputSize(int width, int height);
    int getOutputWidth() const { return outW_; }
    int getOutputHeight() const { return outH_; }
    float getScale() const { return scale_; }
    // The context went away with every object in it (a phone's surface destroyed): forget
    // them without GL calls, so destroying the renderer afterwards touches no other context.
    // Textures are uploaded again by whichever renderer draws them next.
    void contextLost();
    // Uploaded textures still alive (for leak checks).
    size_t uploadCount() const { return uploads_.size(); }
    // Draw calls issued for the last frame (targets included); the measure of batching.
    size_t drawCallCount() const { return lastDrawCalls_; }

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
    struct Target : PixelMapping {
        Texture* texture = nullptr; // null for the main output
        unsigned fbo = 0, colour = 0;
        int width = 0, height = 0;
        std::vector<std::vector<PixelRect>> clips; // clips[0] is the whole drawable area
    };
    // What the shader reads per corner: pixel position (rows from the top), texture coordinate,
    // colour as bytes.
    struct GlVertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };

    GlesRenderer() = default;
    bool buildProgram();
    void updateMainMapping();
    void openTarget(Texture* target, const Color4B* clear);
    // Binds the target's framebuffer and viewport and the renderer's own GL state.
    void bindTarget(const Target& t);
    void applyState();
    unsigned textureName(Texture* texture);
    // Draws the batch (if any) and frees the GL names of textures destroyed meanwhile.
    void flush();
    void drawBatch();
    void freeAllUploads();
    static void freeHandle(void* handle);

    Size design_{960, 640};
    int outW_ = 1, outH_ = 1;
    float scale_ = 1;
    unsigned program_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
    int locView_ = -1, locTex_ = -1;
    unsigned mainFbo_ = 0;
    bool inFrame_ = false, frameDone_ = false;
    std::vector<Target> targets_; // targets_[0] is the main output
    std::unordered_set<GlesTextureHandle*> uploads_;
    std::vector<unsigned> deadTextures_; // names of textures destroyed since the last flush
    // The batch being gathered.
    std::vector<GlVertex> vertices_;
    std::vector<uint16_t> indices_;
    unsigned batchTexture_ = 0;
    BlendMode batchBlend_ = BlendMode::Normal;
    size_t drawCalls_ = 0, lastDrawCalls_ = 0;
};

} // namespace eng
