// The bobbing arrow that points the first-time player at the next thing to tap.
#include "normal/TutorialArrow.h"

#include "action/ActionComposite.h"
#include "action/ActionInterval.h"
#include "scene/Sprite.h"

eng::Node* TutorialArrow::add(eng::Node* node, const eng::Vec2& point) {
    if (!node) return nullptr;
    eng::Node* arrow = node->getChildByTag(kTag);
    if (!arrow) {
        arrow = eng::Sprite::createWithSpriteFrameName("tutorial_arrow");
        arrow->setAnchorPoint(eng::Vec2(0.5f, 0));
        node->addChild(arrow, kZOrder, kTag);
        arrow->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::MoveBy::create(0.5f, eng::Vec2(0, -30)), eng::MoveBy::create(0.5f, eng::Vec2(0, 30)))));
    }
    arrow->setPosition(point);
    return arrow;
}
