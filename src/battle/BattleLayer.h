// The physics battle arena: the stage, two jointed fighters, the head-up display and the round and match flow.
#pragma once

#include <memory>
#include <string>

#include "base/Types.h"
#include "battle/BattleFighter0.h"
#include "scene/Layer.h"

namespace eng {
enum class BoundKey;
class LabelAtlas;
class LabelTTF;
class LayerColor;
class Menu;
class Node;
class Sprite;
} // namespace eng
class b2Body;
class b2World;
class BattleFighter0;
class GameModel;
class LevelLoader;
class TapSprite;
class QSControlButton;

// Never shown by itself: the battle modes derive from it and fill in the hooks (who presses
// fighter 2's buttons, the result logo, what rematch does). A mode's init runs this init
// first; it fails (and the mode must fail) when the battle level cannot be used, after one
// error line naming the level and the fault.
//
// States: 0 created, 1 countdown, 2 fighting, 3 round over (slow motion), 4 after the slow
// motion, 5 match over. The world is stepped only in states 2 and 3, with a fixed step
// (1/60 s, 1/360 s in slow motion), never the frame's dt; a match is therefore the same for
// the same seed and the same touches. Contact callbacks arrive inside b2World::Step and only
// lower hit points there; knock-outs are seen by process() on the next frame.
//
// Ownership: the layer owns the world and the level loader (deleted in that order's reverse:
// fighters, level physics, loader, world) and retains the two fighters and the capture.
// Positions are design points; the level is placed with its left edge on the stage's left
// wall, stageLeft = (W - 844) / 2.
//
// On the desktop, while the arena is on screen, each visible side's fighter is bound to keys
// and controllers (BoundKey A/B for fighter 1, P2A/P2B for fighter 2): a key fires that
// fighter's punch or kick as it goes down (the buttons under a finger act when let go), and
// only while a round is being fought; the keys never touch the screen, so on the result they
// press nothing.
class BattleLayer : public eng::Layer {
public:
    enum State {
        StateCreated = 0,
        StateCountdown = 1,
        StateFight = 2,
        StateRoundOver = 3,
        StateAfterSlow = 4,
        StateMatchOver = 5
    };
    enum Outcome { OutcomeFighter1 = 0, OutcomeFighter2 = 1, OutcomeDraw = 2 };
    // Menu item tags of the attack buttons.
    enum ButtonTag { TagKick1 = 0, TagPunch1 = 1, TagKick2 = 2, TagPunch2 = 3 };

    static constexpr const char* kLevelFile = "pindol_battle.plhs";
    static constexpr int kHP = 500;
    static constexpr int kRoundSeconds = 30;
    static constexpr int kStageWidth = 844, kStageHeight = 464;
    static constexpr int kGaugeWidth = 320, kGaugeHeight = 30;
    // The dark band behind the names at the top of the stage (the names are white on it).
    static constexpr int kNameBandHeight = 37;
    static constexpr eng::Color4B kNameBand{62, 39, 35, 255};
    static constexpr float kStep = 1.0f / 60, kSlowStep = 1.0f / 360;
    static constexpr int kVelocityIterations = 8, kPositionIterations = 3;
    static const char* const kMusic[2];

    BattleLayer();
    ~BattleLayer() override;
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // --- the hooks, in the arena's order
    virtual void reset();
    virtual void countdown();
    virtual void start();
    virtual void stop();
    virtual void process();
    virtual void result();
    virtual void next();
    virtual void gameover();
    virtual void back();
    virtual void giveup();
    virtual void setup_button() {}
    virtual void show_guide() {}
    virtual void result_logo();
    virtual void rematch() {}
    virtual void process_sub() {}
    // The text shared from the result: the last round's outcome as fighter 1 saw it (won,
    // lost or drawn). The two-player mode names the winner instead.
    virtual std::string shareText() const;

    // --- buttons and timers
    void buttonBack(eng::Ref* sender);
    void buttonInput(eng::Ref* sender);
    void buttonRematch(eng::Ref* sender);
    void buttonShare(eng::Node* sender);
    void count_up(float dt);
    void slow_finish();
    void save_screenshot();

    // --- physics
    bool initPhysics();
    bool resetPhysics();
    void deinitPhysics();
    void update(float dt) override;

