// The scene-graph node: transform, z-order, tag, colour, children, lifecycle, actions and timers.
#include "scene/Node.h"

#include <algorithm>

#include "action/Action.h"
#include "action/ActionManager.h"
#include "core/Scheduler.h"
#include "core/Touch.h"

namespace eng {
namespace {
// Implements a tree of reference-counted nodes in which a parent retains its children and a
// child's parent_ is a plain back pointer. Adding to or removing from a running node drives the
// enter and exit callbacks, which resume or pause that node's timers and actions in the shared
// Scheduler and ActionManager. Geometry setters only mark the cached transform dirty, and
// getNodeToParentTransform rebuilds it on demand. Each frame visit settles displayed colours,
// sorts the children if needed and draws, parents handing their results down. The counter below
// stamps every insertion or reorder, so equal z-orders keep a definite order.
unsigned long g_arrival = 0;
}

Node::Node() = default;

Node* Node::create() { return createWithInit<Node>(); }

bool Node::init() { return true; }

// Timers and actions go first because they are registered under this pointer, and the update
// callback captures it. Children get no exit or cleanup calls here. One that somebody else retains
// lives on with a null parent_.
Node::~Node() {
    ActionManager::shared().removeAllActionsFromTarget(this);
    Scheduler::shared().unscheduleAllForTarget(this);
    for (Node* c : children_) {
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
    if (userObject_) userObject_->release();
}

void Node::setPosition(const Vec2& p) {
    position_ = p;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& a) {
    anchor_ = a;
    markTransformDirty();
}

// The size takes part in the transform because the anchor is a fraction of it: anchor 0.5 on a
// width of 100 pivots at 50 points.
void Node::setContentSize(const Size& s) {
    contentSize_ = s;
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    markTransformDirty();
}

void Node::setScaleX(float s) {
    scaleX_ = s;
    markTransformDirty();
}

void Node::setScaleY(float s) {
    scaleY_ = s;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    markTransformDirty();
}

void Node::setRotationY(float degrees) {
    rotationY_ = degrees;
    markTransformDirty();
}

// The null tests are needed here because the child is read before the three-argument overload can
// check it. Both short forms end in that virtual overload, so a subclass that overrides it sees
// every add.
void Node::addChild(Node* child) { addChild(child, child ? child->zOrder_ : 0, child ? child->tag_ : kTagInvalid); }
void Node::addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->tag_ : kTagInvalid); }

void Node::addChild(Node* child, int zOrder, int tag) {
    // A child that already has a parent is ignored, not moved; remove it from the old parent
    // first.
    if (!child || child == this || child->parent_) return;
    child->retain();
    child->zOrder_ = zOrder;
    child->tag_ = tag;
    child->parent_ = this;
    child->orderOfArrival_ = ++g_arrival;
    children_.push_back(child);
    reorderDirty_ = true;
    childrenOrderChanged();
    // Enter callbacks come last, when the child is linked and listed, so its onEnter can already
    // use its parent and siblings.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // Ours while it exits: its onExit may remove it again, dropping the tree's reference.
    child->retain();
    // The child exits while still linked, so its callbacks can reach this node through parent_.
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the child's timers and actions stay registered, paused by onExit, and resume
    // when it enters again.
    if (cleanup) child->cleanup();
    // Find again: onExit may have changed the list.
    it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        child->parent_ = nullptr;
        children_.erase(it);
        child->release();
    }
    childrenOrderChanged();
    // Drops the temporary reference from above, which may destroy the child, so nothing may touch
    // it afterwards.
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    std::vector<Node*> old;
    // The list is emptied before any callback runs. A removeChild made from a child's onExit then
    // finds nothing and returns, and a child added meanwhile lands in the new list and stays.
    old.swap(children_);
    for (Node* c : old) {
        if (running_) {
            c->onExitTransitionDidStart();
            c->onExit();
        }
        if (cleanup) c->cleanup();
        c->parent_ = nullptr;
        c->release();
    }
    childrenOrderChanged();
}

void Node::removeFromParent(bool cleanup) {
    // The parent's reference may be the last one, so a caller must not use this node afterwards
    // unless it holds its own.
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    // A fresh stamp is given even when the z-order is unchanged, so the child moves behind the
    // others in arrival order and draws after its equals.
    child->orderOfArrival_ = ++g_arrival;
    child->zOrder_ = zOrder;
    reorderDirty_ = true;
    childrenOrderChanged();
}

void Node::setZOrder(int z) {
    // With a parent the change must go through reorderChild, or the list would not be marked for
    // sorting. Without one the value waits for addChild(child), which reads it.
    if (parent_) parent_->reorderChild(this, z);
    else zOrder_ = z;
}

void Node::sortAllChildren() {
    if (!reorderDirty_) return;
    // Children with z 0, -1, 0 that arrived as 1, 2, 3 end up in the order 2, 1, 3.
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->zOrder_ != b->zOrder_ ? a->zOrder_ < b->zOrder_ : a->orderOfArrival_ < b->orderOfArrival_;
    });
    reorderDirty_ = false;
}

