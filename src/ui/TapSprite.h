// A sprite that reports its own taps (guarded by the model's button guard) to a target.
#pragma once

#include <functional>

#include "action/ActionInstant.h"
#include "core/TouchDispatcher.h"
#include "scene/Sprite.h"
#include "widgets/Focusable.h"

// Registered as a swallowing targeted handler at its touch priority (0 unless set) from
// onEnter to onExit; a priority set while registered waits for the next entry.
//
// A touch is claimed when the sprite's own visibility flag is on and the touch lies in the
// sprite's unscaled local rectangle (mapped through its current transform, so scaling the
// sprite scales its tap area). The began callback runs on a claimed touch, the ended
// callback on the release of a claimed touch wherever it lifts; each only when the button
// guard allows, starting the guard. Callbacks are a target and a member taking the sprite
// (as a node); they run deferred, as a one-shot call action on the sprite.
class TapSprite : public eng::Sprite, public eng::TargetedTouchDelegate, public eng::Focusable {
public:
    static TapSprite* create(const char* file);
    static TapSprite* createWithSpriteFrameName(const char* frame);
    // Clears both callbacks and the priority, for subclasses that set the sprite up themselves.
    void afterinit();

    template <class Obj, class Member> void setBeganCallback(Obj* target, Member member) {
        began_ = makeCall(target, member);
    }
    template <class Obj, class Member> void setEndedCallback(Obj* target, Member member) {
        ended_ = makeCall(target, member);
    }
    void setTouchPriority(int priority) { priority_ = priority; }
    int getTouchPriority() const { return priority_; }

    void onEnter() override;
    void onExit() override;
    bool touchBegan(eng::Touch* touch) override;
    void touchEnded(eng::Touch* touch) override;
    // The same test as touchBegan, without running anything.
    Claim wouldClaim(const eng::Vec2& point) override;
    // Keyboard focus may rest on it while it is shown and does something when tapped.
    bool acceptsFocus() const override { return isVisible() && (began_ || ended_); }

protected:
    using CallMaker = std::function<eng::FiniteTimeAction*()>;
    template <class Obj, class Member> static CallMaker makeCall(Obj* target, Member member) {
        if (!target || !member) return nullptr;
        return [target, member]() -> eng::FiniteTimeAction* { return eng::CallFuncN::create(target, member); };
    }
    // Runs the callback when the guard allows; false when it was dropped or absent.
    bool fire(const CallMaker& callback);
    // Whether the design point lies in the tap area.
    bool holds(const eng::Vec2& point);

private:
    CallMaker began_;
    CallMaker ended_;
    int priority_ = 0;
};
