// A small message box that any tap anywhere dismisses; it removes itself once hidden unless recycled.
#pragma once

#include "ui/PopupLayer.h"

// 520 x 200 (or a frame's size), no close button, closable by the back key. Its overlay is
// served at -2000, ahead of every menu inside, so a tap on the window or outside it shrinks
// it away and nothing inside is ever pressed.
class PopupMiniLayer : public PopupLayer {
public:
    static constexpr int kZOrder = 200;
    static constexpr int kTouchPriority = -2000;

    static PopupMiniLayer* create(bool removeOnHide, const char* frame, int zOrder, int touchPriority);
    static PopupMiniLayer* create() { return create(true, nullptr, kZOrder, kTouchPriority); }
    static PopupMiniLayer* create(const char* frame) { return create(true, frame, kZOrder, kTouchPriority); }
    // Stays in the scene when hidden, to be shown again.
    static PopupMiniLayer* createWithRecycle() { return create(false, nullptr, kZOrder, kTouchPriority); }
    static PopupMiniLayer* createWithRecycle(const char* frame) {
        return create(false, frame, kZOrder, kTouchPriority);
    }

    bool hide() override;
    void touchLayer() override;
    bool isRemoveOnHide() const { return removeOnHide_; }

private:
    bool removeOnHide_ = true;
};
