// The first-generation power-up screen: coins buy attack and defence levels, and small fighters peek in carrying coins.
#pragma once

#include "ui/BaseLayer.h"

namespace eng {
class LabelTTF;
class LayerColor;
class Node;
class Scene;
} // namespace eng
class LabelCoin;
class PopupLayer;
class QSControlButton;
class Status;
class TapFighter;

// Pushed over the title or the result screen; back() pops it. Row 0 is attack, row 1 defence
// (the Status levels). The coin label follows coins gained elsewhere once a second. The two
// coin fighters are children (index 0 comes from the left, 1 from the right); their chains of
// appearances run as actions of this layer for as long as it lives.
class PowerupLayer : public BaseLayer {
public:
    static constexpr int kRows = 2;
    static constexpr int kGaugeWidth = 500;

    static eng::Scene* scene();
    static PowerupLayer* create();
    using BaseLayer::init;
    bool init() override;

    // The coins a coin fighter carries for the two levels: nextInt(L) x nextInt(5) + 8 L + 10
    // with L their integer mean, tripled one time in thirty. Draws from GameUtility::nextInt.
    static int coinsFor(int attackLevel, int defenceLevel);

    void renew();
    void renew_coin(float dt);
    void back() override;
    void buttonPowerup(eng::Ref* item);
    // Raises level `which` (0 attack, 1 defence) of `status` for its cost in version-1 coins, in
    // one commit; false (nothing changed) at the top level or without the coins.
    static bool buyLevel(GameModel* model, Status* status, int which);
    void buttonHelp(eng::Ref* item);
    void tap_fighter_go();
    void tap_to_coin(eng::Node* node);

    LabelCoin* getCoinLabel() const { return coinLabel_; }
    eng::LayerColor* getFill(int row) const { return fill_[row ? 1 : 0]; }
    eng::LabelTTF* getLevelLabel(int row) const { return levelLabel_[row ? 1 : 0]; }
    QSControlButton* getButton(int row) const { return button_[row ? 1 : 0]; }
    LabelCoin* getCostLabel(int row) const { return cost_[row ? 1 : 0]; }
    TapFighter* getTapFighter(int index) const { return tapFighter_[index ? 1 : 0]; }
    PopupLayer* getHelpPopup() const { return helpPopup_; }

private:
    void goAfter(float seconds);

    Status* status_ = nullptr;
    LabelCoin* coinLabel_ = nullptr; // children or grandchildren
    eng::LayerColor* fill_[kRows] = {nullptr, nullptr};
    eng::LabelTTF* levelLabel_[kRows] = {nullptr, nullptr};
    QSControlButton* button_[kRows] = {nullptr, nullptr};
    LabelCoin* cost_[kRows] = {nullptr, nullptr};
    PopupLayer* helpPopup_ = nullptr;
    TapFighter* tapFighter_[2] = {nullptr, nullptr};
};
