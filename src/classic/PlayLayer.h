// The first-generation fight: the player's fighter against a stream of ever stronger rivals, on a pad and two keys.
#pragma once

#include <vector>

#include "ui/BaseLayer.h"
#include "ui/ButtonData.h"
#include "ui/FightControls.h"

namespace eng {
class LabelTTF;
class LayerColor;
class Scene;
class Sprite;
class Touch;
} // namespace eng
class Fighter;

// States: 0 idle, 1 countdown, 2 fighting, 3 changing rivals, 4 finished. Input and the frame
// update count only while fighting.
//
// Touches follow the screen's original rule: every began or moved event replaces the held
// bits with the bits of the touches it carries (the first zone containing each wins), and an
// ended or cancelled event clears them all. A moved event carries only the fingers that moved,
// so a finger resting on another button is dropped until it moves again.
//
// While the layer is on screen the desktop keys (arrows, A, B) are bound to held touches at
// the centres of the pad's four arrow zones and of the two keys, so keys and controllers give
// exactly the events and bits fingers would. Both fighters are children of the layer.
class PlayLayer : public BaseLayer {
public:
    enum State { StateIdle = 0, StateCountdown = 1, StateFight = 2, StateNext = 3, StateFinish = 4 };
    enum ControlBit {
        ControlUp = FightControls::Up,
        ControlForward = FightControls::Forward,
        ControlDown = FightControls::Down,
        ControlBack = FightControls::Back,
        ControlPunch = FightControls::KeyA,
        ControlKick = FightControls::KeyB
    };

    // One row of the rival table, percentages per frame.
    struct RivalRow {
        int act, move, moveDecide, attack, kick, heading, defend;
    };
    static constexpr int kRivalLevels = 10;
    static const RivalRow kRivalTable[kRivalLevels];
    static constexpr int kGaugeWidth = 350;
    static constexpr int kGaugeHeight = 30;
    static constexpr int kStrengthMax = 99;
    static constexpr const char* kMusic = "ZARA_141215_BGM.mp3";

    static eng::Scene* scene();
    static PlayLayer* create();
    bool init() override;

    // The points a rival is worth: a = 100 x beaten + 250, then a / max(attacks, 1) + a.
    static int pointsFor(int beaten, int attacks);
    // The value of the first zone containing the point (screen points), 0 when none does.
    int buttonAt(const eng::Vec2& point) const;

    void countdown();
    void start();
    void update(float dt) override;
    void rival_program();
    void next();
    void next1();
    void next2();
    void renew();
    void show_result();
    void back() override;

    void touchesBegan(const std::vector<eng::Touch*>& touches) override;
    void touchesMoved(const std::vector<eng::Touch*>& touches) override;
    void touchesEnded(const std::vector<eng::Touch*>& touches) override;
    void touchesCancelled(const std::vector<eng::Touch*>& touches) override;

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // --- state, for tests
    int getState() const { return state_; }
    int getHeld() const { return held_; }
    void setHeld(int bits) { held_ = bits; }
    int getRivalLevel() const { return rivalLevel_; }
    int getBeaten() const { return beaten_; }
    int getPoints() const { return points_; }
    Fighter* getPlayer() const { return player_; }
    Fighter* getRival() const { return rival_; }
    eng::LayerColor* getGaugeFill(int side) const { return fill_[side ? 1 : 0]; }
    eng::LabelTTF* getScoreLabel() const { return scoreLabel_; }
    eng::Sprite* getKeyA() const { return keyA_; }
    eng::Sprite* getKeyB() const { return keyB_; }
    eng::Sprite* getPad() const { return pad_; }
    const std::vector<ButtonData>& getButtons() const { return buttons_; }

private:
    bool leave();
    void readTouches(const std::vector<eng::Touch*>& touches);
    void bindKeys();

    int state_ = StateIdle;
    Fighter* player_ = nullptr; // children
    Fighter* rival_ = nullptr;
    eng::LayerColor* fill_[2] = {nullptr, nullptr}; // children of the gauges
    eng::LabelTTF* scoreLabel_ = nullptr;
    eng::Sprite* keyA_ = nullptr;
    eng::Sprite* keyB_ = nullptr;
    eng::Sprite* pad_ = nullptr;
    std::vector<ButtonData> buttons_;
    int held_ = 0;
    int rivalLevel_ = 0;
    int beaten_ = 0;
    int points_ = 0;
    bool leaving_ = false;
};
