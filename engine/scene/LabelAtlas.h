// A label drawn from a character map: an image of equal-sized glyph cells from a start character.
#pragma once

#include <string>

#include "scene/Node.h"

namespace eng {

class Texture;

// Character c is cell (c - startChar) of the map, cells counted left to right, then top to
// bottom, each itemWidth x itemHeight pixels (= points). Every byte of the text is one
// character and advances by itemWidth; a character without a cell in the map draws nothing
// but still takes its place. Content size = length x itemWidth by itemHeight.
//
// Anchor (0, 0), as for a plain node: callers that centre the label set the anchor
// themselves. A map image that cannot be read logs one warning; the label then keeps its
// size and draws nothing.
class LabelAtlas : public Node {
public:
    // `charMapFile` is a bare name, found through the resource resolver.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                              int startChar);
    // Uses an image already in memory (retained).
    static LabelAtlas* createWithTexture(const std::string& text, Texture* charMap, int itemWidth, int itemHeight,
                                         int startChar);

    bool init(const std::string& text, Texture* charMap, int itemWidth, int itemHeight, int startChar);
    ~LabelAtlas() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    Texture* getTexture() const { return texture_; }
    // Cells in the map (0 without an image).
    int getCellCount() const;

    void draw(Renderer& renderer, const AffineTransform& world) override;

private:
    std::string text_;
    Texture* texture_ = nullptr;
    int itemWidth_ = 0, itemHeight_ = 0;
    int startChar_ = 0;
};

} // namespace eng
