// The model's factories of push buttons and popup frames, all made from 9-slice sprites.
#include "ui/GameModelButtons.h"

#include "common/LocalizedText.h"
#include "scene/Sprite.h"
#include "ui/QSControlButton.h"
#include "ui/TapSprite.h"
#include "widgets/MenuItemSprite.h"
#include "widgets/Scale9Sprite.h"

// Builds buttons, frames and menu items in layers: a 9-slice base comes first, then size and
// handler, then sprites laid on top. The push-button factories all pass through createButton,
// which makes the control, and then addCentred, which adds the artwork. No state is kept between
// calls, so each call yields fresh nodes for the caller to place.
const eng::Rect GameModelButtons::kCapInsets(20, 20, 40, 40);

namespace {
constexpr int kContentZ = 2;

// Accepts a null button so that the factories can pass on createButton's result unchecked and
// still return null themselves.
void addCentred(QSControlButton* button, const char* frame, float x, float y) {
    if (!button || !frame) return;
    eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(frame);
    s->setPosition(x, y);
    button->addChild(s, kContentZ);
}
} // namespace

eng::Scale9Sprite* GameModelButtons::createMainButtonSprite() {
    return eng::Scale9Sprite::createWithSpriteFrameName("bt_blue", kCapInsets);
}

eng::Scale9Sprite* GameModelButtons::createSubButtonSprite() {
    return eng::Scale9Sprite::createWithSpriteFrameName("bt_red", kCapInsets);
}

eng::Scale9Sprite* GameModelButtons::createWakuSprite(int width, int height) {
    eng::Scale9Sprite* s = eng::Scale9Sprite::createWithSpriteFrameName("waku0", kCapInsets);
    if (s) s->setPreferredSize(eng::Size(float(width), float(height)));
    return s;
}

// Takes the action by value and moves it into the control. An empty action registers no handler,
// so the button is still built but a press calls nothing.
QSControlButton* GameModelButtons::createButton(eng::Scale9Sprite* sprite, int width, int height, Action onPress) {
    QSControlButton* b = QSControlButton::create(sprite);
    if (!b) return nullptr;
    b->setPreferredSize(eng::Size(float(width), float(height)));
    if (onPress) b->addHandlerForControlEvents(std::move(onPress), eng::kControlEventTouchUpInside);
    return b;
}

QSControlButton* GameModelButtons::createMenuButton(const char* icon, const char* logo, Action onPress) {
    QSControlButton* b = createButton(createMainButtonSprite(), 100, 100, std::move(onPress));
    addCentred(b, icon, 50, 63);
    addCentred(b, logo, 50, 28);
    return b;
}

QSControlButton* GameModelButtons::createOptionButton(const char* icon, Action onPress) {
    QSControlButton* b = createButton(createSubButtonSprite(), 80, 80, std::move(onPress));
    addCentred(b, icon, 40, 40);
    return b;
}

QSControlButton* GameModelButtons::createLogoButton(const char* logo, int width, int height, Action onPress) {
    QSControlButton* b = createButton(createMainButtonSprite(), width, height, std::move(onPress));
    // Halving happens in float, so an odd size keeps its true centre: a width of 75 puts the logo
    // at x = 37.5.
    addCentred(b, logo, float(width) / 2, float(height) / 2);
    return b;
}

// Runs the same construction twice because a node has a single parent: the normal and selected
// states each need their own frame and icon.
eng::MenuItemSprite* GameModelButtons::createIconItem(eng::Scale9Sprite* (*base)(), const char* icon) {
    eng::Node* images[2];
    for (int i = 0; i < 2; ++i) {
        eng::Scale9Sprite* frame = base();
        eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(icon);
        s->setPosition(frame->getContentSize().width / 2, frame->getContentSize().height / 2);
        frame->addChild(s);
        images[i] = frame;
    }
    // Only the second image is tinted; the first keeps its colours as the normal state.
    images[1]->setColor(eng::Color3B(190, 190, 190));
    return eng::MenuItemSprite::create(images[0], images[1]);
}

TapSprite* GameModelButtons::createBattleButton() {
    TapSprite* button = TapSprite::createWithSpriteFrameName("battle_bt_battle");
    // With this anchor, the position the caller sets is the middle of the left edge, not the
    // centre.
    button->setAnchorPoint(eng::Vec2(0, 0.5f));
    eng::Sprite* logo = eng::Sprite::createWithSpriteFrameName(LocalizedString("battle_logo_battle"));
    logo->setPosition(63, 85);
    button->addChild(logo);
    return button;
}
