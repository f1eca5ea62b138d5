// An off-screen image that nodes are drawn into; saved as PNG, or shown through a sprite.
#include "scene/RenderTexture.h"

#include <algorithm>
#include <cstring>

#include "base/Log.h"
#include "render/ImageWriter.h"
#include "render/Renderer.h"
#include "render/SdlRenderer.h"
#include "render/Texture.h"
#include "scene/Sprite.h"

namespace eng {

namespace {
// Clamps before scaling, so out-of-range input saturates, and adds 0.5 so the cast rounds to
// nearest: 0.5 gives 127.5 + 0.5 = 128. NaN fails the comparison in std::min and comes out as 255.
uint8_t unitToByte(float v) { return uint8_t(std::max(0.0f, std::min(1.0f, v)) * 255.0f + 0.5f); }

// Turns the rows of a width x height RGBA image over in place.
void reverseRows(std::vector<uint8_t>& px, int width, int height) {
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Stops at half the height, since going further would swap the rows back. With 5 rows it swaps
    // 0 with 4 and 1 with 3, and the middle row stays put.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &px[size_t(y) * row];
        uint8_t* b = &px[size_t(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}
} // namespace

RenderTexture* RenderTexture::create(int width, int height) {
    // At the upper limit the RGBA buffer takes 8192 * 8192 * 4 bytes, which is 256 MiB.
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        logError("render texture: bad size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    auto* rt = new RenderTexture();
    if (!rt->initWithSize(width, height)) {
        delete rt;
        return nullptr;
    }
    rt->autorelease();
    return rt;
}

bool RenderTexture::initWithSize(int width, int height) {
    if (!Node::init()) return false;
    // Starts as transparent black, all four channels being zero.
    Texture* t = Texture::createFromPixels(width, height, std::vector<uint8_t>(size_t(width) * height * 4, 0));
    if (!t) return false;
    texture_ = t;
    texture_->retain();
    sprite_ = Sprite::createWithTexture(texture_);
    sprite_->retain();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Size(float(width), float(height)));
    return true;
}

RenderTexture::~RenderTexture() {
    // Must come before the releases, because end() still flips the rows of texture_.
    if (active_) end();
    safeRelease(sprite_);
    safeRelease(texture_);
}

int RenderTexture::getPixelWidth() const { return texture_->getPixelWidth(); }
int RenderTexture::getPixelHeight() const { return texture_->getPixelHeight(); }

// Switches between the stored order (bottom row first) and the upright order used while drawing.
// Two calls restore the pixels; each marks the texture dirty.
void RenderTexture::flipRows() {
    reverseRows(texture_->mutablePixels(), texture_->getPixelWidth(), texture_->getPixelHeight());
    texture_->markDirty();
}

// Shared by both begin calls; a null `clear` keeps the earlier contents. If drawing is already
// open, the current renderer is returned and `clear` has no effect.
Renderer* RenderTexture::open(const Color4B* clear) {
    if (active_) {
        logWarn("render texture: begin() while already drawing into it");
        return active_;
    }
    Renderer* r = Renderer::current();
    if (!r) {
        // With no current renderer, a private headless one does the drawing. own_ keeps it alive
        // until end().
        own_ = SdlRenderer::createHeadless(1, 1, Size(1, 1));
        r = own_.get();
    }
    if (!r) {
        logError("render texture: no renderer to draw with");
        return nullptr;
    }
    active_ = r;
    // No flip is needed here because the old contents are discarded. Either way the target is
    // upright until end() flips it.
    if (clear) {
        r->beginTarget(texture_, *clear);
    } else {
        flipRows(); // the renderer works on upright pixels
        r->beginTargetKeepingContents(texture_);
    }
    return r;
}

Renderer* RenderTexture::begin() { return open(nullptr); }

Renderer* RenderTexture::beginWithClear(float r, float g, float b, float a) {
    Color4B c(unitToByte(r), unitToByte(g), unitToByte(b), unitToByte(a));
    return open(&c);
}

void RenderTexture::end() {
    if (!active_) {
        logWarn("render texture: end() without begin()");
        return;
    }
    // The target is closed first, while the renderer still exists: active_ may point into own_,
    // which is reset below. Only then are the finished rows put back in stored order.
    active_->endTarget();
    active_ = nullptr;
    own_.reset();
    flipRows();
}

void RenderTexture::renderNode(Node* node, const AffineTransform& parentTransform) {
    Renderer* r = begin();
    if (!r) return;
    if (node) node->visit(*r, parentTransform);
    end();
}

// Fills the pixels directly, without a renderer. Row order doesn't matter as all pixels get the
// same value.
void RenderTexture::clear(float r, float g, float b, float a) {
    uint8_t c[4] = {unitToByte(r), unitToByte(g), unitToByte(b), unitToByte(a)};
    std::vector<uint8_t>& px = texture_->mutablePixels();
    for (size_t i = 0; i < px.size(); i += 4) std::memcpy(&px[i], c, 4);
    texture_->markDirty();
}

std::string RenderTexture::uprightPixels() const {
    const std::vector<uint8_t>& px = texture_->pixels();
    size_t row = size_t(texture_->getPixelWidth()) * 4;
    int h = texture_->getPixelHeight();
    std::string out(px.size(), '\0');
    // Output row y comes from stored row h - 1 - y, so with h = 3 row 0 is read from row 2.
    for (int y = 0; y < h; ++y) std::memcpy(&out[size_t(y) * row], &px[size_t(h - 1 - y) * row], row);
    return out;
}

bool RenderTexture::saveToFile(const std::string& fullPath) const {
    // Turned upright in place for the encoder and back again after, rather than copied: a
    // screen-sized capture is saved when memory is at its fullest. The pixels end as they
    // were, so no renderer uploads them again.
    std::vector<uint8_t>& px = texture_->mutablePixels();
    const int w = texture_->getPixelWidth(), h = texture_->getPixelHeight();
    reverseRows(px, w, h);
    // The result is held rather than returned at once, so the rows are turned back even when
    // writing fails.
    const bool saved = ImageWriter::savePng(fullPath, w, h, px.data());
    reverseRows(px, w, h);
    return saved;
}

// Texture coordinates always span 0..1, so a changed content size stretches the image.
void RenderTexture::draw(Renderer& renderer, const AffineTransform& world) {
    float w = contentSize_.width, h = contentSize_.height;
    const Color3B& c = getDisplayedColor();
    Color4B color(c.r, c.g, c.b, getDisplayedOpacity());
    // Rows are stored bottom first, so the top texel row is the image's bottom edge.
    Vertex v[4] = {
        {world.apply({0, 0}), {0, 0}, color},
        {world.apply({w, 0}), {1, 0}, color},
        {world.apply({0, h}), {0, 1}, color},
        {world.apply({w, h}), {1, 1}, color},
    };
    // Two triangles sharing the edge from bottom right (1) to top left (2).
    static const int idx[6] = {0, 1, 2, 2, 1, 3};
    renderer.drawTriangles(texture_, v, 4, idx, 6, BlendMode::Normal);
}

} // namespace eng
