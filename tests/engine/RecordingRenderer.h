// A renderer for tests that draws nothing and records every call it gets.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "render/Renderer.h"

namespace test {

// beginFrame() empties the per-frame lists, so after a frame they describe that frame alone.
// frames and framesEnded go on counting until clear().
class RecordingRenderer : public eng::Renderer {
public:
    struct Draw {
        // A plain pointer with no reference held: a test must keep the texture alive if it wants
        // to look into it later.
        eng::Texture* texture;
        std::vector<eng::Vertex> vertices;
        std::vector<int> indices;
        eng::BlendMode blend;
        std::vector<eng::Rect> clips; // the clip stack in force, outermost first
    };
    struct Clip {
        eng::Rect rect;
        bool inverted;
    };

    std::vector<Draw> draws;
    // Each clip pushed in the frame, kept after it is popped; clipStack below holds only those
    // still in force.
    std::vector<Clip> clipsPushed;
    std::vector<eng::Rect> clipStack;
    int frames = 0, framesEnded = 0, pops = 0; // pops: in the current frame

    void clear() {
        draws.clear();
        clipsPushed.clear();
        clipStack.clear();
        frames = framesEnded = pops = 0;
    }

    // The arrays are copied because the caller's may be gone or changed after the call. The clip
    // stack is copied too, so later pushes and pops do not alter what this draw recorded.
    void drawTriangles(eng::Texture* texture, const eng::Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount, eng::BlendMode blend) override {
        draws.push_back(Draw{texture, std::vector<eng::Vertex>(vertices, vertices + vertexCount),
                             std::vector<int>(indices, indices + indexCount), blend, clipStack});
    }
    // The inverted flag is kept only in clipsPushed; the stack, and with it a draw's clips, holds
    // bare rectangles.
    void pushClip(const eng::Rect& worldRect, bool inverted) override {
        clipsPushed.push_back(Clip{worldRect, inverted});
        clipStack.push_back(worldRect);
    }
    // The count rises even when the stack is empty, so a pop without a push shows up as more pops
    // than pushes.
    void popClip() override {
        ++pops;
        if (!clipStack.empty()) clipStack.pop_back();
    }
    // Targets are ignored, so what is drawn into a texture lands in the same list as what is drawn
    // on the screen.
    void beginTarget(eng::Texture*, const eng::Color4B&) override {}
    void endTarget() override {}
    void beginFrame(const eng::Color4B&) override {
        ++frames;
        draws.clear();
        clipsPushed.clear();
        clipStack.clear();
        pops = 0;
    }
    void endFrame() override { ++framesEnded; }
    bool readFrame(int&, int&, std::string&) override { return false; }

    // Axis-aligned bounds of a recorded draw's vertices.
    static eng::Rect bounds(const Draw& d) {
        // A draw without vertices keeps these start values and yields a rectangle of negative
        // size.
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (auto& v : d.vertices) {
            x0 = std::min(x0, v.position.x);
            y0 = std::min(y0, v.position.y);
            x1 = std::max(x1, v.position.x);
            y1 = std::max(y1, v.position.y);
        }
        return eng::Rect(x0, y0, x1 - x0, y1 - y0);
    }
};

} // namespace test
