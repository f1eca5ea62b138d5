// After a lost run: the best score, the coin payout, the count-up, a photo of the last bout, sharing and the way back.
#pragma once

#include <string>
#include <vector>

#include "base/Types.h"
#include "ui/BaseLayer.h"

namespace eng {
class LabelAtlas;
class Layer;
class Node;
class Scene;
class Sprite;
} // namespace eng
class FighterBase;
class Game2;
class LabelCoin;
class PopupReview2;
class TapSprite;

// Reads the run from the model's hand-over values (defeated count, points, capture) once, at
// init. The entrance is timed from entry: the panel drops in at 2 s, the count-up ticks every
// 0.1 s from 4 s, the five coin labels rise from score x 0.1 + 5 s, and the bar of buttons
// lands at score x 0.1 + 7 s, after which the screen is ready. Until then the buttons and the
// back key do nothing. The two demo fighters wander on the left part of the screen.
class ResultLayer2 : public BaseLayer {
public:
    static constexpr int kCoinLabels = 5;
    static constexpr int kDemoWidth = 630; // the left part of the screen, where the fighters wander

    static eng::Scene* scene();
    static ResultLayer2* create();
    bool init() override;

    // True when reaching `score` after a best of `oldBest` earns the review prompt: the first
    // time the best run reaches 3, 5 or 10 rivals.
    static bool isReviewScore(int oldBest, int score);

    void count_score(float dt);
    void sound_coin();
    void count_finish();
    void update(float dt) override;

    void buttonTitle(eng::Node* sender);
    void buttonShare(eng::Node* sender);
    void back() override;
    void review_yes() {}

    // --- for tests
    bool isReady() const { return ready_; }
    int getScore() const { return score_; }
    int getShownScore() const { return shownScore_; }
    eng::LabelAtlas* getScoreLabel() const { return scoreLabel_; }
    eng::Sprite* getUnitSprite() const { return unitSprite_; }
    eng::Layer* getBar() const { return bar_; }
    eng::Node* getPanel() const { return panel_; }
    eng::Node* getPhoto() const { return photo_; }
    PopupReview2* getReviewPopup() const { return reviewPopup_; }
    const std::vector<LabelCoin*>& getCoinLabels() const { return coins_; }
    FighterBase* getDemoLeft() const { return demoLeft_; }
    FighterBase* getDemoRight() const { return demoRight_; }
    const std::string& getShareText() const { return shareText_; }
    const std::string& getShareTextWithLinks() const { return shareTextLinks_; }
    const eng::Vec2& getSharePoint() const { return sharePoint_; }

private:
    // Set-up steps of init, in order. bookRun records the run (best, coins x5, play count) and
    // returns the best before it.
    int bookRun();
    void createShareTexts();
    void createButtonBar();
    void createPhoto(const eng::Vec2& at); // the capture of the last bout, on the bar
    void createScorePanel();
    void createCoinLabels(int points);
    void createDemoFighters();
    void createReviewPrompt(int oldBest);

    Game2* game_ = nullptr;
    int score_ = 0;
    int shownScore_ = 0;
    eng::LabelAtlas* scoreLabel_ = nullptr; // child of the panel
    eng::Sprite* unitSprite_ = nullptr;     // child of the score label
    eng::Layer* bar_ = nullptr;             // child
    eng::Node* panel_ = nullptr;            // child
    eng::Node* photo_ = nullptr;            // child of the bar, when there is a capture
    bool demoOn_ = true;
    FighterBase* demoLeft_ = nullptr; // children
    FighterBase* demoRight_ = nullptr;
    PopupReview2* reviewPopup_ = nullptr; // child, or null
    std::vector<LabelCoin*> coins_;       // children of the panel
    bool ready_ = false;
    std::string shareText_;
    std::string shareTextLinks_;
    eng::Vec2 sharePoint_;
};
