// The coin robot: a cart roams the ground catching falling coins into its pool; GET collects it, level-up enlarges it.
#include "hub/CoinRobotLayer2.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "action/ActionComposite.h"
#include "action/ActionEase.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "common/GameUtility.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "hub/TitleLayer2.h"
#include "model/CoinRobot.h"
#include "model/Game2.h"
#include "model/GameModel.h"
#include "model/Level.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/TransitionSlideIn.h"
#include "ui/GameModelButtons.h"
#include "ui/LabelCoin.h"
#include "ui/QSControlButton.h"
#include "ui/SceneTransition.h"
#include "ui/TapSprite.h"
#include "widgets/Scale9Sprite.h"

namespace {

// Runs the coin robot screen: init builds the nodes once, then update moves the coin rain, resizes
// the pool fill and ticks the robot's pool each frame. A full pool makes update call pausePool,
// which parks the cart, and buttonGet calls resumePool, pays the pool out and starts the flying
// effect. Cart size, level bar, limit and price are copies of the robot's values, so the renew
// methods must run after a level change. The coin label and the level-up button catch up with a
// payout only when the effect lands, in showGetEffect_finish.
static ScreenRegistration registration("coinrobot", [] { return eng::Scene::createWith(CoinRobotLayer2::create()); });

// pausePool tints the fill between these two colours, and resumePool puts the first one back.
const eng::Color3B kFillColor(255, 220, 0);
const eng::Color3B kFillBlink(255, 255, 180);
// The top of the black ground line (150 + 6), so the cart's origin rests on it.
constexpr float kCartY = 156;
// The cart body starts at 40 in the cart, so the fill begins 8 above the body's lower edge.
constexpr int kFillY = 48;
// Coins are drawn behind the ground, whose top is at 150, so a coin is taken away only 40 points
// below that edge.
constexpr int kCoinHideY = 110;
constexpr int kSpeedClasses = 20;
constexpr float kCartSpeed = 300; // points per second before easing

// A rectangle placed by its anchor.
eng::LayerColor* rectangle(const eng::Color3B& c, float w, float h, const eng::Vec2& anchor) {
    eng::LayerColor* r = eng::LayerColor::create(eng::Color4B(c.r, c.g, c.b, 255), w, h);
    // The anchor counts in placing the rectangle only with this switched off.
    r->setIgnoreAnchorPointForPosition(false);
    r->setAnchorPoint(anchor);
    return r;
}

} // namespace

CoinRobotLayer2* CoinRobotLayer2::create() { return eng::createWithInit<CoinRobotLayer2>(); }

