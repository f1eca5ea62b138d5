// A popup with a text and an OK button at the bottom of its window.
#include "ui/PopupOk.h"

#include "model/GameModel.h"
#include "scene/LabelTTF.h"
#include "ui/GameModelButtons.h"
#include "ui/QSControlButton.h"

// Puts a single OK button at the bottom of the standard popup window. Pressing it shrinks the
// popup away with the confirming sound; no callback is run for the answer.
PopupOk* PopupOk::create() { return eng::createWithInit<PopupOk>(); }

bool PopupOk::init() {
    if (!PopupLayer::init(nullptr, kZOrder, kTouchPriority, kDefaultWidth, kDefaultHeight, false)) return false;
    okButton_ = GameModelButtons::createLogoButton("logo_ok", 240, 80, this, &PopupOk::buttonOk);
    if (!okButton_) return false;
    okButton_->setAnchorPoint(eng::Vec2(0.5f, 0));
    okButton_->setPosition(float(width_ / 2), 20);
    okButton_->setTouchPriority(kMenuTouchPriority);
    window_->addChild(okButton_);
    // Moves the text up from 220 to 260, clear of the button, which covers y 20 to 100.
    customLabel_->setPositionY(customLabel_->getPositionY() + 40);
    return true;
}

void PopupOk::buttonOk(eng::Node*) {
    hidePopup();
    GameModel::sharedInstance()->playSE(SE_DECIDE);
}
