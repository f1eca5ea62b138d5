// A coin amount shown as the coin icon followed by digits (and optionally the gain mark), centred on its position.
#pragma once

#include "scene/Layer.h"

namespace eng {
class LabelAtlas;
class Sprite;
} // namespace eng

// The content size follows the digits (icon + digits [+ 6 + gain mark] wide, the icon's
// height high) and the anchor (0.5, 0.5) is honoured, so the label stays centred as the
// amount changes. The max mode shows the "MAX" mark in place of the icon and the digits.
class LabelCoin : public eng::Layer {
public:
    static LabelCoin* create(int coins, bool withGainMark);
    using eng::Layer::init;
    bool init(int coins, bool withGainMark);

    void setCoin(int coins);
    void setMax(bool max);

    eng::Sprite* getIcon() const { return icon_; }
    eng::LabelAtlas* getNumber() const { return number_; }
    eng::Sprite* getGainMark() const { return gain_; }
    eng::Sprite* getMaxMark() const { return max_; }

private:
    eng::Sprite* icon_ = nullptr; // children
    eng::LabelAtlas* number_ = nullptr;
    eng::Sprite* gain_ = nullptr;
    eng::Sprite* max_ = nullptr;
    int iconHeight_ = 0;
    bool withGain_ = false;
};
