// A sprite that reports its own taps (guarded by the model's button guard) to a target.
#include "ui/TapSprite.h"

#include "assets/SpriteFrameCache.h"
#include "assets/TextureCache.h"
#include "core/Touch.h"
#include "model/GameModel.h"
#include "render/Texture.h"

// Makes a sprite a tap target. Entering the scene registers it with the touch dispatcher, a touch
// landing on it is claimed, and claim and release both pass through fire(), which runs the stored
// callback if the model's button guard is open. The factories run init() before looking for the
// picture, so a file or frame that is not found gives an empty sprite, not null.
TapSprite* TapSprite::create(const char* file) {
    auto* s = new TapSprite();
    bool ok = s->init();
    if (ok && file) {
        if (eng::Texture* t = eng::TextureCache::shared().addImage(file))
            ok = s->initWithTexture(t, eng::Rect(0, 0, float(t->getPixelWidth()), float(t->getPixelHeight())));
    }
    if (!ok) {
        delete s;
        return nullptr;
    }
    s->afterinit();
    return eng::autoreleased(s);
}

TapSprite* TapSprite::createWithSpriteFrameName(const char* frame) {
    auto* s = new TapSprite();
    bool ok = s->init();
    if (ok && frame) {
        if (eng::SpriteFrame* f = eng::SpriteFrameCache::shared().getSpriteFrameByName(frame))
            ok = s->initWithSpriteFrame(f);
    }
    if (!ok) {
        delete s;
        return nullptr;
    }
    s->afterinit();
    return eng::autoreleased(s);
}

void TapSprite::afterinit() {
    began_ = nullptr;
    ended_ = nullptr;
    priority_ = 0;
}

void TapSprite::onEnter() {
    eng::Sprite::onEnter();
    eng::TouchDispatcher::shared().addTargetedDelegate(this, priority_, true, this);
}

void TapSprite::onExit() {
    eng::Sprite::onExit();
    eng::TouchDispatcher::shared().removeDelegate(this);
}

// With both callbacks set, the began one starts the guard, so a release that comes while it still
// runs drops the ended one.
bool TapSprite::fire(const CallMaker& callback) {
    if (!callback) return false;
    GameModel* model = GameModel::sharedInstance();
    if (!model->isEnableButton()) return false;
    model->doButtonGuard();
    if (eng::FiniteTimeAction* call = callback()) runAction(call);
    return true;
}

// convertToNodeSpace has already undone the scale, so the rectangle must be unscaled too. At scale
// 2, a touch 150 from the left edge of a 100-wide sprite maps to 75, which lies inside 0 to 100.
bool TapSprite::holds(const eng::Vec2& point) {
    eng::Vec2 local = convertToNodeSpace(point);
    // The unscaled rectangle: the bounding box read at scale 1, moved to the origin.
    float sx = getScaleX(), sy = getScaleY();
    setScaleX(1);
    setScaleY(1);
    eng::Rect rect = boundingBox();
    setScaleX(sx);
    setScaleY(sy);
    rect.origin = eng::Vec2(0, 0);
    return rect.containsPoint(local);
}

bool TapSprite::touchBegan(eng::Touch* touch) {
    if (!isVisible() || !holds(touch->getLocation())) return false;
    // The result is ignored on purpose: a touch on the sprite stays claimed even when the guard
    // drops the callback.
    fire(began_);
    return true;
}

eng::TargetedTouchDelegate::Claim TapSprite::wouldClaim(const eng::Vec2& point) {
    return isVisible() && holds(point) ? Claim::Yes : Claim::No;
}

void TapSprite::touchEnded(eng::Touch*) { fire(ended_); }
