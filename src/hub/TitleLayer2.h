// The second-generation title world: the field of breakable objects, the idle fighter, the menus, the settings popup and the mining spot.
#pragma once

#include <string>
#include <vector>

#include "base/Types.h"
#include "ui/BaseLayer.h"

namespace eng {
class LabelTTF;
class LayerColor;
class MenuItemSprite;
class MenuItemToggle;
class Node;
class Scene;
class Sprite;
class Touch;
} // namespace eng
class Game2;
class Item2;
class Mining2;
class ObjectList;
class ObjectSprite;
class PopupLayer;
class PopupMiniLayer;
class TapSprite;

// The hub. Objects stand on a staggered 6 x 4 grid; holding a finger on a rock or a tree wears
// it down (the white gauge above it shows what is left) until it breaks into items, which are
// credited at once and fly to the workshop corner. The idle fighter starts a fight when a tap
// begins and ends on it. Broken objects come back one at a time as their slots revive.
//
// Material counts change many times a visit, so their automatic saving is off while the screen
// is on stage: they are written (in one commit) at most every kMaterialSaveSeconds while they
// change, once more when it leaves (onExit), and when the app goes to the background meanwhile
// (the model does that while autosave is off). A crash loses at most the last few seconds.
//
// All object and item sprites live in one sprite batch; the lists below hold them without
// owning them. Coordinates are design points in the layer's space (origin bottom left).
class TitleLayer2 : public BaseLayer {
public:
    // Where the items fly to: the workshop button's corner, (W - 60, 60).
    static constexpr float kCornerInset = 60;
    // The logo stands over everything but the popups.
    static constexpr int kZLogo = 100;
    // The version shown at the top left.
    static const char* const kVersionText;
    // Shown when the battle title is not part of this build.
    static const char* const kBattleComingKey;

    static eng::Scene* scene();
    static TitleLayer2* create();
    using BaseLayer::init;
    bool init() override;

    void onEnter() override;
    void onExit() override;
    // The back key ends the app.
    void back() override;

    // --- the field
    void update(float dt) override;
    void touchesBegan(const std::vector<eng::Touch*>& touches) override;
    void touchesMoved(const std::vector<eng::Touch*>& touches) override;
    void touchesEnded(const std::vector<eng::Touch*>& touches) override;
    void touchesCancelled(const std::vector<eng::Touch*>& touches) override;

    // The point of grid cell (x, y): odd rows are shifted half a cell to the right.
    eng::Vec2 getObjectPos(int x, int y) const;
    // Puts one object on the field (drawn in front of those above it) and makes it quick.
    ObjectSprite* addObject(const char* frame, float seconds, int staminaId, int objectId, bool fighter,
                            const eng::Vec2& point);
    // Brings back the first revived slot that has no object on the field; at most one a call.
    void updateObject();
    // Splashes the object's drops, starts its slot's revive timer, removes it and moves the
    // tutorial on; the sprite leaves the objects list.
    void breakObject(ObjectSprite* sprite);
    // Starts a fight (through the how-to the first time in this run).
    void touchFighter(ObjectSprite* sprite);
    // Credits each item and throws its icon out of `point`; the icons fly to the corner by
    // themselves after about three seconds, or sooner when a finger sweeps over them.
    void splashItems(const eng::Vec2& point, const std::vector<int>& items);
    void addItem(eng::Node* sprite);
    void removeItem(eng::Node* sprite);

    // --- the tutorial's first steps
    void tutorial_add_tree();
    void tutorial_add_rock();
    void tutorial_add_enemy();
    void tutorial_goto_powerup();

    // --- the mining spot (redrawn every second from the mining record)
    void updateMining2();
    void touchMining(eng::Node* sender);
    void review_tresure_popup();
    // "mm:ss" below an hour, "h:mm:ss" from an hour on, empty at 0 or below.
    static std::string drillTimeText(int seconds);

    // --- buttons
    void buttonConfig(eng::Ref* sender);
    void buttonHelp(eng::Ref* sender);
    void buttonSound(eng::Ref* sender);
    void buttonNotify(eng::Ref* sender);
    void buttonReview(eng::Ref* sender);
    void buttonRanking(eng::Ref* sender);
    void buttonPowerup(eng::Ref* sender);
    void buttonBattleMode(eng::Node* sender);
    void buttonCoinRobot(eng::Node* sender);
    // Hides the score popup.
    void hidePopup();
    void showRanking();
    // The toggles of the settings popup, set from the model.
    void renew();
    void renewSound();
    void renewNotify();
    // What the ranking button submits: the best score, negated when a guarded record fails
    // its check (a negative best counts as 0).
    static int rankingScore(int highScore, bool recordsCorrect);

