// The change of scene as a card turning about the vertical axis.
#include "scene/TransitionFlipX.h"

#include <cmath>

namespace eng {

TransitionFlipX* TransitionFlipX::create(float duration, Scene* scene) {
    auto* t = new TransitionFlipX();
    if (t->initWithDuration(duration, scene)) return autoreleased(t);
    delete t;
    return nullptr;
}

void TransitionFlipX::updateTransition(float t) {
    // The card turns half a revolution; seen from the front, its width goes as |cos(angle)|.
    float width = std::fabs(std::cos(t * kPi));
    bool firstHalf = t < 0.5f;
    if (Scene* out = getOutScene()) {
        out->setVisible(firstHalf && outLook().visible);
        out->setScaleX(outLook().scaleX * width);
    }
    Scene* in = getInScene();
    in->setVisible(!firstHalf && inLook().visible);
    in->setScaleX(inLook().scaleX * width);
}

} // namespace eng
