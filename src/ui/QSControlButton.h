// The game's push button: a 9-slice control button whose release inside passes the model's button guard.
#pragma once

#include "widgets/ControlButton.h"

namespace eng {
class Scale9Sprite;
}

// A release inside during the 0.3 s guard sends nothing; otherwise it starts the guard and
// sends touch-up-inside. A release outside always sends touch-up-outside.
class QSControlButton : public eng::ControlButton {
public:
    static QSControlButton* create(eng::Scale9Sprite* background);
    void touchEnded(eng::Touch* touch) override;
};
