// One breakable object of the title world (a rock, a tree or the idle fighter) and its stamina.
#include "hub/ObjectSprite.h"

#include "action/ActionEase.h"
#include "action/ActionInterval.h"
#include "assets/SpriteFrameCache.h"
#include "common/GameUtility.h"

ObjectSprite* ObjectSprite::create(const char* frame, float seconds, int staminaId, int objectId, bool fighter) {
    auto* s = new ObjectSprite();
    if (!s->init(frame, seconds, staminaId, objectId, fighter)) {
        delete s;
        return nullptr;
    }
    return eng::autoreleased(s);
}

bool ObjectSprite::init(const char* frame, float seconds, int staminaId, int objectId, bool fighter) {
    if (!Sprite::init()) return false;
    // A missing frame (warned once by the cache) leaves an empty sprite that still works.
    if (eng::SpriteFrame* f = eng::SpriteFrameCache::shared().getSpriteFrameByName(frame ? frame : ""))
        if (!initWithSpriteFrame(f)) return false;
    setAnchorPoint(eng::Vec2(0.5f, 0));
    staminaId_ = staminaId;
    objectId_ = objectId;
    fighter_ = fighter;
    quick_ = false;
    staminaMax_ = stamina_ = GameUtility::msecToFrame(int(seconds * 1000));

    setScale(0);
    runAction(eng::EaseBounceOut::create(eng::ScaleTo::create(0.5f, 1)));
    return true;
}

bool ObjectSprite::touch() {
    stamina_ -= quick_ ? 4 : 1;
    if (stamina_ < 1) {
        stamina_ = 0;
        return true;
    }
    return false;
}

float ObjectSprite::getScaleRemain() const {
    if (staminaMax_ <= 0) return 0;
    return float(stamina_) / float(staminaMax_);
}
