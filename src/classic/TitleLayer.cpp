// The first-generation title: logo, version, best score, the fight, power-up, rankings, awards, other apps, sharing, sound and the battle mode.
#include "classic/TitleLayer.h"

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "classic/ClassicText.h"
#include "classic/HowtoLayer.h"
#include "classic/PlayLayer.h"
#include "classic/PowerupLayer.h"
#include "common/AppPlatform.h"
#include "common/GameUtility.h"
#include "common/LocalizedText.h"
#include "common/ProductSettings.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "model/Achievement.h"
#include "model/GameModel.h"
#include "scene/LabelTTF.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/TransitionFadeTR.h"
#include "scene/TransitionFlipX.h"
#include "scene/TransitionSlideIn.h"
#include "scene/TransitionSplitRows.h"
#include "ui/GameModelButtons.h"
#include "ui/GameUtilityWidgets.h"
#include "ui/PopupMiniLayer.h"
#include "ui/QSControlButton.h"
#include "ui/TapSprite.h"
#include "widgets/Menu.h"
#include "widgets/MenuItemSprite.h"
#include "widgets/MenuItemToggle.h"
#include "widgets/Scale9Sprite.h"

// Builds the title screen and turns its buttons into scene changes or platform calls. init() lays
// out the children once and stores what the handlers need later: the sound toggle, the message
// popup, the sign-in notice and the share point. Ranking and awards follow the same path: a login
// check, then a timed sequence that hides the popup and opens the platform's own view. The sound
// setting lives in the model, and renewSound() copies it to the toggle on every entry and after
// every press.
const char* const TitleLayer::kVersionText = "Ver1.17";
const char* const TitleLayer::kLeaderboardId = ProductSettings::kLeaderboardIdVer1;
const char* const TitleLayer::kGameServiceName = "Google Play Game Service";
const char* const TitleLayer::kBattleComingKey = "title_battle_coming";
const char* const TitleLayer::kDownloadPage = ProductSettings::kStorePageUrl;

namespace {

// Constructing this static object at program start only hands over the lambda; no layer is built
// until that lambda is called.
static ScreenRegistration registration("classic-title", [] { return TitleLayer::scene(); });

// Shared by the four scene transitions below, so that they all take the same time.
constexpr float kTransitionSeconds = 0.8f;

// Places `button` with anchor (1, 0) at (x, 10) and returns the x of the next button to its left.
int placeLeftward(BaseLayer* layer, QSControlButton* button, int x) {
    // With the anchor at the bottom right corner, x is the button's right edge, so the row can
    // grow leftward whatever each button's width.
    button->setAnchorPoint(eng::Vec2(1, 0));
    button->setPosition(float(x), 10);
    layer->addChild(button);
    // Leaves a gap of 10 between buttons: x = 630 and a width of 312 give 308 as the right edge of
    // the next one.
    return int(float(x) - button->getContentSize().width - 10);
}

// Both states of the sound toggle come from the same sprite factory, so they differ only in their
// icon.
eng::MenuItemSprite* soundItem(const char* icon) {
    return GameModelButtons::createIconItem(&GameModelButtons::createSubButtonSprite, icon);
}

} // namespace

eng::Scene* TitleLayer::scene() { return eng::Scene::createWith(create()); }

TitleLayer* TitleLayer::create() { return eng::createWithInit<TitleLayer>(); }

