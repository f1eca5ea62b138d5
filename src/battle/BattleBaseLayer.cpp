// The base of the battle title: the arena's background and bottom panel behind a screen of buttons.
#include "battle/BattleBaseLayer.h"

#include "model/GameBaseModel.h"
#include "scene/LayerColor.h"
#include "scene/Sprite.h"

// Puts the arena backdrop behind a screen's own content. init() applies it to this layer, while
// the static addArena() does the same for a full-screen node of another class.
bool BattleBaseLayer::init() {
    if (!BaseBaseLayer::init()) return false;
    addArena(this);
    return true;
}

eng::Sprite* BattleBaseLayer::addArena(eng::Node* layer) {
    const int W = GameBaseModel::getGameWidth(), H = GameBaseModel::getGameHeight();
    eng::Sprite* bg = eng::Sprite::createWithSpriteFrameName("battle_bg_1");
    // Anchoring at the top centre makes the picture hang from the upper edge, whatever its height.
    bg->setAnchorPoint(eng::Vec2(0.5f, 1));
    bg->setPosition(float(W / 2), float(H));
    layer->addChild(bg, -1);
    eng::LayerColor* panel = eng::LayerColor::create(eng::Color4B(218, 163, 34, 255), float(W), 170);
    // Needed for the bottom-centre anchor to count when the panel is positioned.
    panel->setIgnoreAnchorPointForPosition(false);
    panel->setAnchorPoint(eng::Vec2(0.5f, 0));
    panel->setPosition(float(W / 2), 0);
    layer->addChild(panel, -1);
    return bg;
}
