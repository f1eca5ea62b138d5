// A popup: a dimmed screen with a framed window in its centre, a text, an optional close button; grows in and shrinks out.
#include "ui/PopupLayer.h"

#include "action/ActionComposite.h"
#include "action/ActionEase.h"
#include "action/ActionInterval.h"
#include "model/GameModel.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/Sprite.h"
#include "ui/GameModelButtons.h"
#include "ui/GameUtilityWidgets.h"
#include "widgets/Menu.h"
#include "widgets/MenuItemSprite.h"
#include "widgets/Scale9Sprite.h"

namespace {
// Builds a dimming layer with a window above it, and animates only the window's scale. The label
// and menus are children of the window, so they grow and shrink with it. Showing goes through
// show() first and then grows the window; hiding runs the other way, shrinking first and calling
// hideNow at the end. The close button joins that path through hidePopup.
constexpr float kGrowSeconds = 0.1f;
constexpr float kLabelFontSize = 28;
} // namespace

PopupLayer* PopupLayer::create() { return create(kDefaultWidth, kDefaultHeight, true); }

PopupLayer* PopupLayer::create(int width, int height, bool closeButton) {
    auto* p = new PopupLayer();
    if (p->init(nullptr, kZOrder, kTouchPriority, width, height, closeButton)) return eng::autoreleased(p);
    delete p;
    return nullptr;
}

// A frame name selects a plain sprite and leaves width and height unused; a null name selects the
// 9-slice at that size.
bool PopupLayer::init(const char* frame, int zOrder, int touchPriority, int width, int height, bool closeButton) {
    if (!ModalLayer::init(zOrder, touchPriority)) return false;
    window_ = nullptr;
    closeMenu_ = nullptr;
    customMenu_ = nullptr;

    addChild(eng::LayerColor::create(eng::Color4B(0, 0, 0, 128)));

    if (frame) window_ = eng::Sprite::createWithSpriteFrameName(frame);
    else window_ = GameModelButtons::createWakuSprite(width, height);
    if (!window_) return false;
    const int gw = GameBaseModel::getGameWidth(), gh = GameBaseModel::getGameHeight();
    window_->setPosition(float(gw / 2), float(gh / 2));
    addChild(window_);

    // Read back from the window rather than from the arguments, since a named frame brings its own
    // size. For a 520 wide window the close button's right edge lands at x = 500 and the label is
    // 420 wide.
    width_ = int(window_->getContentSize().width);
    height_ = int(window_->getContentSize().height);

    if (closeButton) {
        eng::MenuItemSprite* close = GameUtilityWidgets::createZoomButton("bt_close", this, &PopupLayer::buttonClose);
        close->setAnchorPoint(eng::Vec2(1, 1));
        close->setPosition(float(width_ - 20), float(height_ - 20));
        closeMenu_ = eng::Menu::create(close);
        closeMenu_->setPosition(0, 0);
        window_->addChild(closeMenu_, 10);
        // Comes after closeMenu_ is set, because the override also switches that menu.
        setEnableClose(true);
    }

    customLabel_ =
        eng::LabelTTF::create("", "", kLabelFontSize, eng::Size(float(width_ - 100), 0), eng::TextHAlignment::Left);
    customLabel_->setColor(eng::Color3B::black());
    customLabel_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    customLabel_->setPosition(float(width_ / 2), float(height_ / 2));
    window_->addChild(customLabel_);
    return true;
}

void PopupLayer::onEnter() {
    ModalLayer::onEnter();
    // Applied after the base class has entered, and again on each entry.
    if (closeMenu_) closeMenu_->setTouchPriority(kMenuTouchPriority);
    if (customMenu_) customMenu_->setTouchPriority(kMenuTouchPriority);
}

void PopupLayer::showPopup(BaseBaseLayer* owner) {
    if (!show(owner)) return;
    // Drops a shrink left on the window, whose last step would otherwise call hideNow on the popup
    // just shown.
    window_->stopAllActions();
    window_->setScale(0);
    window_->runAction(eng::EaseIn::create(eng::ScaleTo::create(kGrowSeconds, 1), 2));
}

// Returns before the popup is hidden: hideNow is the second step of the sequence and runs once the
// 0.1 s shrink ends.
void PopupLayer::hidePopup() {
    if (!isShow()) return;
    window_->runAction(eng::Sequence::create(eng::ScaleTo::create(kGrowSeconds, 0),
                                             eng::CallFunc::create(this, &PopupLayer::hideNow)));
}

void PopupLayer::buttonClose(eng::Node*) {
    GameModel* model = GameModel::sharedInstance();
    // A press during the guard is dropped with no sound; an accepted one starts the guard before
    // hiding.
    if (!model->isEnableButton()) return;
    model->doButtonGuard();
    model->playSE(SE_CANCEL);
    hidePopup();
}

// Without a close menu only the inherited flag changes.
void PopupLayer::setEnableClose(bool enable) {
    ModalLayer::setEnableClose(enable);
    if (!closeMenu_) return;
    closeMenu_->setEnabled(enable);
    closeMenu_->setVisible(enable);
}

// The menu gets its touch priority in onEnter, so set it before the popup enters the scene. Null
// leaves the current menu in place.
void PopupLayer::setCustomMenu(eng::Menu* menu) {
    if (!menu) return;
    window_->addChild(menu, 10);
    customMenu_ = menu;
}

// Needs a successful init, which creates the label.
void PopupLayer::setCustomText(const std::string& text, eng::TextHAlignment alignment) {
    customLabel_->setString(text);
    customLabel_->setHorizontalAlignment(alignment);
}
