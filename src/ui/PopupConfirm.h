// A popup asking yes or no; each answer shrinks it away and then calls its own callback.
#pragma once

#include "ui/PopupLayer.h"

class QSControlButton;

// 520 x 440, no close button. The yes button (red, 220 x 80) is on the right, the no button
// (blue, 120 x 80, half transparent) on the left. Callbacks are a target and a member
// without arguments; each runs as a one-shot call action on the popup, while it shrinks.
class PopupConfirm : public PopupLayer {
public:
    static PopupConfirm* create();
    using PopupLayer::init;
    bool init() override;
    template <class Obj, class Member> void setYesCallback(Obj* target, Member member) {
        yes_ = makeCall(target, member);
    }
    template <class Obj, class Member> void setNoCallback(Obj* target, Member member) {
        no_ = makeCall(target, member);
    }
    // Shrink away, the confirming sound, then the yes callback.
    virtual void buttonYes(eng::Node* sender);
    // Shrink away, the refusing sound, then the no callback.
    virtual void buttonNo(eng::Node* sender);

    QSControlButton* getYesButton() const { return yesButton_; }
    QSControlButton* getNoButton() const { return noButton_; }

private:
    CallMaker yes_, no_;
    QSControlButton* yesButton_ = nullptr; // children of the window
    QSControlButton* noButton_ = nullptr;
};
