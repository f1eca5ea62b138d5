// The change of scene through a colour: the old scene fades into it, the new one out of it.
#pragma once

#include "scene/TransitionScene.h"

namespace eng {

class LayerColor;

// First half: the outgoing scene under a colour layer growing opaque; second half: the
// incoming scene under the same layer fading away. Black unless a colour is given.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene);
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    bool initWithDuration(float duration, Scene* scene, const Color3B& color);

    const Color3B& getFadeColor() const { return color_; }
    // The colour layer drawn over the scenes (a child of the transition).
    LayerColor* getOverlay() const { return overlay_; }

protected:
    void updateTransition(float t) override;

private:
    Color3B color_ = Color3B::black();
    LayerColor* overlay_ = nullptr; // owned as a child
};

} // namespace eng
