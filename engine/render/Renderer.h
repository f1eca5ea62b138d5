// The narrow drawing interface every drawable node uses; one SDL implementation backs it.
#pragma once

#include <cstdint>
#include <string>

#include "base/Types.h"

namespace eng {

class Texture;

enum class BlendMode { Normal, Additive };

// A corner of a triangle: position in design points (world space, y up), texture coordinate
// in 0..1 of the texture (v = 0 is the top row of pixels), colour multiplied in (a = opacity).
struct Vertex {
    Vec2 position;
    Vec2 uv;
    Color4B color;
};

// Draws in design points; the implementation maps the design canvas to its target (window
// with letterbox, headless surface, or a render texture).
class Renderer {
public:
    virtual ~Renderer() = default;

    // A hint that `texture` is about to be drawn: a back end may start reading its image in the
    // background now. The texture must stay unchanged until it is drawn or destroyed.
    virtual void prepare(Texture* texture) {}
    // An earlier hint: `texture` will be prepared soon (a screen or two later). A back end may
    // ready the memory it will hold it in.
    virtual void expect(Texture* texture) {}

    // Triangles from `vertices` taken by `indices` (three per triangle). `texture` null draws
    // flat colour.
    virtual void drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                               int indexCount, BlendMode blend) = 0;

    // Restricts drawing to a world rectangle (inverted: everywhere but inside it). Nested clips
    // intersect; each push is matched by a pop.
    virtual void pushClip(const Rect& worldRect, bool inverted) = 0;
    virtual void popClip() = 0;

    // Redirects drawing into `target` (a texture of its own size in points, origin bottom left)
    // until endTarget(); the texture's pixels hold the result afterwards.
    virtual void beginTarget(Texture* target, const Color4B& clear) = 0;
    // As beginTarget, but drawing starts over the texture's current pixels instead of a clear.
    // The default clears to transparent; back ends that can keep the pixels override it.
    virtual void beginTargetKeepingContents(Texture* target) { beginTarget(target, Color4B(0, 0, 0, 0)); }
    virtual void endTarget() = 0;

    // Frame begin and end for the main target (window or headless surface).
    virtual void beginFrame(const Color4B& clear) = 0;
    virtual void endFrame() = 0;
    // The last finished frame as RGBA pixels, top row first; false when unavailable.
    virtual bool readFrame(int& width, int& height, std::string& rgba) = 0;

    // Convenience: a textured quad from four corners (bottom-left, bottom-right, top-left,
    // top-right) and a texture sub-rectangle in 0..1 coordinates whose origin is the top-left
    // texel (so uv.minY() is the top edge of the image part).
    void drawQuad(Texture* texture, const Vec2 corners[4], const Rect& uv, const Color4B& color, BlendMode blend);

    // The renderer the host draws the screen with, for code that renders off screen outside a
    // frame (render textures). Not owned; the host clears it before destroying the renderer.
    static Renderer* current();
    static void setCurrent(Renderer* renderer);
};

} // namespace eng
