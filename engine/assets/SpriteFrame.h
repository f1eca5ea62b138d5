// A named piece of a texture that sprites show: its rectangle, rotation in the sheet, trim offset.
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/Types.h"

namespace eng {

class Texture;

// The rectangle is in texture pixels with its origin at the top-left texel, sized as the
// image is shown. A rotated frame is stored in the sheet turned 90 degrees clockwise, so it
// covers rect.size.height x rect.size.width pixels there. The offset (points, y up) is how far
// the trimmed image's centre sits from the centre of the original, untrimmed image, whose size
// is the original size. The frame retains its texture.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    // The whole rectangle, unrotated and untrimmed.
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rect);
    ~SpriteFrame() override;

    Texture* getTexture() const { return texture_; }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }
    // Texture coordinates (0..1, v down) of a point of the trimmed image, given in points from
    // the image's bottom-left corner (y up); handles frames stored turned in the sheet.
    Vec2 uvAt(const Vec2& imagePoint) const;
    // The same for the four corners of a part of the trimmed image, in the order bottom-left,
    // bottom-right, top-left, top-right (what drawing a quad of that part needs).
    void uvForImageRect(const Rect& imageRect, Vec2 out[4]) const;

    // The name it is cached under (empty for frames made directly).
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

private:
    SpriteFrame() = default;
    Texture* texture_ = nullptr;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
    std::string name_;
};

} // namespace eng
