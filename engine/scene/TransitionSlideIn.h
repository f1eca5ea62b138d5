// The change of scene in which the new scene slides in from an edge and pushes the old one out.
#pragma once

#include "scene/TransitionScene.h"

namespace eng {

// The incoming scene starts one screen away beyond an edge and slides into place while the
// outgoing scene moves the same way off the opposite edge, slowing down towards the end.
class TransitionSlideIn : public TransitionScene {
public:
    // Where the incoming scene starts, in points relative to its place (e.g. (-width, 0) from
    // the left).
    virtual Vec2 startOffset() const = 0;
    // The incoming scene's offset at progress t (the outgoing scene is one screen further).
    Vec2 inOffset(float t) const;

protected:
    void updateTransition(float t) override;
};

// From the left edge.
class TransitionSlideInL : public TransitionSlideIn {
public:
    static TransitionSlideInL* create(float duration, Scene* scene);
    Vec2 startOffset() const override { return Vec2(-contentSize_.width, 0); }
};

// From the right edge.
class TransitionSlideInR : public TransitionSlideIn {
public:
    static TransitionSlideInR* create(float duration, Scene* scene);
    Vec2 startOffset() const override { return Vec2(contentSize_.width, 0); }
};

// From the bottom edge.
class TransitionSlideInB : public TransitionSlideIn {
public:
    static TransitionSlideInB* create(float duration, Scene* scene);
    Vec2 startOffset() const override { return Vec2(0, -contentSize_.height); }
};

} // namespace eng
