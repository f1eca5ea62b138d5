// The first-generation fight: the player's fighter against a stream of ever stronger rivals, on a pad and two keys.
#include "classic/PlayLayer.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "classic/Fighter.h"
#include "classic/ResultLayer.h"
#include "classic/TitleLayer.h"
#include "common/GameUtility.h"
#include "common/LocalizedText.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "core/Touch.h"
#include "model/GameModel.h"
#include "model/Status.h"
#include "platform/InputBindings.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/TransitionFade.h"

namespace {

// Runs the fight as a chain of states: init() builds fighters, gauges and controls, countdown()
// leads to start(), and from then on update() tests hits, advances both fighters, looks for a
// knock-out and gives out new moves. Touches only write held_, which update() reads. A beaten
// rival starts next(), next1() and next2(), which reuse the same two Fighter objects and return to
// the fighting state. A beaten player's results go into the model before show_result(); that exit
// and back() both pass through leave().
static ScreenRegistration registration("classic-play", [] { return PlayLayer::scene(); });

constexpr float kFighterY = 340;
// Distance of each fighter from the centre, so a round opens with the two 640 points apart.
constexpr float kFighterOffset = 320;

// The pad's zones in its own corner, (x, y, width, height): the four arrows, then the diagonals.
const ButtonData kPadZones[] = {
    {PlayLayer::ControlUp, eng::Rect(80, 140, 60, 80)},
    {PlayLayer::ControlForward, eng::Rect(110, 80, 110, 60)},
    {PlayLayer::ControlDown, eng::Rect(80, 0, 60, 80)},
    {PlayLayer::ControlBack, eng::Rect(0, 80, 110, 60)},
    {PlayLayer::ControlUp | PlayLayer::ControlBack, eng::Rect(0, 140, 80, 80)},
    {PlayLayer::ControlUp | PlayLayer::ControlForward, eng::Rect(140, 140, 80, 80)},
    {PlayLayer::ControlDown | PlayLayer::ControlBack, eng::Rect(0, 0, 80, 80)},
    {PlayLayer::ControlDown | PlayLayer::ControlForward, eng::Rect(140, 0, 80, 80)},
};

} // namespace

// Rows follow rivalLevel_, values the order of RivalRow. The first value gates the others: in the
// first row an attack is ordered in 10% of 3%, or 0.3%, of frames, in the last in 30% of 10%, or
// 3%.
const PlayLayer::RivalRow PlayLayer::kRivalTable[PlayLayer::kRivalLevels] = {
    {10, 50, 80, 3, 20, 90, 5},  {12, 80, 80, 3, 30, 80, 8},   {14, 40, 80, 4, 40, 50, 11}, {16, 90, 80, 5, 50, 60, 14},
    {18, 40, 80, 6, 50, 70, 17}, {20, 50, 80, 7, 50, 80, 20},  {22, 70, 80, 7, 50, 80, 23}, {24, 50, 80, 8, 50, 80, 26},
    {26, 80, 80, 9, 50, 80, 28}, {30, 60, 80, 10, 50, 80, 30},
};

eng::Scene* PlayLayer::scene() { return eng::Scene::createWith(create()); }

PlayLayer* PlayLayer::create() { return eng::createWithInit<PlayLayer>(); }

int PlayLayer::pointsFor(int beaten, int attacks) {
    const int a = 100 * beaten + 250;
    // With 3 beaten and 4 attacks, a is 550 and the result 137 + 550 = 687, so fewer swings earn
    // more. Zero attacks count as one, which keeps the division defined.
    return a / std::max(attacks, 1) + a;
}

bool PlayLayer::init() {
    if (!BaseLayer::init()) return false;
    state_ = StateIdle;
    const int W = GameBaseModel::getGameWidth();
    const int H = GameBaseModel::getGameHeight();

    // Gauges: both fills empty towards the centre of the screen.
    for (int side = 0; side < 2; ++side)
        fill_[side] = FightControls::addGauge(this, 10, side, 0.5f,
                                              eng::Vec2(float(side == 0 ? W / 2 - 20 : W / 2 + 20), float(H - 50)),
                                              kGaugeWidth, kGaugeHeight);

    scoreLabel_ = eng::LabelTTF::create("", "", 28);
    scoreLabel_->setColor(eng::Color3B::white());
    scoreLabel_->setAnchorPoint(eng::Vec2(1, 0.5f));
    scoreLabel_->setPosition(float(W - 5), float(H - 50));
    addChild(scoreLabel_, 10);

    rival_ = Fighter::create();
    player_ = Fighter::create();
    if (!rival_ || !player_) return false;
    rival_->setPosition(float(W / 2) + kFighterOffset, kFighterY);
    rival_->setting(-1, 1, 1, kStrengthMax);
    addChild(rival_, 1);
    Status* status = model_->getStatus();
    player_->setPosition(float(W / 2) - kFighterOffset, kFighterY);
    player_->setting(1, status->getLevel(0), status->getLevel(1), status->getLevelMax());
    player_->settingSe(SE_FINISH);
    addChild(player_, 2);
    // Set in both directions, because each fighter's forward step measures the distance to its own
    // opponent.
    player_->setOpponent(rival_);
    rival_->setOpponent(player_);

    pad_ = FightControls::addKeysAndPad(this, keyA_, keyB_);

    // First match wins: the keys, then the pad's arrows, then its diagonals.
    buttons_.push_back(ButtonData{ControlPunch, keyA_->boundingBox()});
    buttons_.push_back(ButtonData{ControlKick, keyB_->boundingBox()});
    for (const ButtonData& zone : kPadZones) buttons_.push_back(zone);

    if (eng::AudioEngine* audio = eng::AudioEngine::shared()) audio->preloadBackgroundMusic(kMusic);
    player_->reset();
    rival_->reset();
    rivalLevel_ = beaten_ = points_ = held_ = 0;
    renew();
    // The wait is as long as the 0.8 second fade with which the how-to page opens this screen.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.8f), eng::CallFunc::create(this, &PlayLayer::countdown)));
    return true;
}

