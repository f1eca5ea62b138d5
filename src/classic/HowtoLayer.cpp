// The one-page how-to shown before the first first-generation fight; any touch or the back key starts the fight.
#include "classic/HowtoLayer.h"

#include "classic/PlayLayer.h"
#include "common/LocalizedText.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "model/GameModel.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/TransitionFade.h"

namespace {
// Registers a single page under a screen name and builds it from a black background, a localized
// logo and one picture. Touches and the back key both lead to gotoPlay(), which passes the model's
// button guard, turns off its own input and then fades to the fight.
static ScreenRegistration registration("classic-howto", [] { return HowtoLayer::scene(); });
} // namespace

eng::Scene* HowtoLayer::scene() { return eng::Scene::createWith(create()); }

HowtoLayer* HowtoLayer::create() { return eng::createWithInit<HowtoLayer>(); }

bool HowtoLayer::init() {
    if (!eng::Layer::init()) return false;
    const int W = GameBaseModel::getGameWidth();
    const int H = GameBaseModel::getGameHeight();
    addChild(eng::LayerColor::create(eng::Color4B(0, 0, 0, 255)));

    eng::Sprite* logo = eng::Sprite::createWithSpriteFrameName(LocalizedString("howto_logo"));
    logo->setPosition(float(W / 2), float(H - 100));
    addChild(logo);
    eng::Sprite* chara = eng::Sprite::createWithSpriteFrameName("howto_logo_chara");
    chara->setAnchorPoint(eng::Vec2(0, 0.5f));
    // Placed in the logo's own space, just past its right edge, so the figure follows whatever
    // width the localized logo has.
    chara->setPosition(logo->getContentSize().width + 5, logo->getContentSize().height / 2);
    logo->addChild(chara);
    eng::Sprite* image = eng::Sprite::createWithSpriteFrameName(LocalizedFrame("howto_image"));
    image->setPosition(float(W / 2), 240);
    addChild(image);

    setTouchEnabled(true);
    setKeypadEnabled(true);
    return true;
}

void HowtoLayer::gotoPlay() {
    GameModel* model = GameModel::sharedInstance();
    if (!model->isEnableButton()) return;
    model->doButtonGuard();
    // Input goes off before the scene change, because a touch during the 0.8 second fade could
    // otherwise build a second fight.
    setTouchEnabled(false);
    setKeypadEnabled(false);
    if (eng::Scene* play = PlayLayer::scene())
        eng::Director::shared().replaceScene(eng::TransitionFade::create(0.8f, play));
}
