// The fight: the player's fighter against a stream of ever stronger rivals, on a touch pad and two keys.
#pragma once

#include <map>
#include <vector>

#include "base/RefPtr.h"
#include "base/Types.h"
#include "fighter/FighterOwner.h"
#include "ui/BaseLayer.h"
#include "ui/ButtonData.h"
#include "ui/FightControls.h"

namespace eng {
class LabelTTF;
class LayerColor;
class Node;
class ParticleSystem;
class Scene;
class Sprite;
class Touch;
} // namespace eng
class FighterBase;
class PopupLayer;
class QSControlButton;

// States: 0 set up, 1 countdown, 2 fighting, 3 paused, 4 between rivals, 5 finished. Touches
// are recorded only while fighting and read once per frame in update(), so a frame sees one
// consistent set of pressed bits. The player's fighter lives as long as the layer; the rival is
// replaced for every bout. Both are children of the layer and hold it as their owner (they
// never outlive it). The capture of the latest bout is retained by the layer until it is
// handed to the model for the result screen.
//
// While the layer is on screen the desktop keys (arrows, A, B) are bound to held touches at
// the centres of the pad's four arrow zones and of the two keys, so keys and controllers
// press exactly the bits fingers would; two held arrows give the diagonals. Touches are
// forgotten between rivals and over a pause, and a finger is seen again when it next moves; a
// held key cannot move, so when the fight goes on the keys still held are taken back at once,
// as a resting finger's first tremor would be.
class PlayLayer2 : public BaseLayer, public FighterOwner {
public:
    enum State { StateSetUp = 0, StateCountdown = 1, StateFight = 2, StatePause = 3, StateNext = 4, StateFinish = 5 };
    enum ControlBit {
        ControlUp = FightControls::Up,
        ControlRight = FightControls::Forward,
        ControlDown = FightControls::Down,
        ControlLeft = FightControls::Back,
        ControlKeyA = FightControls::KeyA,
        ControlKeyB = FightControls::KeyB
    };

    // One row of the rival strength table: percentages per frame, then seconds.
    struct RivalRow {
        int act;     // the rival does anything this frame
        int move;    // it adjusts the distance
        int attack;  // it announces an attack
        int punch;   // share of punches among announced attacks
        int heading; // share of head-butts when in head-butt range
        int dodge;   // it reacts to the player's attack
        float motionWait;
    };
    static constexpr int kPowerMax = 30;
    static const RivalRow kRivalTable[kPowerMax];
    static constexpr int kGaugeWidth = 350;
    static constexpr int kGaugeHeight = 30;
    // Who pauses the music on this screen (only this screen's pause is undone on resume).
    static constexpr int kSoundPauseKey = 4957264;
    static constexpr const char* kMusic = "ZARA_141215_BGM.mp3";

    static eng::Scene* scene();
    static PlayLayer2* create();
    ~PlayLayer2() override;
    bool init() override;

    void registButton(int value, const eng::Rect& rect);
    // The value of the first registered zone containing the point, 0 when none does.
    int controlBitsAt(const eng::Vec2& point) const;

    void countdown();
    void start();
    void update(float dt) override;

    void touchesBegan(const std::vector<eng::Touch*>& touches) override;
    void touchesMoved(const std::vector<eng::Touch*>& touches) override;
    void touchesEnded(const std::vector<eng::Touch*>& touches) override;
    void touchesCancelled(const std::vector<eng::Touch*>& touches) override;

    // The rival stream.
    void put_rival();
    void next();
    void next1();
    void next2();
    // The rival's decision for this frame, after the player's input.
    void rival_program();

    void renew();
    void renewGauge();

    // FighterOwner: a normal hit shakes that side's gauge, a counter shakes it harder.
    void shakeGauge1p() override;
    void shakeGauge2p() override;
    void bigShakeGauge1p() override;
    void bigShakeGauge2p() override;
    void shakeDisplay();
    void showParticleHit(const eng::Vec2& point) override;
    void showParticleBigHit(const eng::Vec2& point) override;

    void pause();
    void resume();
    void giveup();
    void finish();
    void show_result();
    void buttonPause(eng::Node* sender);
    void buttonResume(eng::Node* sender);
    void buttonGiveup(eng::Node* sender);

    void reset();
    void resetButton();
    // The hardware back key is off on this screen.
    void back() override {}

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // --- state, for the result hand-over and for tests
    int getState() const { return state_; }
    int getPressed() const { return pressed_; }
    int getPower() const { return power_; }
    int getDefeated() const { return defeated_; }
    int getPoints() const { return points_; }
    int getNextRival() const { return nextRival_; }
    int getRosterSize() const { return rosterSize_; }
    FighterBase* getPlayer() const { return player_; }
    FighterBase* getRival() const { return rival_; }
    eng::LayerColor* getGaugeBack(int side) const { return gaugeBack_[side ? 1 : 0]; }
    eng::LayerColor* getGaugeBar(int side) const { return gaugeBar_[side ? 1 : 0]; }
    eng::LabelTTF* getScoreLabel() const { return scoreLabel_; }
    eng::Sprite* getCapture() const { return capture_; }
    PopupLayer* getPausePopup() const { return pausePopup_; }
    QSControlButton* getPauseButton() const { return pauseButton_; }
    eng::ParticleSystem* getHitParticle() const { return hitParticle_; }
    eng::ParticleSystem* getBigHitParticle() const { return bigHitParticle_; }
    const std::vector<ButtonData>& getButtons() const { return buttons_; }
    const std::map<int, eng::Vec2>& getTouches() const { return touches_; }

private:
    // Set-up steps of init, in drawing order; createPlayer fails when the fighter cannot be built.
    void createGaugesAndScore();
    bool createPlayer();
    void createHitSparks();
    void createControls(); // the keys, the pad cursor and their touch zones
    void createPauseMenu();

    void renewBar(int side, FighterBase* fighter);
    void shakeGauge(int side, const float* steps, int count, float each);
    void bindKeys();
    // Takes back the desktop keys still held (see next2 and resume).
    void adoptHeldKeys();
    void restartParticle(eng::ParticleSystem* system, const eng::Vec2& point);

    int state_ = StateSetUp;
    FighterBase* player_ = nullptr; // child
    FighterBase* rival_ = nullptr;  // child, replaced per bout
    eng::Node* particleBatch_ = nullptr;
    eng::ParticleSystem* hitParticle_ = nullptr; // children of the batch
    eng::ParticleSystem* bigHitParticle_ = nullptr;
    eng::LayerColor* gaugeBack_[2] = {nullptr, nullptr}; // children
    eng::LayerColor* gaugeBar_[2] = {nullptr, nullptr};  // children of the backs
    eng::LabelTTF* scoreLabel_ = nullptr;
    eng::Sprite* keyA_ = nullptr;
    eng::Sprite* keyB_ = nullptr;
    QSControlButton* pauseButton_ = nullptr;
    PopupLayer* pausePopup_ = nullptr;
    int pressed_ = 0;
    std::vector<ButtonData> buttons_;
    std::map<int, eng::Vec2> touches_; // touch id -> last point, ascending ids
    int power_ = 0;
    int defeated_ = 0;
    int points_ = 0;
    int nextRival_ = 0;
    int rosterSize_ = 0;
    eng::RefPtr<eng::Sprite> capture_;
};
