// Which physical keys hold each bound key down, so two keys bound to one (an arrow and its WASD twin) act as one.
#include "platform/HeldKeys.h"

namespace eng {

bool HeldKeys::change(BoundKey key, int source, bool pressed) {
    std::set<int>& held = held_[key];
    if (pressed) return held.insert(source).second && held.size() == 1;
    return held.erase(source) && held.empty();
}

} // namespace eng
