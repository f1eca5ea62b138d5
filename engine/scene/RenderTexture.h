// An off-screen image that nodes are drawn into; saved as PNG, or shown through a sprite.
#pragma once

#include <memory>
#include <string>

#include "scene/Node.h"

namespace eng {

class Renderer;
class SdlRenderer;
class Sprite;
class Texture;

// One point is one pixel; the image's origin is its bottom-left corner, where world (0, 0)
// lands when a node is drawn into it.
//
// The texture holds its rows bottom first, as a render target does on a phone: a sprite made
// from it (getSprite(), or any sprite on getTexture()) shows the image upside down, and screens
// flip it (scaleY -1). The render texture node itself draws the image the right way up,
// centred on its position (anchor 0.5, 0.5), and saveToFile writes it the right way up.
//
// Drawing uses Renderer::current(); without one a private software renderer is made for the
// time between begin() and end().
class RenderTexture : public Node {
public:
    // Null for sizes outside 1..8192.
    static RenderTexture* create(int width, int height);
    ~RenderTexture() override;

    // Draws over the current image until end(); returns the renderer to visit nodes with
    // (null when nothing can be drawn).
    Renderer* begin();
    // Same, after clearing to the colour (components 0..1).
    Renderer* beginWithClear(float r, float g, float b, float a);
    void end();
    // begin(), node->visit(renderer, parentTransform), end(). A null node draws nothing.
    void renderNode(Node* node, const AffineTransform& parentTransform = AffineTransform::identity());
    // Sets every pixel to the colour (components 0..1).
    void clear(float r, float g, float b, float a);

    // Writes the image, the right way up, as PNG; false (logged) when it cannot be written.
    bool saveToFile(const std::string& fullPath) const;
    // The image the right way up: width x height RGBA pixels, top row first.
    std::string uprightPixels() const;
    Sprite* getSprite() const { return sprite_; }
    Texture* getTexture() const { return texture_; }
    int getPixelWidth() const;
    int getPixelHeight() const;

    void draw(Renderer& renderer, const AffineTransform& world) override;

private:
    RenderTexture() = default;
    bool initWithSize(int width, int height);
    Renderer* open(const Color4B* clear);
    void flipRows();

    Texture* texture_ = nullptr;
    Sprite* sprite_ = nullptr;
    Renderer* active_ = nullptr;
    std::unique_ptr<SdlRenderer> own_;
};

} // namespace eng
