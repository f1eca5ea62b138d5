// A full-screen node that can take touches (one by one or all at once) and the back key.
#include "scene/Layer.h"

#include "core/Director.h"

namespace eng {

Layer* Layer::create() { return createWithInit<Layer>(); }

bool Layer::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::shared().getWinSize());
    return true;
}

Layer::~Layer() {
    // Registration retains the layer, so this only matters for a subclass that registered
    // itself without an owner and never unregistered.
    TouchDispatcher::shared().removeDelegate(this);
}

void Layer::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    updateTouchRegistration();
}

void Layer::setTouchMode(TouchMode mode) {
    if (mode == touchMode_) return;
    touchMode_ = mode;
    if (touchRegistered_) {
        unregisterFromTouchDispatcher();
        updateTouchRegistration();
    }
}

void Layer::setTouchPriority(int priority) {
    touchPriority_ = priority;
    if (touchRegistered_) TouchDispatcher::shared().setPriority(this, priority);
}

void Layer::setSwallowsTouches(bool swallows) { swallowsTouches_ = swallows; }

void Layer::registerWithTouchDispatcher() {
    if (touchMode_ == TouchMode::OneByOne)
        TouchDispatcher::shared().addTargetedDelegate(this, touchPriority_, swallowsTouches_, this);
    else TouchDispatcher::shared().addStandardDelegate(this, touchPriority_, this);
}

void Layer::updateTouchRegistration() {
    bool want = touchEnabled_ && running_;
    if (want && !touchRegistered_) {
        touchRegistered_ = true;
        registerWithTouchDispatcher();
    } else if (!want && touchRegistered_) {
        unregisterFromTouchDispatcher();
    }
}

void Layer::unregisterFromTouchDispatcher() {
    touchRegistered_ = false;
    TouchDispatcher::shared().removeDelegate(this);
}

void Layer::onEnter() {
    // Register before the children enter: a child registered later is served first among
    // equal priorities, as it is drawn on top.
    if (touchEnabled_ && !touchRegistered_) {
        touchRegistered_ = true;
        registerWithTouchDispatcher();
    }
    Node::onEnter();
}

void Layer::onExit() {
    if (touchRegistered_) unregisterFromTouchDispatcher();
    Node::onExit();
}

} // namespace eng
