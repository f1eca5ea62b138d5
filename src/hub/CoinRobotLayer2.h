// The coin robot: a cart roams the ground catching falling coins into its pool; GET collects it, level-up enlarges it.
#pragma once

#include <vector>

#include "base/Types.h"
#include "ui/BaseBaseLayer.h"

namespace eng {
class LabelTTF;
class LayerColor;
class Node;
class Ref;
class Scale9Sprite;
class Sprite;
} // namespace eng
class CoinRobot;
class Game2;
class LabelCoin;
class QSControlButton;
class TapSprite;

// The pool and its limit live in the CoinRobot record, which fills it with wall time; this
// screen ticks it on (per frame, step = dt x 60 frames), shows it as the cart's yellow fill,
// and rains coins for the cart to catch. Two states: running (the cart roams) and paused
// (the pool is full: the cart parks in the middle, the fill blinks, the GET logo hops and the
// coins fall through). GET pays the pool into the player's coins and resumes; while its
// flying effect is on its way to the coin label, further GET presses are ignored.
//
// Falling coins: kCoinCount sprites made once and reused; a falling coin's tag is its speed
// class 0..19 (it falls tag x 0.2 + 1 points per frame), -1 once caught.
class CoinRobotLayer2 : public BaseBaseLayer {
public:
    static constexpr int kCoinCount = 70;
    static constexpr int kCaughtTag = -1;

    static CoinRobotLayer2* create();
    bool init() override;
    void onEnter() override;
    void update(float dt) override;
    // To the title world, sliding in from the left (also the hardware back key).
    void back() override;

    void touchBack(eng::Node* sender);
    void buttonGet(eng::Ref* sender);
    void buttonLevelUp(eng::Ref* sender);

    void renewCart();
    void renewLevel();
    void renewLvButton();
    void pausePool();
    void resumePool();
    void cartRandomMove();
    void showGetEffect(const eng::Vec2& point);
    void showGetEffect_finish();

    // --- state, for tests and tools
    bool isPaused() const { return paused_; }
    int getCartWidth() const { return cartWidth_; }
    int getCartHeight() const { return cartHeight_; }
    int getFillHeight() const { return fillHeight_; }
    eng::Node* getCart() const { return cart_; }
    eng::LayerColor* getPoolFill() const { return poolFill_; }
    eng::Sprite* getGetEffect() const { return getEffect_; }
    eng::Sprite* getGetLogo() const { return getLogo_; }
    QSControlButton* getGetButton() const { return getButton_; }
    QSControlButton* getLevelUpButton() const { return levelUpButton_; }
    LabelCoin* getCoinLabel() const { return coinLabel_; }
    LabelCoin* getPoolLabel() const { return poolLabel_; }
    LabelCoin* getCostLabel() const { return costLabel_; }
    eng::LabelTTF* getMaxLabel() const { return maxLabel_; }
    eng::LabelTTF* getLevelLabel() const { return levelLabel_; }
    eng::LayerColor* getLevelFill() const { return levelFill_; }
    const std::vector<eng::Sprite*>& getCoins() const { return coins_; }
    // Coins caught since the screen opened.
    int getCaughtCount() const { return caught_; }

private:
    // Set-up steps of init, in drawing order.
    void createScenery();
    void createCoins();
    void createCoinLabel();
    void createCart(); // with the catch flash above it
    void createBackArrow();
    void createGetButton();
    void createLevelControls();
    void renewMaxLabel();

    Game2* game_ = nullptr;
    CoinRobot* robot_ = nullptr;
    bool paused_ = false;
    int cartWidth_ = 120, cartHeight_ = 80;
    int fillHeight_ = 0;
    eng::Vec2 catchPoint_;
    int caught_ = 0;

    LabelCoin* coinLabel_ = nullptr; // children of the layer unless said otherwise
    QSControlButton* getButton_ = nullptr;
    eng::Sprite* getLogo_ = nullptr;    // on the GET button
    LabelCoin* poolLabel_ = nullptr;    // on the GET button
    eng::LabelTTF* maxLabel_ = nullptr; // on the GET button
    eng::LayerColor* levelBar_ = nullptr;
    eng::LayerColor* levelFill_ = nullptr; // in the level bar
    eng::LabelTTF* levelLabel_ = nullptr;  // in the level bar
    QSControlButton* levelUpButton_ = nullptr;
    LabelCoin* costLabel_ = nullptr; // on the level-up button
    eng::Node* cart_ = nullptr;
    eng::LayerColor* poolFill_ = nullptr;        // in the cart
    eng::Scale9Sprite* cartBody_ = nullptr;      // in the cart
    eng::Sprite* tires_[2] = {nullptr, nullptr}; // in the cart
    eng::Sprite* getEffect_ = nullptr;
    TapSprite* backArrow_ = nullptr;
    std::vector<eng::Sprite*> coins_; // children of the layer, reused
};
