// A body-part sprite of a version-2 fighter, with its hidden hit box and its live flag.
#include "fighter/FighterParts.h"

#include "assets/SpriteFrameCache.h"

// Builds the part from a named sprite frame and keeps its hit box as an invisible child node, so
// the box follows the part wherever actions move or turn it. The collision flag starts off, and
// reset, pause and resume act on the part's running actions.
FighterParts* FighterParts::create(const char* frameName) { return eng::createWithInit<FighterParts>(frameName); }

bool FighterParts::init(const char* frameName) {
    if (!frameName) return false;
    eng::SpriteFrame* frame = eng::SpriteFrameCache::shared().getSpriteFrameByName(frameName);
    if (!frame || !initWithSpriteFrame(frame)) return false;
    collision_ = false;
    collisionSprite_ = nullptr;
    return true;
}

void FighterParts::setAnchorPixel(float ax, float ay) {
    const eng::Size& size = getContentSize();
    // Anchor points are fractions of the image: pixel 20 of an 80 wide part gives 0.25. A side of
    // zero length gives 0 instead of a division by zero.
    setAnchorPoint(eng::Vec2(size.width > 0 ? ax / size.width : 0, size.height > 0 ? ay / size.height : 0));
}

void FighterParts::setCollisionRect(const eng::Size& size, const eng::Vec2& origin) {
    eng::Sprite* box = eng::Sprite::create();
    box->setContentSize(size);
    box->setAnchorPoint(eng::Vec2(0, 0));
    box->setPosition(origin);
    box->setVisible(false);
    addChild(box);
    collisionSprite_ = box;
}

eng::Rect FighterParts::getCollisionRect() const {
    if (!collisionSprite_) return eng::Rect();
    eng::Rect local = collisionSprite_->boundingBox();
    eng::Vec2 corner = convertToWorldSpace(local.origin);
    return eng::Rect(corner.x, corner.y, local.size.width, local.size.height);
}

void FighterParts::reset() {
    collision_ = false;
    stopAllActions();
    // Set after the actions are stopped, because a tint cut off half-way would otherwise leave its
    // colour.
    setColor(eng::Color3B(255, 255, 255));
}

void FighterParts::pause() {
    pauseSchedulerAndActions();
    if (collisionSprite_) collisionSprite_->pauseSchedulerAndActions();
}

void FighterParts::resume() {
    resumeSchedulerAndActions();
    if (collisionSprite_) collisionSprite_->resumeSchedulerAndActions();
}
