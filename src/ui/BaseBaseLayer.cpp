// The base of every screen: the model pointer, the stack of overlays shown on it and the back-key route.
#include "ui/BaseBaseLayer.h"

#include "model/GameModel.h"
#include "ui/ModalLayer.h"

bool BaseBaseLayer::init() {
    if (!eng::Layer::init()) return false;
    model_ = GameModel::sharedInstance();
    setKeypadEnabled(true);
    return true;
}

void BaseBaseLayer::keyBackClicked() {
    eng::Layer::keyBackClicked();
    GameModel* model = GameModel::sharedInstance();
    if (!model->isEnableButton()) return;
    model->doButtonGuard();
    if (!modals_.empty() && modals_.back()->closeByBackkey()) return;
    back();
}

void BaseBaseLayer::pushModalLayer(ModalLayer* overlay) {
    if (!isKeypadEnabled()) return;
    modals_.push_back(overlay);
}

void BaseBaseLayer::popModalLayer() {
    if (!isKeypadEnabled() || modals_.empty()) return;
    modals_.pop_back();
}

void BaseBaseLayer::setEnableBack(bool) {}
