// The fighter workshop: a draggable strip of the ten fighters, choosing, building and levelling them up.
#pragma once

#include <vector>

#include "base/Types.h"
#include "ui/BaseLayer.h"

namespace eng {
class LabelTTF;
class LayerColor;
class Node;
class Ref;
class Scene;
class Sprite;
} // namespace eng
class FighterBase;
class FighterList;
class FighterModel;
class Game2;
class Item2;
class LabelCoin;
class PopupLayer;
class QSControlButton;

// Fighter i stands at strip x = 340 * i; at rest the strip sits at x = W / 2 - 340 * current, so
// the current fighter is in the middle of the screen. "Current" follows the strip (the fighter
// the status panel, the make button and the build popup talk about); "selected" is the one that
// fights, changed only by a tap inside the selection frame or by building.
//
// All nodes belong to the scene graph; the pointers kept here are children (or grandchildren)
// of this layer and live as long as it does. The game records are the model's.
class PowerupLayer2 : public BaseLayer {
public:
    static constexpr int kFighterSpacing = 340;
    static constexpr int kLockTag = 123456;
    static constexpr int kBarWidth = 430;
    static constexpr int kBarHeight = 30;
    static constexpr int kPanelHeight = 170;
    static constexpr int kFrameWidth = 240;
    static constexpr int kFrameHeight = 280;
    // A drag longer than this (in points) snaps with the swing sound.
    static constexpr int kSnapSoundDistance = 170;
    static constexpr int kMaterialSlots = 4;

    // A new scene holding the workshop.
    static eng::Scene* scene();
    static PowerupLayer2* create();

    using BaseLayer::init;
    bool init() override;
    void onEnterTransitionDidFinish() override;

    // Coins, the status panel and the dimming of the row.
    void renew();
    void renewCoin();
    // The current fighter's two level bars, labels, level-up buttons and prices.
    void renewStatus();
    // The current fighter at full opacity (when unlocked), every other one dimmed to 60.
    void renewFighters();

    // Snaps the strip to fighter `index` (clamped) and shows the panel or the make button that
    // fits it; `sound` plays the swing.
    void stopMenu(int index, bool sound);
    // Makes fighter `index` (clamped) the one that fights, if it is built and not already it.
    void selectMenu(int index, bool sound);
    // The index under the centre for a strip offset of `offset` points (0 below 170, then one
    // per 340, at most the last fighter); sets current and returns true when it changed.
    bool calcMenuID(int offset);
    // `index` clamped to the roster.
    int validationMenuID(int index) const;

    void buttonPowerup(eng::Ref* sender);
    void buttonMake(eng::Ref* sender);
    void buttonMakeYes(eng::Ref* sender);
    void buttonItem(eng::Ref* sender);
    void buttonMyapp(eng::Ref* sender);
    void back() override;

    void touchesBegan(const std::vector<eng::Touch*>& touches) override;
    void touchesMoved(const std::vector<eng::Touch*>& touches) override;
    void touchesEnded(const std::vector<eng::Touch*>& touches) override;
    void touchesCancelled(const std::vector<eng::Touch*>& touches) override { touchesEnded(touches); }

    void tutorial_goto_make();
    void tutorial_goto_lvup();
    void tutorial_goto_buy();
    void tutorial_goto_back();

    // --- read access for the screen's tests and tools
    int getCurrent() const { return current_; }
    int getSelected() const { return selected_; }
    eng::Node* getStrip() const { return strip_; }
    eng::Node* getSelectionFrame() const { return frame_; }
    const eng::Rect& getFrameRect() const { return frameRect_; }
    FighterBase* getFighter(int index) const;
    LabelCoin* getCoinLabel() const { return coinLabel_; }
    eng::Node* getStatusPanel() const { return statusPanel_; }
    eng::LayerColor* getLevelBar(int status) const { return bars_[clampStatus(status)]; }
    eng::LabelTTF* getLevelLabel(int status) const { return levelLabels_[clampStatus(status)]; }
    QSControlButton* getPowerupButton(int status) const { return powerupButtons_[clampStatus(status)]; }
    LabelCoin* getPowerupCost(int status) const { return powerupCosts_[clampStatus(status)]; }
    QSControlButton* getMakeButton() const { return makeButton_; }
    PopupLayer* getBuildPopup() const { return buildPopup_; }
    QSControlButton* getBuildButton() const { return buildButton_; }
    LabelCoin* getBuildCost() const { return buildCost_; }
    FighterBase* getPopupFighter() const { return popupFighter_; }
    eng::Sprite* getMaterialIcon(int slot) const { return materialIcons_[clampSlot(slot)]; }
    eng::LabelTTF* getMaterialLabel(int slot) const { return materialLabels_[clampSlot(slot)]; }

private:
    static int clampStatus(int s) { return s <= 0 ? 0 : 1; }
    static int clampSlot(int k) { return k < 0 ? 0 : (k >= kMaterialSlots ? kMaterialSlots - 1 : k); }
    FighterModel* currentModel() const;
    // Set-up steps of init, in drawing order. The strip holds the selection frame and the
    // roster's fighters side by side; swiping moves it.
    void createStrip();
    void createSelectionFrame();
    void createFighters();
    void createStatusPanel();
    void createMenuButtons(); // "more apps" and the item list
    void createMakeButton();
    void createBuildPopup();
    // A button that shows its own colour when disabled (the screen tints it itself).
    static void keepDisabledUntinted(QSControlButton* button);

    Game2* game_ = nullptr;
    Item2* items_ = nullptr;
    FighterList* fighterList_ = nullptr;
    int fighterMax_ = 0;
    int current_ = -1;
    int selected_ = -1;
    bool beganInFrame_ = false;
    eng::Vec2 touchStart_;
    eng::Vec2 stripStart_;
    eng::Rect frameRect_;

    LabelCoin* coinLabel_ = nullptr;
    eng::Node* strip_ = nullptr;
    eng::Node* frame_ = nullptr;
    std::vector<FighterBase*> fighters_;
    eng::Node* statusPanel_ = nullptr;
    eng::LayerColor* bars_[2] = {};
    eng::LabelTTF* levelLabels_[2] = {};
    QSControlButton* powerupButtons_[2] = {};
    LabelCoin* powerupCosts_[2] = {};
    QSControlButton* makeButton_ = nullptr;
    PopupLayer* buildPopup_ = nullptr;
    QSControlButton* buildButton_ = nullptr;
    LabelCoin* buildCost_ = nullptr;
    FighterBase* popupFighter_ = nullptr;
    eng::Sprite* materialIcons_[kMaterialSlots] = {};
    eng::LabelTTF* materialLabels_[kMaterialSlots] = {};
};