AffineTransform Node::getNodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    Vec2 ap = getAnchorPointInPoints();
    float x = position_.x, y = position_.y;
    // Adding the anchor offset cancels the subtraction made below. With position x 10 and anchor
    // offset 50, x becomes 60 and tx comes out as 60 - 50 = 10 when unscaled and unrotated.
    if (ignoreAnchor_) {
        x += ap.x;
        y += ap.y;
    }
    float r = degToRad(rotation_);
    float cr = std::cos(r), sr = std::sin(r);
    // Turning about the vertical axis, seen from the front, scales x by cos(angle).
    float sx = scaleX_ * (rotationY_ == 0 ? 1.0f : std::cos(degToRad(rotationY_)));
    float sy = scaleY_;
    AffineTransform t;
    // The minus sign on b makes positive angles clockwise with y up: at 90 degrees the point (1,
    // 0) maps to (0, -1).
    t.a = cr * sx;
    t.b = -sr * sx;
    t.c = sr * sy;
    t.d = cr * sy;
    // Move the anchor to the origin first, then rotate/scale, then place at the position.
    t.tx = x - (t.a * ap.x + t.c * ap.y);
    t.ty = y - (t.b * ap.x + t.d * ap.y);
    transform_ = t;
    transformDirty_ = false;
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor multiplies on the left, so the node's own transform is applied first and the
    // root's last. The product is not cached, so every call walks up the tree.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }
Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Rect Node::boundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Rect Node::worldBoundingBox() const {
    return getNodeToWorldTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

void Node::onEnter() {
    // Set before the children enter, so that a child added from one of their callbacks is entered
    // by addChild.
    running_ = true;
    resumeSchedulerAndActions();
    // Copy: a child's onEnter may add or remove siblings.
    std::vector<Node*> kids = children_;
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        // The parent test skips a child removed by a sibling, and the running test skips one that
        // addChild has already entered, which would otherwise enter twice.
        if (c->parent_ == this && !c->running_) c->onEnter();
        c->release();
    }
}

void Node::onEnterTransitionDidFinish() {
    std::vector<Node*> kids = children_;
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
        c->release();
    }
}

void Node::onExitTransitionDidStart() {
    std::vector<Node*> kids = children_;
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        if (c->parent_ == this) c->onExitTransitionDidStart();
        c->release();
    }
}

void Node::onExit() {
    std::vector<Node*> kids = children_;
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        if (c->parent_ == this && c->running_) c->onExit();
        c->release();
    }
    // Runs after the children have exited, mirroring onEnter, and touches only this node's own
    // timers and actions.
    pauseSchedulerAndActions();
    running_ = false;
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    unscheduleUpdate();
    std::vector<Node*> kids = children_;
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        c->cleanup();
        c->release();
    }
}

Action* Node::runAction(Action* action) {
    // Added paused when the node is not running; onEnter resumes it.
    ActionManager::shared().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { ActionManager::shared().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { ActionManager::shared().removeAction(action); }
void Node::stopActionByTag(int tag) { ActionManager::shared().removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return ActionManager::shared().getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return ActionManager::shared().numberOfRunningActionsInTarget(this); }

void Node::scheduleUpdate(int priority) {
    // The callback holds a bare this pointer, so it must be unscheduled before the node dies,
    // which the destructor sees to.
    Scheduler::shared().scheduleUpdate(this, priority, !running_, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { Scheduler::shared().unscheduleUpdate(this); }

void Node::schedule(const TimerCallback& callback, const std::string& key, float interval, unsigned repeat,
                    float delay) {
    Scheduler::shared().schedule(this, key, callback, interval, repeat, delay, !running_);
}

void Node::unschedule(const std::string& key) { Scheduler::shared().unschedule(this, key); }
bool Node::isScheduled(const std::string& key) const {
    return Scheduler::shared().isScheduled(const_cast<Node*>(this), key);
}
void Node::unscheduleAllSelectors() {
    // Keeps the per-frame update; unscheduleUpdate() removes that.
    bool paused = Scheduler::shared().isTargetPaused(this);
    Scheduler::shared().unscheduleAllForTarget(this);
    // The paused state was read before the removal and is put back here, so timers added later to
    // a paused node do not start running.
    if (paused) Scheduler::shared().pauseTarget(this);
}

void Node::pauseSchedulerAndActions() {
    Scheduler::shared().pauseTarget(this);
    ActionManager::shared().pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    Scheduler::shared().resumeTarget(this);
    ActionManager::shared().resumeTarget(this);
}

void Node::updateDisplayedColor() {
    // Reads the parent's displayed value, so the parent must be updated first, as visit does from
    // the top down. The integer division rounds down: 128 under 128 gives 64, while 255 leaves the
    // other factor unchanged.
    if (parent_ && parent_->cascadeOpacity_)
        displayedOpacity_ = static_cast<uint8_t>(opacity_ * parent_->displayedOpacity_ / 255);
    else displayedOpacity_ = opacity_;
    if (parent_ && parent_->cascadeColor_) {
        const Color3B& pc = parent_->displayedColor_;
        displayedColor_ =
            Color3B(static_cast<uint8_t>(color_.r * pc.r / 255), static_cast<uint8_t>(color_.g * pc.g / 255),
                    static_cast<uint8_t>(color_.b * pc.b / 255));
    } else {
        displayedColor_ = color_;
    }
}

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    // Hiding a node skips its whole subtree, whose displayed colours then keep their last values.
    if (!visible_) return;
    updateDisplayedColor();
    AffineTransform world = parentTransform * getNodeToParentTransform();
    sortAllChildren();
    size_t i = 0;
    // Relies on the sort just done: the loop stops at the first child with z 0 or more, and the
    // second loop carries on from the same index. With z -1, 0 and 2 the order is -1, this node,
    // 0, 2.
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i) children_[i]->visit(renderer, world);
    draw(renderer, world);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, world);
}

void Node::setUserObject(Ref* object) {
    // The new object is retained before the old one is released, so setting the same object again
    // cannot destroy it. Null just clears the slot.
    if (object) object->retain();
    if (userObject_) userObject_->release();
    userObject_ = object;
}

} // namespace eng