    // --- for the modes and the tests
    int getState() const { return state_; }
    BattleFighter0* getFighter(int index) const { return fighter_[index ? 1 : 0]; }
    eng::LabelTTF* getNameLabel(int index) const { return nameLabel_[index ? 1 : 0]; }
    eng::Layer* getButtonLayer(int index) const { return buttonLayer_[index ? 1 : 0]; }
    eng::Menu* getButtonMenu(int index) const { return buttonMenu_[index ? 1 : 0]; }
    eng::Sprite* getWinMark(int index) const { return winMark_[index]; }
    eng::LayerColor* getGauge(int index) const { return gauge_[index ? 1 : 0]; }
    eng::LabelAtlas* getTimerLabel() const { return timerLabel_; }
    eng::Layer* getHeadUpLayer() const { return headUp_; }
    eng::Layer* getResultLayer() const { return resultLayer_; }
    eng::Layer* getStageLayer() const { return stageLayer_; }
    TapSprite* getShareButton() const { return shareButton_; }
    QSControlButton* getGiveupButton() const { return giveupButton_; }
    eng::Sprite* getResultLogo() const { return resultLogo_; }
    eng::LayerColor* getCaptureFrame() const { return captureFrame_; }
    eng::Sprite* getScreenshot() const { return screenshot_; }
    b2World* getWorld() const { return world_.get(); }
    LevelLoader* getLoader() const { return loader_.get(); }
    int getWins(int index) const { return wins_[index ? 1 : 0]; }
    int getWinsNeeded() const { return winsNeeded_; }
    void setWinsNeeded(int n) { winsNeeded_ = n; }
    int getRoundCount() const { return roundCount_; }
    int getLastOutcome() const { return lastOutcome_; }
    int getTimeLeft() const { return timeLeft_; }
    float getTimeStep() const { return timeStep_; }
    float getPixelsPerMeter() const { return pixelsPerMeter_; }
    float getStageLeftMeters() const { return stageLeftMeters_; }
    int getStageLeft() const { return stageLeft_; }
    const std::string& getMusic() const { return bgm_; }
    eng::Vec2 getButtonCentre(int tag) const;

    // A hit landing on fighter `index`: a spark at the contact point sized by the damage, the
    // damage rising from it for a moment and a short shake of that fighter's gauge. The arena
    // calls it for every damaging contact after each physics step; a mode may also learn of
    // hits this way.
    static constexpr int kHitSparkTag = 4101, kHitNumberTag = 4102, kGaugeShakeTag = 4103;
    static constexpr const char* kHitSparkFrame = "battle_hit_spark";
    virtual void showHit(int index, const BattleFighter0::Hit& hit);
    // The gauge's back (the part that shakes) and where it rests.
    eng::LayerColor* getGaugeBack(int index) const { return gaugeBack_[index ? 1 : 0]; }
    eng::Vec2 getGaugeHome(int index) const { return gaugeHome_[index ? 1 : 0]; }

protected:
    // The guide marker of the first round: `frame` above the fighter, bobbing twice.
    void showGuideOver(const char* frame, BattleFighter0* fighter);
    // The match's result logo (win, lose or draw), dropping in at the centre.
    void showResultLogo(const char* frame);
    void renewGauge(int index);
    // Binds the keys of every visible side (see above), replacing every binding.
    virtual void bindKeys();
    // Binds `punch` and `kick` to fighter `index`'s attacks.
    void bindFighterKeys(int index, eng::BoundKey punch, eng::BoundKey kick);
    // A key's attack: fighter `index` punches (or kicks) when a round is being fought.
    void keyAttack(int index, bool kick);

    GameModel* model_ = nullptr;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<LevelLoader> loader_;
    eng::Layer* stageLayer_ = nullptr;
    float pixelsPerMeter_ = 0;
    float timeStep_ = kStep;
    int state_ = StateCreated;
    int wins_[2] = {0, 0};
    int lastOutcome_ = OutcomeDraw;
    eng::Sprite* winMark_[4] = {nullptr, nullptr, nullptr, nullptr};
    int winsNeeded_ = 2;
    int roundCount_ = 0;
    eng::Layer* headUp_ = nullptr;
    int timeLeft_ = kRoundSeconds;
    eng::LabelAtlas* timerLabel_ = nullptr;
    eng::LayerColor* gaugeBack_[2] = {nullptr, nullptr};
    eng::LayerColor* gauge_[2] = {nullptr, nullptr};
    eng::Vec2 gaugeHome_[2];
    int shownHP_[2] = {0, 0};
    eng::LabelTTF* nameLabel_[2] = {nullptr, nullptr};
    std::string bgm_;
    QSControlButton* giveupButton_ = nullptr;
    eng::Layer* buttonLayer_[2] = {nullptr, nullptr};
    eng::Menu* buttonMenu_[2] = {nullptr, nullptr};
    eng::Layer* resultLayer_ = nullptr;
    TapSprite* shareButton_ = nullptr;
    eng::Vec2 sharePoint_;
    int stageLeft_ = 0;
    float stageLeftMeters_ = 0;
    BattleFighter0* fighter_[2] = {nullptr, nullptr}; // retained
    eng::Sprite* screenshot_ = nullptr;               // retained until game over
    eng::Sprite* resultLogo_ = nullptr;
    eng::LayerColor* captureFrame_ = nullptr;
    b2Body* stageFloor_ = nullptr;
    b2Body* stageWalls_ = nullptr;
    bool levelUsable_ = false;
};
