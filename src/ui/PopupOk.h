// A popup with a text and an OK button at the bottom of its window.
#pragma once

#include "ui/PopupLayer.h"

class QSControlButton;

// 520 x 440, no close button (so the back key passes it by to the screen).
class PopupOk : public PopupLayer {
public:
    static PopupOk* create();
    using PopupLayer::init;
    bool init() override;
    // Shrinks the popup away and plays the confirming sound.
    virtual void buttonOk(eng::Node* sender);
    QSControlButton* getOkButton() const { return okButton_; }

protected:
    QSControlButton* okButton_ = nullptr; // child of the window
};
