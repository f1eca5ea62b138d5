// An overlay shown over a screen: swallows every touch while shown and sits on the screen's modal stack.
#pragma once

#include <functional>

#include "action/ActionInstant.h"
#include "scene/Layer.h"

class BaseBaseLayer;

// Created hidden (invisible, no touches). show(owner) registers it as a swallowing targeted
// handler at its touch priority, so every touch that reaches it is claimed wherever it lands;
// hide() undoes that. Both refuse (false) when there is nothing to do. The owner is not
// retained. Callbacks are a target and a member without arguments; they run deferred, as a
// one-shot call action (the hide callback on the overlay's parent, so it runs on the next
// action step after the hide; the touch-began callback on the overlay itself). A call action
// keeps its target alive until it has run.
class ModalLayer : public eng::Layer {
public:
    static ModalLayer* create(int zOrder, int touchPriority);
    using eng::Layer::init;
    virtual bool init(int zOrder, int touchPriority);
    virtual bool show(BaseBaseLayer* owner);
    virtual bool hide();
    virtual bool isShow() { return shown_; }
    // Hides the overlay when it may be closed by the back key; true when it may.
    virtual bool closeByBackkey();
    virtual void setEnableClose(bool enable) { enableClose_ = enable; }
    virtual bool isEnableClose() { return enableClose_; }
    template <class Obj, class Member> void setHideCallback(Obj* target, Member member) {
        hideCallback_ = makeCall(target, member);
    }
    template <class Obj, class Member> void setTouchBeginCallback(Obj* target, Member member) {
        touchBeginCallback_ = makeCall(target, member);
    }
    // Called for every touch the overlay receives; nothing at this level.
    virtual void touchLayer() {}

    bool touchBegan(eng::Touch* touch) override;
    // While shown it claims every touch, wherever it lands.
    Claim wouldClaim(const eng::Vec2& point) override { return shown_ ? Claim::Yes : Claim::No; }

    int getModalTouchPriority() const { return modalPriority_; }
    BaseBaseLayer* getOwner() const { return owner_; }

protected:
    using CallMaker = std::function<eng::FiniteTimeAction*()>;
    template <class Obj, class Member> static CallMaker makeCall(Obj* target, Member member) {
        if (!target || !member) return nullptr;
        return [target, member]() -> eng::FiniteTimeAction* { return eng::CallFunc::create(target, member); };
    }

private:
    int modalPriority_ = 0;
    bool shown_ = false;
    bool enableClose_ = false;
    BaseBaseLayer* owner_ = nullptr;
    CallMaker hideCallback_;
    CallMaker touchBeginCallback_;
};
