// The fight: the player's fighter against a stream of ever stronger rivals, on a touch pad and two keys.
#include "normal/PlayLayer2.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "common/GameUtility.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "core/Touch.h"
#include "core/TouchDispatcher.h"
#include "fighter/Fighter2.h"
#include "fighter/FighterBase.h"
#include "model/FighterList.h"
#include "model/FighterModel.h"
#include "model/FighterStatus.h"
#include "model/Game2.h"
#include "model/GameModel.h"
#include "normal/NormalText.h"
#include "normal/ResultLayer2.h"
#include "platform/InputBindings.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/ParticleBatchNode.h"
#include "scene/ParticleSystem.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/TransitionFade.h"
#include "ui/GameModelButtons.h"
#include "ui/GameUtilityWidgets.h"
#include "ui/PopupLayer.h"
#include "ui/QSControlButton.h"
#include "ui/SceneTransition.h"

namespace {

// Static initialisation puts the factory in the registry, so a screen can be opened by the name
// "play" without including this class; giveup() reaches "title" the same way.
static ScreenRegistration registration("play", [] { return PlayLayer2::scene(); });

// The single-precision factors of the kick and the head-butt.
constexpr float kKickFactor = 0.8f;
// 0.5 is exact in either precision, while 0.8f widened to double is slightly above 0.8: an attack
// of 100 gives a head-butt of exactly 50 but a kick of about 80.000001.
constexpr double kHeadingFactor = 0.5;

// The pad: a 308 x 308 square in the lower left corner. A centre column 84 wide for up and
// down, a middle band 84 high split at x = 154 for left and right, 112 x 112 corners for the
// diagonals.
const ButtonData kPadZones[] = {
    {PlayLayer2::ControlUp, eng::Rect(112, 196, 84, 112)},
    {PlayLayer2::ControlRight, eng::Rect(154, 112, 154, 84)},
    {PlayLayer2::ControlDown, eng::Rect(112, 0, 84, 112)},
    {PlayLayer2::ControlLeft, eng::Rect(0, 112, 154, 84)},
    {PlayLayer2::ControlUp | PlayLayer2::ControlLeft, eng::Rect(0, 196, 112, 112)},
    {PlayLayer2::ControlUp | PlayLayer2::ControlRight, eng::Rect(196, 196, 112, 112)},
    {PlayLayer2::ControlDown | PlayLayer2::ControlLeft, eng::Rect(0, 0, 112, 112)},
    {PlayLayer2::ControlDown | PlayLayer2::ControlRight, eng::Rect(196, 0, 112, 112)},
};

} // namespace

// Row p belongs to power level p: put_rival() takes the motion wait from it and rival_program()
// the percentages. The columns follow the field order of RivalRow, so reordering that struct
// silently changes the rivals.
const PlayLayer2::RivalRow PlayLayer2::kRivalTable[PlayLayer2::kPowerMax] = {
    {60, 50, 40, 60, 40, 0, 0.8f},     {61, 54, 42, 59, 39, 1, 0.7725f},  {62, 58, 44, 59, 38, 2, 0.745f},
    {63, 62, 46, 58, 37, 3, 0.7175f},  {64, 66, 48, 57, 36, 4, 0.69f},    {65, 70, 50, 57, 35, 5, 0.6625f},
    {66, 74, 52, 56, 34, 6, 0.635f},   {67, 75, 54, 55, 33, 7, 0.6075f},  {68, 76, 56, 55, 32, 8, 0.58f},
    {69, 77, 58, 54, 31, 9, 0.5525f},  {70, 78, 60, 53, 30, 10, 0.525f},  {71, 79, 62, 53, 29, 11, 0.4975f},
    {72, 80, 64, 52, 28, 12, 0.47f},   {73, 81, 66, 51, 27, 13, 0.4425f}, {74, 82, 68, 51, 26, 14, 0.415f},
    {75, 83, 70, 50, 25, 15, 0.3875f}, {76, 84, 72, 49, 24, 16, 0.36f},   {77, 85, 74, 49, 23, 17, 0.3325f},
    {78, 86, 76, 48, 22, 18, 0.305f},  {79, 87, 78, 47, 21, 19, 0.2775f}, {80, 88, 80, 47, 20, 20, 0.25f},
    {81, 89, 82, 46, 19, 21, 0.2225f}, {82, 90, 84, 45, 18, 22, 0.195f},  {83, 91, 86, 45, 17, 23, 0.1675f},
    {84, 92, 88, 44, 16, 24, 0.14f},   {85, 93, 90, 43, 15, 25, 0.1125f}, {86, 94, 92, 43, 14, 26, 0.085f},
    {87, 95, 94, 42, 13, 27, 0.0575f}, {88, 96, 96, 41, 12, 28, 0.03f},   {90, 97, 98, 40, 10, 29, 0.0f},
};

