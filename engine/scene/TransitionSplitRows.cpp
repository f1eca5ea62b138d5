// The change of scene in which rows of the old scene slide apart and rows of the new one slide in.
#include "scene/TransitionSplitRows.h"

#include <cmath>

#include "render/Renderer.h"

namespace eng {
namespace {
// Slow at both ends, fast in the middle (cubic in-out).
float easeInOut(float x) {
    x = std::fmax(0.0f, std::fmin(1.0f, x));
    return x < 0.5f ? 4 * x * x * x : 1 - 4 * (1 - x) * (1 - x) * (1 - x);
}
} // namespace

TransitionSplitRows* TransitionSplitRows::create(float duration, Scene* scene) {
    auto* t = new TransitionSplitRows();
    if (t->initWithDuration(duration, scene)) return autoreleased(t);
    delete t;
    return nullptr;
}

float TransitionSplitRows::rowOffset(int row, float t) const {
    // How far out the bands are: 0 (in place) at the ends, a full width at the middle.
    float apart = t < 0.5f ? easeInOut(t * 2) : 1 - easeInOut(t * 2 - 1);
    float side = (row % 2 == 0) ? 1.0f : -1.0f;
    return side * apart * contentSize_.width;
}

void TransitionSplitRows::updateTransition(float t) {
    bool firstHalf = t < 0.5f;
    if (Scene* out = getOutScene()) out->setVisible(firstHalf && outLook().visible);
    getInScene()->setVisible(!firstHalf && inLook().visible);
}

void TransitionSplitRows::drawScenes(Renderer& renderer, const AffineTransform& world) {
    float t = getProgress();
    Scene* scene = t < 0.5f ? getOutScene() : getInScene();
    if (!scene || !scene->isVisible()) return;
    int rows = getRows();
    float h = contentSize_.height / rows;
    for (int r = 0; r < rows; ++r) {
        float dx = rowOffset(r, t);
        if (std::fabs(dx) >= contentSize_.width) continue; // wholly off screen
        AffineTransform shifted = world * AffineTransform::translation(dx, 0);
        renderer.pushClip(shifted.applyToRect(Rect(0, r * h, contentSize_.width, h)), false);
        scene->visit(renderer, shifted);
        renderer.popClip();
    }
}

} // namespace eng
