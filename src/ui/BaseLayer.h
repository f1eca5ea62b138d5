// The common screen: the standard background (optional) and the back button at the top left.
#pragma once

#include "ui/BaseBaseLayer.h"

namespace eng {
class Ref;
}
class QSControlButton;

// The back button (an option button with the "icon_back" icon, anchor (0, 1) at
// (10, height - 10), touch priority -10, z-order 10) calls buttonBack(), which calls back().
// setEnableBack hides and disables the button only; the hardware key is not affected.
class BaseLayer : public BaseBaseLayer {
public:
    bool init() override { return init(true); }
    // With `background`, the "bg1_2" backdrop and the earth-coloured band below it (z-order -1).
    virtual bool init(bool background);
    virtual void buttonBack(eng::Ref* sender);
    void setEnableBack(bool enable) override;

    QSControlButton* getBackButton() const { return backButton_; }

    static constexpr int kBackButtonPriority = -10;

protected:
    QSControlButton* backButton_ = nullptr; // child
};
