// A popup asking yes or no; each answer shrinks it away and then calls its own callback.
#include "ui/PopupConfirm.h"

#include "model/GameModel.h"
#include "scene/LabelTTF.h"
#include "scene/Sprite.h"
#include "ui/GameModelButtons.h"
#include "ui/QSControlButton.h"

// Adds a yes and a no button to the standard popup window. Either press starts the shrinking
// through hidePopup(), plays its sound and runs the callback set for that answer, if there is one.
PopupConfirm* PopupConfirm::create() { return eng::createWithInit<PopupConfirm>(); }

namespace {
// Centres the logo on the button. The logo gets an opacity of its own, which lets the caller match
// it to a half transparent button.
void addLogo(QSControlButton* button, const char* frame, uint8_t opacity) {
    eng::Sprite* logo = eng::Sprite::createWithSpriteFrameName(frame);
    const eng::Size& s = button->getContentSize();
    logo->setPosition(s.width / 2, s.height / 2);
    logo->setOpacity(opacity);
    button->addChild(logo, 2);
}
} // namespace

bool PopupConfirm::init() {
    if (!PopupLayer::init(nullptr, kZOrder, kTouchPriority, kDefaultWidth, kDefaultHeight, false)) return false;
    yes_ = nullptr;
    no_ = nullptr;

    yesButton_ = GameModelButtons::createButton(GameModelButtons::createSubButtonSprite(), 220, 80, this,
                                                &PopupConfirm::buttonYes);
    noButton_ = GameModelButtons::createButton(GameModelButtons::createMainButtonSprite(), 120, 80, this,
                                               &PopupConfirm::buttonNo);
    if (!yesButton_ || !noButton_) return false;
    yesButton_->setAnchorPoint(eng::Vec2(0.5f, 0));
    // Anchored at the bottom centre, the yes button spans x 220 to 440 and the no button 80 to
    // 200, which leaves a gap of 20 between them.
    yesButton_->setPosition(330, 20);
    addLogo(yesButton_, "logo_yes", 255);
    noButton_->setAnchorPoint(eng::Vec2(0.5f, 0));
    noButton_->setPosition(140, 20);
    noButton_->setOpacity(127);
    addLogo(noButton_, "logo_no", 127);
    for (QSControlButton* b : {yesButton_, noButton_}) {
        // One step ahead of the overlay at -1000, which would otherwise swallow the taps meant for
        // the buttons.
        b->setTouchPriority(kMenuTouchPriority);
        window_->addChild(b);
    }
    // Lifts the text from the window's centre, 220 to 260, to make room for the buttons, which
    // reach up to 100.
    customLabel_->setPositionY(customLabel_->getPositionY() + 40);
    return true;
}

void PopupConfirm::buttonYes(eng::Node*) {
    hidePopup();
    GameModel::sharedInstance()->playSE(SE_DECIDE);
    // yes_ is empty when no callback was set or its target was null; the popup then just closes.
    if (yes_)
        if (eng::FiniteTimeAction* call = yes_()) runAction(call);
}

void PopupConfirm::buttonNo(eng::Node*) {
    hidePopup();
    GameModel::sharedInstance()->playSE(SE_CANCEL);
    if (no_)
        if (eng::FiniteTimeAction* call = no_()) runAction(call);
}