eng::Scene* PlayLayer2::scene() { return eng::Scene::createWith(create()); }

PlayLayer2* PlayLayer2::create() { return eng::createWithInit<PlayLayer2>(); }

PlayLayer2::~PlayLayer2() = default;

bool PlayLayer2::init() {
    if (!BaseLayer::init()) return false;
    setKeypadEnabled(false);
    setEnableBack(false);

    state_ = StateSetUp;
    // put_rival() removes whatever rival_ points to, so it must be null before the first call; the
    // roster size must also be known by then, because put_rival() wraps nextRival_ against it.
    rival_ = nullptr;
    nextRival_ = 0;
    rosterSize_ = model_->getGame2()->getFighterList()->getFighterMax();

    createGaugesAndScore();
    if (!createPlayer()) return false;
    put_rival();
    createHitSparks();
    createControls();
    createPauseMenu();

    if (eng::AudioEngine* audio = eng::AudioEngine::shared()) audio->preloadBackgroundMusic(kMusic);

    // reset() must come before renew(), which draws the gauges and the score from the values
    // reset() has just restored.
    reset();
    renew();
    // From here the screen advances by callbacks: 0.8 s later countdown() runs, and its end calls
    // start(), which is what turns on touches and the frame update.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.8f), eng::CallFunc::create(this, &PlayLayer2::countdown)));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Set-up pieces

void PlayLayer2::createGaugesAndScore() {
    const int width = GameBaseModel::getGameWidth();
    const int height = GameBaseModel::getGameHeight();
    // Gauges: both bars shrink towards the centre of the screen.
    for (int side = 0; side < 2; ++side)
        gaugeBar_[side] = FightControls::addGauge(
            this, 10, side, 0.5f, eng::Vec2(float(side == 0 ? width / 2 - 20 : width / 2 + 20), float(height - 50)),
            kGaugeWidth, kGaugeHeight, &gaugeBack_[side]);

    scoreLabel_ = eng::LabelTTF::create("", "", 28);
    scoreLabel_->setColor(eng::Color3B::white());
    // Anchored at its right edge, the text grows to the left as the number gains digits and stays
    // 5 units inside the screen.
    scoreLabel_->setAnchorPoint(eng::Vec2(1, 0.5f));
    scoreLabel_->setPosition(float(width - 5), float(height - 50));
    addChild(scoreLabel_, 10);
}

bool PlayLayer2::createPlayer() {
    const int width = GameBaseModel::getGameWidth();
    FighterList* roster = model_->getGame2()->getFighterList();
    // The player's fighter: the roster's current one with its levelled stats.
    const int id = roster->getFighterID();
    FighterModel* fighter = roster->getFighterModel(id);
    const double hp = fighter->getStatus(FighterStatusHp)->getValue();
    const double atk = fighter->getStatus(FighterStatusAtk)->getValue();
    player_ = Fighter2::create(id);
    if (!player_) return false;
    // The 1 is the player's side, where rivals get -1, and the closing 0 is the motion wait that
    // rivals take from their table row. An attack of 200 gives a punch of 200, a kick of about 160
    // and a head-butt of 100.
    player_->setting(this, 1, hp, atk, atk * kKickFactor, atk * kHeadingFactor, 0);
    player_->setPosition(float(width / 2 - 180), float(player_->getBasePosY()));
    addChild(player_, 1);
    return true;
}

void PlayLayer2::createHitSparks() {
    // Hit sparks: two long-lived systems, moved and restarted on each hit.
    eng::ParticleBatchNode* batch = eng::ParticleBatchNode::create("particle_hit.png", 500);
    particleBatch_ = batch;
    addChild(batch, 5);
    hitParticle_ = eng::ParticleSystem::create("particle_hit.plist");
    bigHitParticle_ = eng::ParticleSystem::create("particle_big_hit.plist");
    for (eng::ParticleSystem* system : {hitParticle_, bigHitParticle_}) {
        // A system that could not be created stays null and is skipped here and in
        // restartParticle(), so the fight merely lacks that spark.
        if (!system) continue;
        // Stopped at once so that nothing is emitted before the first hit; restartParticle()
        // starts it again.
        system->stopSystem();
        batch->addChild(system);
    }
}

void PlayLayer2::createControls() {
    // The A and B keys at the bottom right, the pad cursor at the bottom left.
    FightControls::addKeysAndPad(this, keyA_, keyB_)->setScale(1.4f);

    // First match wins: the keys come before the pad.
    registButton(ControlKeyA, keyA_->boundingBox());
    registButton(ControlKeyB, keyB_->boundingBox());
    for (const ButtonData& zone : kPadZones) registButton(zone.value, zone.rect);
}

void PlayLayer2::createPauseMenu() {
    const int height = GameBaseModel::getGameHeight();
    pauseButton_ = GameModelButtons::createOptionButton("bt_icon_pause", this, &PlayLayer2::buttonPause);
    pauseButton_->setAnchorPoint(eng::Vec2(0, 1));
    pauseButton_->setPosition(10, float(height - 10));
    addChild(pauseButton_, 10);

    pausePopup_ = PopupLayer::create(520, 200, false);
    addChild(pausePopup_, 1000);
    eng::Node* base = pausePopup_->getBaseLayer();
    const float pw = float(pausePopup_->getWidth()), ph = float(pausePopup_->getHeight());
    QSControlButton* giveupButton =
        GameModelButtons::createLogoButton("bt_pause_giveup", 100, 100, this, &PlayLayer2::buttonGiveup);
    // The two buttons sit 70 to either side of the popup's centre: in a popup 520 wide that is x =
    // 190 and x = 330.
    giveupButton->setPosition(pw / 2 - 70, ph / 2);
    giveupButton->setTouchPriority(PopupLayer::kMenuTouchPriority);
    base->addChild(giveupButton);
    QSControlButton* resumeButton =
        GameModelButtons::createLogoButton("bt_pause_resume", 100, 100, this, &PlayLayer2::buttonResume);
    resumeButton->setPosition(pw / 2 + 70, ph / 2);
    resumeButton->setTouchPriority(PopupLayer::kMenuTouchPriority);
    base->addChild(resumeButton);

    // The first fight after building the first fighter cannot be left.
    if (model_->getGame2()->isTutorialMode(Game2TutorialModeFight)) {
        pauseButton_->setEnabled(false);
        pauseButton_->setVisible(false);
    }
}

void PlayLayer2::registButton(int value, const eng::Rect& rect) { buttons_.push_back(ButtonData{value, rect}); }

// Returns the bits of the first zone holding the point. A touch at (250, 50) lies in the lower
// right corner zone and yields Down and Right together.
int PlayLayer2::controlBitsAt(const eng::Vec2& point) const { return ButtonData::valueAt(buttons_, point); }

// --- opening

void PlayLayer2::countdown() {
    state_ = StateCountdown;
    FightControls::runCountdown(this, eng::CallFunc::create(this, &PlayLayer2::start));
}

void PlayLayer2::start() {
    model_->playBGM(kMusic, true);
    state_ = StateFight;
    // All touches are delivered together because the pad and a key are normally held at the same
    // time.
    setTouchMode(TouchMode::AllAtOnce);
    setTouchEnabled(true);
    // The update stays scheduled through the change of rivals and the finish; the state test at
    // the top of update() is what idles it then.
    scheduleUpdate();
}

// --- the frame

void PlayLayer2::update(float) {
    if (state_ != StateFight || !player_ || !rival_) return;

    // Rebuilt from the recorded points each frame, so a finger sliding across the pad changes
    // direction without a new touch. Bits of several touches are joined: one on Left and one on A
    // give both.
    pressed_ = 0;
    for (const auto& touch : touches_) pressed_ |= controlBitsAt(touch.second);

    // Both ways, every frame: one side's hit must not hide the other's.
    const bool playerHit = player_->collisionFighter(rival_);
    const bool rivalHit = rival_->collisionFighter(player_);
    if (playerHit || rivalHit) renewGauge();

    player_->process();
    rival_->process();

    // The rival is tested first, so when both fall in the same frame the player wins the round.
    // Each branch returns because the state has changed and neither fighter may be driven any
    // further.
    if (rival_->isKnockOut()) {
        next();
        return;
    }
    if (player_->isKnockOut()) {
        finish();
        return;
    }

    // The player is driven before the rival decides, so the dodge in rival_program() can answer an
    // attack begun in this same frame.
    FightControls::drive(player_, pressed_);

    rival_program();
}

// Runs once per frame of the fight. The rolls for moving, attacking and dodging are separate, so
// one frame can bring all three, but each counts only after the act roll has passed: with act 60
// and move 50, the rival considers a step in about 30 of 100 frames.
void PlayLayer2::rival_program() {
    if (!rival_ || !player_) return;
    const RivalRow& r = kRivalTable[power_];
    if (GameUtility::nextInt(100) >= r.act) return;
    // Positive while the rival stands to the right of the player. A round opens at 360, so the
    // rival walks in until the gap is 100 or less and backs off below 80; from 80 to 100 it holds
    // its place. A rival that has got past the player has a negative gap and also backs off.
    const int d = int(rival_->getPositionX()) - int(player_->getPositionX());
    if (GameUtility::nextInt(100) < r.move) {
        if (d < 80) rival_->moveBack();
        else if (d > 100) rival_->moveFoward();
    }
    if (GameUtility::nextInt(100) < r.attack) {
        // One roll decides among the three attacks. With heading 40 and punch 60, at a gap of 300
        // a roll of 30 is a head-butt, 50 a punch and 70 a kick; at a gap of 90 the head-butt is
        // out of range and 30 becomes a punch.
        const int f = GameUtility::nextInt(100);
        if (d >= 201 && d <= 399 && f < r.heading) rival_->headingWithMotion();
        else if (f < r.punch) rival_->punchWithMotion();
        else rival_->kickWithMotion();
    }
    if (GameUtility::nextInt(100) < r.dodge) {
        // Stands up first, ending a crouch from an earlier roll. It then ducks again under a punch
        // or head-butt, or jumps over a kick; with no attack under way it just stays up.
        rival_->crouchUp();
        if (player_->isPunch() || player_->isHeading()) rival_->crouchDown();
        else if (player_->isKick()) rival_->jump();
    }
}

// --- touches: recorded only, read in update()

void PlayLayer2::touchesBegan(const std::vector<eng::Touch*>& touches) {
    if (state_ != StateFight) return;
    // Keyed by touch id, so each finger has one entry holding its latest point. touchesMoved()
    // shares this code, which also means that a finger resting since before the fight state is
    // picked up when it first moves.
    for (eng::Touch* t : touches) touches_[t->getId()] = t->getLocation();
}

void PlayLayer2::touchesMoved(const std::vector<eng::Touch*>& touches) { touchesBegan(touches); }

void PlayLayer2::touchesEnded(const std::vector<eng::Touch*>& touches) {
    // Lifts outside the fight can be ignored because next() and resume() empty the map themselves.
    if (state_ != StateFight) return;
    for (eng::Touch* t : touches) touches_.erase(t->getId());
}

void PlayLayer2::touchesCancelled(const std::vector<eng::Touch*>& touches) { touchesEnded(touches); }

// --- the rival stream

void PlayLayer2::put_rival() {
    if (rival_) rival_->removeFromParent();
    rival_ = nullptr;
    const int width = GameBaseModel::getGameWidth();
    const int p = power_;
    // Strength doubles with each level: level 0 has 1000 hp and a punch of 100, level 3 has 8000
    // hp, a punch of 800 and a head-butt of 400. By level 29 the hp passes 536 thousand million,
    // more than a 32-bit int holds, hence the doubles.
    const double scale = std::ldexp(1.0, p);
    const double hp = 1000 * scale;
    const double punch = 100 * scale;
    const double kick = 100 * scale * kKickFactor;
    const double heading = 100 * scale * kHeadingFactor;
    rival_ = Fighter2::create(nextRival_);
    if (rival_) {
        rival_->setting(this, -1, hp, punch, kick, heading, kRivalTable[p].motionWait);
        rival_->setPosition(float(width / 2 + 180), float(rival_->getBasePosY()));
        addChild(rival_, 0);
    }
    // Rivals come in roster order and start over after the last: with a roster of 5 the ids run 3,
    // 4, 0, 1. The level rises independently, so a returning fighter is stronger.
    nextRival_ = nextRival_ + 1 >= rosterSize_ ? 0 : nextRival_ + 1;
}

void PlayLayer2::next() {
    state_ = StateNext;
    const unsigned int count = player_->getAttackNum();
    // Counts as one attack when the player made none, which keeps the division below from dividing
    // by zero.
    const int attacks = count == 0 ? 1 : int(count);
    // Uses the number beaten before this win, so it must precede the increment. The first rival
    // beaten with 3 attacks gives 800 + 266 = 1066 points, the third with 4 attacks 2400 + 600 =
    // 3000; fewer attacks earn more.
    const int bonus = 800 * (defeated_ + 1);
    points_ += bonus + bonus / attacks;
    defeated_ += 1;
    // Held at the last row, since power_ indexes kRivalTable; defeated_ and the bonus keep
    // growing.
    if (power_ < kPowerMax - 1) power_ += 1;
    resetButton();
    const int width = GameBaseModel::getGameWidth();
    // The jump ends exactly one screen width to the right of the player's starting place, wherever
    // the fight ended, so next1() can begin from a known position.
    player_->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.5f),
        eng::JumpTo::create(1.0f, eng::Vec2(float(width + width / 2 - 180), float(player_->getBasePosY())), 300, 1),
        eng::CallFunc::create(this, &PlayLayer2::next1)));
}

