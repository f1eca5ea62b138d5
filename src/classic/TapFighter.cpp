// A small fighter carrying coins that peeks in from one side of the power-up screen and pays them when tapped.
#include "classic/TapFighter.h"

#include "action/ActionComposite.h"
#include "action/ActionEase.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "model/GameModel.h"
#include "ui/LabelCoin.h"

namespace {
// Runs one appearance at a time as a small state machine on shown_ and touched_. show() starts the
// walk, which ends in reset() unless touch() cuts it short; touch() then hands over to the label's
// own sequence, which ends in pay() and reset(). setup() has to come after init(), since it places
// the sprites made there.
constexpr float kWidth = 120;
constexpr float kHeight = 160;
constexpr float kPeek = 120;
} // namespace

TapFighter* TapFighter::create() { return eng::createWithInit<TapFighter>(); }

bool TapFighter::init() {
    if (!TapSprite::init()) return false;
    afterinit();
    setContentSize(eng::Size(kWidth, kHeight));
    direction_ = TapFighterRight;
    home_ = eng::Vec2(0, 0);
    callback_ = nullptr;

    mini_ = eng::Sprite::createWithSpriteFrameName("actor_mini");
    mini_->setPosition(kWidth / 2, kHeight / 2);
    addChild(mini_);
    coinLabel_ = LabelCoin::create(0, false);
    // Later methods use the label without checking it, so a fighter without one must not come to
    // life.
    if (!coinLabel_) return false;
    labelHome_ = eng::Vec2(kWidth / 2, mini_->getContentSize().height);
    coinLabel_->setPosition(labelHome_);
    addChild(coinLabel_, 1);

    setBeganCallback(this, &TapFighter::touch);
    reset();
    return true;
}

void TapFighter::setupDirection(TapFighterDirection direction) {
    direction_ = direction;
    const int w = GameBaseModel::getGameWidth();
    const int h = GameBaseModel::getGameHeight();
    if (direction == TapFighterLeft) {
        setAnchorPoint(eng::Vec2(0, 0.5f));
        // The anchor is the edge facing the screen, so at home the whole 120 width lies outside
        // and kPeek brings exactly that into view.
        home_ = eng::Vec2(float(w), float(h / 2));
        mini_->setRotationY(180);
    } else {
        setAnchorPoint(eng::Vec2(1, 0.5f));
        home_ = eng::Vec2(0, float(h / 2));
        mini_->setRotationY(0);
    }
    reset();
}

void TapFighter::show(int coins) {
    // A call during an appearance is dropped, so the amount cannot change under a running walk or
    // payment.
    if (shown_) return;
    shown_ = true;
    mini_->setVisible(true);
    coinLabel_->setCoin(coins);
    coinLabel_->setTag(coins);
    const float d = float(direction_);
    runAction(eng::Sequence::create(eng::MoveBy::create(0.6f, eng::Vec2(d * kPeek, 0)), eng::DelayTime::create(1),
                                    eng::MoveBy::create(1, eng::Vec2(-d * kPeek, 0)),
                                    eng::CallFunc::create(this, &TapFighter::reset)));
}

void TapFighter::touch(eng::Node*) {
    if (!shown_ || touched_) return;
    touched_ = true;
    // Stops the walk along with its closing reset(), which would otherwise hide the label before
    // pay() runs.
    stopAllActions();
    mini_->setVisible(false);
    coinLabel_->setVisible(true);
    coinLabel_->runAction(eng::Sequence::create(eng::EaseOut::create(eng::MoveBy::create(0.6f, eng::Vec2(0, 100)), 2),
                                                eng::DelayTime::create(1),
                                                eng::CallFunc::create(this, &TapFighter::pay)));
    GameModel::sharedInstance()->playSE(SE_COIN);
}

void TapFighter::pay() {
    // Comes before the reset, while the label still stands where it floated to.
    if (callback_) callback_(coinLabel_);
    coinLabel_->setVisible(false);
    reset();
}

void TapFighter::reset() {
    shown_ = touched_ = false;
    // The walks are relative moves, so one cut short by a tap would shift the next appearance
    // without this.
    setPosition(home_);
    mini_->setVisible(false);
    coinLabel_->setVisible(false);
    coinLabel_->stopAllActions();
    coinLabel_->setPosition(labelHome_);
}
