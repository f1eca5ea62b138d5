// Vector shapes for debug overlays and frames: dots, segments, lines, polygons and outlines.
#pragma once

#include <vector>

#include "render/Renderer.h"
#include "scene/Node.h"

namespace eng {

// Shapes are kept in the node's own space (points) and drawn as flat-colour triangles every
// frame until clear(). Colours are straight alpha, multiplied by the node's displayed opacity.
// Anchor (0, 0) and no content size, like a plain node.
class DrawNode : public Node {
public:
    static DrawNode* create();

    // A filled disc.
    void drawDot(const Vec2& centre, float radius, const Color4F& color);
    // A thick segment with round ends: every point within `radius` of the segment.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // A straight line `width` points thick with square-cut ends at `from` and `to`.
    void drawLine(const Vec2& from, const Vec2& to, float width, const Color4F& color);
    // A closed polygon (convex for the fill; the outline works for any shape): filled with
    // `fill` (skipped when its alpha is 0), then outlined by a band `borderWidth` points wide
    // centred on the edges with mitred corners (skipped when the width is 0).
    void drawPolygon(const Vec2* points, int count, const Color4F& fill, float borderWidth, const Color4F& borderColor);
    // The outline of the axis-aligned rectangle with corners `origin` and `dest`.
    void drawRect(const Vec2& origin, const Vec2& dest, float lineWidth, const Color4F& color);
    void clear();

    // Triangles gathered so far (three vertices each), in node space.
    const std::vector<Vertex>& getVertices() const { return vertices_; }
    void setBlendMode(BlendMode b) { blend_ = b; }

    void draw(Renderer& renderer, const AffineTransform& world) override;

private:
    void triangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color);
    std::vector<Vertex> vertices_;
    std::vector<Vertex> scratch_;
    std::vector<int> indices_;
    BlendMode blend_ = BlendMode::Normal;
};

} // namespace eng
