// The base of menu entries: an enabled flag, a selected (finger on it) flag and the activation callback.
#pragma once

#include <functional>
#include <type_traits>

#include "scene/Node.h"

namespace eng {

// Anchor (0.5, 0.5). A menu (Menu) finds the item under a finger by its content rectangle,
// calls selected() while the finger is on it, unselected() when it leaves or lifts, and
// activate() when the finger lifts on it. The callback runs inside the touch handler; a
// receiver that must not act there defers itself (for example with a one-shot call action).
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static MenuItem* create();
    static MenuItem* create(Callback callback);
    bool init() override;
    bool initWithCallback(Callback callback);

    // The target form: obj->member(sender), the member taking the sender as Ref* or as any
    // engine class (the item is handed over only when it is one). The target is not retained
    // (it is normally the screen that owns the menu).
    template <class Obj, class T, class Arg> void setTarget(Obj* obj, void (T::*member)(Arg*)) {
        static_assert(std::is_base_of<T, Obj>::value, "the member must belong to the target's class");
        if (!obj || !member) {
            callback_ = nullptr;
            return;
        }
        T* self = obj;
        callback_ = [self, member](Ref* sender) { (self->*member)(dynamic_cast<Arg*>(sender)); };
    }
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    bool hasCallback() const { return bool(callback_); }

    // Runs the callback with this item as the sender, when enabled.
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // The content rectangle in the parent's space (what a menu tests touches against).
    Rect rect() const { return boundingBox(); }

protected:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

} // namespace eng