int PlayLayer::buttonAt(const eng::Vec2& point) const { return ButtonData::valueAt(buttons_, point); }

void PlayLayer::renew() {
    for (int side = 0; side < 2; ++side) {
        Fighter* f = side == 0 ? player_ : rival_;
        if (!f || !fill_[side]) continue;
        // Integer maths: 5000 HP gives 175 of 350 points, and 28 HP or less gives a width of 0
        // although the fighter still stands.
        fill_[side]->setContentSize(eng::Size(float(f->getHP() * kGaugeWidth / Fighter::kHPMax), float(kGaugeHeight)));
    }
    // Shows the number of the current rival, one more than the rivals beaten.
    if (scoreLabel_) scoreLabel_->setString(LocalizedText::print("play_score_unit", beaten_ + 1));
}

// --- opening

void PlayLayer::countdown() {
    state_ = StateCountdown;
    FightControls::runCountdown(this, eng::CallFunc::create(this, &PlayLayer::start));
}

void PlayLayer::start() {
    model_->playBGM(kMusic, true);
    state_ = StateFight;
    // readTouches() rebuilds held_ from the whole list it receives, so the touches of an event
    // have to arrive together.
    setTouchMode(TouchMode::AllAtOnce);
    setTouchEnabled(true);
    scheduleUpdate();
}

// --- touches

void PlayLayer::readTouches(const std::vector<eng::Touch*>& touches) {
    if (state_ != StateFight) return;
    held_ = 0;
    // Bits of several fingers are combined: one on the up-forward diagonal and one on the first
    // key give Up, Forward and Punch together. A finger outside the zones adds 0.
    for (eng::Touch* t : touches) held_ |= buttonAt(t->getLocation());
}

void PlayLayer::touchesBegan(const std::vector<eng::Touch*>& touches) { readTouches(touches); }
void PlayLayer::touchesMoved(const std::vector<eng::Touch*>& touches) { readTouches(touches); }

void PlayLayer::touchesEnded(const std::vector<eng::Touch*>&) {
    if (state_ == StateFight) held_ = 0;
}

void PlayLayer::touchesCancelled(const std::vector<eng::Touch*>& touches) { touchesEnded(touches); }

// --- the frame

void PlayLayer::update(float) {
    if (state_ != StateFight) return;

    // Both tests run before either result is used, so two fighters can hit each other in the same
    // frame. Joining the calls directly with || would skip the second after a hit by the first.
    const bool playerHit = player_->collisionFighter(rival_);
    const bool rivalHit = rival_->collisionFighter(player_);
    if (playerHit || rivalHit) renew();

    player_->process();
    rival_->process();

    // The rival is checked first, so the win still counts when both fall in the same frame.
    if (rival_->isKnockOut()) {
        next();
        return;
    }
    if (player_->isKnockOut()) {
        model_->stopSound();
        model_->playSE(SE_FINISH);
        // Leaving the fighting state keeps update() from coming here again during the half second
        // before the result.
        state_ = StateFinish;
        model_->setTmpScore(beaten_);
        model_->setTmpScore0(points_);
        runAction(
            eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create(this, &PlayLayer::show_result)));
        return;
    }

    // Moves are given after process(), which ends the guard; a guard raised by moveBack() now
    // still stands at the hit tests of the next frame.
    FightControls::drive(player_, held_);

    rival_program();
}

