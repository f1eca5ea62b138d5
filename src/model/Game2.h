// The version-2 game state: guarded coins and high score, tutorial step, roster, materials and the hub records.
#pragma once

#include "model/CoinRobot.h"
#include "model/CoinWallet.h"
#include "model/FighterList.h"
#include "model/Item2.h"
#include "model/Mining2.h"
#include "model/ObjectList.h"
#include "model/SavedRecords.h"
#include "model/Variable.h"
#include "save/SaveGroup.h"

#include <climits>
#include <memory>

namespace eng {
class Node;
class Sprite;
struct Vec2;
} // namespace eng

enum Game2TutorialMode {
    Game2TutorialModeBreak = 0,
    Game2TutorialModeBuild = 1,
    Game2TutorialModeFight = 2,
    Game2TutorialModePowerup = 3,
    Game2TutorialModeDone = 4,
};

// Keys "jp.quorbelstane.app.pindol.Game2." + "flagInitVersion2", "tutorialMode", "playCount",
// "flagReview", "flagReviewTresure"; coins and high score are guarded ints under
// "Game2.Variable.coin.*" and "Game2.Variable.highscore.*". Owns every record it hands out;
// they live as long as the Game2 (the model's lifetime).
class Game2 : public CoinWallet {
public:
    Game2();
    Game2(const Game2&) = delete;
    Game2& operator=(const Game2&) = delete;

    FighterList* getFighterList() { return fighterList_.get(); }
    Item2* getItem2() { return items_.get(); }
    ObjectList* getObjectList() { return objectList_.get(); }
    Mining2* getMining2() { return mining_.get(); }
    CoinRobot* getCoinRobot() { return coinRobot_.get(); }

    void defaultData() { records_.defaultData(); }
    void saveData() { records_.saveData(); }
    // Loads everything, runs the once-per-installation set-up, then renewUnlocks().
    void loadData();

    int getCoin() const override { return coin_->getValue(); }
    // No upper limit other than the int range (saturates instead of wrapping).
    void saveCoin(int n) override;
    bool useCoin(int n) override;

    int getHighScore() const { return highScore_->getValue(); }
    // True (and stored) only for a score above the stored one.
    bool registHighScore(int score);
    // Both guarded values still match their checks.
    // The workshop's build, in one commit: pays the fighter (coins and materials), marks it
    // built, selects it, unlocks its successor and moves the tutorial from the build step to
    // the fight. False (nothing changes) when it is built already or cannot be paid.
    bool buildFighter(int id);
    // Raises a fighter's stat one level and pays its price, in one commit; false (nothing
    // changes) at the maximum or with too few coins.
    bool buyStatusLevel(FighterStatus* status);
    bool isCorrectAll() const { return coin_->isCorrect() && highScore_->isCorrect(); }

    bool isTutorial() const { return tutorialMode_ != Game2TutorialModeDone; }
    bool isTutorialMode(Game2TutorialMode mode) const { return tutorialMode_ == mode; }
    Game2TutorialMode getTutorialMode() const { return static_cast<Game2TutorialMode>(tutorialMode_); }
    void setTutorialMode(Game2TutorialMode mode);
    // The bobbing "tutorial_arrow" (tag kTutorialArrowTag, z-order 10000, anchor (0.5, 0)) on
    // `node`: created on the first call, moved to `point` (node space) on every call, so a node
    // has one arrow at most. The arrow belongs to `node`. Null for a null node (or when some
    // other node than a sprite holds the tag). Lives in Game2TutorialArrow.cpp, with the sprites.
    eng::Sprite* addTutorialArrow(eng::Node* node, const eng::Vec2& point);
    static constexpr int kTutorialArrowTag = 5856324;

    int getPlayCount() const { return playCount_; }
    void setPlayCount(int n);
    void incPlayCount() { setPlayCount(playCount_ == INT_MAX ? playCount_ : playCount_ + 1); }
    bool isReview() const { return review_; }
    void doReview();
    bool isReviewTresure() const { return reviewTresure_; }
    void doReviewTresure();
    bool isInitVersion2() const { return initVersion2_; }

    // The capture handed from the play screen to the result screen. Not owned here: the play
    // screen keeps one reference for the slot, the result screen drops it and clears the slot.
    eng::Sprite* getCaptureSprite() const { return captureSprite_; }
    void setCaptureSprite(eng::Sprite* sprite) { captureSprite_ = sprite; }

    // App to background: writes the materials if the title world holds their autosave off.
    void pauseBackground();
    // App back in front: the coin robot catches up.
    void resumeForeground();

    Variable* getCoinVariable() { return coin_.get(); }
    Variable* getHighScoreVariable() { return highScore_.get(); }
    SaveGroup& getSave() { return save_; }

private:
    SaveGroup save_;
    std::unique_ptr<Variable> coin_;
    std::unique_ptr<Variable> highScore_;
    std::unique_ptr<Item2> items_;
    std::unique_ptr<FighterList> fighterList_;
    std::unique_ptr<ObjectList> objectList_;
    std::unique_ptr<Mining2> mining_;
    std::unique_ptr<CoinRobot> coinRobot_;
    bool initVersion2_ = false;
    int tutorialMode_ = Game2TutorialModeBreak;
    int playCount_ = 0;
    bool review_ = false;
    bool reviewTresure_ = false;
    eng::Sprite* captureSprite_ = nullptr;
    SavedRecords records_; // every saved member and record above, in their order
};
