// Keys and controller buttons bound by a screen to held touches on its own control zones.
#pragma once

#include <map>

#include "base/Types.h"

namespace eng {

// The few inputs a desktop player has besides the mouse; the host maps keyboard keys (arrows
// or WASD, Z, X) and controller buttons (d-pad, A, B) onto them. P2A and P2B are a second
// player's two keys (K, L, and A, B of a second controller) on screens with two players.
enum class BoundKey { Left, Right, Up, Down, A, B, P2A, P2B };

// A screen binds each key to a design point inside its control zone; while the key is held the
// host keeps a touch down at that point, so the screen sees exactly what a finger would give.
// Screens clear their bindings when they leave (clear()).
class InputBindings {
public:
    static InputBindings& shared();

    void bind(BoundKey key, const Vec2& point) { points_[key] = point; }
    void unbind(BoundKey key) { points_.erase(key); }
    void clear() { points_.clear(); }
    bool isBound(BoundKey key) const { return points_.count(key) != 0; }
    // No key bound: the screen has no pad or keys of its own (menus may take the arrows).
    bool empty() const { return points_.empty(); }
    Vec2 pointFor(BoundKey key) const;

    // Touch ids the host uses for held keys; far from finger ids.
    static int touchIdFor(BoundKey key) { return 9000 + static_cast<int>(key); }

private:
    std::map<BoundKey, Vec2> points_;
};

} // namespace eng
