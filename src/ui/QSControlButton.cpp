// The game's push button: a 9-slice control button whose release inside passes the model's button guard.
#include "ui/QSControlButton.h"

#include "model/GameModel.h"

QSControlButton* QSControlButton::create(eng::Scale9Sprite* background) {
    auto* b = new QSControlButton();
    if (b->initWithLabelAndBackgroundSprite(nullptr, background)) return eng::autoreleased(b);
    delete b;
    return nullptr;
}

void QSControlButton::touchEnded(eng::Touch* touch) {
    setPushed(false);
    setHighlighted(false);
    if (isTouchInside(touch)) {
        GameModel* model = GameModel::sharedInstance();
        if (!model->isEnableButton()) return;
        model->doButtonGuard();
        sendActionsForControlEvents(eng::kControlEventTouchUpInside);
    } else {
        sendActionsForControlEvents(eng::kControlEventTouchUpOutside);
    }
}