bool CoinRobotLayer2::init() {
    if (!BaseBaseLayer::init()) return false;
    const int w = GameBaseModel::getGameWidth();

    game_ = model_->getGame2();
    robot_ = game_->getCoinRobot();
    // Comes before the set-up steps, which already read the pool for the GET button's label.
    robot_->refreshAndInit();
    paused_ = false;
    // A point on the GET button, whose centre is at height 75: caught coins jump here.
    catchPoint_ = eng::Vec2(float(w / 2), 65);
    cartWidth_ = 120;
    cartHeight_ = 80;

    createScenery();
    createCoins();
    createCoinLabel();
    createCart();
    createBackArrow();
    createGetButton();
    createLevelControls();

    // Both calls use the cart, the fill and the GET logo, so they come after the set-up steps.
    // resumePool is needed even though nothing is paused yet, because it starts the cart's
    // roaming.
    if (robot_->isPoolMax()) pausePool();
    else resumePool();

    renewCart();
    renewMaxLabel();
    renewLevel();
    renewLvButton();
    scheduleUpdate();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Set-up pieces

void CoinRobotLayer2::createScenery() {
    const int w = GameBaseModel::getGameWidth(), h = GameBaseModel::getGameHeight();
    // Scenery: hills under a blue sky, the earth below a black line.
    eng::Sprite* hills = eng::Sprite::createWithSpriteFrameName("bg1_2");
    hills->setAnchorPoint(eng::Vec2(0.5f, 0));
    hills->setPosition(float(w / 2), 150);
    addChild(hills, -100);
    // The 4 extra points make the sky overlap the hills, so no gap shows between them. With a
    // height of 960 and hills 200 high, the sky is 614 high and ends at 346, while the hills reach
    // up to 350.
    eng::LayerColor* sky = rectangle(eng::Color3B(0, 137, 255), float(w),
                                     float(h) - 150 - hills->getContentSize().height + 4, eng::Vec2(0.5f, 1));
    sky->setPosition(float(w / 2), float(h));
    addChild(sky, -100);
    eng::LayerColor* ground = rectangle(eng::Color3B(213, 153, 64), float(w), 150, eng::Vec2(0.5f, 0));
    ground->setPosition(float(w / 2), 0);
    addChild(ground, -10);
    eng::LayerColor* line = rectangle(eng::Color3B::black(), float(w), 6, eng::Vec2(0.5f, 0));
    line->setPosition(float(w / 2), 150);
    addChild(line, -10);
}

void CoinRobotLayer2::createCoins() {
    coins_.reserve(kCoinCount);
    for (int i = 0; i < kCoinCount; ++i) {
        eng::Sprite* coin = eng::Sprite::createWithSpriteFrameName("icon_shop");
        // Invisible means free: update looks for a hidden coin when it wants to drop a new one.
        coin->setVisible(false);
        addChild(coin, -50);
        coins_.push_back(coin);
    }
}

void CoinRobotLayer2::createCoinLabel() {
    const int h = GameBaseModel::getGameHeight();
    coinLabel_ = LabelCoin::create(game_->getCoin(), false);
    coinLabel_->setAnchorPoint(eng::Vec2(0, 1));
    coinLabel_->setPosition(10, float(h - 10));
    addChild(coinLabel_);
}

void CoinRobotLayer2::createCart() {
    const int w = GameBaseModel::getGameWidth();
    cart_ = eng::Node::create();
    cart_->setPosition(float(w / 2), kCartY);
    addChild(cart_);
    poolFill_ = rectangle(kFillColor, float(cartWidth_), 40, eng::Vec2(0.5f, 0));
    poolFill_->setPosition(0, kFillY);
    // Over the body: the cart frame is solid, and the coins it holds rise inside it.
    cart_->addChild(poolFill_, 1);
    cartBody_ = eng::Scale9Sprite::createWithSpriteFrameName("coin_robot_cart", eng::Rect(12, 12, 8, 8));
    cartBody_->setPreferredSize(eng::Size(float(cartWidth_), float(cartHeight_)));
    cartBody_->setColor(eng::Color3B(127, 0, 0));
    cartBody_->setAnchorPoint(eng::Vec2(0.5f, 0));
    cartBody_->setPosition(0, 40);
    cart_->addChild(cartBody_);
    for (int i = 0; i < 2; ++i) {
        tires_[i] = eng::Sprite::createWithSpriteFrameName("coin_robot_tire");
        // The tires sit 25 points in from the cart's edges: at width 120 they are at -35 and 35.
        // renewCart repeats this sum, so the two must change together.
        tires_[i]->setPosition(i == 0 ? float(25 - cartWidth_ / 2) : float(cartWidth_ / 2 - 25), 20);
        cart_->addChild(tires_[i]);
    }

    getEffect_ = eng::Sprite::createWithSpriteFrameName("coin_get_effect");
    getEffect_->setVisible(false);
    // A child of the layer and not of the cart, since it flies off to the coin label. Order 20
    // keeps it above the caught coins, which are at 10.
    addChild(getEffect_, 20);
}

void CoinRobotLayer2::createBackArrow() {
    const int h = GameBaseModel::getGameHeight();
    backArrow_ = TapSprite::createWithSpriteFrameName("bt_next");
    backArrow_->setFlipX(true);
    backArrow_->setAnchorPoint(eng::Vec2(0, 0.5f));
    backArrow_->setPosition(10, float(h / 2));
    backArrow_->setEndedCallback(this, &CoinRobotLayer2::touchBack);
    // After 3 seconds the arrow nudges left twice. The four moves add up to zero, so the endless
    // repeat doesn't make it drift.
    backArrow_->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(3), eng::MoveBy::create(0.2f, eng::Vec2(-5, 0)),
                              eng::MoveBy::create(0.2f, eng::Vec2(5, 0)), eng::MoveBy::create(0.2f, eng::Vec2(-5, 0)),
                              eng::MoveBy::create(0.2f, eng::Vec2(5, 0)))));
    addChild(backArrow_);
}

