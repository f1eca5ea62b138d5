// Vector shapes for debug overlays and frames: dots, segments, lines, polygons and outlines.
#include "scene/DrawNode.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Turns each shape into flat-coloured triangles when it is added and appends them to one vertex
// list in node space. Segments are built from a line and two dots, and rectangles from an unfilled
// polygon. Drawing leaves that list untouched: it writes transformed, faded copies to a scratch
// list and sends them as a single batch, so the node can move or fade without its shapes being
// added again.
Color4B toBytes(const Color4F& c) {
    auto b = [](float v) { return uint8_t(std::lround(std::max(0.0f, std::min(1.0f, v)) * 255.0f)); };
    return Color4B(b(c.r), b(c.g), b(c.b), b(c.a));
}

Vec2 normalised(const Vec2& v) {
    float l = v.length();
    // A zero vector stays zero instead of dividing by zero; callers test for that to spot
    // coinciding points.
    return l > 0 ? v * (1.0f / l) : Vec2(0, 0);
}

// Enough sides that a disc of this radius looks round at one point per pixel.
int circleSegments(float radius) { return std::max(12, std::min(96, int(radius * 1.5f))); }

// Mitres longer than this many half-widths are cut (very sharp corners would spike).
constexpr float kMitreLimit = 4.0f;

} // namespace

DrawNode* DrawNode::create() { return createWithInit<DrawNode>(); }

void DrawNode::triangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color) {
    vertices_.push_back({a, {0, 0}, color});
    vertices_.push_back({b, {0, 0}, color});
    vertices_.push_back({c, {0, 0}, color});
}

void DrawNode::drawDot(const Vec2& centre, float radius, const Color4F& color) {
    // Written as a negation so that NaN is turned away along with zero and negative radii.
    if (!(radius > 0)) return;
    const Color4B c = toBytes(color);
    const int n = circleSegments(radius);
    Vec2 prev = centre + Vec2(radius, 0);
    for (int i = 1; i <= n; ++i) {
        float a = 2 * kPi * float(i) / float(n);
        Vec2 p = centre + Vec2(std::cos(a) * radius, std::sin(a) * radius);
        triangle(centre, prev, p, c);
        prev = p;
    }
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, float width, const Color4F& color) {
    Vec2 dir = normalised(to - from);
    if (!(width > 0) || (dir.x == 0 && dir.y == 0)) return;
    const Color4B c = toBytes(color);
    // The direction turned a quarter left and scaled to half the width, so the two sides lie width
    // apart.
    Vec2 n = Vec2(-dir.y, dir.x) * (width * 0.5f);
    triangle(from + n, from - n, to - n, c);
    triangle(from + n, to - n, to + n, c);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    if (!(radius > 0)) return;
    drawLine(from, to, radius * 2, color);
    drawDot(from, radius, color);
    drawDot(to, radius, color);
}

void DrawNode::drawPolygon(const Vec2* points, int count, const Color4F& fill, float borderWidth,
                           const Color4F& borderColor) {
    if (!points || count < 3) return;
    if (fill.a > 0) {
        const Color4B c = toBytes(fill);
        // A fan from the first point: five points give the triangles 0-1-2, 0-2-3 and 0-3-4.
        for (int i = 1; i + 1 < count; ++i) triangle(points[0], points[i], points[i + 1], c);
    }
    if (!(borderWidth > 0) || !(borderColor.a > 0)) return;
    const Color4B c = toBytes(borderColor);
    const float half = borderWidth * 0.5f;
    // Outer and inner corner of the band at each vertex, along the bisector of its two edges.
    std::vector<Vec2> outer(count), inner(count);
    for (int i = 0; i < count; ++i) {
        const Vec2& prev = points[(i + count - 1) % count];
        const Vec2& here = points[i];
        const Vec2& next = points[(i + 1) % count];
        Vec2 d0 = normalised(here - prev), d1 = normalised(next - here);
        // Each edge direction turned a quarter right, which points outwards when the vertices run
        // counterclockwise. For the other winding outer and inner change places, and the band
        // covers the same area.
        Vec2 n0(d0.y, -d0.x), n1(d1.y, -d1.x);
        Vec2 m = normalised(n0 + n1);
        // The cosine of half the turn between the edges. Dividing by it keeps the band's full
        // width along both edges: at a square corner with border width 2 it is about 0.707, so the
        // offset is 1.414 long, one point along each axis.
        float cosHalf = m.x * n1.x + m.y * n1.y;
        // Also catches an edge that doubles back, where the normals cancel, and repeated points,
        // whose edge has no direction. The corner then uses one edge's normal at plain half width.
        if ((m.x == 0 && m.y == 0) || cosHalf < 1.0f / kMitreLimit) {
            m = (n1.x == 0 && n1.y == 0) ? n0 : n1;
            cosHalf = 1;
        }
        Vec2 offset = m * (half / cosHalf);
        outer[i] = here + offset;
        inner[i] = here - offset;
    }
    for (int i = 0; i < count; ++i) {
        int j = (i + 1) % count;
        triangle(outer[i], inner[i], inner[j], c);
        triangle(outer[i], inner[j], outer[j], c);
    }
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& dest, float lineWidth, const Color4F& color) {
    const Vec2 corners[4] = {origin, Vec2(dest.x, origin.y), dest, Vec2(origin.x, dest.y)};
    drawPolygon(corners, 4, Color4F(0, 0, 0, 0), lineWidth, color);
}

void DrawNode::clear() { vertices_.clear(); }

void DrawNode::draw(Renderer& renderer, const AffineTransform& world) {
    if (vertices_.empty()) return;
    scratch_.resize(vertices_.size());
    indices_.resize(vertices_.size());
    const unsigned opacity = displayedOpacity_;
    for (size_t i = 0; i < vertices_.size(); ++i) {
        Vertex v = vertices_[i];
        v.position = world.apply(v.position);
        // Computed as an integer before narrowing: alpha 200 at opacity 128 gives 25600 / 255 =
        // 100.
        v.color.a = uint8_t(v.color.a * opacity / 255);
        scratch_[i] = v;
        indices_[i] = int(i);
    }
    renderer.drawTriangles(nullptr, scratch_.data(), int(scratch_.size()), indices_.data(), int(indices_.size()),
                           blend_);
}

} // namespace eng