void PlayLayer2::next1() {
    const int width = GameBaseModel::getGameWidth();
    player_->reset();
    put_rival();
    if (rival_) {
        rival_->reset();
        // Overrides the place put_rival() chose. Player and rival then both slide left by one
        // screen width in 0.5 s, keeping their 360 gap, as if the view were scrolling: at a width
        // of 960 the player goes from 1260 to 300 and the rival from 1620 to 660.
        rival_->setPosition(float(width + width / 2 + 180), float(rival_->getBasePosY()));
        rival_->runAction(eng::MoveTo::create(0.5f, eng::Vec2(float(width / 2 + 180), float(rival_->getBasePosY()))));
    }
    player_->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.5f, eng::Vec2(float(width / 2 - 180), float(player_->getBasePosY()))),
        eng::CallFunc::create(this, &PlayLayer2::next2)));
}

void PlayLayer2::next2() {
    renew();
    state_ = StateFight;
    // next() emptied the touch map, and a key held down all along sends no new touch, so held keys
    // are entered again here.
    adoptHeldKeys();
    // Taken at the start of each round after the first, replacing the previous picture. A player
    // beaten by the first rival has none, which is why show_result() tests for null.
    capture_.reset(GameUtilityWidgets::createCapture());
    if (capture_) {
        capture_->setFlipY(true);
        capture_->setAnchorPoint(eng::Vec2(0, 0));
    }
}