void CoinRobotLayer2::createGetButton() {
    const int w = GameBaseModel::getGameWidth();
    getButton_ = GameModelButtons::createButton(GameModelButtons::createMainButtonSprite(), 360, 130, this,
                                                &CoinRobotLayer2::buttonGet);
    getButton_->setPosition(float(w / 2), 75);
    addChild(getButton_);
    getLogo_ = eng::Sprite::createWithSpriteFrameName("coin_robot_logo_get");
    // Positions on the button count from its lower-left corner, so 180 is the middle of its 360
    // points.
    getLogo_->setPosition(180, 100);
    getButton_->addChild(getLogo_);
    poolLabel_ = LabelCoin::create(robot_->getPool(), false);
    poolLabel_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    poolLabel_->setPosition(180, 55);
    getButton_->addChild(poolLabel_);
    // This text only stands until init calls renewMaxLabel.
    maxLabel_ = eng::LabelTTF::create("MAX 40000", "", 20);
    maxLabel_->setColor(eng::Color3B::black());
    maxLabel_->setPosition(180, 22);
    getButton_->addChild(maxLabel_);
}

void CoinRobotLayer2::createLevelControls() {
    const int w = GameBaseModel::getGameWidth();
    levelBar_ = rectangle(eng::Color3B::white(), 240, 20, eng::Vec2(0, 1));
    levelBar_->setPosition(float(w - 250), 140);
    addChild(levelBar_);
    // The width of 60, the level text and the price below are starting values, which renewLevel
    // and renewLvButton replace before init ends.
    levelFill_ = rectangle(eng::Color3B(0, 255, 0), 60, 20, eng::Vec2(0, 0));
    levelFill_->setPosition(0, 0);
    levelBar_->addChild(levelFill_);
    levelLabel_ = eng::LabelTTF::create("Lv.1", "", 20);
    levelLabel_->setColor(eng::Color3B::black());
    levelLabel_->setAnchorPoint(eng::Vec2(1, 0.5f));
    levelLabel_->setPosition(235, 10);
    levelBar_->addChild(levelLabel_);

    levelUpButton_ = GameModelButtons::createButton(GameModelButtons::createSubButtonSprite(), 240, 100, this,
                                                    &CoinRobotLayer2::buttonLevelUp);
    levelUpButton_->setPosition(float(w - 130), 60);
    addChild(levelUpButton_);
    eng::Sprite* levelUpLogo = eng::Sprite::createWithSpriteFrameName("logo_levelup");
    levelUpLogo->setPosition(120, 70);
    levelUpButton_->addChild(levelUpLogo);
    costLabel_ = LabelCoin::create(2500, false);
    costLabel_->setPosition(120, 35);
    levelUpButton_->addChild(costLabel_);
}

void CoinRobotLayer2::onEnter() { BaseBaseLayer::onEnter(); }

void CoinRobotLayer2::update(float dt) {
    const int w = GameBaseModel::getGameWidth(), h = GameBaseModel::getGameHeight();
    // Speeds are given per sixtieth of a second: the step is 1 at 60 frames a second and 2 at 30,
    // so coins fall equally fast in both cases.
    const float step = dt * 60;

    // Runs on every frame while the pool is full; pausePool ignores the repeats.
    if (robot_->isPoolMax()) pausePool();

    const eng::Vec2 at = cart_->getPosition();
    // The catching area is as wide as the cart and grows with the fill, using the height worked
    // out in the previous frame. An empty cart catches from 156 to 196, and a fill of 36 raises
    // the top to 232.
    const eng::Rect catchRect(at.x - float(cartWidth_ / 2), at.y, float(cartWidth_), float(fillHeight_ + 40));

    eng::Sprite* idle = nullptr;
    bool caughtAny = false;
    for (eng::Sprite* coin : coins_) {
        if (!coin->isVisible()) {
            // The first hidden coin found is the one dropped below, so at most one new coin
            // appears per frame, and none while all are in use.
            if (!idle) idle = coin;
            continue;
        }
        // A caught coin is moved by its jump action alone. It keeps this tag until the action
        // hides it, which makes it free again.
        if (coin->getTag() == kCaughtTag) continue;
        if (coin->getPositionY() < kCoinHideY) {
            coin->setVisible(false);
            continue;
        }
        // Class 0 falls 1 point per step and class 19 falls 4.8. The same value sets the height of
        // the jump when the coin is caught, from 150 to 340 points.
        const float speed = float(coin->getTag()) * 0.2f + 1;
        // Tested before the catch, so that a full cart lets the coins fall through.
        if (robot_->isPoolMax()) {
            coin->setPositionY(coin->getPositionY() - step * speed);
        } else if (catchRect.containsPoint(coin->getPosition())) {
            coin->setTag(kCaughtTag);
            // Brings the coin from behind the ground to in front of the cart and the GET button
            // for its jump.
            reorderChild(coin, 10);
            coin->runAction(eng::Sequence::create(eng::JumpTo::create(0.6f, catchPoint_, speed * 50 + 100, 1),
                                                  eng::Hide::create()));
            caughtAny = true;
            ++caught_;
        } else {
            coin->setPositionY(coin->getPositionY() - step * speed);
        }
    }

    if (idle) {
        // Replaces the caught tag left over from the last use; without a new class the coin would
        // be skipped and hang in the air.
        const int tag = GameUtility::nextInt(kSpeedClasses);
        idle->setTag(tag);
        idle->setVisible(true);
        // Spreads the coins over 780 points around the middle of the screen, from w / 2 - 390 to w
        // / 2 + 389.
        const int x = GameUtility::nextInt(780) + w / 2 - 390;
        idle->setPosition(float(x), float(h - 125));
        // Orders -50 to -31: faster coins pass in front of slower ones, and all stay behind the
        // ground at -10.
        reorderChild(idle, tag - 50);
        idle->setScale(0);
        idle->runAction(eng::ScaleTo::create(0.1f, 1));
    }

    // One sound per frame, however many coins were caught in it.
    if (caughtAny) model_->playSE(SE_COUNT);

    const int poolMax = robot_->getPoolMax();
    // The 8 points are the fill's offset inside the body, so a full pool ends level with the
    // body's top. A cart 80 high with a half-full pool gives 36. The cast to double is needed
    // because whole-number division would give 0 until the pool is full.
    fillHeight_ = poolMax > 0 ? int(double(robot_->getPool()) / poolMax * (cartHeight_ - 8)) : 0;
    poolFill_->setContentSize(eng::Size(poolFill_->getContentSize().width, float(fillHeight_)));

    // The label is read after this tick and shows the new amount; the fill above was sized from
    // the amount before it and follows in the next frame.
    robot_->updatePool(step);
    poolLabel_->setCoin(robot_->getPool());
}

