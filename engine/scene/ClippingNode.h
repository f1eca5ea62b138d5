// Clips its children to a rectangle: a stencil node's bounds or a given rectangle, or outside it.
#pragma once

#include "scene/Node.h"

namespace eng {

// The stencil is positioned in this node's space like a child, but is not drawn; its world
// bounding box is the clip. Without a stencil, a clip rectangle (in this node's space) may be
// given instead. With neither, nothing is drawn (inverted: everything is). Inverted clipping
// draws the children only outside the rectangle. The clip is the rectangle's bounding box in
// world space, so a turned clipping node clips to the upright box around its stencil. The alpha
// threshold is kept for callers but has no effect on rectangular stencils.
class ClippingNode : public Node {
public:
    static ClippingNode* create();
    // Retains the stencil.
    static ClippingNode* create(Node* stencil);
    ~ClippingNode() override;

    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_; }
    void setClipRect(const Rect& localRect);
    void clearClipRect() { hasRect_ = false; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }
    void setAlphaThreshold(float t) { alphaThreshold_ = t; }
    float getAlphaThreshold() const { return alphaThreshold_; }
    // The clip in world points, false when there is none.
    bool worldClipRect(const AffineTransform& world, Rect& out) const;

    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

private:
    Node* stencil_ = nullptr;
    Rect rect_;
    bool hasRect_ = false;
    bool inverted_ = false;
    float alphaThreshold_ = 1;
};

} // namespace eng
