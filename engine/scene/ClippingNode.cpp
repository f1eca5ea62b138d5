// Clips its children to a rectangle: a stencil node's bounds or a given rectangle, or outside it.
#include "scene/ClippingNode.h"

#include "render/Renderer.h"

namespace eng {

// Brackets the drawing of a node's subtree between a pushed and a popped clip rectangle, worked
// out afresh on each visit from the stencil or the given rectangle. The stencil is held by a
// retained pointer outside the child list, so the enter and exit calls are passed on to it by
// hand.
ClippingNode* ClippingNode::create() { return createWithInit<ClippingNode>(); }

ClippingNode* ClippingNode::create(Node* stencil) {
    ClippingNode* c = create();
    if (c) c->setStencil(stencil);
    return c;
}

ClippingNode::~ClippingNode() { safeRelease(stencil_); }

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    // Retained before the old stencil is released, so the new one survives even if the old one
    // held its last reference.
    safeRetain(stencil);
    // A running node has already had its own enter calls, so a stencil swapped now gets the
    // matching exit or enter calls here.
    if (stencil_ && running_) {
        stencil_->onExitTransitionDidStart();
        stencil_->onExit();
    }
    safeRelease(stencil_);
    stencil_ = stencil;
    if (stencil_ && running_) {
        stencil_->onEnter();
        stencil_->onEnterTransitionDidFinish();
    }
}

void ClippingNode::setClipRect(const Rect& localRect) {
    rect_ = localRect;
    hasRect_ = true;
}

bool ClippingNode::worldClipRect(const AffineTransform& world, Rect& out) const {
    // A stencil takes precedence over a rectangle, and a hidden one counts as no clip, without
    // falling back to the rectangle.
    if (stencil_) {
        if (!stencil_->isVisible()) return false;
        const Size& s = stencil_->getContentSize();
        out = (world * stencil_->getNodeToParentTransform()).applyToRect(Rect(0, 0, s.width, s.height));
        return true;
    }
    if (hasRect_) {
        out = world.applyToRect(rect_);
        return true;
    }
    return false;
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!visible_) return;
    Rect clip;
    if (!worldClipRect(parentTransform * getNodeToParentTransform(), clip)) {
        if (inverted_) Node::visit(renderer, parentTransform);
        return;
    }
    renderer.pushClip(clip, inverted_);
    Node::visit(renderer, parentTransform);
    renderer.popClip();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    // On the way out the stencil goes first, the reverse of entering.
    if (stencil_) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

} // namespace eng
