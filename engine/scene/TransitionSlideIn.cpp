// The change of scene in which the new scene slides in from an edge and pushes the old one out.
#include "scene/TransitionSlideIn.h"

#include <cmath>

namespace eng {
namespace {
template <class T> T* make(float duration, Scene* scene) {
    auto* t = new T();
    if (t->initWithDuration(duration, scene)) return autoreleased(t);
    delete t;
    return nullptr;
}
} // namespace

TransitionSlideInL* TransitionSlideInL::create(float duration, Scene* scene) {
    return make<TransitionSlideInL>(duration, scene);
}
TransitionSlideInR* TransitionSlideInR::create(float duration, Scene* scene) {
    return make<TransitionSlideInR>(duration, scene);
}
TransitionSlideInB* TransitionSlideInB::create(float duration, Scene* scene) {
    return make<TransitionSlideInB>(duration, scene);
}

Vec2 TransitionSlideIn::inOffset(float t) const {
    t = std::fmax(0.0f, std::fmin(1.0f, t));
    // Ease out: fast at first, settling into place.
    float covered = 1 - (1 - t) * (1 - t);
    return startOffset() * (1 - covered);
}

void TransitionSlideIn::updateTransition(float t) {
    Vec2 offset = inOffset(t);
    getInScene()->setPosition(inLook().position + offset);
    if (Scene* out = getOutScene()) out->setPosition(outLook().position + offset - startOffset());
}

} // namespace eng
