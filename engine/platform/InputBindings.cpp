// Keys and controller buttons bound by a screen to held touches on its own control zones.
#include "platform/InputBindings.h"

#include "core/TouchDispatcher.h"

namespace eng {

InputBindings& InputBindings::shared() {
    static InputBindings bindings;
    return bindings;
}

Vec2 InputBindings::pointFor(BoundKey key) const {
    auto it = points_.find(key);
    return it == points_.end() ? Vec2() : it->second;
}

bool InputBindings::press(BoundKey key) {
    auto it = actions_.find(key);
    if (it == actions_.end()) return false;
    // A copy: the action may clear or rebind the keys.
    std::function<void()> action = it->second;
    if (action) action();
    return true;
}

void InputBindings::deliver(BoundKey key, bool pressed) {
    const int id = touchIdFor(key);
    if (hasAction(key) || !isBound(key)) {
        if (pressed) press(key);
        else TouchDispatcher::shared().queueCancelled(id, {0, 0});
        return;
    }
    const Vec2 p = pointFor(key);
    if (pressed) TouchDispatcher::shared().queueBegan(id, p);
    else TouchDispatcher::shared().queueEnded(id, p);
}

} // namespace eng
