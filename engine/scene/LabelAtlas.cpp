// A label drawn from a character map: an image of equal-sized glyph cells from a start character.
#include "scene/LabelAtlas.h"

#include <vector>

#include "base/Log.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "text/ResourceResolver.h"

namespace eng {

// Lays out a string on a fixed grid and draws each byte as one textured quad cut from the map
// image. The text length and cell size alone give the content size, so a label without an image
// still measures correctly. Quads are rebuilt from the current text on every draw, so changing the
// string leaves no cached geometry to refresh.
LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                               int startChar) {
    std::string path = ResourceResolver::resolve(charMapFile);
    Texture* map = path.empty() ? nullptr : Texture::createFromFile(path);
    if (!map) logWarnOnce("charmap:" + charMapFile, "label: character map '" + charMapFile + "' not found");
    return createWithTexture(text, map, itemWidth, itemHeight, startChar);
}

LabelAtlas* LabelAtlas::createWithTexture(const std::string& text, Texture* charMap, int itemWidth, int itemHeight,
                                          int startChar) {
    return createWithInit<LabelAtlas>(text, charMap, itemWidth, itemHeight, startChar);
}

bool LabelAtlas::init(const std::string& text, Texture* charMap, int itemWidth, int itemHeight, int startChar) {
    // Positive cell sizes are a precondition for getCellCount() and draw(), which divide by them.
    if (!Node::init() || itemWidth <= 0 || itemHeight <= 0) return false;
    texture_ = charMap;
    safeRetain(texture_);
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    startChar_ = startChar;
    text_ = text;
    setContentSize(Size(float(text_.size()) * float(itemWidth_), float(itemHeight_)));
    return true;
}

LabelAtlas::~LabelAtlas() { safeRelease(texture_); }

void LabelAtlas::setString(const std::string& text) {
    text_ = text;
    setContentSize(Size(float(text_.size()) * float(itemWidth_), float(itemHeight_)));
}

int LabelAtlas::getCellCount() const {
    if (!texture_) return 0;
    // Integer division drops partial cells at the right and bottom edges: a 100 x 40 map of 16 x
    // 16 cells has 6 x 2 = 12.
    return (texture_->getPixelWidth() / itemWidth_) * (texture_->getPixelHeight() / itemHeight_);
}

void LabelAtlas::draw(Renderer& renderer, const AffineTransform& world) {
    if (!texture_ || text_.empty()) return;
    const int columns = texture_->getPixelWidth() / itemWidth_;
    const int cells = getCellCount();
    // Also guards the % and / by columns below, which is 0 when the map is narrower than one cell.
    if (cells <= 0) return;
    const float tw = float(texture_->getPixelWidth()), th = float(texture_->getPixelHeight());
    const Color4B color(displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_);
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    vertices.reserve(text_.size() * 4);
    indices.reserve(text_.size() * 6);
    const float w = float(itemWidth_), h = float(itemHeight_);
    for (size_t i = 0; i < text_.size(); ++i) {
        // Without the unsigned cast, bytes above 127 would turn negative where char is signed.
        // With startChar_ 32, 'A' (65) is cell 33.
        int cell = int(static_cast<unsigned char>(text_[i])) - startChar_;
        if (cell < 0 || cell >= cells) continue;
        // With 16 columns, cell 33 is column 1, row 2.
        const float u0 = float(cell % columns) * w / tw, u1 = u0 + w / tw;
        const float v0 = float(cell / columns) * h / th, v1 = v0 + h / th;
        const float x = float(i) * w;
        // Skipped characters add no vertices, so the base comes from the vertex count, not from i
        // * 4.
        const int base = int(vertices.size());
        // Node y points up while v runs down the image, so the lower corners take v1.
        vertices.push_back({world.apply({x, 0}), {u0, v1}, color});
        vertices.push_back({world.apply({x + w, 0}), {u1, v1}, color});
        vertices.push_back({world.apply({x, h}), {u0, v0}, color});
        vertices.push_back({world.apply({x + w, h}), {u1, v0}, color});
        for (int k : {0, 1, 2, 2, 1, 3}) indices.push_back(base + k);
    }
    if (!indices.empty())
        renderer.drawTriangles(texture_, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()),
                               BlendMode::Normal);
}

} // namespace eng