bool TitleLayer::init() {
    // Nothing is built when the base fails, so the child pointers keep their null defaults.
    if (!BaseLayer::init(true)) return false;
    const int W = GameBaseModel::getGameWidth();
    const int H = GameBaseModel::getGameHeight();

    eng::Sprite* logo = eng::Sprite::createWithSpriteFrameName("title_logo");
    // The halves are integer divisions: a width of 641 puts the centre at 320.
    logo->setPosition(float(W / 2), float(H / 2 + 50));
    addChild(logo);
    // The frame name is itself a localized text, so each language can name its own picture. A key
    // found in no table comes back unchanged and is then used as the frame name.
    eng::Sprite* sub = eng::Sprite::createWithSpriteFrameName(LocalizedString("title_logo_sub"));
    // A child is placed in its parent's coordinates: centred on the logo and 40 below its bottom
    // edge.
    sub->setPosition(logo->getContentSize().width / 2, -40);
    logo->addChild(sub);

    eng::LabelTTF* version = eng::LabelTTF::create(kVersionText, "", 20);
    version->setColor(eng::Color3B::black());
    version->setAnchorPoint(eng::Vec2(0, 1));
    version->setPosition(10, float(H - 100));
    addChild(version);
    // The label is filled once, here. The same score, index 0, goes to the leaderboard and into
    // the share text.
    eng::LabelTTF* best = eng::LabelTTF::create(ClassicText::format("title_score", model_->getHighScore(0)), "", 20);
    best->setColor(eng::Color3B::black());
    best->setAnchorPoint(eng::Vec2(0, 1));
    // Both labels hang from their top edge, so subtracting the version's height and 5 puts this
    // one just below it.
    best->setPosition(10, version->getPositionY() - version->getContentSize().height - 5);
    addChild(best);

    QSControlButton* start =
        GameModelButtons::createLogoButton(LocalizedString("logo_start"), 312, 120, this, &TitleLayer::buttonStart);
    // The icon is centred half a button height from the right edge. If the button measures the 312
    // by 120 asked for, that is (252, 60).
    const eng::Size ss = start->getContentSize();
    eng::Sprite* play = eng::Sprite::createWithSpriteFrameName("icon_play");
    play->setPosition(ss.width - ss.height / 2, ss.height / 2);
    start->addChild(play);
    // Each call returns the right edge for the next, so the order of these calls is the order on
    // screen: start at the far right, the other apps at the far left.
    int x = placeLeftward(this, start, W - 10);
    x = placeLeftward(this,
                      GameModelButtons::createMenuButton("icon_attack", LocalizedString("bt_logo_powerup"), this,
                                                         &TitleLayer::buttonPowerup),
                      x);
    x = placeLeftward(this,
                      GameModelButtons::createMenuButton("icon_ranking", LocalizedString("bt_logo_ranking"), this,
                                                         &TitleLayer::buttonRanking),
                      x);
    x = placeLeftward(this,
                      GameModelButtons::createMenuButton("icon_achievement", LocalizedString("bt_logo_achievement"),
                                                         this, &TitleLayer::buttonAchievement),
                      x);
    placeLeftward(this,
                  GameModelButtons::createMenuButton("icon_app", LocalizedString("bt_logo_myapp"), this,
                                                     &TitleLayer::buttonMyapp),
                  x);

    QSControlButton* share = GameModelButtons::createOptionButton("icon_share", this, &TitleLayer::buttonTwitter);
    share->setAnchorPoint(eng::Vec2(0, 1));
    share->setPosition(10, float(H - 10));
    addChild(share);
    // Read only after anchor and position are set, because the box depends on both. Its centre is
    // kept as the point passed along with a share request.
    const eng::Rect sb = share->boundingBox();
    sharePoint_ = eng::Vec2(sb.midX(), sb.midY());

    // The order of the items matters: index 0 is sound on and index 1 is sound off, and both
    // renewSound() and buttonSound() rely on it.
    soundToggle_ = eng::MenuItemToggle::create(this, &TitleLayer::buttonSound,
                                               {soundItem("icon_sound_on"), soundItem("icon_sound_off")});
    soundToggle_->setAnchorPoint(eng::Vec2(0, 1));
    // The share button starts at 10, so adding 20 to its width leaves a gap of 10 between the two.
    soundToggle_->setPosition(share->getContentSize().width + 20, float(H - 10));
    eng::Menu* menu = eng::Menu::create(soundToggle_);
    // With the menu at the origin, the toggle's position counts as a position in this layer.
    menu->setPosition(0, 0);
    addChild(menu);

    battleButton_ = GameModelButtons::createBattleButton();
    // This button reports through an ended callback that passes a node, hence the different
    // parameter type of buttonBattleMode().
    battleButton_->setEndedCallback(this, &TitleLayer::buttonBattleMode);
    battleButton_->setPosition(10, float(H / 2));
    // The two relative moves cancel out, so each one-second cycle ends where it began and the
    // button does not drift from the position set above.
    battleButton_->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::MoveBy::create(0.5f, eng::Vec2(10, 0)), eng::MoveBy::create(0.5f, eng::Vec2(-10, 0)))));
    addChild(battleButton_);

    // One popup serves both the ranking and the awards; each handler sets its text before showing
    // it.
    messagePopup_ = PopupMiniLayer::createWithRecycle();
    addChild(messagePopup_, messagePopup_->getZOrder());
    // Composed once, since the ranking and the awards show the same notice when the player is not
    // signed in.
    signInNotice_ = ClassicText::formatString("leaderboard_logging", kGameServiceName);

    setEnableBack(false);
    return true;
}

// Runs on each entry, not just the first, so the toggle also picks up a sound setting changed
// while another scene was showing.
void TitleLayer::onEnter() {
    BaseLayer::onEnter();
    renewSound();
}

void TitleLayer::back() { model_->terminateApp(); }

void TitleLayer::renewSound() {
    // The null test covers a call made before init() has created the toggle.
    if (soundToggle_) soundToggle_->setSelectedIndex(model_->getSoundOn() ? 0 : 1);
}

