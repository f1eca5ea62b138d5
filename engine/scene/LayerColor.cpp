// A layer filled with one flat colour and opacity.
#include "scene/LayerColor.h"

#include "core/Director.h"

namespace eng {

// Draws a rectangle of one colour as two untextured triangles that share the diagonal from corner
// 1 to corner 2. Creation ends in the three-argument initWithColor(), which splits the given
// colour into the node's colour and opacity. At draw time the displayed values, already combined
// with the parent's where those cascade, colour the four vertices.
const int LayerColor::kQuadIndices[6] = {0, 1, 2, 1, 3, 2};

LayerColor* LayerColor::create() { return createWithInit<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) {
    auto* l = new LayerColor();
    if (l->initWithColor(color)) return autoreleased(l);
    delete l;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    if (l->initWithColor(color, width, height)) return autoreleased(l);
    delete l;
    return nullptr;
}

// A plain LayerColor is transparent black, like an empty overlay.
bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    const Size& s = Director::shared().getWinSize();
    return initWithColor(color, s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Layer::init() sets the window size, so it has to come before setContentSize() below.
    if (!Layer::init()) return false;
    color_ = Color3B(color.r, color.g, color.b);
    // Set here too, so the displayed values already match before the first visit() works them out.
    displayedColor_ = color_;
    opacity_ = color.a;
    displayedOpacity_ = color.a;
    setContentSize(Size(width, height));
    return true;
}

// The order must fit kQuadIndices: 0, 1, 2 is the lower left triangle and 1, 3, 2 the upper right.
void LayerColor::cornerPositions(const AffineTransform& world, Vec2 out[4]) const {
    float w = contentSize_.width, h = contentSize_.height;
    out[0] = world.apply(Vec2(0, 0));
    out[1] = world.apply(Vec2(w, 0));
    out[2] = world.apply(Vec2(0, h));
    out[3] = world.apply(Vec2(w, h));
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& world) {
    if (displayedOpacity_ == 0 || contentSize_.width <= 0 || contentSize_.height <= 0) return;
    Vec2 p[4];
    cornerPositions(world, p);
    Color4B c(displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_);
    Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = Vertex{p[i], Vec2(), c};
    renderer.drawTriangles(nullptr, v, 4, kQuadIndices, 6, blend_);
}

} // namespace eng