// --- gauges and feedback

void PlayLayer2::renewBar(int side, FighterBase* fighter) {
    if (!fighter || !gaugeBar_[side]) return;
    const double max = fighter->getHPMax();
    // Rounded down, so a fighter with a sliver of hp left can show an empty bar; a maximum of 0
    // also gives an empty bar instead of a division by zero.
    const int w = max > 0 ? int(fighter->getHP() * kGaugeWidth / max) : 0;
    gaugeBar_[side]->setContentSize(eng::Size(float(w), float(kGaugeHeight)));
}

void PlayLayer2::renewGauge() {
    renewBar(0, player_);
    renewBar(1, rival_);
}

void PlayLayer2::renew() {
    renewGauge();
    // The label shows the number of rivals beaten; the points are only handed to the model in
    // finish().
    if (scoreLabel_) scoreLabel_->setString(NormalText::formatInt("play_score_unit", defeated_));
}

// The steps are relative moves, so they must add up to zero or the gauge would drift a little with
// every hit. That also lets overlapping shakes end in the right place.
void PlayLayer2::shakeGauge(int side, const float* steps, int count, float each) {
    if (!gaugeBack_[side]) return;
    std::vector<eng::FiniteTimeAction*> moves;
    for (int i = 0; i < count; ++i) moves.push_back(eng::MoveBy::create(each, eng::Vec2(0, steps[i])));
    gaugeBack_[side]->runAction(eng::Sequence::createWithVector(moves));
}

