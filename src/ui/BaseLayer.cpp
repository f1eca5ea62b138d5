// The common screen: the standard background (optional) and the back button at the top left.
#include "ui/BaseLayer.h"

#include "model/GameBaseModel.h"
#include "scene/LayerColor.h"
#include "scene/Sprite.h"
#include "ui/GameModelButtons.h"
#include "ui/QSControlButton.h"

// Assembles the screen in order: the base part, the optional backdrop and ground band, then the
// back button, returning false if the base or the button fails. A tap on the button runs
// buttonBack and so back(), the same function the hardware key falls through to in the base class.
bool BaseLayer::init(bool background) {
    if (!BaseBaseLayer::init()) return false;
    const int width = GameBaseModel::getGameWidth();
    const int height = GameBaseModel::getGameHeight();
    if (background) {
        eng::Sprite* bg = eng::Sprite::createWithSpriteFrameName("bg1_2");
        bg->setAnchorPoint(eng::Vec2(0.5f, 1));
        bg->setPosition(float(width / 2), float(height));
        addChild(bg, -1);
        eng::LayerColor* ground = eng::LayerColor::create(eng::Color4B(213, 153, 64, 255), float(width), 267);
        // Makes the anchor count in positioning, so the band's bottom centre, not its lower left
        // corner, lands at width / 2.
        ground->setIgnoreAnchorPointForPosition(false);
        ground->setAnchorPoint(eng::Vec2(0.5f, 0));
        ground->setPosition(float(width / 2), 0);
        addChild(ground, -1);
    }
    backButton_ = GameModelButtons::createOptionButton("icon_back", this, &BaseLayer::buttonBack);
    if (!backButton_) return false;
    backButton_->setAnchorPoint(eng::Vec2(0, 1));
    backButton_->setPosition(10, float(height - 10));
    backButton_->setTouchPriority(kBackButtonPriority);
    addChild(backButton_, 10);
    return true;
}

void BaseLayer::buttonBack(eng::Ref*) { back(); }

void BaseLayer::setEnableBack(bool enable) {
    BaseBaseLayer::setEnableBack(enable);
    // The button is null until init has made it, so a call before that has no effect here.
    if (!backButton_) return;
    backButton_->setEnabled(enable);
    backButton_->setVisible(enable);
}
