// A full-screen node that can take touches (one by one or all at once) and the back key.
#pragma once

#include <vector>

#include "core/TouchDispatcher.h"
#include "scene/Node.h"

namespace eng {

// Content size is the design size at creation; anchor (0.5, 0.5), ignored for positioning
// unless setIgnoreAnchorPointForPosition(false) is called.
//
// Touch input is registered with the dispatcher only while the layer runs (onEnter to
// onExit) and touch input is on; the layer is retained by the dispatcher meanwhile. All at
// once (the default) registers it as a standard handler; one by one registers it as a
// targeted handler at getTouchPriority(), swallowing unless told otherwise. Subclasses may
// override registerWithTouchDispatcher() to register differently; they must register `this`
// so that unregistering finds it.
//
// The back key reaches the layer through Director::dispatchBackKey() while it runs and its
// back-key input is on.
class Layer : public Node, public TargetedTouchDelegate, public StandardTouchDelegate {
public:
    enum class TouchMode { AllAtOnce, OneByOne };

    static Layer* create();
    bool init() override;
    ~Layer() override;

    // --- touches
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return touchMode_; }
    // Takes effect at once when registered (keeping the layer's place among equals).
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    // For one-by-one mode; true by default. Applies from the next registration.
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return swallowsTouches_; }
    // True while the dispatcher holds this layer.
    bool isRegisteredForTouches() const { return touchRegistered_; }
    virtual void registerWithTouchDispatcher();

    // One by one: return true to claim the touch (and its moves and end). Plain layers claim
    // nothing.
    bool touchBegan(Touch* touch) override { return false; }
    void touchMoved(Touch* touch) override {}
    void touchEnded(Touch* touch) override {}
    void touchCancelled(Touch* touch) override { touchEnded(touch); }
    // All at once.
    void touchesBegan(const std::vector<Touch*>& touches) override {}
    void touchesMoved(const std::vector<Touch*>& touches) override {}
    void touchesEnded(const std::vector<Touch*>& touches) override {}
    void touchesCancelled(const std::vector<Touch*>& touches) override { touchesEnded(touches); }

    // --- keys
    virtual void setKeypadEnabled(bool enabled) { keypadEnabled_ = enabled; }
    bool isKeypadEnabled() const { return keypadEnabled_; }
    void setBackKeyEnabled(bool enabled) { setKeypadEnabled(enabled); }
    bool isBackKeyEnabled() const { return keypadEnabled_; }
    // The hardware back key (Escape on the desktop).
    virtual void keyBackClicked() {}
    // The hardware menu key, where there is one.
    virtual void keyMenuClicked() {}

    void onEnter() override;
    void onExit() override;

protected:
    // Registers or unregisters to match running + touch enabled.
    void updateTouchRegistration();
    void unregisterFromTouchDispatcher();

private:
    bool touchEnabled_ = false;
    bool touchRegistered_ = false;
    TouchMode touchMode_ = TouchMode::AllAtOnce;
    int touchPriority_ = 0;
    bool swallowsTouches_ = true;
    bool keypadEnabled_ = false;
};

} // namespace eng
