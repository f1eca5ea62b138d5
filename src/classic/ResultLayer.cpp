// The first-generation result: the run booked, the window dropping in, the coins, a pile of fallen rivals, the popups and the menu.
#include "classic/ResultLayer.h"

#include <box2d/box2d.h>

#include <cmath>
#include <string>

#include "action/ActionComposite.h"
#include "action/ActionEase.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "base/Log.h"
#include "classic/ClassicText.h"
#include "classic/PlayLayer.h"
#include "classic/PowerupLayer.h"
#include "classic/TitleLayer.h"
#include "common/AppPlatform.h"
#include "common/GameUtility.h"
#include "common/LocalizedText.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "level/LevelBodies.h"
#include "level/LevelLoader.h"
#include "level/LevelSettings.h"
#include "level/LevelSprite.h"
#include "model/GameModel.h"
#include "scene/LabelAtlas.h"
#include "scene/LabelTTF.h"
#include "scene/Layer.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/TransitionFade.h"
#include "scene/TransitionFlipX.h"
#include "scene/TransitionSplitRows.h"
#include "store/KeyValueStore.h"
#include "ui/GameModelButtons.h"
#include "ui/LabelCoin.h"
#include "ui/PopupLayer.h"
#include "ui/PopupReview.h"
#include "ui/QSControlButton.h"
#include "widgets/Scale9Sprite.h"

namespace {

// Settles a finished run and stages its result as one timed sequence. init books the run first,
// because the popup choice reads the play count just raised, then builds the menu, window, coin
// labels and popup with their delays already set. initPhysics lays the tray, update moves sprites
// after their bodies, and addEnemy feeds in fighters while counting the score up. showPopup and
// hidePopup open the gate that ready() checks for the buttons, and leaving_ keeps a second scene
// replacement from starting.
static ScreenRegistration registration("classic-result", [] { return ResultLayer::scene(); });

constexpr float kTransitionSeconds = 0.8f;
constexpr float kPi = 3.14159265358979f;
const char* const kLevelFile = "pindol_result.plhs";
const char* const kSheetFile = "pindol.pshs";
const char* const kSheetName = "UntitledSheet";
const char* const kFallingSprite = "actor_mini";
const eng::Color3B kBlue(0, 0, 255);

// Places a menu button with anchor (0, 0) at (x, 10) and returns the x after it and its gap.
int placeRightward(eng::Node* parent, QSControlButton* button, int x) {
    button->setAnchorPoint(eng::Vec2(0, 0));
    button->setPosition(float(x), 10);
    parent->addChild(button);
    return int(float(x) + button->getContentSize().width + 10);
}

} // namespace

eng::Scene* ResultLayer::scene() { return eng::Scene::createWith(create()); }

ResultLayer* ResultLayer::create() { return eng::createWithInit<ResultLayer>(); }

ResultLayer::~ResultLayer() {
    // The loader's physics lives in world_, so it has to go while the world still exists.
    // sceneToPush_ is non-null here only if hidePopup never handed it over, for instance when
    // back() left first; this release then balances the retain in init.
    if (loader_) loader_->removeAllPhysics();
    loader_.reset();
    world_.reset();
    eng::safeRelease(sceneToPush_);
}

bool ResultLayer::isReviewPlay(int playCount, bool reviewed) {
    // The lower bound keeps out 0, which also divides by ten: 10 and 20 pass, 0 and 15 do not.
    return !reviewed && playCount > 9 && playCount % 10 == 0;
}

bool ResultLayer::bookRun(GameModel* model, int beaten, int points, int bonus) {
    // Lives until the function returns, so the model writes below all fall inside it; a write
    // moved out of this scope would no longer land together with the others.
    eng::StoreTransaction booking;
    model->incPlayCount();
    model->refreshLastLogin();
    // The table's rank 0 is a new best; -1 is no entry at all.
    const bool newBest = model->registHighScore(beaten) == 0;
    // The bonus comes on top of the points: 47 points with the boost give 47 / 5 = 9, so 56 is
    // passed on.
    model->saveCoin(points + bonus);
    return newBest;
}

