// The pieces both fight screens build the same way: the gauges, the A and B keys with the pad, the countdown, the keys bound to the pad and the held bits driving a fighter.
#include "ui/FightControls.h"

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "model/GameBaseModel.h"
#include "platform/InputBindings.h"
#include "scene/LayerColor.h"
#include "scene/Sprite.h"

namespace {
// Builds the on-screen parts of a fight on a node the caller supplies and ties the desktop keys to
// them. addKeysAndPad hands out the A and B sprites that bindKeys takes; bindKeys turns their
// boxes into fixed points, so it must run after they are placed, and again if they move. The
// bindings live in the shared eng::InputBindings, not here.
constexpr uint8_t kControlOpacity = 160;

eng::Vec2 centreOf(const eng::Rect& r) { return eng::Vec2(r.midX(), r.midY()); }
} // namespace

eng::LayerColor* FightControls::addGauge(eng::Node* parent, int zOrder, int side, float anchorY,
                                         const eng::Vec2& position, int width, int height, eng::LayerColor** back) {
    // Used as the x anchor of both the red back and the yellow bar, so they share one fixed edge.
    // Any side other than 0 is treated as side 1.
    const float inner = side == 0 ? 1.f : 0.f;
    eng::LayerColor* gauge = eng::LayerColor::create(eng::Color4B(255, 0, 0, 255), width, height);
    gauge->setIgnoreAnchorPointForPosition(false);
    gauge->setAnchorPoint(eng::Vec2(inner, anchorY));
    gauge->setPosition(position);
    parent->addChild(gauge, zOrder);
    eng::LayerColor* bar = eng::LayerColor::create(eng::Color4B(255, 255, 0, 255), width, height);
    bar->setIgnoreAnchorPointForPosition(false);
    bar->setAnchorPoint(eng::Vec2(inner, 1));
    // The position is in the red back's own coordinates. With width 200, side 0 puts the bar's
    // right edge at x 200 and side 1 its left edge at x 0; either way a full bar covers 0 to 200.
    bar->setPosition(side == 0 ? float(width) : 0.f, float(height));
    gauge->addChild(bar);
    if (back) *back = gauge;
    return bar;
}

eng::Sprite* FightControls::addKeysAndPad(eng::Node* layer, eng::Sprite*& keyA, eng::Sprite*& keyB) {
    keyA = eng::Sprite::createWithSpriteFrameName("play_key_a");
    keyA->setAnchorPoint(eng::Vec2(1, 0));
    keyA->setPosition(float(GameBaseModel::getGameWidth()), 0);
    keyA->setOpacity(kControlOpacity);
    layer->addChild(keyA, 10);
    keyB = eng::Sprite::createWithSpriteFrameName("play_key_b");
    keyB->setAnchorPoint(eng::Vec2(1, 0));
    // B's right edge meets A's left edge. In a game 960 wide with an A key 120 wide, A covers 840
    // to 960 and B ends at 840.
    keyB->setPosition(keyA->getPositionX() - keyA->getContentSize().width, 0);
    keyB->setOpacity(kControlOpacity);
    layer->addChild(keyB, 10);
    eng::Sprite* pad = eng::Sprite::createWithSpriteFrameName("play_cursor");
    pad->setAnchorPoint(eng::Vec2(0, 0));
    pad->setPosition(0, 0);
    pad->setOpacity(kControlOpacity);
    layer->addChild(pad, 10);
    return pad;
}

void FightControls::runCountdown(eng::Node* layer, eng::FiniteTimeAction* then) {
    eng::Sprite* number = eng::Sprite::createWithSpriteFrameName("play_countdown3");
    number->setPosition(float(GameBaseModel::getGameWidth() / 2), float(GameBaseModel::getGameHeight() / 2));
    // Starts from nothing so that the ScaleTo below has something to grow: 0 to 1 in half a
    // second.
    number->setScale(0);
    layer->addChild(number, 10);
    // `then` is the last step of the number's own sequence, so it starts about one second in (0.5
    // growing, 0.5 waiting) and acts on the number, not on `layer`. The number is hidden but stays
    // a child of `layer`.
    number->runAction(
        eng::Sequence::create(eng::ScaleTo::create(0.5f, 1), eng::DelayTime::create(0.5f), eng::Hide::create(), then));
}

void FightControls::bindKeys(const ButtonData* zones, size_t count, const eng::Sprite* keyA, const eng::Sprite* keyB) {
    auto& bindings = eng::InputBindings::shared();
    bindings.clear();
    // The middle of each arrow's own zone (never a corner), so two held arrows make a diagonal.
    for (size_t i = 0; i < count; ++i) {
        const ButtonData& zone = zones[i];
        // Only an exact single bit matches. A diagonal zone such as Up with Forward has the value
        // 3, falls to the default and gets no key of its own.
        switch (zone.value) {
        case Up: bindings.bind(eng::BoundKey::Up, centreOf(zone.rect)); break;
        case Forward: bindings.bind(eng::BoundKey::Right, centreOf(zone.rect)); break;
        case Down: bindings.bind(eng::BoundKey::Down, centreOf(zone.rect)); break;
        case Back: bindings.bind(eng::BoundKey::Left, centreOf(zone.rect)); break;
        default: break;
        }
    }
    // A null key sprite leaves its desktop key unbound, as the bindings were cleared above.
    if (keyA) bindings.bind(eng::BoundKey::A, centreOf(keyA->boundingBox()));
    if (keyB) bindings.bind(eng::BoundKey::B, centreOf(keyB->boundingBox()));
}
