// The change of scene in which rows of the old scene slide apart and rows of the new one slide in.
#pragma once

#include "scene/TransitionScene.h"

namespace eng {

// The screen is cut into getRows() horizontal bands. First half: the outgoing scene's bands
// slide off sideways, alternately right and left; second half: the incoming scene's bands
// slide back in from the sides, eased at both ends.
class TransitionSplitRows : public TransitionScene {
public:
    static TransitionSplitRows* create(float duration, Scene* scene);

    int getRows() const { return 3; }
    // Sideways offset, in points, of band `row` (0 at the bottom) at progress t; which scene
    // the band belongs to depends on the half.
    float rowOffset(int row, float t) const;

protected:
    void updateTransition(float t) override;
    void drawScenes(Renderer& renderer, const AffineTransform& world) override;
};

} // namespace eng
