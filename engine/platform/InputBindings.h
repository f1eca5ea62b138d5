// Keys and controller buttons bound by a screen to held touches on its own control zones.
#pragma once

#include <functional>
#include <map>

#include "base/Types.h"

namespace eng {

// The few inputs a desktop player has besides the mouse; the host maps keyboard keys (arrows
// or WASD, Z, X) and controller buttons (d-pad, A, B) onto them. P2A and P2B are a second
// player's two keys (K, L, and A, B of a second controller) on screens with two players.
enum class BoundKey { Left, Right, Up, Down, A, B, P2A, P2B };

// A screen binds each key to a design point inside its control zone; while the key is held the
// host keeps a touch down at that point, so the screen sees exactly what a finger would give.
// A key may instead be bound to an action: the host then calls it once when the key goes down
// (a held key does not repeat it) and makes no touch at all, so a screen whose buttons act when
// let go can still act on the press. An action is called on the main thread between frames;
// whatever it captures must outlive the binding, so screens clear their bindings when they
// leave (clear()).
class InputBindings {
public:
    static InputBindings& shared();

    // Either kind of binding replaces the other for that key.
    void bind(BoundKey key, const Vec2& point) {
        actions_.erase(key);
        points_[key] = point;
    }
    void bindAction(BoundKey key, std::function<void()> onPress) {
        points_.erase(key);
        actions_[key] = std::move(onPress);
    }
    void unbind(BoundKey key) {
        points_.erase(key);
        actions_.erase(key);
    }
    void clear() {
        points_.clear();
        actions_.clear();
    }
    // Bound to a point (a held touch).
    bool isBound(BoundKey key) const { return points_.count(key) != 0; }
    bool hasAction(BoundKey key) const { return actions_.count(key) != 0; }
    // No key bound: the screen has no pad or keys of its own (menus may take the arrows).
    bool empty() const { return points_.empty() && actions_.empty(); }
    Vec2 pointFor(BoundKey key) const;
    // Calls the key's action; false when it has none.
    bool press(BoundKey key);
    // What the host does as a key goes down or up (once per hold, however many physical keys
    // hold it): an action key calls its action on the way down; a key bound to a point begins
    // or ends its held touch there (queued for the next frame); an unbound key only ends a
    // touch it may still hold from an earlier screen's binding.
    void deliver(BoundKey key, bool pressed);

    // Touch ids the host uses for held keys; far from finger ids.
    static int touchIdFor(BoundKey key) { return 9000 + static_cast<int>(key); }

private:
    std::map<BoundKey, Vec2> points_;
    std::map<BoundKey, std::function<void()>> actions_;
};

} // namespace eng
