// A text label drawn from system or bundled TrueType fonts, with wrapping and alignment.
#include "scene/LabelTTF.h"

#include <algorithm>
#include <cmath>

#include "render/Renderer.h"
#include "render/Texture.h"
#include "text/FontLibrary.h"
#include "text/Utf8.h"

namespace eng {

// Measures text as soon as a property changes but rasterises it only when the texture is next
// needed. The setters skip unchanged values and otherwise go through relayout(), which updates the
// line layout and content size and marks the texture stale. draw() fetches the texture through
// getTexture(), which calls rasterise() first if it is stale. Both steps look up the font chain
// from the same name, text and rounded size, so the glyphs drawn match the widths measured.
LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, fontName, fontSize, Size(), TextHAlignment::Left, TextVAlignment::Top);
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                           TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return createWithInit<LabelTTF>(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
}

bool LabelTTF::init(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                    TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Stored already repaired, so setString() compares like with like and getString() returns the
    // repaired text.
    text_ = utf8::repaired(text);
    fontName_ = fontName;
    fontSize_ = fontSize;
    // Negative sizes become 0, which means no wrapping or free height.
    dimensions_ = Size(std::max(0.0f, dimensions.width), std::max(0.0f, dimensions.height));
    hAlign_ = hAlignment;
    vAlign_ = vAlignment;
    relayout();
    return true;
}

LabelTTF::~LabelTTF() { safeRelease(texture_); }

void LabelTTF::setString(const std::string& text) {
    std::string t = utf8::repaired(text);
    if (t == text_) return;
    text_ = std::move(t);
    relayout();
}

void LabelTTF::setFontName(const std::string& fontName) {
    if (fontName == fontName_) return;
    fontName_ = fontName;
    relayout();
}

void LabelTTF::setFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    relayout();
}

void LabelTTF::setDimensions(const Size& dimensions) {
    Size d(std::max(0.0f, dimensions.width), std::max(0.0f, dimensions.height));
    if (d == dimensions_) return;
    dimensions_ = d;
    relayout();
}

void LabelTTF::setHorizontalAlignment(TextHAlignment a) {
    if (a == hAlign_) return;
    hAlign_ = a;
    relayout();
}

void LabelTTF::setVerticalAlignment(TextVAlignment a) {
    if (a == vAlign_) return;
    vAlign_ = a;
    relayout();
}

void LabelTTF::relayout() {
    FontLibrary& fonts = FontLibrary::shared();
    // The size is rounded to a whole number, halves away from zero: 12.5 asks for 13. rasterise()
    // must round the same way.
    FontChain chain = fonts.chainFor(fontName_, text_, int(std::lround(fontSize_)));
    lineHeight_ = float(fonts.metrics(chain).lineHeight);
    layout_ = TextLayout::layout(text_, dimensions_.width, lineHeight_, hAlign_,
                                 [&](const std::string& s) { return s.empty() ? 0.0f : fonts.measure(chain, s); });
    // Rounded up so a fractional widest line keeps its last pixel column: 40.2 becomes 41.
    Size size(dimensions_.width > 0 ? dimensions_.width : std::ceil(layout_.width),
              dimensions_.height > 0 ? dimensions_.height : layout_.height);
    blockTop_ = 0;
    if (dimensions_.height > 0) {
        // Negative when the text is taller than the box. With height 50 and text 80, centring
        // starts the block at -15 and bottom alignment at -30, so the first lines are cut off; top
        // alignment cuts the last ones.
        float room = dimensions_.height - layout_.height;
        if (vAlign_ == TextVAlignment::Center) blockTop_ = std::floor(room * 0.5f);
        if (vAlign_ == TextVAlignment::Bottom) blockTop_ = room;
    }
    setContentSize(size);
    // Only marked here, so several setters in a row cost one rasterising.
    textureDirty_ = true;
}

void LabelTTF::rasterise() {
    // Cleared before the early return, so an empty label is not tried again on every draw.
    textureDirty_ = false;
    safeRelease(texture_);
    int w = int(std::min(std::ceil(contentSize_.width), float(kMaxTextureSide)));
    int h = int(std::min(std::ceil(contentSize_.height), float(kMaxTextureSide)));
    if (layout_.lines.empty() || w <= 0 || h <= 0) return;
    // White everywhere so filtering at glyph edges never pulls in a dark fringe.
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 255);
    // Only the alpha bytes are zeroed; the colour stays white.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0;
    FontLibrary& fonts = FontLibrary::shared();
    FontChain chain = fonts.chainFor(fontName_, text_, int(std::lround(fontSize_)));
    for (size_t i = 0; i < layout_.lines.size(); ++i) {
        const TextLine& line = layout_.lines[i];
        if (line.text.empty()) continue;
        int x = int(std::floor(line.x));
        int y = int(std::floor(blockTop_ + float(i) * lineHeight_));
        fonts.drawLine(chain, line.text, rgba, w, h, x, y);
    }
    texture_ = Texture::createFromPixels(w, h, std::move(rgba));
    if (texture_) {
        // The label's own reference, released by the next rasterise() or the destructor.
        texture_->retain();
        texture_->setSourceName("label");
    }
}

Texture* LabelTTF::getTexture() {
    if (textureDirty_) rasterise();
    return texture_;
}

void LabelTTF::draw(Renderer& renderer, const AffineTransform& world) {
    Texture* tex = getTexture();
    if (!tex) return;
    // The texture's top row is the top of the box (it may be cut short below, see kMaxTextureSide).
    const float w = float(tex->getPixelWidth());
    // Uses the texture's real height, so capped text is not stretched: content 5000 high with a
    // 4096 texture puts the bottom at 904.
    const float top = contentSize_.height, bottom = top - float(tex->getPixelHeight());
    const Vec2 corners[4] = {world.apply({0, bottom}), world.apply({w, bottom}), world.apply({0, top}),
                             world.apply({w, top})};
    const Color3B& c = displayedColor_;
    renderer.drawQuad(tex, corners, Rect(0, 0, 1, 1), Color4B(c.r, c.g, c.b, displayedOpacity_), BlendMode::Normal);
}

} // namespace eng