bool ResultLayer::init() {
    if (!BaseLayer::init(true)) return false;
    const int W = GameBaseModel::getGameWidth();
    const int H = GameBaseModel::getGameHeight();
    popupPending_ = buttonsEnabled_ = false;
    sceneToPush_ = nullptr;

    // Booking.
    beaten_ = model_->getTmpScore();
    const int points = model_->getTmpScore0();
    bonus_ = bonusFor(points, model_->getFlagCoinBoost());
    newBest_ = bookRun(model_, beaten_, points, bonus_);
    // Shifts the later delays by the time the fighters need to fall. With 20 rivals A is 2, so the
    // coins show at 7 s, the menu starts up at 8 s and the buttons work at 9 s.
    const float A = 0.1f * float(beaten_);

    physicsLayer_ = eng::Layer::create();
    addChild(physicsLayer_);
    menu_ = eng::Layer::create();
    addChild(menu_, 10);

    int x = placeRightward(menu_,
                           GameModelButtons::createMenuButton("icon_back", LocalizedString("bt_logo_title"), this,
                                                              &ResultLayer::buttonTitle),
                           0);
    x = placeRightward(menu_,
                       GameModelButtons::createMenuButton("icon_attack", LocalizedString("bt_logo_powerup"), this,
                                                          &ResultLayer::buttonPowerup),
                       x);
    x = placeRightward(menu_,
                       GameModelButtons::createMenuButton("icon_retry", LocalizedString("bt_logo_retry"), this,
                                                          &ResultLayer::buttonRetry),
                       x);
    // After three buttons x is the width of the row, the gap behind the last one included. With W
    // = 640 and buttons 150 wide, x ends at 480 and the menu rests at m = 80.
    const int m = (W - x) / 2;
    QSControlButton* share = GameModelButtons::createOptionButton("icon_share", this, &ResultLayer::buttonShare);
    share->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // The menu comes to rest at x = m, so taking m off here puts the button at kSharePointX on the
    // screen, the same point buttonShare passes to the platform.
    share->setPosition(kSharePointX - float(m), kSharePointY);
    menu_->addChild(share);
    menu_->setPosition(float(m), float(-H / 2));
    menu_->runAction(eng::Sequence::create(eng::DelayTime::create(A + 6),
                                           eng::EaseBounceOut::create(eng::MoveTo::create(1, eng::Vec2(float(m), 0)))));

    eng::Scale9Sprite* window = GameModelButtons::createWakuSprite(kWindowWidth, kWindowHeight);
    window_ = window;
    // Starts one screen height above its resting place, and the MoveBy below takes exactly H off
    // again: with H = 960 it goes from 1440 to 480, the middle. The tray in initPhysics counts on
    // that final position.
    window->setPosition(float(W / 2), float(H + H / 2));
    addChild(window, 5);
    window->runAction(eng::Sequence::create(
        eng::DelayTime::create(2), eng::EaseBounceOut::create(eng::MoveBy::create(1, eng::Vec2(0, float(-H))))));
    const eng::Size ws = window->getContentSize();
    eng::Sprite* logo = eng::Sprite::createWithSpriteFrameName(LocalizedString("logo_result"));
    logo->setPosition(ws.width / 2, ws.height - 40);
    window->addChild(logo);
    scoreLabel_ = eng::LabelAtlas::create("0", "result_num_score.png", 72, 92, '0');
    if (scoreLabel_) {
        scoreLabel_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        scoreLabel_->setPosition(ws.width / 2, ws.height / 2);
        window->addChild(scoreLabel_);
        scoreUnit_ = eng::Sprite::createWithSpriteFrameName(LocalizedString("score_unit"));
        scoreUnit_->setAnchorPoint(eng::Vec2(0, 0));
        // The unit is a child of the number and sits at its right end, so addEnemy has to place it
        // again whenever the number changes width.
        scoreUnit_->setPosition(scoreLabel_->getContentSize().width, 0);
        scoreLabel_->addChild(scoreUnit_);
    }
    std::string advice = "result_advice0";
    if (newBest_) advice = "result_advice" + std::to_string(1 + GameUtility::nextInt(5));
    comment_ =
        eng::LabelTTF::create(LocalizedString(advice.c_str()), "", 28, eng::Size(480, 0), eng::TextHAlignment::Center);
    comment_->setColor(kBlue);
    comment_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    comment_->setPosition(ws.width / 2, 40);
    window->addChild(comment_);

    coinLabel_ = LabelCoin::create(points, true);
    if (coinLabel_) {
        coinLabel_->setAnchorPoint(eng::Vec2(0, 0.5f));
        coinLabel_->setPosition(ws.width - 40, 0);
        coinLabel_->setVisible(false);
        window->addChild(coinLabel_);
        coinLabel_->runAction(eng::Sequence::create(eng::DelayTime::create(A + 5),
                                                    eng::CallFunc::create(this, &ResultLayer::sound_coin),
                                                    eng::Show::create(), eng::MoveBy::create(0.5f, eng::Vec2(0, 40))));
    }
    // Integer division makes the bonus 0 for fewer than 5 points even with the boost, and then no
    // label is built. The label starts 40 below the coin label and both rise by 40 together, so
    // they stay stacked; the sound comes from the coin label's sequence alone.
    if (bonus_ > 0) {
        bonusLabel_ = LabelCoin::create(bonus_, true);
        if (bonusLabel_) {
            bonusLabel_->setAnchorPoint(eng::Vec2(0, 0.5f));
            bonusLabel_->setPosition(ws.width - 40, -40);
            bonusLabel_->setVisible(false);
            window->addChild(bonusLabel_);
            bonusLabel_->runAction(eng::Sequence::create(eng::DelayTime::create(A + 5), eng::Show::create(),
                                                         eng::MoveBy::create(0.5f, eng::Vec2(0, 40))));
        }
    }

    popup_ = PopupLayer::create();
    popup_->setHideCallback(this, &ResultLayer::hidePopup);
    addChild(popup_, popup_->getZOrder());
    // bookRun has already counted this run, so the very first one reads 1 here, not 0.
    const int plays = model_->getPlayCount();
    if (plays == 1) {
        popup_->setCustomText(LocalizedString("result_goto_powerup"), eng::TextHAlignment::Center);
        sceneToPush_ = PowerupLayer::scene();
        // The scene is built now but pushed when the popup closes, seconds later; the retain keeps
        // it alive until hidePopup or the destructor releases it.
        if (sceneToPush_) sceneToPush_->retain();
        popupPending_ = true;
    } else if (isReviewPlay(plays, model_->isReview())) {
        // The plain popup gives way to the review one. Should that fail to be created, popup_ is
        // null and popupPending_ stays false, so showPopup opens nothing and the buttons still
        // come on.
        popup_->removeFromParent();
        PopupReview* review = PopupReview::create();
        popup_ = review;
        if (review) {
            review->setCustomText(LocalizedString("result_review"), eng::TextHAlignment::Center);
            review->setHideCallback(this, &ResultLayer::hidePopup);
            review->setYesCallback(this, &ResultLayer::callbackYes);
            eng::LabelTTF* title = eng::LabelTTF::create(ClassicText::format("result_review_title", plays), "", 40);
            title->setColor(kBlue);
            title->setPosition(float(review->getWidth()) / 2, float(review->getHeight() - 50));
            review->getBaseLayer()->addChild(title);
            addChild(review, review->getZOrder());
            popupPending_ = true;
        }
    }
    // The menu starts to rise at A + 6 and takes 1 s, so the buttons come on just as it lands.
    runAction(
        eng::Sequence::create(eng::DelayTime::create(A + 7), eng::CallFunc::create(this, &ResultLayer::showPopup)));

    setEnableBack(false);

    initPhysics();
    scheduleUpdate();
    // The count passed is of repeats after the first call, hence beaten_ - 1. Without the check, 0
    // rivals would turn -1 into a huge unsigned number and fighters would keep falling.
    if (beaten_ > 0) schedule(&ResultLayer::addEnemy, 0.1f, unsigned(beaten_ - 1), 4);
    return true;
}

