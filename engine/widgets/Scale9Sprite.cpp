// A sprite cut into nine pieces so that it stretches to any size with its corners kept intact.
#include "widgets/Scale9Sprite.h"

#include <algorithm>
#include <cmath>

#include "assets/SpriteFrame.h"
#include "assets/SpriteFrameCache.h"
#include "assets/TextureCache.h"
#include "render/Texture.h"

namespace eng {

// Draws an image as up to nine quads, each pairing a rectangle in the node with a rectangle in the
// image. The factories all end in initWithSpriteFrame, which retains the frame and resets the
// content size to the image's size, so a preferred size must be set after it. pieces() works the
// layout out afresh on each draw from the content size and the cap insets, so changing either
// needs no further call. draw() then maps image pixels to texture coordinates, with a path of its
// own for frames stored rotated.
Scale9Sprite::Scale9Sprite() { anchor_ = Vec2(0.5f, 0.5f); }

Scale9Sprite::~Scale9Sprite() { safeRelease(frame_); }

Scale9Sprite* Scale9Sprite::create(const std::string& imageFile, const Rect& capInsets) {
    Texture* t = TextureCache::shared().addImage(imageFile);
    SpriteFrame* f =
        t ? SpriteFrame::createWithTexture(t, Rect(0, 0, float(t->getPixelWidth()), float(t->getPixelHeight())))
          : nullptr;
    // A texture that could not be loaded arrives here as a null frame, which initWithSpriteFrame
    // accepts as an empty sprite of zero size.
    return createWithSpriteFrame(f, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets) {
    return createWithSpriteFrame(SpriteFrameCache::shared().getSpriteFrameByName(frameName), capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    auto* s = new Scale9Sprite();
    if (s->initWithSpriteFrame(frame, capInsets)) return autoreleased(s);
    delete s;
    return nullptr;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Retained before the old frame is released, so that initialising again with the same frame
    // cannot free it in between.
    safeRetain(frame);
    safeRelease(frame_);
    frame_ = frame;
    originalSize_ = frame_ ? frame_->getRect().size : Size();
    capInsets_ = capInsets;
    setContentSize(originalSize_);
    return true;
}

Scale9Sprite* Scale9Sprite::clone() const {
    Scale9Sprite* s = createWithSpriteFrame(frame_, capInsets_);
    if (s) {
        // Must follow the creation, which set the size to the image's own. Position, scale, anchor
        // and children are not carried over.
        s->setPreferredSize(contentSize_);
        s->setColor(color_);
        s->setOpacity(opacity_);
        s->setBlendMode(blend_);
    }
    return s;
}

void Scale9Sprite::setCapInsets(const Rect& insets) { capInsets_ = insets; }

std::vector<Scale9Sprite::Piece> Scale9Sprite::pieces() const {
    std::vector<Piece> out;
    float W = originalSize_.width, H = originalSize_.height;
    float PW = contentSize_.width, PH = contentSize_.height;
    if (!frame_ || W <= 0 || H <= 0 || PW <= 0 || PH <= 0) return out;

    Rect c = capInsets_;
    if (c.size.width <= 0 || c.size.height <= 0) {
        // Whole pixels, so that the pieces meet on pixel edges without seams.
        float x = std::floor(W / 3), y = std::floor(H / 3);
        // An image 100 pixels wide gives x = 33 and a centre of 34, so the centre takes the
        // remainder. One zero dimension is enough to replace the whole inset rectangle.
        c = Rect(x, y, W - 2 * x, H - 2 * y);
    }
    // Insets reaching outside the image are cut back to it, and the lower bound cx0 keeps the
    // centre from having a negative width. With W = 30, an inset at x = 10 of width 50 gives 10
    // and 30, leaving the right column empty.
    float cx0 = std::clamp(c.minX(), 0.0f, W), cx1 = std::clamp(c.maxX(), cx0, W);
    float cy0 = std::clamp(c.minY(), 0.0f, H), cy1 = std::clamp(c.maxY(), cy0, H);

    // Source edges, left to right and top to bottom in image pixels.
    float sx[4] = {0, cx0, cx1, W};
    float sy[4] = {0, cy0, cy1, H};

    // Destination edges: corners keep their size unless they do not fit.
    float left = cx0, right = W - cx1, top = cy0, bottom = H - cy1;
    // Each axis is fitted by itself, so corners may be squeezed in one direction only. Caps of 20
    // and 30 in a width of 25 give k = 0.5, hence 10 and 15, and the centre column is dropped
    // below as empty.
    if (left + right > PW) {
        float k = PW / (left + right);
        left *= k;
        right *= k;
    }
    if (top + bottom > PH) {
        float k = PH / (top + bottom);
        top *= k;
        bottom *= k;
    }
    float dx[4] = {0, left, PW - right, PW};
    // Rows counted from the top of the image, placed from the top of the node.
    float dy[4] = {PH, PH - top, bottom, 0};

    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Rect src(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
            // dy falls from top to bottom, so a row's lower edge is dy[row + 1]. With PH = 100,
            // top 20 and bottom 10 the edges are 100, 80, 10, 0, and row 0 starts at 80 with
            // height 20.
            Rect dst(dx[col], dy[row + 1], dx[col + 1] - dx[col], dy[row] - dy[row + 1]);
            if (src.size.width <= 0 || src.size.height <= 0 || dst.size.width <= 0 || dst.size.height <= 0) continue;
            out.push_back({dst, src});
        }
    }
    return out;
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& world) {
    if (!frame_ || displayedOpacity_ == 0) return;
    Texture* tex = frame_->getTexture();
    if (!tex || tex->getPixelWidth() <= 0 || tex->getPixelHeight() <= 0) return;
    const float tw = float(tex->getPixelWidth()), th = float(tex->getPixelHeight());
    const Rect& fr = frame_->getRect();
    // The height of the upright image, which runs along the sheet's x axis when the frame is
    // rotated. With the frame at (100, 50) and H = 20, image pixel (5, 3) is found at sheet pixel
    // (117, 55).
    const float H = fr.size.height;
    Color4B color(displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_);

    for (const Piece& p : pieces()) {
        Vec2 corners[4] = {world.apply({p.local.minX(), p.local.minY()}), world.apply({p.local.maxX(), p.local.minY()}),
                           world.apply({p.local.minX(), p.local.maxY()}),
                           world.apply({p.local.maxX(), p.local.maxY()})};
        if (!frame_->isRotated()) {
            Rect uv((fr.minX() + p.source.minX()) / tw, (fr.minY() + p.source.minY()) / th, p.source.size.width / tw,
                    p.source.size.height / th);
            renderer.drawQuad(tex, corners, uv, color, blend_);
            continue;
        }
        // Stored turned clockwise: image pixel (x, y from the top) sits at sheet pixel
        // (H - y, x) from the frame's corner.
        auto uvOf = [&](float x, float yTop) { return Vec2((fr.minX() + H - yTop) / tw, (fr.minY() + x) / th); };
        // The corners run bottom left, bottom right, top left, top right. The bottom ones take the
        // source's maxY because image rows count downwards while the node's y grows upwards.
        Vertex v[4] = {
            {corners[0], uvOf(p.source.minX(), p.source.maxY()), color},
            {corners[1], uvOf(p.source.maxX(), p.source.maxY()), color},
            {corners[2], uvOf(p.source.minX(), p.source.minY()), color},
            {corners[3], uvOf(p.source.maxX(), p.source.minY()), color},
        };
        // Two triangles sharing the diagonal between corners 1 and 2.
        static const int idx[6] = {0, 1, 2, 2, 1, 3};
        renderer.drawTriangles(tex, v, 4, idx, 6, blend_);
    }
}

} // namespace eng
