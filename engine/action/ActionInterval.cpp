// The timed actions on one node: move, jump, rotate, scale, tint, fade, delay and blink.
#include "action/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "scene/Node.h"

namespace eng {
namespace {

// Timed actions that write a node's position, angle, scale, colour, opacity or visibility as a
// function of progress t. The create functions store the parameters in a new action, set its
// duration and return it autoreleased. Where the result depends on the node's state,
// startWithTarget saves that state, so it must run before update. Each update computes its value
// afresh from t instead of adding to the last step, so an ease may send t backwards or past the
// ends. A clone is built from the stored parameters and must be started itself.
template <class T> T* made(T* action, float duration) {
    action->initWithDuration(duration);
    return autoreleased(action);
}

// The clamp has to come before the cast, because converting a float outside the target type's
// range is undefined in C++.
uint8_t channel(float v) {
    // Truncates like a byte conversion; an overshooting ease must not wrap around.
    return static_cast<uint8_t>(std::max(0.0f, std::min(255.0f, v)));
}

// Does not clamp t: going from 0 to 100, t = 1.1 gives 110. Byte arguments become floats first, so
// a falling channel gets a negative difference.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

} // namespace

// --- move

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    a->delta_ = delta;
    return made(a, duration);
}

MoveBy* MoveBy::clone() const { return create(duration_, delta_); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

// Sets the position from the saved start, so a move made by something else during the action is
// overwritten at the next step.
void MoveBy::update(float t) {
    if (target_) target_->setPosition(start_ + delta_ * t);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    a->end_ = position;
    return made(a, duration);
}

// Passes on the destination, not delta_, which depends on where this action's node started.
MoveTo* MoveTo::clone() const { return create(duration_, end_); }

// The base call must come first, since it fills start_. The delta is worked out anew at each
// start, so a repeated run from another place still ends at end_.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - start_;
}

// --- jump

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy();
    a->delta_ = delta;
    a->height_ = height;
    // A count below 1 becomes one hop.
    a->jumps_ = std::max(1, jumps);
    return made(a, duration);
}

JumpBy* JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // f is the fraction done of the current hop. At t = 1 it is 0, so there is no lift left and
    // the node lands on the end of the line.
    float f = std::fmod(t * jumps_, 1.0f);
    // std::fmod keeps the sign, and a back ease can send a negative t: with two jumps, t = -0.1
    // gives -0.2, which becomes 0.8.
    if (f < 0) f += 1.0f;
    // The factor 4 makes the peak equal height_ at f = 0.5. With height 40 and f = 0.25 the lift
    // is 40 x 4 x 0.25 x 0.75 = 30.
    float lift = height_ * 4 * f * (1 - f);
    target_->setPosition(Vec2(start_.x + delta_.x * t, start_.y + delta_.y * t + lift));
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* a = new JumpTo();
    a->end_ = position;
    a->height_ = height;
    a->jumps_ = std::max(1, jumps);
    return made(a, duration);
}

JumpTo* JumpTo::clone() const { return create(duration_, end_, height_, jumps_); }

// Like MoveTo: the base start fills start_, from which the delta then follows.
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - start_;
}

// --- rotate

namespace {
float angleOf(const Node* n, RotationAxis axis) {
    return axis == RotationAxis::InPlane ? n->getRotation() : n->getRotationY();
}
void setAngle(Node* n, RotationAxis axis, float degrees) {
    if (axis == RotationAxis::InPlane) n->setRotation(degrees);
    else n->setRotationY(degrees);
}
} // namespace

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* a = new RotateBy();
    a->delta_ = degrees;
    return made(a, duration);
}

RotateBy* RotateBy::createAboutVertical(float duration, float degrees) {
    RotateBy* a = create(duration, degrees);
    a->axis_ = RotationAxis::Vertical;
    return a;
}

// create makes an in-plane action, so the axis has to be copied separately.
RotateBy* RotateBy::clone() const {
    RotateBy* a = create(duration_, delta_);
    a->axis_ = axis_;
    return a;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = angleOf(target, axis_);
}

// The angle is not wrapped: starting at 350 and turning by 20 ends at 370.
void RotateBy::update(float t) {
    if (target_) setAngle(target_, axis_, start_ + delta_ * t);
}

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo();
    a->end_ = degrees;
    return made(a, duration);
}

RotateTo* RotateTo::createAboutVertical(float duration, float degrees) {
    RotateTo* a = create(duration, degrees);
    a->axis_ = RotationAxis::Vertical;
    return a;
}

RotateTo* RotateTo::clone() const {
    RotateTo* a = create(duration_, end_);
    a->axis_ = axis_;
    return a;
}