namespace {
const float kShake[] = {-8, 16, -8};
// Sums to zero like the short one. Five steps of 0.06 s last 0.3 s, the same as three of 0.1 s;
// the counts passed below must match the array lengths.
const float kBigShake[] = {-12, 24, -24, 24, -12};
} // namespace

void PlayLayer2::shakeGauge1p() { shakeGauge(0, kShake, 3, 0.1f); }
void PlayLayer2::shakeGauge2p() { shakeGauge(1, kShake, 3, 0.1f); }
void PlayLayer2::bigShakeGauge1p() { shakeGauge(0, kBigShake, 5, 0.06f); }
void PlayLayer2::bigShakeGauge2p() { shakeGauge(1, kBigShake, 5, 0.06f); }

// Moves the whole layer sideways for 0.5 s; the offsets 10, -20, 20, -20 and 10 cancel out.
void PlayLayer2::shakeDisplay() {
    runAction(
        eng::Sequence::create(eng::MoveBy::create(0.1f, eng::Vec2(10, 0)), eng::MoveBy::create(0.1f, eng::Vec2(-20, 0)),
                              eng::MoveBy::create(0.1f, eng::Vec2(20, 0)), eng::MoveBy::create(0.1f, eng::Vec2(-20, 0)),
                              eng::MoveBy::create(0.1f, eng::Vec2(10, 0))));
}

