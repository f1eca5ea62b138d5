// Shows part of an image by a percentage: a clock-wise sweep (radial) or a growing bar.
#include "scene/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "render/Texture.h"

namespace eng {
namespace {

float clamp01(float v) { return std::max(0.0f, std::min(1.0f, v)); }

// Angle of `v` measured clockwise from straight up, in [0, 2 pi).
float clockAngle(const Vec2& v) {
    float a = std::atan2(v.x, v.y);
    return a < 0 ? a + 2 * kPi : a;
}

} // namespace

ProgressTimer* ProgressTimer::createWithTexture(Texture* texture, const Rect& textureRect) {
    return createWithInit<ProgressTimer>(texture, textureRect);
}

ProgressTimer* ProgressTimer::createWithTexture(Texture* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(0, 0, float(texture->getPixelWidth()), float(texture->getPixelHeight())));
}

bool ProgressTimer::init(Texture* texture, const Rect& textureRect) {
    if (!Node::init() || !texture) return false;
    texture_ = texture;
    texture_->retain();
    rect_ = textureRect;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(textureRect.size);
    rebuild();
    return true;
}

ProgressTimer::~ProgressTimer() { safeRelease(texture_); }

void ProgressTimer::setType(ProgressTimerType type) {
    type_ = type;
    rebuild();
}

void ProgressTimer::setPercentage(float percent) {
    float p = std::max(0.0f, std::min(100.0f, percent));
    if (std::isnan(percent)) p = 0;
    if (p == percent_) return;
    percent_ = p;
    rebuild();
}

void ProgressTimer::setMidpoint(const Vec2& m) {
    midpoint_ = Vec2(clamp01(m.x), clamp01(m.y));
    rebuild();
}

void ProgressTimer::setBarChangeRate(const Vec2& r) {
    barRate_ = Vec2(clamp01(r.x), clamp01(r.y));
    rebuild();
}

void ProgressTimer::setReverseDirection(bool reverse) {
    reverse_ = reverse;
    rebuild();
}

void ProgressTimer::add(const Vec2& unit) {
    const float w = rect_.size.width, h = rect_.size.height;
    const float tw = float(texture_->getPixelWidth()), th = float(texture_->getPixelHeight());
    Vertex v;
    v.position = Vec2(unit.x * w, unit.y * h);
    // Texture rows run top down while the image's y runs up.
    v.uv = Vec2((rect_.origin.x + unit.x * w) / tw, (rect_.origin.y + (1 - unit.y) * h) / th);
    vertices_.push_back(v);
}

void ProgressTimer::rebuild() {
    vertices_.clear();
    if (!texture_ || percent_ <= 0) return;
    const float alpha = percent_ / 100.0f;
    if (type_ == ProgressTimerType::Bar) {
        // The shown extent on each axis: whole where the rate is 0, alpha of it where it is 1,
        // centred on the midpoint and pushed back inside the image.
        Vec2 half((1 - barRate_.x + alpha * barRate_.x) * 0.5f, (1 - barRate_.y + alpha * barRate_.y) * 0.5f);
        Vec2 lo = midpoint_ - half, hi = midpoint_ + half;
        if (lo.x < 0) hi.x -= lo.x, lo.x = 0;
        if (hi.x > 1) lo.x -= hi.x - 1, hi.x = 1;
        if (lo.y < 0) hi.y -= lo.y, lo.y = 0;
        if (hi.y > 1) lo.y -= hi.y - 1, hi.y = 1;
        const Vec2 q[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}};
        for (int k : {0, 1, 2, 2, 1, 3}) add(q[k]);
        return;
    }
    // Radial: walk the image border clockwise from 12 o'clock, in a mirrored frame when
    // reversed, and fan the polygon out from the midpoint.
    const bool mirror = reverse_;
    auto unmirror = [mirror](Vec2 p) { return mirror ? Vec2(1 - p.x, p.y) : p; };
    const Vec2 c = mirror ? Vec2(1 - midpoint_.x, midpoint_.y) : midpoint_;
    const float sweep = alpha * 2 * kPi;
    std::vector<Vec2> ring;
    ring.push_back(Vec2(c.x, 1));
    const Vec2 corners[4] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}}; // clockwise from top right
    for (const Vec2& k : corners) {
        Vec2 d = k - c;
        if (d.x == 0 && d.y == 0) continue;
        float a = clockAngle(d);
        // The top-left corner lies just short of a full turn; a top-right one at angle 0
        // (midpoint on the right edge) comes first.
        if (a < sweep) ring.push_back(k);
    }
    // Where the sweep's edge leaves the image.
    Vec2 dir(std::sin(sweep), std::cos(sweep));
    float t = 1e30f;
    if (dir.x > 1e-6f) t = std::min(t, (1 - c.x) / dir.x);
    if (dir.x < -1e-6f) t = std::min(t, -c.x / dir.x);
    if (dir.y > 1e-6f) t = std::min(t, (1 - c.y) / dir.y);
    if (dir.y < -1e-6f) t = std::min(t, -c.y / dir.y);
    Vec2 edge = t < 1e29f ? Vec2(clamp01(c.x + dir.x * t), clamp01(c.y + dir.y * t)) : Vec2(c.x, 1);
    ring.push_back(edge);
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
        add(unmirror(c));
        add(unmirror(ring[i]));
        add(unmirror(ring[i + 1]));
    }
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& world) {
    if (vertices_.empty()) return;
    const Color4B color(displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_);
    scratch_.resize(vertices_.size());
    indices_.resize(vertices_.size());
    for (size_t i = 0; i < vertices_.size(); ++i) {
        scratch_[i] = vertices_[i];
        scratch_[i].position = world.apply(vertices_[i].position);
        scratch_[i].color = color;
        indices_[i] = int(i);
    }
    renderer.drawTriangles(texture_, scratch_.data(), int(scratch_.size()), indices_.data(), int(indices_.size()),
                           BlendMode::Normal);
}

} // namespace eng