// --- physics

void ResultLayer::initPhysics() {
    const int W = GameBaseModel::getGameWidth();
    const int H = GameBaseModel::getGameHeight();
    world_ = std::make_unique<b2World>(b2Vec2(0, -10));

    // The level is laid out in the game's own points: no stretching, whatever ran before.
    LevelSettings::sharedInstance().setConvertRatio(eng::Vec2(1, 1));
    loader_ = std::make_unique<LevelLoader>(kLevelFile);
    if (loader_->isValid() && loader_->addObjectsToWorld(world_.get(), physicsLayer_)) {
        // Must be read before the outline is converted below; without a level, ratio_ keeps its
        // default of 32 and the tray is still built.
        ratio_ = loader_->pixelsToMeterRatio();
    } else {
        eng::logError("result: the level " + std::string(kLevelFile) + " could not be loaded; no fighters fall");
        loader_.reset();
    }

    // The margins around the centred window. On a 640 x 960 screen wx is 60, wy 290 and floorY
    // 592, so the window's top stands at 670, 78 above the floor, with a 60 wide slot on either
    // side.
    const float wx = float((W - kWindowWidth) / 2);
    const float wy = float((H - kWindowHeight) / 2);
    const float floorY = float(H - kFloorDepth);
    const eng::Vec2 outline[] = {{0, float(H)},
                                 {0, floorY},
                                 {wx, floorY},
                                 {wx, float(H) - wy},
                                 {float(W) - wx, float(H) - wy},
                                 {float(W) - wx, floorY},
                                 {float(W), floorY},
                                 {float(W), float(H)}};
    // A chain collides on the right of its direction only, so the outline is laid right to left:
    // the floor and the window's top are solid from above, the walls from inside.
    b2Vec2 points[8];
    for (int i = 0; i < 8; ++i) points[i].Set(outline[7 - i].x / ratio_, outline[7 - i].y / ratio_);
    LevelBodies::createChainBody(*world_, points, 8, 0.2f, 0, 1);
}

