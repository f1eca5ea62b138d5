// A node that shows a sprite frame (a rectangle of a texture): tinted, faded, flipped, blended.
#include "scene/Sprite.h"

#include <utility>

#include "assets/SpriteFrame.h"
#include "assets/SpriteFrameCache.h"
#include "assets/TextureCache.h"
#include "base/Log.h"
#include "render/Texture.h"

namespace eng {

// Shows a rectangle of a texture as one quad, described by the texture, rectangle, rotation flag,
// content size and trim offset. A sprite frame fills in all of these at once, while the texture
// and rectangle setters change some of them and drop the held frame, which no longer matches.
// Drawing asks for the frame again, and one is built from the current values if none is held.
// Flipping mirrors the trim offset and swaps texture corners, leaving the node's transform alone.
Sprite::Sprite() { anchor_ = Vec2(0.5f, 0.5f); }

Sprite::~Sprite() {
    safeRelease(frame_);
    safeRelease(texture_);
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

Sprite* Sprite::create() { return createWithInit<Sprite>(); }

Sprite* Sprite::createOrNull(const std::string& imageName) {
    Texture* t = TextureCache::shared().addImage(imageName);
    return t ? createWithTexture(t) : nullptr;
}

Sprite* Sprite::create(const std::string& imageName) {
    if (Sprite* s = createOrNull(imageName)) return s;
    return create();
}

Sprite* Sprite::createWithSpriteFrameNameOrNull(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::shared().getSpriteFrameByName(frameName);
    return f ? createWithSpriteFrame(f) : nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    if (Sprite* s = createWithSpriteFrameNameOrNull(frameName)) return s;
    return create();
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    Sprite* s = create();
    // A null frame is skipped, so the caller gets an empty sprite and not null.
    if (s && frame) s->setDisplayFrame(frame);
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    if (!texture) return create();
    return createWithTexture(texture, Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    Sprite* s = create();
    if (s && texture) s->initWithTexture(texture, rect);
    return s;
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    dropFrame();
    // The new texture is retained before the old one is released, so passing the texture already
    // held cannot drop its last reference in between.
    safeRetain(texture);
    safeRelease(texture_);
    texture_ = texture;
    unflippedOffset_ = Vec2();
    // The untrimmed size equals the rectangle's size, so with the zero offset the image fills the
    // content from (0, 0).
    applyRect(rect, rotated, rect.size);
    return texture != nullptr;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    setDisplayFrame(frame);
    return frame != nullptr;
}

// Has to run whenever the texture or rectangle changes, or getDisplayFrame() would go on returning
// a frame that describes the old image.
void Sprite::dropFrame() { safeRelease(frame_); }

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    // Showing the same frame again costs nothing. Null is let through even when no frame is held,
    // since a sprite built from a texture must still be emptied.
    if (frame == frame_ && frame) return;
    safeRetain(frame);
    dropFrame();
    frame_ = frame;
    Texture* tex = frame ? frame->getTexture() : nullptr;
    // Two frames of one sheet often share a texture; retaining first keeps it alive across the
    // release of the old reference.
    safeRetain(tex);
    safeRelease(texture_);
    texture_ = tex;
    if (!frame) {
        unflippedOffset_ = Vec2();
        applyRect(Rect(), false, Size());
        return;
    }
    unflippedOffset_ = frame->getOffset();
    applyRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

bool Sprite::setDisplayFrameWithName(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::shared().getSpriteFrameByName(frameName);
    if (!f) return false;
    setDisplayFrame(f);
    return true;
}

SpriteFrame* Sprite::getDisplayFrame() {
    // Built on first request and then kept, so later calls and draws reuse it until dropFrame().
    // It takes the unflipped offset, which keeps the frame independent of the flip flags.
    if (!frame_ && texture_) {
        frame_ = SpriteFrame::create(texture_, rect_, rotated_, unflippedOffset_, contentSize_);
        frame_->retain();
    }
    return frame_;
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    // Compares what is shown and not the pointers, so a different frame object with the same
    // texture, rectangle and rotation counts as displayed. Offset and original size are not
    // compared.
    return frame && texture_ && frame->getTexture() == texture_ && frame->getRect() == rect_ &&
           frame->isRotated() == rotated_;
}

std::string Sprite::getFrameName() const {
    // A frame without a name falls through to the texture's source name.
    if (frame_ && !frame_->getName().empty()) return frame_->getName();
    return texture_ ? texture_->getSourceName() : std::string();
}

// Only the texture changes: rectangle, rotation, content size and offset stay, so the same area of
// the new texture is shown.
void Sprite::setTexture(Texture* texture) {
    if (texture == texture_) return;
    dropFrame();
    safeRetain(texture);
    safeRelease(texture_);
    texture_ = texture;
}

void Sprite::setTextureRect(const Rect& rect) {
    unflippedOffset_ = Vec2();
    setTextureRect(rect, false, rect.size);
}

// The trim offset last set stays in force here; the overload taking only a rectangle zeroes it
// before calling this one.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    dropFrame();
    applyRect(rect, rotated, untrimmedSize);
}

void Sprite::applyRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rotated_ = rotated;
    // The content size must be set before updateOffset(), which reads it.
    setContentSize(untrimmedSize);
    updateOffset();
}

// Turns the offset between centres into a bottom-left corner. For content 100 x 80, a rectangle of
// 60 x 40 and offset (10, -5), the corner is (10 + 20, -5 + 20) = (30, 15); with flipX it becomes
// (-10 + 20, 15) = (10, 15).
void Sprite::updateOffset() {
    Vec2 rel = unflippedOffset_;
    if (flipX_) rel.x = -rel.x;
    if (flipY_) rel.y = -rel.y;
    offsetPosition_ = Vec2(rel.x + (contentSize_.width - rect_.size.width) * 0.5f,
                           rel.y + (contentSize_.height - rect_.size.height) * 0.5f);
}

void Sprite::setFlipX(bool f) {
    flipX_ = f;
    updateOffset();
}

void Sprite::setFlipY(bool f) {
    flipY_ = f;
    updateOffset();
}

void Sprite::draw(Renderer& renderer, const AffineTransform& world) {
    if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    // Corners in order bottom-left, bottom-right, top-left, top-right.
    Vec2 uv[4];
    SpriteFrame* frame = getDisplayFrame();
    frame->uvForImageRect(Rect(0, 0, rect_.size.width, rect_.size.height), uv);
    // The quad keeps its place and only the texture corners trade sides. With both flips the order
    // 0, 1, 2, 3 becomes 3, 2, 1, 0, a half turn of the image.
    if (flipX_) {
        std::swap(uv[0], uv[1]);
        std::swap(uv[2], uv[3]);
    }
    if (flipY_) {
        std::swap(uv[0], uv[2]);
        std::swap(uv[1], uv[3]);
    }
    float x1 = offsetPosition_.x, y1 = offsetPosition_.y;
    float x2 = x1 + rect_.size.width, y2 = y1 + rect_.size.height;
    const Color3B& c = getDisplayedColor();
    Color4B color(c.r, c.g, c.b, getDisplayedOpacity());
    Vertex v[4] = {
        {world.apply({x1, y1}), uv[0], color},
        {world.apply({x2, y1}), uv[1], color},
        {world.apply({x1, y2}), uv[2], color},
        {world.apply({x2, y2}), uv[3], color},
    };
    // Two triangles share the diagonal from bottom-right to top-left.
    static const int idx[6] = {0, 1, 2, 2, 1, 3};
    renderer.drawTriangles(texture_, v, 4, idx, 6, blend_);
}

} // namespace eng