// The instructions come first as long as isHowto() is false; otherwise the fight starts at once.
// isHowto() has to be read before doHowto() is called.
void TitleLayer::buttonStart(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    if (model_->isHowto()) {
        // If no scene could be made, the title simply stays. Replacing, unlike pushing, does not
        // keep the title on the scene stack.
        if (eng::Scene* play = PlayLayer::scene())
            eng::Director::shared().replaceScene(eng::TransitionSplitRows::create(kTransitionSeconds, play));
        return;
    }
    model_->doHowto();
    // The title vanishes in tiles from the bottom left corner to the top right.
    if (eng::Scene* howto = HowtoLayer::scene())
        eng::Director::shared().replaceScene(eng::TransitionFadeTR::create(kTransitionSeconds, howto));
}

void TitleLayer::buttonPowerup(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    // Pushed rather than replaced, so the title stays underneath and is there again when the
    // power-up scene is popped.
    if (eng::Scene* powerup = PowerupLayer::scene())
        eng::Director::shared().pushScene(eng::TransitionFlipX::create(kTransitionSeconds, powerup));
}

void TitleLayer::buttonRanking(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    // A press without a login only shows the notice and starts the login. Nothing here continues
    // to the ranking afterwards, so the player has to press again.
    if (!AppPlatform::IsLoginedLeaderBoard()) {
        GameUtilityWidgets::popupAlert(this, signInNotice_);
        AppPlatform::LoginLeaderBoard();
        return;
    }
    // The best score is sent on every signed-in press, before the leaderboard opens.
    AppPlatform::SendScore(kLeaderboardId, model_->getHighScore(0));
    messagePopup_->setCustomText(LocalizedString("sending_scores"), eng::TextHAlignment::Center);
    messagePopup_->showPopup(this);
    // The popup closes after 3.5 seconds and the leaderboard opens at 4.0. These are fixed delays:
    // SendScore() returns no result, so nothing here waits for the score to arrive.
    runAction(eng::Sequence::create(eng::DelayTime::create(3.5f), eng::CallFunc::create(this, &TitleLayer::hidePopup),
                                    eng::DelayTime::create(0.5f),
                                    eng::CallFunc::create(this, &TitleLayer::showRanking)));
}

void TitleLayer::buttonAchievement(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    // Asks about the achievement login, which is separate from the leaderboard login tested in
    // buttonRanking().
    if (!AppPlatform::IsLoginedAchievement()) {
        GameUtilityWidgets::popupAlert(this, signInNotice_);
        AppPlatform::LoginAchievement();
        return;
    }
    model_->getAchievement()->sendAchievements();
    messagePopup_->setCustomText(LocalizedString("sending_achievements"), eng::TextHAlignment::Center);
    messagePopup_->showPopup(this);
    // Uses the same timing as the ranking, 3.5 plus 0.5 seconds, but ends by opening the
    // achievements.
    runAction(eng::Sequence::create(eng::DelayTime::create(3.5f), eng::CallFunc::create(this, &TitleLayer::hidePopup),
                                    eng::DelayTime::create(0.5f),
                                    eng::CallFunc::create(this, &TitleLayer::showAchievement)));
}

void TitleLayer::hidePopup() { messagePopup_->hidePopup(); }
void TitleLayer::showRanking() { AppPlatform::ShowLeaderBoard(kLeaderboardId); }
void TitleLayer::showAchievement() { AppPlatform::ShowAchievement(); }

void TitleLayer::buttonMyapp(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    AppPlatform::OpenAppPage();
}

void TitleLayer::buttonTwitter(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    const std::string text = ClassicText::format("title_tw_text", model_->getHighScore(0), kDownloadPage);
    // The pointer is valid only while the local string lives. That is enough, because AppPlatform
    // copies the text into a string of its own before passing it on.
    AppPlatform::ShareWithText(text.c_str(), sharePoint_.x, sharePoint_.y);
}

void TitleLayer::buttonSound(eng::Ref*) {
    // The toggle has already moved on; a dropped press shows the model's switch again.
    if (model_->isEnableButton()) {
        model_->doButtonGuard();
        // Index 0 is the sound-on item, so the state the toggle has just moved to becomes the
        // model's setting.
        model_->setSoundOn(soundToggle_->getSelectedIndex() == 0);
    }
    renewSound();
}

void TitleLayer::buttonBattleMode(eng::Node*) {
    model_->playSE(SE_DECIDE);
    // The battle title is a screen of its own that not every build carries.
    if (eng::Scene* battle = ScreenRegistry::create("battle")) {
        // Reached only when the registry returned a scene; a null result falls through to the
        // notice below.
        eng::Director::shared().replaceScene(eng::TransitionSlideInL::create(kTransitionSeconds, battle));
        return;
    }
    GameUtilityWidgets::popupAlert(this, LocalizedString(kBattleComingKey));
}
