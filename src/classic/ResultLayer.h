// The first-generation result: the run booked, the window dropping in, the coins, a pile of fallen rivals, the popups and the menu.
#pragma once

#include <memory>
#include <vector>

#include "base/Types.h"
#include "ui/BaseLayer.h"

class b2World;
class LevelLoader;
namespace eng {
class LabelAtlas;
class LabelTTF;
class Layer;
class Node;
class Scene;
class Sprite;
} // namespace eng
class LabelCoin;
class PopupLayer;

// A = 0.1 s per rival beaten. 0 s: the run is booked and the physics runs; 2-3 s the window
// drops in; from 4 s one small fighter falls every 0.1 s per rival beaten (the score counts
// them); A + 5 s the coins; A + 6-7 s the menu rises; A + 7 s the buttons work and the pending
// popup (first play: power-up; every tenth play until reviewed: review) opens. Buttons do
// nothing before that or while the popup is pending; the back key leaves at any time.
//
// Physics: the layer owns its world and the level kit's loader of "pindol_result.plhs"; each
// falling fighter is the kit's batch sprite "actor_mini" of "pindol.pshs" with its own body.
// Bodies are in metres, the screen in points; r (the level's points per metre) points make a
// metre. The tray is one static open chain: walls at the screen edges, a floor 368 below the
// top and the window's final outline standing in the middle. Every body that carries a sprite
// drives it each frame (position in points, rotation the negated body angle in degrees). The
// destructor removes the level's physics, then the loader (and its sprites), then the world.
// A level that cannot be read is logged once and the result shows without its pile.
class ResultLayer : public BaseLayer {
public:
    static constexpr int kWindowWidth = 520;
    static constexpr int kWindowHeight = 380;
    static constexpr int kFloorDepth = 368;
    static constexpr float kSharePointX = 70;
    static constexpr float kSharePointY = 200;

    static eng::Scene* scene();
    static ResultLayer* create();
    ~ResultLayer() override;
    using BaseLayer::init;
    bool init() override;

    // True when play number `playCount` brings the review popup: the tenth, twentieth, ...
    // play while no review was done. The first play brings the power-up popup instead.
    static bool isReviewPlay(int playCount, bool reviewed);
    // The coin bonus of a run's points: a fifth with the boost, else none.
    static int bonusFor(int points, bool boost) { return boost ? points / 5 : 0; }
    // Books the run just played in one commit (play count, last login, best score, coins with
    // the boost's bonus): all of it lands or none. True when it is a new best.
    static bool bookRun(GameModel* model, int beaten, int points, int bonus);

    void initPhysics();
    void update(float dt) override;
    void addEnemy(float dt);
    void showPopup();
    void hidePopup();
    void callbackYes();
    void sound_coin();
    void back() override;
    void buttonTitle(eng::Ref* sender);
    void buttonPowerup(eng::Ref* sender);
    void buttonRetry(eng::Ref* sender);
    void buttonShare(eng::Ref* sender);

    int getBeaten() const { return beaten_; }
    int getDropped() const { return dropped_; }
    bool isButtonsEnabled() const { return buttonsEnabled_; }
    bool isPopupPending() const { return popupPending_; }
    bool isNewBest() const { return newBest_; }
    int getBonus() const { return bonus_; }
    PopupLayer* getPopup() const { return popup_; }
    eng::Scene* getSceneToPush() const { return sceneToPush_; }
    eng::LabelAtlas* getScoreLabel() const { return scoreLabel_; }
    eng::Sprite* getScoreUnit() const { return scoreUnit_; }
    eng::LabelTTF* getComment() const { return comment_; }
    eng::Layer* getMenu() const { return menu_; }
    eng::Node* getWindow() const { return window_; }
    eng::Node* getPhysicsLayer() const { return physicsLayer_; }
    LabelCoin* getCoinLabel() const { return coinLabel_; }
    LabelCoin* getBonusLabel() const { return bonusLabel_; }
    b2World* getWorld() const { return world_.get(); }
    LevelLoader* getLoader() const { return loader_.get(); }
    float getRatio() const { return ratio_; }
    // The fallen fighters (the level kit's sprites), in the order they fell.
    const std::vector<eng::Node*>& getFallen() const { return fallen_; }

private:
    bool ready() const { return buttonsEnabled_ && !popupPending_ && !leaving_; }

    int beaten_ = 0;
    int dropped_ = 0;
    int bonus_ = 0;
    bool newBest_ = false;
    bool popupPending_ = false;
    bool buttonsEnabled_ = false;
    bool leaving_ = false;
    eng::LabelAtlas* scoreLabel_ = nullptr; // children of the window
    eng::Sprite* scoreUnit_ = nullptr;
    eng::LabelTTF* comment_ = nullptr;
    LabelCoin* coinLabel_ = nullptr;
    LabelCoin* bonusLabel_ = nullptr;
    PopupLayer* popup_ = nullptr;       // child
    eng::Scene* sceneToPush_ = nullptr; // retained
    eng::Layer* menu_ = nullptr;        // child
    eng::Node* window_ = nullptr;       // child
    eng::Node* physicsLayer_ = nullptr; // child, the parent of the falling sprites
    std::unique_ptr<b2World> world_;
    std::unique_ptr<LevelLoader> loader_; // null when the level could not be read: no pile then
    float ratio_ = 32;
    std::vector<eng::Node*> fallen_; // the loader's sprites, under the physics layer
};