void CoinRobotLayer2::renewCart() {
    const float s = robot_->getLevelScale();
    // A scale of 0 gives a cart of 120 x 80, 0.5 gives 450 x 190 and 1 gives 780 x 300. The fill
    // only gets its width here; update sets its height.
    cartWidth_ = int(660 * s + 120);
    cartHeight_ = int(220 * s + 80);
    poolFill_->setContentSize(eng::Size(float(cartWidth_), poolFill_->getContentSize().height));
    cartBody_->setPreferredSize(eng::Size(float(cartWidth_), float(cartHeight_)));
    tires_[0]->setPositionX(float(25 - cartWidth_ / 2));
    tires_[1]->setPositionX(float(cartWidth_ / 2 - 25));
}

void CoinRobotLayer2::renewLevel() {
    const float s = robot_->getLevelScale();
    levelFill_->setContentSize(eng::Size(s * 240, 20));
    levelLabel_->setString(robot_->getLevel()->getLevelString());
}

void CoinRobotLayer2::renewLvButton() {
    const int cost = robot_->getExpRemain();
    // The top level is handled first, so the price is neither compared nor shown there.
    if (robot_->getLevel()->isMaxLevel()) {
        levelUpButton_->setEnabled(false);
        levelUpButton_->setColor(eng::Color3B(127, 127, 127));
        costLabel_->setMax(true);
        return;
    }
    const bool enough = game_->getCoin() >= cost;
    levelUpButton_->setEnabled(enough);
    levelUpButton_->setColor(enough ? eng::Color3B(255, 255, 255) : eng::Color3B(200, 200, 200));
    costLabel_->setMax(false);
    costLabel_->setCoin(cost);
}

void CoinRobotLayer2::renewMaxLabel() {
    char text[32];
    std::snprintf(text, sizeof text, "MAX %d", robot_->getPoolMax());
    maxLabel_->setString(text);
}

void CoinRobotLayer2::cartRandomMove() {
    const int w = GameBaseModel::getGameWidth();
    // The room left for the cart's centre, so a wider cart roams less: 680 points at width 120,
    // but only 20 at width 780.
    const int span = 800 - cartWidth_;
    const float x = float(GameUtility::nextInt(span) + w / 2 - span / 2);
    // The time follows the distance, which keeps the average speed the same: 150 points take half
    // a second.
    const float seconds = std::fabs(cart_->getPositionX() - x) / kCartSpeed;
    cart_->runAction(eng::Sequence::create(
        eng::EaseInOut::create(eng::MoveTo::create(seconds, eng::Vec2(x, cart_->getPositionY())), 2),
        eng::CallFunc::create(this, &CoinRobotLayer2::cartRandomMove)));
}