void PlayLayer::rival_program() {
    const RivalRow& row = kRivalTable[rivalLevel_];
    // This roll decides whether the rival does anything in this frame; the movement, attack and
    // defence rolls below are independent, so one frame can bring all three.
    if (GameUtility::nextInt(100) >= row.act) return;
    const int d = int(rival_->getPositionX()) - int(player_->getPositionX());
    if (GameUtility::nextInt(100) < row.move && GameUtility::nextInt(100) < row.moveDecide) {
        // Between 90 and 110 the rival stands still. The band is wider than one step of 6, so it
        // does not swing back and forth: from 111 it walks to 105 and stays.
        if (d > 110) rival_->moveFoward();
        else if (d < 90) rival_->moveBack();
    }
    if (GameUtility::nextInt(100) < row.attack) {
        if (GameUtility::nextInt(100) < row.kick) rival_->kick();
        else rival_->punch();
        // Only at middle distance, and possibly on top of the kick or punch just ordered, since
        // the attacks do not block each other.
        if (d >= 201 && d <= 249 && GameUtility::nextInt(100) < row.heading) rival_->heading();
    }
    if (GameUtility::nextInt(100) < row.defend) {
        // Standing up comes first because jump() refuses a crouching fighter. The rival then ducks
        // under a heading or punch and jumps over a kick.
        rival_->crouchUp();
        if (player_->isHeading() || player_->isPunch()) rival_->crouchDown();
        else if (player_->isKick()) rival_->jump();
    }
}

// --- the rival stream

void PlayLayer::next() {
    // Changing the state at once makes each knock-out count a single time, because update() does
    // nothing outside the fight.
    state_ = StateNext;
    // Must come before beaten_ grows and before resetSoft() clears the attack count. The first
    // rival beaten with 5 attacks gives 250 / 5 + 250 = 300.
    const long long total = static_cast<long long>(points_) + pointsFor(beaten_, player_->getAttackNum());
    points_ = total > 999999999 ? 999999999 : int(total);
    beaten_ += 1;
    // The level stops at the last row, 9, while beaten_ goes on counting.
    if (rivalLevel_ <= kRivalLevels - 2) rivalLevel_ += 1;
    held_ = 0;
    // The soft reset keeps the HP, so damage taken carries over to the next rival.
    player_->resetSoft();
    const int W = GameBaseModel::getGameWidth();
    // The goal lies one screen width to the right of the player's starting place. Its fixed height
    // also corrects a jump or crouch that the reset cut off.
    player_->runAction(
        eng::Sequence::create(eng::DelayTime::create(0.5f),
                              eng::JumpTo::create(1, eng::Vec2(float(W + W / 2) - kFighterOffset, kFighterY), 300, 1),
                              eng::CallFunc::create(this, &PlayLayer::next1)));
}

void PlayLayer::next1() {
    const int W = GameBaseModel::getGameWidth();
    // The new rival's level is the number beaten, 5 after five wins. The limit of 99 holds its
    // defence at 70 at most.
    const int n = std::min(beaten_, kStrengthMax);
    // The knocked-out rival comes back as the next one, stronger and facing forward again.
    rival_->stopAllActions();
    // Clears what the knock-out spin left; setting() has to follow, since it applies the mirrored
    // turn.
    rival_->setRotation(0);
    rival_->setting(-1, n, n, kStrengthMax);
    rival_->setPosition(float(W + W / 2) + kFighterOffset, kFighterY);
    // HP must be full before next2() resumes the fight, or update() would see a knocked-out rival
    // again.
    rival_->reset();
    player_->runAction(
        eng::Sequence::create(eng::MoveTo::create(0.5f, eng::Vec2(float(W / 2) - kFighterOffset, kFighterY)),
                              eng::CallFunc::create(this, &PlayLayer::next2)));
    // Both fighters move left by one screen width in the same half second, as if the view were
    // scrolling. The player's action alone carries the callback.
    rival_->runAction(eng::MoveTo::create(0.5f, eng::Vec2(float(W / 2) + kFighterOffset, kFighterY)));
}

void PlayLayer::next2() {
    renew();
    state_ = StateFight;
}

// --- leaving

void PlayLayer::show_result() {
    if (!leave()) return;
    if (eng::Scene* s = ResultLayer::scene())
        eng::Director::shared().replaceScene(eng::TransitionFade::create(0.8f, s, eng::Color3B::white()));
}

// Once only: the back key during the fade, or a result due meanwhile, must not leave again.
bool PlayLayer::leave() {
    if (leaving_) return false;
    leaving_ = true;
    setTouchEnabled(false);
    unscheduleUpdate();
    // Drops callbacks still waiting on this layer, such as the countdown or the result.
    stopAllActions();
    // next1() and next2() hang on the player's actions, so stopping the layer's own is not enough.
    if (player_) player_->stopAllActions();
    if (rival_) rival_->stopAllActions();
    held_ = 0;
    return true;
}

void PlayLayer::back() {
    if (!leave()) return;
    model_->stopSound();
    model_->playSE(SE_CANCEL);
    eng::Director::shared().replaceScene(eng::TransitionFade::create(0.8f, TitleLayer::scene()));
}

// --- desktop keys

void PlayLayer::bindKeys() { FightControls::bindKeys(kPadZones, std::size(kPadZones), keyA_, keyB_); }

void PlayLayer::onEnterTransitionDidFinish() {
    BaseLayer::onEnterTransitionDidFinish();
    bindKeys();
}

void PlayLayer::onExit() {
    // The bindings sit in a shared object that outlives this layer, so they are removed when it
    // leaves the screen.
    eng::InputBindings::shared().clear();
    BaseLayer::onExit();
}
