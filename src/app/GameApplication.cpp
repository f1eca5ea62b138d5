// The game's application object: launch, background and foreground, and fitting the canvas to the screen.
#include "app/GameApplication.h"

#include "app/AppEntry.h"
#include "app/IntroLayer.h"
#include "assets/SpriteFrameCache.h"
#include "assets/TextureCache.h"
#include "common/AppPlatform.h"
#include "common/LocalizedText.h"
#include "core/Director.h"
#include "model/GameModel.h"
#include "platform/FileUtils.h"
#include "scene/Scene.h"
#include "text/ResourceResolver.h"

#include <algorithm>

// Wires the engine to the game's resources and screen, and passes the host's lifecycle calls on to
// the director and the game model. Launch sets up file lookup first, then the text hooks and
// language, then the canvas, and only then builds and runs the intro scene. Later calls stop or
// start the animation and reach the model only once GameModelInitialized is set. The canvas size
// is worked out from the frame's proportions and given to both the director and GameBaseModel.
std::unique_ptr<eng::Application> createGameApplication() { return std::make_unique<GameApplication>(); }

namespace {

const char* const kSearchPaths[] = {"bgm", "fonts", "image", "localize", "particle", "se", "texture"};

// Long screens stretch the canvas up to this ratio of long to short side (1136 by 640).
constexpr float kLongScreenRatio = 1.775f;
constexpr float kSuperLongScreenRatio = 2.0f;

std::string findResource(const std::string& name) { return eng::FileUtils::shared()->fullPathForFilename(name); }

} // namespace

bool GameApplication::applicationDidFinishLaunching() {
    // The host has already given the director its frame (the view).
    eng::FileUtils* files = eng::FileUtils::shared();
    // Added before findResource is handed out below, since it looks names up through this same
    // FileUtils.
    for (const char* path : kSearchPaths) files->addSearchPath(path);

    eng::TextureCache::shared().setPathResolver(findResource);
    eng::ResourceResolver::setPathResolver(findResource);
    LocalizedText::setLoader(
        [](const std::string& fileName) { return eng::FileUtils::shared()->getFileData(fileName); });
    LocalizedText::setFrameExists(
        [](const std::string& frameName) { return eng::SpriteFrameCache::shared().hasSpriteFrame(frameName); });
    const std::string language = AppPlatform::GetLanguage();
    // An empty language from the platform falls back to English.
    LocalizedText::setLanguage(language.empty() ? "en" : language);

    changeDisplay(960, 640, ScreenModeLong, false);

    eng::Scene* intro = IntroLayer::scene();
    // Without an intro scene, launch reports failure and the director is given nothing to run.
    if (!intro) return false;
    eng::Director::shared().runWithScene(intro);
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    eng::Director::shared().stopAnimation();
    if (GameModelInitialized) GameModel::sharedInstance()->pauseBackground();
}

void GameApplication::applicationWillEnterForeground() {
    eng::Director::shared().startAnimation();
    if (GameModelInitialized) GameModel::sharedInstance()->resumeForeground();
}

void GameApplication::applicationWillTerminate() {
    if (GameModelInitialized) GameModel::sharedInstance()->registLocalPush();
}

void GameApplication::changeDisplay(int designWidth, int designHeight, ScreenMode mode, bool fitShortSide) {
    const bool landscape = designWidth > designHeight;
    const float designLong = float(landscape ? designWidth : designHeight);
    const float designShort = float(landscape ? designHeight : designWidth);

    eng::Size frame = eng::Director::shared().getFrameSize();
    // A frame without area (no view yet) is taken as the design itself rather than dividing by 0.
    if (!(frame.width > 0 && frame.height > 0)) frame = eng::Size(float(designWidth), float(designHeight));
    // Long and short follow the design's orientation, not the frame's larger side: a 640 by 960
    // frame under a landscape design gives a ratio of 0.67. A square design counts as portrait.
    const float frameLong = landscape ? frame.width : frame.height;
    const float frameShort = landscape ? frame.height : frame.width;

    const float ratio = frameLong / frameShort;
    const float designRatio = designLong / designShort;

    float canvasLong, canvasShort, scale;
    bool longScreen = false, superLongScreen = false;
    // The frame is no longer than the design, so the long side sets the scale. A 1024 by 768 frame
    // with a 960 by 640 design scales by 1.067; the canvas stays 640 high, or becomes 720 with
    // fitShortSide.
    if (!(ratio > designRatio)) {
        canvasLong = designLong;
        canvasShort = fitShortSide ? designLong / ratio : designShort;
        scale = frameLong / designLong;
    } else {
        canvasShort = designShort;
        // The short side now sets the scale and the mode decides how far the canvas stretches. For
        // 2436 by 1125 (ratio 2.165) and a short side of 640, ScreenModeLong stops at 1136, while
        // a mode past it gets about 1385.8.
        if (mode <= ScreenModeFixed) canvasLong = designLong;
        else if (mode == ScreenModeLong) canvasLong = std::min(ratio * designShort, kLongScreenRatio * designShort);
        else canvasLong = ratio * designShort;
        // The flags need both the mode and the ratio, so under ScreenModeFixed a long frame leaves
        // them false.
        longScreen = mode >= ScreenModeLong && ratio >= kLongScreenRatio;
        superLongScreen = mode >= ScreenModeSuperLong && ratio >= kSuperLongScreenRatio;
        scale = frameShort / designShort;
    }

    const float canvasWidth = landscape ? canvasLong : canvasShort;
    const float canvasHeight = landscape ? canvasShort : canvasLong;
    eng::Director::shared().setDesignSize(eng::Size(canvasWidth, canvasHeight));
    // The model gets whole units, cut rather than rounded (1385.8 becomes 1385), while the
    // director keeps the fraction.
    GameBaseModel::setDisplay(int(canvasWidth), int(canvasHeight), landscape, longScreen, superLongScreen, scale);
}