void CoinRobotLayer2::pausePool() {
    // update calls this on every full frame; without this test the move and the blinking would
    // start over each time.
    if (paused_) return;
    const int w = GameBaseModel::getGameWidth();
    paused_ = true;
    // Also removes the pending call to cartRandomMove, which would send the parked cart off again.
    cart_->stopAllActions();
    cart_->runAction(
        eng::EaseBackInOut::create(eng::MoveTo::create(1, eng::Vec2(float(w / 2), cart_->getPositionY()))));
    poolFill_->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::TintTo::create(0.6f, kFillBlink), eng::TintTo::create(0.6f, kFillColor))));
    getLogo_->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(2), eng::JumpBy::create(0.8f, eng::Vec2(0, 0), 20, 2))));
}

void CoinRobotLayer2::resumePool() {
    cartRandomMove();
    poolFill_->stopAllActions();
    // The blink may have been stopped between its two colours, so the plain one is set again.
    poolFill_->setColor(kFillColor);
    getLogo_->stopAllActions();
    // The logo may have been stopped in mid-hop; this is its height from createGetButton.
    getLogo_->setPositionY(100);
    paused_ = false;
}

void CoinRobotLayer2::buttonGet(eng::Ref*) {
    // The effect's visibility doubles as the busy flag, which showGetEffect_finish clears.
    if (getEffect_->isVisible()) return;
    // A cart parked by a full pool roams again (also when a level-up has since raised the limit).
    if (paused_ || robot_->isPoolMax()) resumePool();
    robot_->savePoolCoin();
    // The effect starts from the middle of the fill's height, measured up from the cart's origin.
    showGetEffect(eng::Vec2(cart_->getPositionX(), cart_->getPositionY() + poolFill_->getContentSize().height / 2));
}

void CoinRobotLayer2::showGetEffect(const eng::Vec2& point) {
    if (getEffect_->isVisible()) return;
    const int h = GameBaseModel::getGameHeight();
    model_->playSE(SE_SPARKLE);
    // The spin lasts 2 seconds but the flight ends after 1.3, so a quick second GET can find the
    // old spin still running on the hidden sprite.
    getEffect_->stopAllActions();
    getEffect_->setVisible(true);
    getEffect_->setPosition(point);
    getEffect_->setScale(0);
    getEffect_->runAction(eng::Spawn::create(
        eng::RotateBy::create(2, 2880),
        eng::Sequence::create(
            eng::EaseOut::create(
                eng::Spawn::create(eng::ScaleTo::create(0.4f, 1), eng::MoveTo::create(0.4f, eng::Vec2(point.x, 460))),
                3),
            eng::DelayTime::create(0.4f),
            eng::EaseIn::create(eng::MoveTo::create(0.5f, eng::Vec2(40, float(h - 40))), 3),
            eng::CallFunc::create(this, &CoinRobotLayer2::showGetEffect_finish))));
}

void CoinRobotLayer2::showGetEffect_finish() {
    model_->playSE(SE_COIN);
    coinLabel_->setCoin(game_->getCoin());
    // The coins just paid in may now cover the next level.
    renewLvButton();
    coinLabel_->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, 1.3f), eng::ScaleTo::create(0.2f, 1),
                                                eng::ScaleTo::create(0.1f, 1.1f), eng::ScaleTo::create(0.1f, 1)));
    getEffect_->setVisible(false);
}

void CoinRobotLayer2::buttonLevelUp(eng::Ref*) {
    const int cost = robot_->getExpRemain();
    // Having exactly the price is enough, the same rule by which renewLvButton enables the button.
    if (game_->getCoin() < cost) return;
    model_->playSE(SE_POWERUP);
    robot_->buyLevelUp(); // the price and the level in one commit
    // The renew calls read the new level from the robot, so they follow the purchase. A parked
    // cart grows but stays parked until GET is pressed.
    renewCart();
    cart_->runAction(eng::Sequence::create(eng::ScaleTo::create(0.1f, 1.2f), eng::ScaleTo::create(0.1f, 1),
                                           eng::ScaleTo::create(0.05f, 1.1f), eng::ScaleTo::create(0.05f, 1)));
    renewMaxLabel();
    renewLevel();
    renewLvButton();
    coinLabel_->setCoin(game_->getCoin());
}

void CoinRobotLayer2::touchBack(eng::Node*) { back(); }

void CoinRobotLayer2::back() {
    model_->playSE(SE_DECIDE);
    eng::Scene* next = TitleLayer2::scene();
    // Without a next scene this screen simply stays.
    if (next) eng::Director::shared().replaceScene(eng::TransitionSlideInL::create(kSceneTransitionSeconds, next));
}
