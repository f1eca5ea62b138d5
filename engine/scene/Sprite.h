// A node that shows a sprite frame (a rectangle of a texture): tinted, faded, flipped, blended.
#pragma once

#include <string>

#include "render/Renderer.h"
#include "scene/Node.h"

namespace eng {

class SpriteFrame;
class Texture;

// Anchor (0.5, 0.5). The content size is the frame's original (untrimmed) size; the trimmed
// image is drawn at its offset inside it. A sprite without a texture is empty: it has no size
// and draws nothing, but is otherwise a normal node. The sprite retains its texture and frame.
class Sprite : public Node {
public:
    static Sprite* create();
    // An image through the texture cache; an empty sprite (one warning) when it is missing.
    static Sprite* create(const std::string& imageName);
    static Sprite* createOrNull(const std::string& imageName);
    // A frame from the sprite-frame cache; an empty sprite (one warning per name) when missing.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrameNameOrNull(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // The whole texture, or `rect` of it (texture pixels, origin top left).
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);

    Sprite();
    ~Sprite() override;
    bool init() override;
    bool initWithTexture(Texture* texture, const Rect& rect, bool rotated = false);
    bool initWithSpriteFrame(SpriteFrame* frame);

    // --- what is shown
    void setDisplayFrame(SpriteFrame* frame);
    // The frame shown (made from the texture and rectangle when the sprite was not built from
    // one); null for an empty sprite.
    SpriteFrame* getDisplayFrame();
    bool isFrameDisplayed(const SpriteFrame* frame) const;
    // Shows a cached frame by name; false (one warning) and nothing changed when unknown.
    bool setDisplayFrameWithName(const std::string& frameName);
    // The sprite frame name, else the image file name, else empty.
    std::string getFrameName() const;
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_; }
    // Rectangle of the texture shown (texture pixels, origin top left, size as displayed).
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }
    bool isEmpty() const { return texture_ == nullptr; }
    // Bottom-left corner of the drawn (trimmed) image inside the content rectangle, in points.
    const Vec2& getOffsetPosition() const { return offsetPosition_; }

    // --- look
    void setFlipX(bool f);
    void setFlipY(bool f);
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }
    void setBlendMode(BlendMode b) { blend_ = b; }
    BlendMode getBlendMode() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& world) override;

private:
    void updateOffset();
    void dropFrame();
    // Shows `rect` of the texture without touching the frame.
    void applyRect(const Rect& rect, bool rotated, const Size& untrimmedSize);

    Texture* texture_ = nullptr;
    SpriteFrame* frame_ = nullptr; // the frame shown, when there is one
    Rect rect_;
    bool rotated_ = false;
    Vec2 unflippedOffset_; // trim offset of the frame, points from the centre, y up
    Vec2 offsetPosition_;  // bottom left of the drawn rectangle inside the content
    bool flipX_ = false, flipY_ = false;
    BlendMode blend_ = BlendMode::Normal;
};

} // namespace eng
