// The change of scene as a card turning about the vertical axis.
#pragma once

#include "scene/TransitionScene.h"

namespace eng {

// First half: the outgoing scene turns edge-on (its width shrinks to nothing about the
// centre); second half: the incoming scene turns in from edge-on to face the viewer.
class TransitionFlipX : public TransitionScene {
public:
    static TransitionFlipX* create(float duration, Scene* scene);

protected:
    void updateTransition(float t) override;
};

} // namespace eng
