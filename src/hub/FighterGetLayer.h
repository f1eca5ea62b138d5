// The new-fighter reveal: the fighter just built grows in on the star burst, then OK or share.
#pragma once

#include <string>

#include "base/Types.h"
#include "ui/KiraLayer.h"

namespace eng {
class Node;
class Sprite;
} // namespace eng
class QSControlButton;

// Pushed over the workshop (through a fade) after a build and popped by OK. It reveals one
// item only, the roster's current fighter: touches stay off, so no tap moves it on. During the
// tutorial's first build there is no share button and an arrow points at OK; otherwise the
// finished screen is saved as "screenshot.png" for sharing. The nodes kept here are children
// of this layer.
class FighterGetLayer : public KiraLayer {
public:
    static constexpr float kZoomRate = 1.6f;

    static FighterGetLayer* create();
    bool init() override;

    void nextItem() override;
    void openItem() override;
    void openFinish() override;

    void buttonOk(eng::Node* sender);
    void keyBackClicked() override;
    void buttonShare(eng::Node* sender);
    void tutorial_goto_ok();

    eng::Sprite* getTitle() const { return title_; }
    QSControlButton* getOkButton() const { return okButton_; }
    QSControlButton* getShareButton() const { return shareButton_; }
    const std::string& getShareText() const { return shareText_; }

private:
    eng::Sprite* title_ = nullptr;
    QSControlButton* okButton_ = nullptr;
    QSControlButton* shareButton_ = nullptr;
    std::string shareText_;
    eng::Vec2 sharePoint_;
};
