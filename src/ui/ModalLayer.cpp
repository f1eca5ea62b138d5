// An overlay shown over a screen: swallows every touch while shown and sits on the screen's modal stack.
#include "ui/ModalLayer.h"

#include "base/RefPtr.h"
#include "ui/BaseBaseLayer.h"

// Keeps an overlay's visibility, touch handling and place on its owner's modal stack in step.
// show() pushes the layer and turns touches on; hide() reverses this and starts the hide callback.
// shown_ guards both, so a repeated call changes nothing and returns false.
ModalLayer* ModalLayer::create(int zOrder, int touchPriority) {
    auto* layer = new ModalLayer();
    if (layer->init(zOrder, touchPriority)) return eng::autoreleased(layer);
    delete layer;
    return nullptr;
}

bool ModalLayer::init(int zOrder, int touchPriority) {
    if (!eng::Layer::init()) return false;
    modalPriority_ = touchPriority;
    shown_ = false;
    enableClose_ = false;
    owner_ = nullptr;
    hideCallback_ = nullptr;
    touchBeginCallback_ = nullptr;
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(touchPriority);
    setSwallowsTouches(true);
    setZOrder(zOrder);
    setVisible(false);
    return true;
}

bool ModalLayer::show(BaseBaseLayer* owner) {
    if (shown_) return false;
    shown_ = true;
    owner_ = owner;
    // The owner may be null; the overlay then works without a modal stack, and hide() skips the
    // pop as well.
    if (owner_) owner_->pushModalLayer(this);
    setTouchPriority(modalPriority_);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setVisible(true);
    return true;
}

bool ModalLayer::hide() {
    if (!shown_) return false;
    shown_ = false;
    setTouchEnabled(false);
    setVisible(false);
    if (hideCallback_) {
        // Run on the parent, the action does not depend on the overlay staying in the scene;
        // without a parent the overlay itself has to host it.
        eng::Node* host = getParent() ? getParent() : this;
        if (eng::FiniteTimeAction* call = hideCallback_()) host->runAction(call);
    }
    if (BaseBaseLayer* owner = owner_) {
        // Forgotten before the pop, so getOwner() already returns null while the owner handles it.
        owner_ = nullptr;
        owner->popModalLayer();
    }
    return true;
}

bool ModalLayer::closeByBackkey() {
    if (!enableClose_) return false;
    hide();
    return true;
}

bool ModalLayer::touchBegan(eng::Touch*) {
    // The hook may hide the overlay and even take it off its parent: keep it alive meanwhile.
    eng::RefPtr<ModalLayer> keep(this);
    touchLayer();
    if (touchBeginCallback_)
        if (eng::FiniteTimeAction* call = touchBeginCallback_()) runAction(call);
    // Claims the touch whatever the hooks did.
    return true;
}
