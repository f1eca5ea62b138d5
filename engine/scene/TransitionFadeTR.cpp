// The change of scene in which the old scene vanishes tile by tile towards a corner.
#include "scene/TransitionFadeTR.h"

#include <algorithm>
#include <cmath>

#include "render/Renderer.h"

namespace eng {
namespace {
constexpr float kTileSide = 64; // points
}

TransitionFadeTR* TransitionFadeTR::create(float duration, Scene* scene) {
    auto* t = new TransitionFadeTR();
    if (t->initWithDuration(duration, scene)) return autoreleased(t);
    delete t;
    return nullptr;
}

TransitionFadeBL* TransitionFadeBL::create(float duration, Scene* scene) {
    auto* t = new TransitionFadeBL();
    if (t->initWithDuration(duration, scene)) return autoreleased(t);
    delete t;
    return nullptr;
}

bool TransitionFadeTR::initWithDuration(float duration, Scene* scene) {
    if (!TransitionScene::initWithDuration(duration, scene)) return false;
    cols_ = std::max(1, static_cast<int>(std::lround(contentSize_.width / kTileSide)));
    rows_ = std::max(1, static_cast<int>(std::lround(contentSize_.height / kTileSide)));
    // The outgoing scene is the one being cut away, so it lies on top.
    setInSceneOnTop(false);
    return true;
}

bool TransitionFadeTR::isTileGone(int column, int row, float t) const {
    if (!startsBottomLeft()) {
        column = cols_ - 1 - column;
        row = rows_ - 1 - row;
    }
    // The wave front crosses cols + rows - 1 diagonals; the last one goes at t = 1.
    float front = t * static_cast<float>(cols_ + rows_ - 1);
    return static_cast<float>(column + row + 1) <= front + 1e-4f;
}

void TransitionFadeTR::drawScenes(Renderer& renderer, const AffineTransform& world) {
    if (Scene* in = getInScene()) in->visit(renderer, world);
    Scene* out = getOutScene();
    if (!out || !out->isVisible()) return;
    float t = getProgress();
    float tw = contentSize_.width / cols_, th = contentSize_.height / rows_;
    // In each row the tiles left form one run of columns [first, last); neighbouring rows
    // with the same run share one clipped drawing.
    auto runOf = [&](int row, int& first, int& last) {
        first = cols_;
        last = 0;
        for (int c = 0; c < cols_; ++c)
            if (!isTileGone(c, row, t)) {
                first = std::min(first, c);
                last = std::max(last, c + 1);
            }
    };
    int row = 0;
    while (row < rows_) {
        int first, last;
        runOf(row, first, last);
        int end = row + 1;
        for (; end < rows_; ++end) {
            int f, l;
            runOf(end, f, l);
            if (f != first || l != last) break;
        }
        if (first < last) {
            Rect local(first * tw, row * th, (last - first) * tw, (end - row) * th);
            renderer.pushClip(world.applyToRect(local), false);
            out->visit(renderer, world);
            renderer.popClip();
        }
        row = end;
    }
}

} // namespace eng