void PlayLayer2::restartParticle(eng::ParticleSystem* system, const eng::Vec2& point) {
    if (!system) return;
    // The point is on the screen; the batch may have moved with the layer.
    system->setPosition(particleBatch_ ? particleBatch_->convertToNodeSpace(point) : point);
    system->resetSystem();
}

void PlayLayer2::showParticleHit(const eng::Vec2& point) { restartParticle(hitParticle_, point); }
void PlayLayer2::showParticleBigHit(const eng::Vec2& point) { restartParticle(bigHitParticle_, point); }

// --- pausing and leaving

void PlayLayer2::pause() {
    if (state_ != StateFight) return;
    // Set first, so that a second call returns at the test above and nothing is paused twice.
    state_ = StatePause;
    pausePopup_->showPopup(this);
    // The fighters are paused through their own calls, in addition to the layer's scheduler and
    // actions below; resume() has to undo every one of these steps.
    if (player_) player_->pause();
    if (rival_) rival_->pause();
    setTouchEnabled(false);
    unscheduleUpdate();
    pauseSchedulerAndActions();
    model_->pauseSound(kSoundPauseKey);
}

void PlayLayer2::resume() {
    if (state_ != StatePause) return;
    state_ = StateFight;
    resumeSchedulerAndActions();
    scheduleUpdate();
    // Fingers lifted while the layer was deaf would otherwise stay pressed.
    resetButton();
    // Must follow resetButton(), which would wipe the keys entered here. Only keys are restored; a
    // finger still resting on the pad counts again once it moves.
    adoptHeldKeys();
    setTouchEnabled(true);
    if (player_) player_->resume();
    if (rival_) rival_->resume();
    pausePopup_->hidePopup();
    model_->resumeSound(kSoundPauseKey);
}

