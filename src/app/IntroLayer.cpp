// The first scene: the maker's logo on white, then the model, the sprite sheets and the title scene.
#include "app/IntroLayer.h"

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "assets/AnimationCache.h"
#include "assets/SpriteFrameCache.h"
#include "assets/TextureCache.h"
#include "common/AppPlatform.h"
#include "common/LocalizedText.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "model/GameModel.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/TransitionFade.h"
#include "ui/SceneTransition.h"

#include <string>

namespace {
// Runs the opening screen as a chain of delayed actions, where each step schedules the next: init
// puts up the white background, createView the band and logo, initGame loads the model and sheets,
// and showNext replaces the scene. The delays between steps let the picture appear before the
// loading starts. Two flags keep loading and leaving from happening twice, since both steps are
// public and can also be called directly. The next scene comes from ScreenRegistry, by the host's
// requested name or by the saved game version.
constexpr float kBandHeight = 140;
constexpr float kNoticeFontSize = 30;
const char* const kNoticeText = "(C) quorbelstane";
// The sprite sheets every screen draws from, loaded while the logo shows (each a .plist and its .png).
const char* const kSheets[] = {"pindol_UntitledSheet", "tex_ver2_UntitledSheet"};
} // namespace

// Any version other than 1, 0 included, selects "classic-title". The result is null when no screen
// is registered under the chosen name.
eng::Scene* openTitleForVersion(int version) {
    return ScreenRegistry::create(version == 1 ? "title" : "classic-title");
}

eng::Scene* IntroLayer::scene() { return eng::Scene::createWith(create()); }

IntroLayer* IntroLayer::create() { return eng::createWithInit<IntroLayer>(); }

bool IntroLayer::init() {
    if (!Layer::init()) return false;
    gameInitialised_ = false;
    nextShown_ = false;

    eng::LayerColor* white = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255));
    addChild(white, 0, kTagWhite);

    // The renderer can ready the sheets' memory in the background while the logo comes up.
    for (const char* sheet : kSheets) eng::TextureCache::shared().expectImage(std::string(sheet) + ".png");

    // The rest waits 0.2 s, so the white background stands alone at first and init returns without
    // having loaded the logo.
    runAction(
        eng::Sequence::create(eng::DelayTime::create(0.2f), eng::CallFunc::create(this, &IntroLayer::createView)));
    return true;
}

void IntroLayer::createView() {
    const int width = GameBaseModel::getGameWidth();
    const int height = GameBaseModel::getGameHeight();

    eng::LayerColor* band = eng::LayerColor::create(eng::Color4B(0, 0, 0, 255), float(width), kBandHeight);
    // The anchor has to count for the position here: with it at (0.5, 0.5), the point set below is
    // the band's centre, not its corner.
    band->setIgnoreAnchorPointForPosition(false);
    band->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    band->setPosition(eng::Vec2(float(width / 2), float(height / 2)));
    addChild(band, 1, kTagBand);

    const std::string logoFile = std::string(LocalizedString("intro_logo")) + ".png";
    eng::Sprite* logo = eng::Sprite::create(logoFile);
    // The logo is a child of the band, so its position is measured within the band: for a width of
    // 960 it sits at (480, 70), the middle of the 140 high strip.
    logo->setPosition(eng::Vec2(float(width) / 2, kBandHeight / 2));
    band->addChild(logo, 0, kTagLogo);

    eng::LabelTTF* notice = eng::LabelTTF::create(kNoticeText, "", kNoticeFontSize);
    if (notice) {
        notice->setColor(eng::Color3B::black());
        notice->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        notice->setPosition(eng::Vec2(float(width / 2), 30));
        addChild(notice, 1, kTagNotice);
    }

    // The short delay gives the band and logo a chance to be drawn before initGame does its
    // loading in a single call.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::CallFunc::create(this, &IntroLayer::initGame)));
}

void IntroLayer::initGame() {
    if (gameInitialised_) return;
    AppPlatform::SetDisplay(960, 640, ScreenModeLong, false);
    // Called for its effect: the first call creates the model, which showNext later asks for the
    // game version.
    GameModel::sharedInstance();

    eng::SpriteFrameCache::shared().addSpriteFramesWithFile(std::string(kSheets[0]) + ".plist");
    eng::AnimationCache::shared().addAnimationsWithFile("pindol_anime.plist");
    eng::SpriteFrameCache::shared().addSpriteFramesWithFile(std::string(kSheets[1]) + ".plist");

    AppPlatform::CheckUMP();

    gameInitialised_ = true;
    // Counted from the end of loading, so the logo stays a full second more however long the
    // loading took.
    runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::CallFunc::create(this, &IntroLayer::showNext)));
}

void IntroLayer::showNext() {
    if (nextShown_) return;
    // Set before anything else, so a second call cannot start another scene change. Stopping the
    // actions below also drops a showNext still waiting when this one was called directly.
    nextShown_ = true;
    setTouchEnabled(false);
    stopAllActions();

    // The desktop host may ask for another screen than the title (--start NAME).
    eng::Scene* next = nullptr;
    const std::string& start = ScreenRegistry::startScreen();
    if (!start.empty() && ScreenRegistry::has(start)) next = ScreenRegistry::create(start);
    // Reached when no start screen was asked for, when its name is unknown, and when its factory
    // returned null.
    if (!next) next = openTitleForVersion(GameModel::sharedInstance()->getGameVersion());
    if (!next) return;
    eng::Director::shared().replaceScene(eng::TransitionFade::create(kSceneTransitionSeconds, next));
}
