// A layer shaded from a start colour to an end colour along a direction.
#include "scene/LayerGradient.h"

#include <algorithm>
#include <cmath>

namespace eng {

LayerGradient* LayerGradient::create() { return createWithInit<LayerGradient>(); }

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    return create(start, end, Vec2(0, -1));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector) {
    auto* l = new LayerGradient();
    if (l->initWithColor(start, end, vector)) return autoreleased(l);
    delete l;
    return nullptr;
}

bool LayerGradient::init() { return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255)); }

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector) {
    // The node opacity starts full; the ends carry their own.
    if (!LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255))) return false;
    endColor_ = Color3B(end.r, end.g, end.b);
    startOpacity_ = start.a;
    endOpacity_ = end.a;
    setVector(vector);
    return true;
}

void LayerGradient::setVector(const Vec2& v) {
    if (v.x == 0 && v.y == 0) return;
    vector_ = v;
}

void LayerGradient::cornerColors(Color4B out[4]) const {
    float len = vector_.length();
    Vec2 d(vector_.x / len, vector_.y / len);
    // Corners in a square centred on the middle of the layer, from (-1, -1) to (1, 1); the
    // projection on the direction says how far along from start (-reach) to end (+reach).
    float reach = compressed_ ? std::fabs(d.x) + std::fabs(d.y) : std::sqrt(2.0f);
    const Vec2 corner[4] = {Vec2(-1, -1), Vec2(1, -1), Vec2(-1, 1), Vec2(1, 1)};
    const Color3B& s = displayedColor_;
    float k = displayedOpacity_ / 255.0f;
    auto mix = [](float a, float b, float t) {
        float v = a + (b - a) * t;
        return static_cast<uint8_t>(std::lround(std::min(255.0f, std::max(0.0f, v))));
    };
    for (int i = 0; i < 4; ++i) {
        float along = corner[i].x * d.x + corner[i].y * d.y;
        float t = std::min(1.0f, std::max(0.0f, (along / reach + 1) * 0.5f));
        out[i] = Color4B(mix(s.r, endColor_.r, t), mix(s.g, endColor_.g, t), mix(s.b, endColor_.b, t),
                         mix(startOpacity_ * k, endOpacity_ * k, t));
    }
}

void LayerGradient::draw(Renderer& renderer, const AffineTransform& world) {
    if (displayedOpacity_ == 0 || contentSize_.width <= 0 || contentSize_.height <= 0) return;
    Vec2 p[4];
    cornerPositions(world, p);
    Color4B c[4];
    cornerColors(c);
    Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = Vertex{p[i], Vec2(), c[i]};
    renderer.drawTriangles(nullptr, v, 4, kQuadIndices, 6, blend_);
}

} // namespace eng
