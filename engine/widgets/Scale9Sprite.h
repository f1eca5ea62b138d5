// A sprite cut into nine pieces so that it stretches to any size with its corners kept intact.
#pragma once

#include <string>
#include <vector>

#include "render/Renderer.h"
#include "scene/Node.h"

namespace eng {

class SpriteFrame;

// The image is the frame's rectangle (the trimmed image as stored in its sheet). The cap
// insets are the centre piece of it, in image pixels with the origin at the image's top left
// corner (as texture rectangles are): the four corners keep their size, the edges stretch
// along one axis and the centre along both. A cap-inset rectangle of zero size means the
// middle third of the image (rounded to whole pixels).
//
// The preferred size is the content size (the node's size in points); it starts as the
// image's size. When it is smaller than the two corners together, the corners shrink in
// proportion and the centre vanishes. Anchor (0.5, 0.5), like sprites. The pieces are drawn
// with the displayed colour and opacity. A missing frame or image gives an empty 9-slice
// (no size, draws nothing) after the engine's one warning.
class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create(const std::string& imageFile, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    Scale9Sprite();
    ~Scale9Sprite() override;
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    // A new 9-slice of the same frame, insets and preferred size (control buttons keep one
    // per state).
    Scale9Sprite* clone() const;

    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return capInsets_; }
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return contentSize_; }
    // The image's own size in pixels (= points).
    const Size& getOriginalSize() const { return originalSize_; }
    SpriteFrame* getSpriteFrame() const { return frame_; }
    bool isEmpty() const { return frame_ == nullptr; }

    // One of the nine pieces: where it goes (local points, origin bottom left) and what it
    // shows (image pixels, origin top left). Pieces of zero size are left out.
    struct Piece {
        Rect local;
        Rect source;
    };
    std::vector<Piece> pieces() const;

    void setBlendMode(BlendMode b) { blend_ = b; }
    BlendMode getBlendMode() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& world) override;

private:
    SpriteFrame* frame_ = nullptr;
    Rect capInsets_;
    Size originalSize_;
    BlendMode blend_ = BlendMode::Normal;
};

} // namespace eng
