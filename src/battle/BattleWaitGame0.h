// The side game on the waiting overlay: an endless runner that collects coins and panels while an opponent is sought.
#pragma once

#include <vector>

#include "battle/BattleWaitLayer.h"

namespace eng {
class Layer;
class LabelAtlas;
class Ref;
class Sprite;
class SpriteBatchNode;
class Touch;
} // namespace eng
class GameModel;

// Units are design points; speeds are points per frame (the runner steps once per update,
// as the arena does). Coins picked up are kept here and added to the model's wait coins only
// by finish(); a panel goes into the model's collection the moment it is touched.
class BattleWaitGame0 : public BattleWaitLayer {
public:
    enum GameState { kCreated = 0, kRunning = 1, kCollection = 2, kFinished = 3 };
    static constexpr int kCoinTag = 999;
    static constexpr int kGroupSpacing = 240;

    static BattleWaitGame0* create();
    bool init() override;

    void show() override;
    void hide() override;
    void finish() override;

    void touchesBegan(const std::vector<eng::Touch*>& touches) override;
    void jump();
    void update(float dt) override;

    void buttonCollect(eng::Ref* sender);
    void buttonBack(eng::Ref* sender);

    int getGameState() const { return state_; }
    int getCoinsCollected() const { return coinsCollected_; }
    int getCoinBase() const { return coinBase_; }
    bool isGrounded() const { return grounded_; }
    int getJumpCount() const { return jumpCount_; }
    float getVerticalSpeed() const { return verticalSpeed_; }
    eng::Sprite* getHero() const { return hero_; }
    eng::LabelAtlas* getCoinLabel() const { return coinLabel_; }
    eng::Layer* getStageLayer() const { return stageLayer_; }
    eng::LayerColor* getPanelScreen() const { return panelScreen_; }
    // Coins and panels on the stage, in spawn order; not owned (the batch holds them).
    const std::vector<eng::Sprite*>& getObjects() const { return objects_; }

private:
    void add_stage();
    void collision_obj(eng::Sprite* sprite);
    void checkCollisions();
    void renewCoin();
    void openPanelScreen();
    eng::Sprite* spawn(const char* frame, float x, float y, int tag);

    GameModel* model_ = nullptr;
    eng::Layer* gameLayer_ = nullptr;
    eng::LayerColor* panelScreen_ = nullptr;
    eng::Layer* stageLayer_ = nullptr;
    eng::SpriteBatchNode* batch_ = nullptr;
    eng::Sprite* hero_ = nullptr;
    bool grounded_ = true;
    float verticalSpeed_ = 0;
    int jumpCount_ = 0;
    int state_ = kCreated;
    int coinBase_ = 0;
    int coinsCollected_ = 0;
    eng::LabelAtlas* coinLabel_ = nullptr;
    int nextSpawnX_ = 0;
    int lookAhead_ = 0;
    std::vector<eng::Sprite*> objects_;
};
