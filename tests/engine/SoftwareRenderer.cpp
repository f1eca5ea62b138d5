// A CPU reference renderer for tests: rasterises triangles into RGBA and records every call.
#include "engine/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>

#include "render/Texture.h"

namespace eng {

// Works as a small software GPU: draw calls arrive as indexed triangles, are logged as expanded
// vertices, then filled pixel by pixel into whichever surface is on top of the target stack. The
// main frame is the bottom of that stack and textures are pushed over it between beginTarget and
// endTarget. The clip stack is shared by all targets and is tested at each covered pixel. World y
// points up while pixel rows are stored top first, so both writing and reading flip the row.
SoftwareRenderer::SoftwareRenderer(int width, int height)
    : width_(width), height_(height), frame_(size_t(width) * size_t(height) * 4, 0) {
    // This entry is never popped, so fill can take targets_.back() without checking for an empty
    // stack. It points at frame_ itself, not at a copy.
    targets_.push_back(Surface{width_, height_, &frame_, nullptr});
}

void SoftwareRenderer::drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                                     int indexCount, BlendMode blend) {
    Call call{texture, {}, blend};
    for (int i = 0; i + 2 < indexCount; i += 3) {
        int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // One bad index drops the whole triangle before it is recorded, so calls() and drawnArea()
        // leave it out too.
        if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
        call.vertices.push_back(vertices[a]);
        call.vertices.push_back(vertices[b]);
        call.vertices.push_back(vertices[c]);
        fill(vertices[a], vertices[b], vertices[c], texture, blend);
    }
    calls_.push_back(std::move(call));
}

bool SoftwareRenderer::clipped(float x, float y) const {
    for (const Clip& c : clips_) {
        bool inside = c.rect.containsPoint(Vec2(x, y));
        // A plain clip rejects points outside its rectangle and an inverted one rejects points
        // inside. A point has to pass every clip on the stack.
        if (inside == c.inverted) return true;
    }
    return false;
}

void SoftwareRenderer::fill(const Vertex& a, const Vertex& b, const Vertex& c, Texture* texture, BlendMode blend) {
    Surface& s = targets_.back();
    const Vec2 p0 = a.position, p1 = b.position, p2 = c.position;
    // Twice the signed area. The sign is kept so that dividing by it gives positive weights inside
    // the triangle for either winding; zero would divide by zero below.
    const float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (area == 0) return;
    int x0 = std::max(0, int(std::floor(std::min({p0.x, p1.x, p2.x}))));
    int x1 = std::min(s.width - 1, int(std::ceil(std::max({p0.x, p1.x, p2.x}))));
    int y0 = std::max(0, int(std::floor(std::min({p0.y, p1.y, p2.y}))));
    int y1 = std::min(s.height - 1, int(std::ceil(std::max({p0.y, p1.y, p2.y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float w0 = ((p1.x - px) * (p2.y - py) - (p2.x - px) * (p1.y - py)) / area;
            float w1 = ((p2.x - px) * (p0.y - py) - (p0.x - px) * (p2.y - py)) / area;
            float w2 = 1 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            if (clipped(px, py)) continue;
            float col[4] = {
                w0 * a.color.r + w1 * b.color.r + w2 * c.color.r, w0 * a.color.g + w1 * b.color.g + w2 * c.color.g,
                w0 * a.color.b + w1 * b.color.b + w2 * c.color.b, w0 * a.color.a + w1 * b.color.a + w2 * c.color.a};
            for (float& v : col) v /= 255.0f;
            if (texture && texture->getPixelWidth() > 0) {
                float u = w0 * a.uv.x + w1 * b.uv.x + w2 * c.uv.x;
                float v = w0 * a.uv.y + w1 * b.uv.y + w2 * c.uv.y;
                // The clamp keeps edge coordinates on the image: with a width of 16, u = 1 gives
                // 16 and is pulled back to texel 15.
                int tx = std::clamp(int(std::floor(u * texture->getPixelWidth())), 0, texture->getPixelWidth() - 1);
                int ty = std::clamp(int(std::floor(v * texture->getPixelHeight())), 0, texture->getPixelHeight() - 1);
                const uint8_t* t = &texture->pixels()[(size_t(ty) * texture->getPixelWidth() + tx) * 4];
                for (int k = 0; k < 4; ++k) col[k] *= float(t[k]) / 255.0f;
            }
            // In a surface 10 pixels high, y = 0 is stored in row 9, the last one.
            uint8_t* d = &(*s.pixels)[(size_t(s.height - 1 - y) * s.width + x) * 4];
            const float sa = col[3];
            for (int k = 0; k < 3; ++k) {
                float dst = float(d[k]) / 255.0f;
                // With source 1.0 at alpha 0.5 over 0.2, normal blending gives 0.6 and additive
                // gives 0.7. Additive sums can pass 1, hence the cap below.
                float out = blend == BlendMode::Additive ? dst + col[k] * sa : col[k] * sa + dst * (1 - sa);
                d[k] = uint8_t(std::lround(std::min(1.0f, out) * 255.0f));
            }
            float da = float(d[3]) / 255.0f;
            float outA = blend == BlendMode::Additive ? std::min(1.0f, da + sa) : sa + da * (1 - sa);
            d[3] = uint8_t(std::lround(outA * 255.0f));
        }
}

void SoftwareRenderer::pushClip(const Rect& worldRect, bool inverted) { clips_.push_back(Clip{worldRect, inverted}); }

void SoftwareRenderer::popClip() {
    if (!clips_.empty()) clips_.pop_back();
}

void SoftwareRenderer::beginTarget(Texture* target, const Color4B& clear) {
    if (!target) return;
    std::vector<uint8_t>& px = target->mutablePixels();
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        px[i] = clear.r, px[i + 1] = clear.g, px[i + 2] = clear.b, px[i + 3] = clear.a;
    }
    targets_.push_back(Surface{target->getPixelWidth(), target->getPixelHeight(), &px, target});
}

void SoftwareRenderer::endTarget() {
    if (targets_.size() <= 1) return;
    // Has to come before the pop, which discards the surface holding the texture pointer.
    if (targets_.back().texture) targets_.back().texture->markDirty();
    targets_.pop_back();
}

void SoftwareRenderer::beginFrame(const Color4B& clear) {
    for (size_t i = 0; i + 3 < frame_.size(); i += 4) {
        frame_[i] = clear.r, frame_[i + 1] = clear.g, frame_[i + 2] = clear.b, frame_[i + 3] = clear.a;
    }
    calls_.clear();
}

bool SoftwareRenderer::readFrame(int& width, int& height, std::string& rgba) {
    width = width_;
    height = height_;
    rgba.assign(frame_.begin(), frame_.end());
    return true;
}

Color4B SoftwareRenderer::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B(0, 0, 0, 0);
    const uint8_t* p = &frame_[(size_t(height_ - 1 - y) * width_ + x) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

double SoftwareRenderer::drawnArea() const {
    double total = 0;
    for (const Call& c : calls_)
        for (size_t i = 0; i + 2 < c.vertices.size(); i += 3) {
            const Vec2 a = c.vertices[i].position, b = c.vertices[i + 1].position, d = c.vertices[i + 2].position;
            // Half the cross product, made positive for either winding. Clips and canvas edges are
            // not taken off.
            total += std::fabs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) * 0.5;
        }
    return total;
}

} // namespace eng
