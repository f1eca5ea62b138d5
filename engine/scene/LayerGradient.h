// A layer shaded from a start colour to an end colour along a direction.
#pragma once

#include "scene/LayerColor.h"

namespace eng {

// The start colour is the node's colour (so tints act on it); the node's opacity multiplies
// both ends. The vector points from the start side to the end side; the default (0, -1) puts
// the start colour at the top and the end colour at the bottom. With compressed
// interpolation (the default) the far corners reach the end colours exactly whatever the
// direction; without it a diagonal reaches them and an axis direction stops short.
class LayerGradient : public LayerColor {
public:
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);
    bool init() override;
    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector = Vec2(0, -1));

    void setStartColor(const Color3B& c) { setColor(c); }
    const Color3B& getStartColor() const { return color_; }
    void setEndColor(const Color3B& c) { endColor_ = c; }
    const Color3B& getEndColor() const { return endColor_; }
    void setStartOpacity(uint8_t o) { startOpacity_ = o; }
    uint8_t getStartOpacity() const { return startOpacity_; }
    void setEndOpacity(uint8_t o) { endOpacity_ = o; }
    uint8_t getEndOpacity() const { return endOpacity_; }
    // A zero vector keeps the previous direction.
    void setVector(const Vec2& v);
    const Vec2& getVector() const { return vector_; }
    void setCompressedInterpolation(bool on) { compressed_ = on; }
    bool isCompressedInterpolation() const { return compressed_; }

    // The colours of the corners (bottom-left, bottom-right, top-left, top-right) as drawn.
    void cornerColors(Color4B out[4]) const;
    void draw(Renderer& renderer, const AffineTransform& world) override;

private:
    Color3B endColor_;
    uint8_t startOpacity_ = 255, endOpacity_ = 255;
    Vec2 vector_{0, -1};
    bool compressed_ = true;
};

} // namespace eng
