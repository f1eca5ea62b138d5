// The new-fighter reveal: the fighter just built grows in on the star burst, then OK or share.
#include "hub/FighterGetLayer.h"

#include "action/ActionComposite.h"
#include "action/ActionEase.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "common/AppPlatform.h"
#include "common/LocalizedText.h"
#include "common/ProductSettings.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "fighter/Fighter2.h"
#include "fighter/FighterBase.h"
#include "hub/PowerupLayer2.h"
#include "model/FighterList.h"
#include "model/Game2.h"
#include "model/GameModel.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "ui/GameModelButtons.h"
#include "ui/GameUtilityWidgets.h"
#include "ui/QSControlButton.h"

namespace {

// Shows the roster's current fighter once and then offers the ways out. nextItem creates the
// fighter and passes it to openItem, whose action sequence ends in openFinish. The title and the
// buttons are built hidden in init, and openFinish shows them according to whether the tutorial is
// running. OK's visibility also decides whether the back key may close the screen.
static ScreenRegistration registration("reveal", [] { return eng::Scene::createWith(FighterGetLayer::create()); });

} // namespace

FighterGetLayer* FighterGetLayer::create() { return eng::createWithInit<FighterGetLayer>(); }

bool FighterGetLayer::init() {
    if (!KiraLayer::init()) return false;
    const int width = GameBaseModel::getGameWidth();
    const int height = GameBaseModel::getGameHeight();
    // openItem grows the fighter to this scale, 1.6 times its own size.
    setZoomRate(kZoomRate);

    title_ = eng::Sprite::createWithSpriteFrameName(LocalizedFrame("fighter_completed"));
    title_->setAnchorPoint(eng::Vec2(0.5f, 1));
    title_->setPosition(float(width / 2), float(height - 20));
    title_->setVisible(false);
    addChild(title_);

    okButton_ = GameModelButtons::createLogoButton("logo_ok", 300, 100, this, &FighterGetLayer::buttonOk);
    okButton_->setAnchorPoint(eng::Vec2(0.5f, 0));
    okButton_->setPosition(float(width / 2), 10);
    okButton_->setVisible(false);
    addChild(okButton_);
    // Needed for the back key to reach keyBackClicked.
    setKeypadEnabled(true);

    shareButton_ = GameModelButtons::createOptionButton("icon_share", this, &FighterGetLayer::buttonShare);
    shareButton_->setPosition(float(width - 180), 50);
    shareButton_->setVisible(false);
    addChild(shareButton_);
    // Kept for buttonShare, which passes the button's place on to the platform's share call.
    sharePoint_ = shareButton_->getPosition();

    shareText_ = std::string(LocalizedString("new_fighter_tw_text")) + "\niOS: " + ProductSettings::kIosStoreLink +
                 "\nAndroid: " + ProductSettings::kAndroidStoreLink;
    return true;
}

void FighterGetLayer::nextItem() {
    KiraLayer::nextItem();
    // One reveal only: the fighter just built.
    if (item_) return;
    const int width = GameBaseModel::getGameWidth();
    const int height = GameBaseModel::getGameHeight();
    FighterBase* fighter = Fighter2::create(model_->getGame2()->getFighterList()->getFighterID());
    if (!fighter) return;
    fighter->setPosition(float(width / 2), float(height / 2));
    addChild(fighter);
    item_ = fighter;
    openItem();
}

void FighterGetLayer::openItem() {
    if (!item_) return;
    // Keeps the fighter unseen during the one-second wait; the particles then start together with
    // its growth. openFinish follows about two seconds after this call.
    item_->setScale(0);
    item_->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f),
                                           eng::CallFunc::create(this, &FighterGetLayer::showParticle),
                                           eng::EaseBounceOut::create(eng::ScaleTo::create(1.0f, getZoomRate())),
                                           eng::CallFunc::create(this, &FighterGetLayer::openFinish)));
}

void FighterGetLayer::openFinish() {
    KiraLayer::openFinish();
    // Follows the base class call, so this setting has the last word and a tap can't ask for
    // another item.
    setTouchEnabled(false);
    okButton_->setVisible(true);
    title_->setVisible(true);
    if (model_->getGame2()->isTutorialMode(Game2TutorialModeFight)) {
        tutorial_goto_ok();
    } else {
        // The title is made visible before the screen is saved, the share button only afterwards.
        GameUtilityWidgets::saveScreenShot();
        shareButton_->setVisible(true);
    }
}

// The sender isn't used, so keyBackClicked can pass null.
void FighterGetLayer::buttonOk(eng::Node*) {
    model_->playSE(SE_DECIDE);
    // Opened on its own (the desktop's --start) there is no workshop underneath to go back to:
    // the workshop it comes from is opened instead of ending the game.
    if (eng::Director::shared().sceneStackSize() > 1) eng::Director::shared().popScene();
    else eng::Director::shared().replaceScene(PowerupLayer2::scene());
}

void FighterGetLayer::keyBackClicked() {
    // The back key closes the reveal once it can be closed, as OK does.
    if (okButton_ && okButton_->isVisible()) buttonOk(nullptr);
}

void FighterGetLayer::buttonShare(eng::Node*) {
    model_->playSE(SE_DECIDE);
    AppPlatform::ShareWithCapture(shareText_.c_str(), sharePoint_.x, sharePoint_.y);
}

void FighterGetLayer::tutorial_goto_ok() {
    // The point lies on the OK button, which reaches 150 points to each side of the middle and
    // from 10 to 110 in height.
    model_->getGame2()->addTutorialArrow(this, eng::Vec2(float(GameBaseModel::getGameWidth() / 2 + 100), 80));
    shareButton_->setVisible(false);
}
