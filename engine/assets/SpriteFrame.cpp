// A named piece of a texture that sprites show: its rectangle, rotation in the sheet, trim offset.
#include "assets/SpriteFrame.h"

#include "render/Texture.h"

namespace eng {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    auto* f = new SpriteFrame();
    f->texture_ = texture;
    safeRetain(texture);
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    f->originalSize_ = originalSize;
    f->autorelease();
    return f;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rect) {
    return create(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame::~SpriteFrame() { safeRelease(texture_); }

Vec2 SpriteFrame::uvAt(const Vec2& p) const {
    float tw = texture_ ? float(texture_->getPixelWidth()) : 1.0f;
    float th = texture_ ? float(texture_->getPixelHeight()) : 1.0f;
    // A turned frame is stored clockwise: the image's x runs down the sheet, its y to the right.
    if (rotated_) return Vec2((rect_.origin.x + p.y) / tw, (rect_.origin.y + p.x) / th);
    return Vec2((rect_.origin.x + p.x) / tw, (rect_.origin.y + rect_.size.height - p.y) / th);
}

void SpriteFrame::uvForImageRect(const Rect& r, Vec2 out[4]) const {
    out[0] = uvAt(Vec2(r.minX(), r.minY()));
    out[1] = uvAt(Vec2(r.maxX(), r.minY()));
    out[2] = uvAt(Vec2(r.minX(), r.maxY()));
    out[3] = uvAt(Vec2(r.maxX(), r.maxY()));
}

} // namespace eng
