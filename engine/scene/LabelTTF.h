// A text label drawn from system or bundled TrueType fonts, with wrapping and alignment.
#pragma once

#include <string>

#include "scene/Node.h"
#include "text/TextLayout.h"

namespace eng {

class Texture;

// The text is rasterised white on transparent and tinted by the label's colour and opacity
// when drawn, so colour changes and fades cost nothing. Anchor (0.5, 0.5).
//
// Content size follows the text: width is the widest line (or the given width), height is
// the number of lines times the line height (or the given height); both in points. Text is
// laid out again only when the string, font, size or dimensions change; the texture is made
// on the next draw (or getTexture()).
//
// Dimensions (w, h): w > 0 wraps lines at w points (0: no wrapping); h > 0 fixes the height
// and places the text block in it by the vertical alignment (0: free height). Text that does
// not fit a fixed height is cut off where it leaves the box. The texture is at most
// kMaxTextureSide pixels on a side (beyond that the text is cut off too; the content size
// still follows the text), so a runaway string cannot exhaust memory.
class LabelTTF : public Node {
public:
    static constexpr int kMaxTextureSide = 4096;

    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize);
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment = TextHAlignment::Center,
                            TextVAlignment vAlignment = TextVAlignment::Top);

    bool init(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
              TextHAlignment hAlignment, TextVAlignment vAlignment);
    ~LabelTTF() override;

    // Malformed UTF-8 is shown as replacement characters.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextHAlignment a);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(TextVAlignment a);
    TextVAlignment getVerticalAlignment() const { return vAlign_; }

    // The lines as laid out now (for tests and the scene listing).
    const TextLayoutResult& getLayout() const { return layout_; }
    // Line height in points of the current font and size.
    float getLineHeight() const { return lineHeight_; }
    // The rasterised text (white, alpha = coverage); null for empty text. Owned by the label.
    Texture* getTexture();

    void draw(Renderer& renderer, const AffineTransform& world) override;

private:
    void relayout();
    void rasterise();

    std::string text_;
    std::string fontName_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    TextLayoutResult layout_;
    float lineHeight_ = 0;
    float blockTop_ = 0; // distance from the top of the box to the first line
    Texture* texture_ = nullptr;
    bool textureDirty_ = true;
};

} // namespace eng
