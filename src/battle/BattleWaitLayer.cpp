// The plain waiting overlay: a white screen with the blinking "connecting" line.
#include "battle/BattleWaitLayer.h"

#include "action/ActionComposite.h"
#include "action/ActionInterval.h"
#include "common/LocalizedText.h"
#include "model/GameBaseModel.h"
#include "scene/LabelTTF.h"

// Builds a white screen-sized layer with one blinking text label, then shows, hides or rewords it
// on request. The label exists only once init() has succeeded, so setString() must not come before
// that.
BattleWaitLayer* BattleWaitLayer::create() { return eng::createWithInit<BattleWaitLayer>(); }

bool BattleWaitLayer::init() {
    const int w = GameBaseModel::getGameWidth(), h = GameBaseModel::getGameHeight();
    if (!eng::LayerColor::initWithColor(eng::Color4B(255, 255, 255, 255), float(w), float(h))) return false;
    label_ = eng::LabelTTF::create(LocalizedString("battle_vs_connect"), "", 32);
    label_->setColor(eng::Color3B::black());
    // Whole-number division comes first: a height of 962 gives 240 * 3 = 720, not 721.5.
    label_->setPosition(float(w / 2), float((h / 4) * 3));
    label_->runAction(eng::RepeatForever::create(eng::Blink::create(1, 1)));
    addChild(label_);
    return true;
}

void BattleWaitLayer::show() { setVisible(true); }

void BattleWaitLayer::hide() { setVisible(false); }

void BattleWaitLayer::setString(const std::string& text) { label_->setString(text); }
