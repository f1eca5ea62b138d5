// The timed actions on one node: move, jump, rotate, scale, tint, fade, delay and blink.
#pragma once

#include "action/Action.h"
#include "base/Types.h"

namespace eng {

// Every create() returns an autoreleased action (durations in seconds; a negative one counts
// as 0, and a zero-length action does all its work in its first step). "To" actions read the
// node's state when they start; "By" actions add to it.

// Moves the node's position by `delta` over the duration, in a straight line.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 start_, delta_;
};

// Moves the node to `position`.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;

private:
    Vec2 end_;
};

// Moves by `delta` in a straight line while hopping `jumps` times: on top of the line the node
// is lifted by height x 4 x f x (1 - f), f being the fraction done of the current hop. A delta
// of (0, 0) hops in place.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 start_, delta_;
    float height_ = 0;
    int jumps_ = 1;
};

// Hops to `position`.
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override;
    void startWithTarget(Node* target) override;

private:
    Vec2 end_;
};

// Which angle a rotate action turns: the in-plane rotation, or the turn about the vertical
// axis (rotationY; 180 shows the node mirrored). Each touches only its own angle, so turning a
// mirrored node in the plane keeps it mirrored.
enum class RotationAxis { InPlane, Vertical };

// Turns by `degrees` (clockwise positive), any number of turns.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    static RotateBy* createAboutVertical(float duration, float degrees);
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotationAxis axis_ = RotationAxis::InPlane;
    float start_ = 0, delta_ = 0;
};

// Turns to `degrees`. When it starts, the node's angle a is first reduced to
// a' = fmod(a, 360), keeping its sign, and the turn is d = degrees - a', brought towards the
// short way by one full turn: d - 360 if d > 180, d + 360 if d < -180 (once, so a target
// beyond a turn and a half still spins). The node ends at a' + d:
//   from 0,     to  90   -> turns  +90, ends at 90
//   from 350,   to  10   -> turns  +20, ends at 370
//   from 0,     to -1800 -> turns -1440 (four spins), ends at -1440
//   from -1440, to -1800 -> a' = 0, so it spins the same four times again
//   from 360,   to  180  -> a' = 0, turns +180
// An angle ending on a multiple of 360 is left as it is (not wrapped to 0).
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    static RotateTo* createAboutVertical(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    // The turn rotate-to makes from `current` towards `destination` (see above).
    static float turnFrom(float current, float destination, float* reducedStart = nullptr);

private:
    RotationAxis axis_ = RotationAxis::InPlane;
    float end_ = 0, start_ = 0, delta_ = 0;
};

// Scales to (sx, sy); the one-value form scales both axes.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float sx, float sy);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float endX_ = 1, endY_ = 1;
    float startX_ = 1, startY_ = 1, deltaX_ = 0, deltaY_ = 0;
};

// Multiplies the scale by (sx, sy) over the duration (0 shrinks the node to nothing).
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float sx, float sy);
    ScaleBy* clone() const override;
    void startWithTarget(Node* target) override;
};

// Changes the node's colour to `color`. Channels are interpolated and truncated to integers
// (kept within 0..255 when an ease overshoots).
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) {
        return create(duration, Color3B(r, g, b));
    }
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B to_, from_;
};

// Adds (dr, dg, db) to the node's colour channels.
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int dr, int dg, int db);
    TintBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    int dr_ = 0, dg_ = 0, db_ = 0;
    Color3B from_;
};

// Changes the node's opacity from what it is at the start to `opacity`.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t to_ = 255, from_ = 255;
};

// Fades from fully transparent to opaque (0 to 255), whatever the opacity was at the start.
class FadeIn : public ActionInterval {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    void update(float t) override;
};

// Fades from opaque to fully transparent (255 to 0), whatever the opacity was at the start.
class FadeOut : public ActionInterval {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    void update(float t) override;
};

// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
};

// Blinks `times` times over the duration: each blink is hidden for its first half and shown
// for its second. The node's visibility from the start is put back when the blink stops
// (at its end, or when it is removed early).
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int times);
    Blink* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    int times_ = 1;
    bool originalVisible_ = true;
};

} // namespace eng
