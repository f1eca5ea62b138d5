// Shows part of an image by a percentage: a clock-wise sweep (radial) or a growing bar.
#pragma once

#include <vector>

#include "render/Renderer.h"
#include "scene/Node.h"

namespace eng {

class Texture;

enum class ProgressTimerType { Radial, Bar };

// The image is a rectangle of a texture (texture pixels, origin at the top-left texel, as in
// sprite sheets); the timer's content size is that rectangle's size. Anchor (0.5, 0.5).
//
// Radial: the shown part is the sweep from 12 o'clock clockwise (counter-clockwise when
// reversed) about the midpoint, percentage / 100 of a full turn.
// Bar: the shown part grows from the midpoint along the axes selected by the bar change
// rate: rate (1, 0) with midpoint (0, y) fills left to right, midpoint (1, y) right to left;
// rate (0, 1) with midpoint (x, 0) bottom to top. An axis with rate 0 is shown whole.
// Midpoint and rate are in 0..1 of the image.
class ProgressTimer : public Node {
public:
    // `texture` is retained; null is refused.
    static ProgressTimer* createWithTexture(Texture* texture, const Rect& textureRect);
    static ProgressTimer* createWithTexture(Texture* texture);
    bool init(Texture* texture, const Rect& textureRect);
    ~ProgressTimer() override;

    void setType(ProgressTimerType type);
    ProgressTimerType getType() const { return type_; }
    // Clamped to 0..100.
    void setPercentage(float percent);
    float getPercentage() const { return percent_; }
    void setMidpoint(const Vec2& m);
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& r);
    const Vec2& getBarChangeRate() const { return barRate_; }
    // Radial only.
    void setReverseDirection(bool reverse);
    bool isReverseDirection() const { return reverse_; }
    Texture* getTexture() const { return texture_; }

    // The shown part as triangles (three vertices each) in node space, with texture
    // coordinates; empty at 0 %.
    const std::vector<Vertex>& getVertices() const { return vertices_; }

    void draw(Renderer& renderer, const AffineTransform& world) override;

private:
    void rebuild();
    // Adds a vertex at (x, y) in 0..1 of the image.
    void add(const Vec2& unit);
    Texture* texture_ = nullptr;
    Rect rect_;
    ProgressTimerType type_ = ProgressTimerType::Radial;
    float percent_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barRate_{1, 1};
    bool reverse_ = false;
    std::vector<Vertex> vertices_;
    std::vector<Vertex> scratch_;
    std::vector<int> indices_;
};

} // namespace eng
