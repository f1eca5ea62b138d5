// A level's picture node: unique name, tag and the Box2D body it shows (if any).
#include "level/LevelSprite.h"

#include <box2d/b2_body.h>

namespace {
// Roughly 180 / pi; dividing degrees by it gives the radians Box2D works in, so 90 degrees becomes
// about 1.571.
constexpr float kDegreesPerRadian = 57.29578f;
}

LevelSprite* LevelSprite::create(const std::string& uniqueName, int tag, float pointsPerMeter) {
    LevelSprite* s = new LevelSprite();
    s->uniqueName_ = uniqueName;
    s->levelTag_ = tag;
    // A scale of zero or less falls back to 32, which keeps the divisions in transformPosition()
    // valid.
    s->pointsPerMeter_ = pointsPerMeter > 0 ? pointsPerMeter : 32;
    if (!s->init()) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool LevelSprite::init() {
    if (!Node::init()) return false;
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

void LevelSprite::transformPosition(const eng::Vec2& points) {
    setPosition(points);
    if (!body_) return;
    // At 32 points per metre, point (64, 160) puts the body at (2, 5). SetTransform sets position
    // and angle together, so the current angle is passed back in.
    body_->SetTransform(b2Vec2(points.x / pointsPerMeter_, points.y / pointsPerMeter_), body_->GetAngle());
    body_->SetAwake(true);
}

void LevelSprite::transformRotation(float degrees) {
    setRotation(degrees);
    if (!body_) return;
    // The minus sign turns clockwise into counter-clockwise: 90 degrees on the node is about
    // -1.571 radians on the body.
    body_->SetTransform(body_->GetPosition(), -degrees / kDegreesPerRadian);
    body_->SetAwake(true);
}

LevelSprite* LevelSprite::fromBody(const b2Body* body) {
    if (!body) return nullptr;
    // The cast is unchecked, so body user data must hold either zero, which comes back as null, or
    // a LevelSprite pointer.
    return reinterpret_cast<LevelSprite*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}
