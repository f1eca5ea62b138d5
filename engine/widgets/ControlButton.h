// A push button: a 9-slice background per state, an optional title, and touch events by mask.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "scene/Layer.h"

namespace eng {

class LabelTTF;
class Scale9Sprite;

// Touch events a control sends; listeners register for a mask of them.
enum ControlEvent : unsigned {
    kControlEventTouchDown = 1u << 0,        // a touch began on the control
    kControlEventTouchDragInside = 1u << 1,  // it moved and is inside
    kControlEventTouchDragOutside = 1u << 2, // it moved and is outside
    kControlEventTouchDragEnter = 1u << 3,   // it moved from outside to inside
    kControlEventTouchDragExit = 1u << 4,    // it moved from inside to outside
    kControlEventTouchUpInside = 1u << 5,    // it lifted inside
    kControlEventTouchUpOutside = 1u << 6,   // it lifted outside
    kControlEventTouchCancel = 1u << 7,      // the system took it away
};

enum class ControlState { Normal, Highlighted, Disabled, Selected };

// Anchor (0.5, 0.5), honoured for positioning (unlike other layers). The content size is the
// preferred size once one is set; before that, the larger of the background's own size and
// the title plus margins. Backgrounds and the title are centred in it.
//
// Each state may have its own background and title colour. A state without its own
// background shows the normal one, tinted: highlighted by (190, 190, 190), disabled by
// (128, 128, 128). The button's own colour and opacity multiply into the background and
// title (children added by callers are left alone).
//
// Touches: one targeted handler, swallowing, at getTouchPriority() (0 unless set). A touch
// is claimed only if it begins inside the content rectangle while the button is enabled and
// it and its ancestors are visible. Listeners run inside the touch handler, in the order they
// were added; each receives the button and the event.
class ControlButton : public Layer {
public:
    using Handler = std::function<void(Ref* sender, ControlEvent event)>;

    static ControlButton* create(Scale9Sprite* background);
    static ControlButton* create(LabelTTF* title, Scale9Sprite* background);
    static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);
    ControlButton();
    ~ControlButton() override;
    // Either may be null.
    virtual bool initWithLabelAndBackgroundSprite(LabelTTF* title, Scale9Sprite* background);

    // --- events
    void addHandlerForControlEvents(Handler handler, unsigned events);
    // target->member(sender, event); the target is not retained.
    template <class Obj, class T, class Arg, class Ev>
    void addTargetWithActionForControlEvents(Obj* target, void (T::*member)(Arg*, Ev), unsigned events) {
        static_assert(std::is_base_of<T, Obj>::value, "the member must belong to the target's class");
        if (!target || !member) return;
        T* self = target;
        addHandlerForControlEvents(
            [self, member](Ref* sender, ControlEvent e) { (self->*member)(dynamic_cast<Arg*>(sender), Ev(e)); },
            events);
    }
    void removeAllHandlers() { handlers_.clear(); }
    // Calls the listeners of every event in `events`.
    void sendActionsForControlEvents(unsigned events);

    // --- state
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    virtual void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    ControlState getState() const;
    // True between a claimed touch's beginning and its end.
    bool isPushed() const { return pushed_; }

    // --- look
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return preferredSize_; }
    // The background of a state (retained; replaces the older one of that state).
    void setBackgroundSpriteForState(Scale9Sprite* sprite, ControlState state);
    Scale9Sprite* getBackgroundSpriteForState(ControlState state) const;
    Scale9Sprite* getBackgroundSprite() const { return getBackgroundSpriteForState(ControlState::Normal); }
    void setTitleForState(const std::string& title, ControlState state);
    std::string getTitleForState(ControlState state) const;
    void setTitleColorForState(const Color3B& color, ControlState state);
    Color3B getTitleColorForState(ControlState state) const;
    LabelTTF* getTitleLabel() const { return title_; }
    void setMargins(float horizontal, float vertical);
    void setColor(const Color3B& c) override;
    void setOpacity(uint8_t o) override;

    // --- touches
    // The touch lies in the content rectangle.
    bool isTouchInside(Touch* touch) const;
    bool touchBegan(Touch* touch) override;
    Claim wouldClaim(const Vec2& point) override;
    void touchMoved(Touch* touch) override;
    // Subclasses that guard the release (a double-tap guard) override this; call setPushed(false)
    // and setHighlighted(false) first, then send up-inside or up-outside as they see fit.
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    void onExit() override;

protected:
    void setPushed(bool pushed) { pushed_ = pushed; }
    // Recomputes size, places the pieces and applies the state's look.
    void needsLayout();
    bool isShownOnScreen() const;

private:
    struct Listener {
        unsigned mask;
        Handler handler;
    };
    std::vector<Listener> handlers_;
    std::map<ControlState, Scale9Sprite*> backgrounds_;
    std::map<ControlState, std::string> titles_;
    std::map<ControlState, Color3B> titleColors_;
    LabelTTF* title_ = nullptr; // child
    Size preferredSize_;
    float marginH_ = 24, marginV_ = 12;
    bool enabled_ = true, highlighted_ = false, selected_ = false, pushed_ = false;
};

} // namespace eng