void ResultLayer::update(float) {
    if (!world_) return;
    // Advances a fixed 1/60 s per call whatever time has passed, with 8 velocity and 3 position
    // iterations.
    world_->Step(1.0f / 60, 8, 3);
    for (b2Body* body = world_->GetBodyList(); body; body = body->GetNext()) {
        LevelSprite* sprite = LevelSprite::fromBody(body);
        // Bodies without a sprite, such as the tray, have nothing to move.
        if (!sprite) continue;
        const b2Vec2 p = body->GetPosition();
        sprite->setPosition(p.x * ratio_, p.y * ratio_);
        // Box2D angles are radians growing counterclockwise, while the sprite turns clockwise in
        // degrees: a quarter turn of pi / 2 becomes -90.
        sprite->setRotation(-body->GetAngle() * 180 / kPi);
    }
}

void ResultLayer::addEnemy(float) {
    const int W = GameBaseModel::getGameWidth();
    const int H = GameBaseModel::getGameHeight();
    model_->playSE(SE_COUNT);
    // Counted before the sprite is asked for, so the score still climbs to beaten_ when there is
    // no loader and nothing falls.
    dropped_ += 1;
    const float x = float(GameUtility::nextInt(W - 50) + 50);
    const float degrees = float(GameUtility::nextInt(360));
    if (LevelSprite* fighter =
            loader_ ? loader_->batchSpriteWithName(kFallingSprite, kSheetName, kSheetFile) : nullptr) {
        fighter->transformPosition(eng::Vec2(x, float(H + 100)));
        fighter->transformRotation(degrees);
        fallen_.push_back(fighter);
    }
    if (scoreLabel_) {
        scoreLabel_->setString(std::to_string(dropped_));
        if (scoreUnit_) scoreUnit_->setPosition(scoreLabel_->getContentSize().width - 10, 0);
    }
}

// --- popups

void ResultLayer::showPopup() {
    // With a popup pending this alone does not free the buttons: ready() stays false until
    // hidePopup clears popupPending_.
    buttonsEnabled_ = true;
    if (popupPending_ && popup_) popup_->showPopup(this);
}

void ResultLayer::hidePopup() {
    popupPending_ = false;
    // Closing the review popup ends here, as it has no scene to push. If back() is already
    // replacing the scene, the retained one is left for the destructor.
    if (!sceneToPush_ || leaving_) return;
    eng::Scene* next = sceneToPush_;
    // Cleared before the push so that a second call cannot push or release the scene again.
    sceneToPush_ = nullptr;
    eng::Director::shared().pushScene(eng::TransitionFade::create(kTransitionSeconds, next));
    // Gives up the retain from init, and only after the transition has been handed the scene.
    next->release();
}

void ResultLayer::callbackYes() { model_->doReview(); }

void ResultLayer::sound_coin() { model_->playSE(SE_COIN); }

// --- buttons

void ResultLayer::buttonTitle(eng::Ref*) {
    if (ready()) back();
}

void ResultLayer::buttonPowerup(eng::Ref*) {
    if (!ready()) return;
    model_->playSE(SE_DECIDE);
    // The result stays below the pushed screen, so leaving_ is not set and the buttons work again
    // on return.
    if (eng::Scene* powerup = PowerupLayer::scene())
        eng::Director::shared().pushScene(eng::TransitionFlipX::create(kTransitionSeconds, powerup));
}

void ResultLayer::buttonRetry(eng::Ref*) {
    if (!ready()) return;
    model_->playSE(SE_DECIDE);
    if (eng::Scene* play = PlayLayer::scene()) {
        // Set only once the new scene exists; if none could be made, the result stays usable.
        leaving_ = true;
        eng::Director::shared().replaceScene(eng::TransitionSplitRows::create(kTransitionSeconds, play));
    }
}

void ResultLayer::buttonShare(eng::Ref*) {
    if (!ready()) return;
    model_->playSE(SE_DECIDE);
    const std::string text = ClassicText::format("result_tw_text", beaten_, TitleLayer::kDownloadPage);
    AppPlatform::ShareWithText(text.c_str(), kSharePointX, kSharePointY);
}

void ResultLayer::back() {
    if (leaving_) return;
    // Unlike the buttons, this path does not ask ready(), so it also works before A + 7 and with a
    // popup pending; the flag then blocks the buttons and a repeated call.
    leaving_ = true;
    model_->playSE(SE_CANCEL);
    eng::Director::shared().replaceScene(eng::TransitionFade::create(kTransitionSeconds, TitleLayer::scene()));
}
