// The change of scene through a colour: the old scene fades into it, the new one out of it.
#include "scene/TransitionFade.h"

#include <cmath>

#include "scene/LayerColor.h"

namespace eng {

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return create(duration, scene, Color3B::black());
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* t = new TransitionFade();
    if (t->initWithDuration(duration, scene, color)) return autoreleased(t);
    delete t;
    return nullptr;
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    if (!TransitionScene::initWithDuration(duration, scene)) return false;
    color_ = color;
    overlay_ = LayerColor::create(Color4B(color.r, color.g, color.b, 0));
    if (!overlay_) return false;
    addChild(overlay_, 1);
    return true;
}

void TransitionFade::updateTransition(float t) {
    bool firstHalf = t < 0.5f;
    if (Scene* out = getOutScene()) out->setVisible(firstHalf && outLook().visible);
    getInScene()->setVisible(!firstHalf && inLook().visible);
    // Opaque at the middle, clear at both ends.
    float cover = firstHalf ? t * 2 : (1 - t) * 2;
    overlay_->setOpacity(static_cast<uint8_t>(std::lround(255 * std::fmax(0.0f, std::fmin(1.0f, cover)))));
}

} // namespace eng
