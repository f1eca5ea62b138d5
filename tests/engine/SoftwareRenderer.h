// A CPU reference renderer for tests: rasterises triangles into RGBA and records every call.
#pragma once

#include <string>
#include <vector>

#include "render/Renderer.h"

namespace eng {

// One design point is one pixel; the canvas origin is the bottom-left corner. Triangles are
// filled where pixel centres fall inside them, with barycentric colour and texture
// coordinates, nearest texel sampling and straight-alpha blending.
class SoftwareRenderer : public Renderer {
public:
    struct Call {
        Texture* texture;             // not retained: only for identity checks while the test holds it
        std::vector<Vertex> vertices; // three per triangle, indices already applied
        BlendMode blend;
    };

    SoftwareRenderer(int width, int height);

    void drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                       BlendMode blend) override;
    void pushClip(const Rect& worldRect, bool inverted) override;
    void popClip() override;
    void beginTarget(Texture* target, const Color4B& clear) override;
    void endTarget() override;
    void beginFrame(const Color4B& clear) override;
    void endFrame() override {}
    bool readFrame(int& width, int& height, std::string& rgba) override;

    // The pixel whose centre is (x + 0.5, y + 0.5) in design points of the main canvas.
    Color4B pixel(int x, int y) const;
    const std::vector<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // Total area in square points of all triangles drawn (overlaps counted twice).
    double drawnArea() const;

private:
    struct Surface {
        int width, height;
        std::vector<uint8_t>* pixels;
        Texture* texture;
    };
    struct Clip {
        Rect rect;
        bool inverted;
    };
    void fill(const Vertex& a, const Vertex& b, const Vertex& c, Texture* texture, BlendMode blend);
    bool clipped(float x, float y) const;

    int width_, height_;
    std::vector<uint8_t> frame_;
    std::vector<Surface> targets_;
    std::vector<Clip> clips_;
    std::vector<Call> calls_;
};

} // namespace eng