float RotateTo::turnFrom(float current, float destination, float* reducedStart) {
    float start = std::fmod(current, 360.0f); // keeps the sign of `current`
    float d = destination - start;
    // At most one of the two corrections applies, and a difference of exactly 180 or -180 stays.
    // From -90 to 180, d = 270 becomes -90, so the node ends at -180, the same direction as 180.
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    if (reducedStart) *reducedStart = start;
    return d;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Also stores the reduced angle in start_, so the first update moves a node at 750 degrees to
    // around 30, which looks the same.
    delta_ = turnFrom(angleOf(target, axis_), end_, &start_);
}

void RotateTo::update(float t) {
    if (target_) setAngle(target_, axis_, start_ + delta_ * t);
}

// --- scale

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = new ScaleTo();
    a->endX_ = sx;
    a->endY_ = sy;
    return made(a, duration);
}

ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

// Also serves ScaleBy, which differs only in how its start computes the deltas.
void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(startX_ + deltaX_ * t);
    target_->setScaleY(startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    auto* a = new ScaleBy();
    a->endX_ = sx; // the factors, until the start turns them into a change
    a->endY_ = sy;
    return made(a, duration);
}

// endX_ and endY_ still hold the factors after a start, so even a running action clones correctly.
ScaleBy* ScaleBy::clone() const { return create(duration_, endX_, endY_); }

void ScaleBy::startWithTarget(Node* target) {
    // Skips ScaleTo's start on purpose, as that would treat the factors as final scales.
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // A scale of 2 with factor 1.5 gives a delta of 2 x 1.5 - 2 = 1 and ends at 3.
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

// --- tint

TintTo* TintTo::create(float duration, const Color3B& color) {
    auto* a = new TintTo();
    a->to_ = color;
    return made(a, duration);
}

TintTo* TintTo::clone() const { return create(duration_, to_); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor(
        Color3B(channel(lerp(from_.r, to_.r, t)), channel(lerp(from_.g, to_.g, t)), channel(lerp(from_.b, to_.b, t))));
}

TintBy* TintBy::create(float duration, int dr, int dg, int db) {
    auto* a = new TintBy();
    a->dr_ = dr;
    a->dg_ = dg;
    a->db_ = db;
    return made(a, duration);
}

TintBy* TintBy::clone() const { return create(duration_, dr_, dg_, db_); }

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintBy::update(float t) {
    if (!target_) return;
    // The sum is clamped at each step, not the change: 200 plus 100 shows 250 at t = 0.5 and stays
    // at 255 once the sum passes that.
    target_->setColor(Color3B(channel(from_.r + dr_ * t), channel(from_.g + dg_ * t), channel(from_.b + db_ * t)));
}

// --- fade

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->to_ = opacity;
    return made(a, duration);
}

FadeTo* FadeTo::clone() const { return create(duration_, to_); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(channel(lerp(from_, to_, t)));
}

FadeIn* FadeIn::create(float duration) { return made(new FadeIn(), duration); }
FadeIn* FadeIn::clone() const { return create(duration_); }
// Needs no saved start, since the opacity depends on t alone; t = 0.5 gives 127 after truncation.
void FadeIn::update(float t) {
    if (target_) target_->setOpacity(channel(255 * t));
}

FadeOut* FadeOut::create(float duration) { return made(new FadeOut(), duration); }
FadeOut* FadeOut::clone() const { return create(duration_); }
void FadeOut::update(float t) {
    // An ease that overshoots to t = 1.1 makes this negative, and channel holds it at 0.
    if (target_) target_->setOpacity(channel(255 * (1 - t)));
}

// --- delay

DelayTime* DelayTime::create(float duration) { return made(new DelayTime(), duration); }
DelayTime* DelayTime::clone() const { return create(duration_); }

// --- blink

Blink* Blink::create(float duration, int times) {
    auto* a = new Blink();
    // Keeps the count at 1 or more, because update divides by it.
    a->times_ = std::max(1, times);
    return made(a, duration);
}

Blink* Blink::clone() const { return create(duration_, times_); }

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Saved before the first update can change it, for stop to put back.
    originalVisible_ = target->isVisible();
}

void Blink::update(float t) {
    if (!target_) return;
    float slice = 1.0f / times_;
    float m = std::fmod(t, slice);
    // With two blinks a slice is 0.5: t = 0.1 hides the node and t = 0.3 shows it. At t = 1 the
    // remainder is 0, which hides it again, so a normal finish relies on stop too.
    target_->setVisible(m > slice / 2);
}

void Blink::stop() {
    // The restore needs target_, so it comes before the base stop.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

} // namespace eng
