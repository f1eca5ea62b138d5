// A layer filled with one flat colour and opacity.
#pragma once

#include "render/Renderer.h"
#include "scene/Layer.h"

namespace eng {

// The colour and opacity are the node's (tint and fade act on them); the content size is
// the filled rectangle, full screen unless given.
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float w) { setContentSize(Size(w, contentSize_.height)); }
    void changeHeight(float h) { setContentSize(Size(contentSize_.width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }

    void setBlendMode(BlendMode mode) { blend_ = mode; }
    BlendMode getBlendMode() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& world) override;

protected:
    // The four corners in local points: bottom-left, bottom-right, top-left, top-right.
    void cornerPositions(const AffineTransform& world, Vec2 out[4]) const;
    // Two triangles over the corners.
    static const int kQuadIndices[6];
    BlendMode blend_ = BlendMode::Normal;
};

} // namespace eng
