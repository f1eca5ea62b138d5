// The narrow drawing interface every drawable node uses; one SDL implementation backs it.
#include "render/Renderer.h"

namespace eng {
namespace {
Renderer* g_current = nullptr;
}

Renderer* Renderer::current() { return g_current; }
void Renderer::setCurrent(Renderer* renderer) { g_current = renderer; }

void Renderer::drawQuad(Texture* texture, const Vec2 corners[4], const Rect& uv, const Color4B& color,
                        BlendMode blend) {
    Vertex v[4] = {
        {corners[0], {uv.minX(), uv.maxY()}, color},
        {corners[1], {uv.maxX(), uv.maxY()}, color},
        {corners[2], {uv.minX(), uv.minY()}, color},
        {corners[3], {uv.maxX(), uv.minY()}, color},
    };
    static const int idx[6] = {0, 1, 2, 2, 1, 3};
    drawTriangles(texture, v, 4, idx, 6, blend);
}

} // namespace eng
