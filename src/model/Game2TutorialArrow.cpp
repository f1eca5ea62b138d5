// The tutorial's pointing arrow: one bobbing sprite per node, moved to wherever the next step points.
#include "model/Game2.h"

#include "action/ActionComposite.h"
#include "action/ActionInterval.h"
#include "scene/Sprite.h"

namespace {
constexpr int kArrowZOrder = 10000;
constexpr float kBobSeconds = 0.5f;
constexpr float kBobHeight = 30;
} // namespace

eng::Sprite* Game2::addTutorialArrow(eng::Node* node, const eng::Vec2& point) {
    if (!node) return nullptr;
    eng::Node* arrow = node->getChildByTag(kTutorialArrowTag);
    if (!arrow) {
        eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName("tutorial_arrow");
        sprite->setAnchorPoint(eng::Vec2(0.5f, 0));
        node->addChild(sprite, kArrowZOrder, kTutorialArrowTag);
        arrow = sprite;
    }
    // The bob moves relative to where it started, so a moved arrow starts its bob again from
    // the new point instead of drifting back to the old one.
    arrow->stopAllActions();
    arrow->setPosition(point);
    arrow->runAction(
        eng::RepeatForever::create(eng::Sequence::create(eng::MoveBy::create(kBobSeconds, eng::Vec2(0, -kBobHeight)),
                                                         eng::MoveBy::create(kBobSeconds, eng::Vec2(0, kBobHeight)))));
    return dynamic_cast<eng::Sprite*>(arrow);
}
