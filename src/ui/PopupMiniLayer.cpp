// A small message box that any tap anywhere dismisses; it removes itself once hidden unless recycled.
#include "ui/PopupMiniLayer.h"

PopupMiniLayer* PopupMiniLayer::create(bool removeOnHide, const char* frame, int zOrder, int touchPriority) {
    auto* p = new PopupMiniLayer();
    if (!p->init(frame, zOrder, touchPriority, 520, 200, false)) {
        delete p;
        return nullptr;
    }
    p->removeOnHide_ = removeOnHide;
    p->setEnableClose(true);
    return eng::autoreleased(p);
}

void PopupMiniLayer::touchLayer() {
    if (isEnableClose()) hidePopup();
}

bool PopupMiniLayer::hide() {
    bool hidden = ModalLayer::hide();
    if (hidden && removeOnHide_ && getParent()) removeFromParent(true);
    return hidden;
}
