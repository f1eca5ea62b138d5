// Which physical keys hold each bound key down, so two keys bound to one (an arrow and its WASD twin) act as one.
#pragma once

#include <map>
#include <set>

#include "platform/InputBindings.h"

namespace eng {

// A bound key is down while any of its sources (a key code, a controller button) is down: the
// first source going down presses it, the last one letting go lifts it, repeats change nothing.
class HeldKeys {
public:
    // Records `source` going down or up for `key`; true when that presses or lifts `key`.
    bool change(BoundKey key, int source, bool pressed);

private:
    std::map<BoundKey, std::set<int>> held_;
};

} // namespace eng
