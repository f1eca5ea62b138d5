// A coin amount shown as the coin icon followed by digits (and optionally the gain mark), centred on its position.
#include "ui/LabelCoin.h"

#include <string>

#include "scene/LabelAtlas.h"
#include "scene/Sprite.h"

// Lays out an icon, a number and an optional gain mark from left to right and sizes the layer to
// fit them. init() creates the parts and calls setCoin() last, since that measures them; setCoin()
// repeats the layout for each new amount. setMax() swaps the icon and digits for the max mark.
LabelCoin* LabelCoin::create(int coins, bool withGainMark) {
    auto* l = new LabelCoin();
    if (l->init(coins, withGainMark)) return eng::autoreleased(l);
    delete l;
    return nullptr;
}

bool LabelCoin::init(int coins, bool withGainMark) {
    if (!eng::Layer::init()) return false;
    withGain_ = withGainMark;
    // With the anchor honoured at the centre, a change of content size spreads evenly to both
    // sides of the position.
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));

    icon_ = eng::Sprite::createWithSpriteFrameName("icon_shop");
    iconHeight_ = int(icon_->getContentSize().height);
    icon_->setAnchorPoint(eng::Vec2(0, 0.5f));
    icon_->setPosition(0, float(iconHeight_ / 2));
    addChild(icon_);

    number_ = eng::LabelAtlas::create("999999999", "num_coin.png", 24, 32, '0');
    if (!number_) return false;
    number_->setAnchorPoint(eng::Vec2(0, 0.5f));
    addChild(number_);

    if (withGain_) {
        gain_ = eng::Sprite::createWithSpriteFrameName("num_coin_get");
        gain_->setAnchorPoint(eng::Vec2(0, 0.5f));
        addChild(gain_);
    }

    max_ = eng::Sprite::createWithSpriteFrameName("num_max");
    max_->setAnchorPoint(eng::Vec2(0, 0.5f));
    max_->setPosition(-10, float(iconHeight_ / 2));
    max_->setVisible(false);
    addChild(max_);

    setCoin(coins);
    return true;
}

void LabelCoin::setCoin(int coins) {
    const int h = iconHeight_;
    number_->setString(std::to_string(coins));
    const int x = int(icon_->getContentSize().width);
    number_->setPosition(float(x), float(h / 2));
    // Right edge of the content so far. With an icon 40 wide and digits 72 wide it is 112; a gain
    // mark 50 wide then starts at 118 and moves the edge to 168.
    int right = int(number_->getContentSize().width + float(x));
    if (gain_) {
        gain_->setPosition(float(right + 6), float(h / 2));
        right = int(gain_->getContentSize().width + float(right + 6));
    }
    setContentSize(eng::Size(float(right), float(h)));
}

// Turning the max mode on resets the digits to 0 and the former amount is not kept, so call
// setCoin() again after turning it off.
void LabelCoin::setMax(bool max) {
    icon_->setVisible(!max);
    number_->setVisible(!max);
    max_->setVisible(max);
    if (max) setCoin(0);
}
