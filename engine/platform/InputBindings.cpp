// Keys and controller buttons bound by a screen to held touches on its own control zones.
#include "platform/InputBindings.h"

namespace eng {

InputBindings& InputBindings::shared() {
    static InputBindings bindings;
    return bindings;
}

Vec2 InputBindings::pointFor(BoundKey key) const {
    auto it = points_.find(key);
    return it == points_.end() ? Vec2() : it->second;
}

} // namespace eng