void PlayLayer2::buttonPause(eng::Node*) {
    model_->playSE(SE_DECIDE);
    pause();
}

void PlayLayer2::buttonResume(eng::Node*) {
    model_->playSE(SE_DECIDE);
    resume();
}

void PlayLayer2::buttonGiveup(eng::Node*) {
    model_->playSE(SE_CANCEL);
    giveup();
}

void PlayLayer2::giveup() {
    // Nothing is recorded: giving up discards the run.
    model_->stopSound();
    eng::Director::shared().replaceScene(
        eng::TransitionFade::create(kSceneTransitionSeconds, ScreenRegistry::create("title")));
}

void PlayLayer2::finish() {
    // Silence comes before the finish sound, which it would otherwise cut off.
    model_->stopSound();
    model_->playSE(SE_FINISH);
    // Leaving the fight state keeps update() from calling finish() again on the following frames.
    state_ = StateFinish;
    model_->setTmpScore(defeated_);
    model_->setTmpScore0(points_);
    runAction(
        eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create(this, &PlayLayer2::show_result)));
}

void PlayLayer2::show_result() {
    if (capture_) {
        const eng::Size& size = capture_->getContentSize();
        GameUtilityWidgets::saveScreenShot(capture_, eng::Rect(0, 0, size.width, size.height));
    }
    // The slot takes over this screen's reference; the result screen drops it.
    model_->getGame2()->setCaptureSprite(capture_.detach());
    eng::Director::shared().replaceScene(
        eng::TransitionFade::create(kSceneTransitionSeconds, ResultLayer2::scene(), eng::Color3B::white()));
}

// Returns the run to its start but keeps the current rival and the place in the roster; init()
// calls it once both fighters have been set up.
void PlayLayer2::reset() {
    if (player_) player_->reset();
    if (rival_) rival_->reset();
    state_ = StateSetUp;
    power_ = 0;
    defeated_ = 0;
    points_ = 0;
    resetButton();
    capture_.reset();
}

void PlayLayer2::resetButton() {
    pressed_ = 0;
    // Clearing pressed_ alone would not last, because update() rebuilds it from this map on the
    // next frame.
    touches_.clear();
}

// --- desktop keys

void PlayLayer2::bindKeys() { FightControls::bindKeys(kPadZones, std::size(kPadZones), keyA_, keyB_); }

// A bound key acts as a touch with an id of its own. For each key still held, the dispatcher has
// an active touch, whose point goes back into the map under that id; keys that are up give null
// and are skipped.
void PlayLayer2::adoptHeldKeys() {
    const auto& bindings = eng::InputBindings::shared();
    const eng::BoundKey keys[] = {eng::BoundKey::Left, eng::BoundKey::Right, eng::BoundKey::Up,
                                  eng::BoundKey::Down, eng::BoundKey::A,     eng::BoundKey::B};
    for (eng::BoundKey key : keys) {
        if (!bindings.isBound(key)) continue;
        const int id = eng::InputBindings::touchIdFor(key);
        if (eng::Touch* touch = eng::TouchDispatcher::shared().activeTouch(id)) touches_[id] = touch->getLocation();
    }
}

void PlayLayer2::onEnterTransitionDidFinish() {
    BaseLayer::onEnterTransitionDidFinish();
    // Bound only when the transition is over, so keys pressed during the fade do not act as
    // touches here.
    bindKeys();
}

void PlayLayer2::onExit() {
    // The bindings are shared by all screens; left in place, they would go on turning keys into
    // touches at this screen's positions.
    eng::InputBindings::shared().clear();
    BaseLayer::onExit();
}
