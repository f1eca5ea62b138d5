// A screen that shows the toolkit's pieces: a button per popup kind, the button kinds, coin labels and the reveal layer.
#pragma once

#include <string>

#include "ui/BaseLayer.h"

namespace eng {
class Scene;
}
class LabelCoin;

// Opened with `--start toolkit`. Each button opens one popup kind on this screen; "Reveal"
// pushes a reveal layer that shows three items and then returns. Back leaves the game.
class ToolkitGallery : public BaseLayer {
public:
    static eng::Scene* scene();
    static ToolkitGallery* create();
    using BaseLayer::init;
    bool init() override;
    void back() override;

    void openPopup(eng::Ref* sender);
    void openMini(eng::Ref* sender);
    void openOk(eng::Ref* sender);
    void openConfirm(eng::Ref* sender);
    void openReview(eng::Ref* sender);
    void openReview2(eng::Ref* sender);
    void openInput(eng::Ref* sender);
    void openReveal(eng::Ref* sender);
    void addCoins(eng::Ref* sender);

    void answeredYes();
    void answeredNo();
    void showAnswer();
    void nameEntered(eng::Node* sender, void* text);

    const std::string& getLastName() const { return lastName_; }

private:
    QSControlButton* addButton(const char* title, int x, int y, void (ToolkitGallery::*action)(eng::Ref*));
    LabelCoin* coins_ = nullptr;
    int coinAmount_ = 0;
    std::string lastAnswer_;
    std::string lastName_;
};