    // --- for tests and the scene listing
    const std::vector<ObjectSprite*>& getObjects() const { return objects_; }
    const std::vector<eng::Sprite*>& getLooseItems() const { return looseItems_; }
    eng::Node* getObjectSheet() const { return objectSheet_; }
    eng::LayerColor* getStaminaGauge() const { return gauge_; }
    eng::LayerColor* getStaminaBar() const { return gaugeBar_; }
    const eng::Vec2& getFieldOrigin() const { return fieldOrigin_; }
    TapSprite* getMiningTouchArea() const { return miningTouch_; }
    eng::Node* getMiningIcon() const { return miningIcon_; }
    eng::Node* getDrillTimer() const { return drillTimer_; }
    eng::Node* getTresureMark() const { return tresureMark_; }
    eng::LabelTTF* getDrillLabel() const { return drillLabel_; }
    eng::LabelTTF* getRankLabel() const { return rankLabel_; }
    PopupLayer* getSettingsPopup() const { return settingsPopup_; }
    PopupMiniLayer* getScorePopup() const { return scorePopup_; }
    eng::MenuItemToggle* getSoundToggle() const { return soundToggle_; }
    eng::MenuItemToggle* getNotifyToggle() const { return notifyToggle_; }
    TapSprite* getBattleButton() const { return battleButton_; }
    TapSprite* getCoinRobotButton() const { return coinRobotButton_; }
    const std::string& getLoginAlertText() const { return loginAlert_; }
    // The logo is shown only the first time the title world is built in a run.
    static void resetFirstShowForTests() { logoShown_ = false; }

    static constexpr float kMaterialSaveSeconds = 3.0f;

private:
    // Writes the materials when they changed since they were last written.
    void saveChangedMaterials();
    void createMiningSpot();
    void createLogo();
    void createTexts();
    void createButtons();
    void createSettingsPopup();
    void startTutorial();
    void recordTouch(const std::vector<eng::Touch*>& touches, bool began);
    // Shows a mining-spot piece by growing it in with a bounce.
    void popIn(eng::Node* node);
    // A menu item on the blue button sprite with an icon at its centre.
    eng::MenuItemSprite* makeIconItem(const char* icon);

    Game2* game_ = nullptr;
    Item2* items_ = nullptr;
    ObjectList* objectList_ = nullptr;
    Mining2* mining_ = nullptr;
    std::string savedMaterials_; // the materials as last written, in the record's text form

    bool touching_ = false;
    bool released_ = false;
    eng::Vec2 touchPoint_;
    eng::Vec2 pressPoint_;
    eng::Vec2 fieldOrigin_;
    int hitTicks_ = 0;

    std::vector<ObjectSprite*> objects_;   // children of the object sheet
    std::vector<eng::Sprite*> looseItems_; // children of the object sheet
    // A sprite batch on the hub sheet (a plain node when the sheet's image is missing). Child.
    eng::Node* objectSheet_ = nullptr;
    eng::LayerColor* gauge_ = nullptr;    // child
    eng::LayerColor* gaugeBar_ = nullptr; // child of the gauge

    TapSprite* miningTouch_ = nullptr;    // child
    eng::Node* miningIcon_ = nullptr;     // child
    eng::Node* drillTimer_ = nullptr;     // child
    eng::Node* tresureMark_ = nullptr;    // child
    eng::LabelTTF* drillLabel_ = nullptr; // child of the drill timer
    eng::LabelTTF* rankLabel_ = nullptr;  // on the treasure mark's balloon

    PopupLayer* settingsPopup_ = nullptr;         // child
    eng::MenuItemToggle* soundToggle_ = nullptr;  // in the settings popup
    eng::MenuItemToggle* notifyToggle_ = nullptr; // in the settings popup
    PopupMiniLayer* scorePopup_ = nullptr;        // child
    TapSprite* battleButton_ = nullptr;           // child
    TapSprite* coinRobotButton_ = nullptr;        // child, only once the tutorial is done
    std::string loginAlert_;

    static bool logoShown_;
};
