// Keyboard and controller focus for menus: a visible ring moved between the buttons a finger could press, and pressing the focused one.
#pragma once

#include <vector>

#include "base/RefPtr.h"
#include "scene/DrawNode.h"
#include "scene/Node.h"

namespace eng {

// The candidates are the enabled, visible items of menus, the control buttons and the Focusable
// nodes of the running scene that a tap at their centre would reach: the touch dispatcher is asked who
// would claim it (TouchDispatcher::claimantAt), so a popup's overlay hides the screen behind it
// exactly as it does for fingers. Pressing is a tap at the focused button's centre, down on
// one frame and up on the next, so the game sees what a finger would give it.
//
// The ring is a DrawNode (tag kRingTag) added to the running scene above everything. The
// focus is dropped when its button is gone, out of reach or on another scene; the next move
// shows it again. Main thread only; refresh() once a frame after the frame's step.
class FocusNavigator {
public:
    enum class Direction { Left, Right, Up, Down };
    static constexpr int kRingTag = 0x0f0c05;
    static constexpr int kTouchId = 8990; // the taps it makes; far from fingers and held keys

    static FocusNavigator& shared();

    // Shows the focus on the first button in reading order when none is shown, else moves it to
    // the nearest button in `direction` (staying put when there is none). False when the
    // screen has no button to focus.
    bool move(Direction direction);
    // Taps the focused button; false when nothing is focused (the focus is then shown).
    bool press();
    // Follows the focused button with the ring, lets go of a tap made on the frame before, and
    // drops the focus when its button cannot be pressed any more.
    void refresh();
    // Forgets the focus and takes the ring away (a host shutting down).
    void reset();

    Node* focused() const { return focused_.get(); }
    // What a tap could press now, in reading order (top to bottom, then left to right).
    std::vector<Node*> reachable() const;

private:
    void focus(Node* node);
    void placeRing();

    RefPtr<Node> focused_;
    RefPtr<DrawNode> ring_;
    bool releasePending_ = false;
    Vec2 pressedAt_;
};

} // namespace eng
