// A popup: a dimmed screen with a framed window in its centre, a text, an optional close button; grows in and shrinks out.
#pragma once

#include <string>

#include "text/TextLayout.h"
#include "ui/ModalLayer.h"

namespace eng {
class LabelTTF;
class Menu;
class Node;
} // namespace eng

// The window is a sprite of a given frame (taking the frame's size) or the 9-slice frame of
// the given size, centred on the screen; callers add content to it in its own coordinates
// (origin at its lower left corner). With a close button (top right, 20 in from the corner)
// the popup may be closed by the back key too. The menus in the window are served at -1001,
// one step ahead of the overlay, from the popup's entry into the scene.
class PopupLayer : public ModalLayer {
public:
    static constexpr int kZOrder = 100;
    static constexpr int kTouchPriority = -1000;
    static constexpr int kMenuTouchPriority = -1001;
    static constexpr int kDefaultWidth = 520;
    static constexpr int kDefaultHeight = 440;

    // 520 x 440, z-order 100, priority -1000, with a close button.
    static PopupLayer* create();
    static PopupLayer* create(int width, int height, bool closeButton);

    using ModalLayer::init;
    // `frame` null: the 9-slice window of width x height.
    virtual bool init(const char* frame, int zOrder, int touchPriority, int width, int height, bool closeButton);
    // The close button's action: guarded; plays the closing sound and shrinks the popup away.
    virtual void buttonClose(eng::Node* sender);
    // show(owner), then the window grows from nothing in 0.1 s.
    virtual void showPopup(BaseBaseLayer* owner);
    // When shown: the window shrinks to nothing in 0.1 s, then hide().
    virtual void hidePopup();
    void onEnter() override;
    void setEnableClose(bool enable) override;

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    eng::Node* getBaseLayer() const { return window_; }
    eng::LabelTTF* getCustomLabel() const { return customLabel_; }
    eng::Menu* getCloseMenu() const { return closeMenu_; }
    // Adds the menu to the window (z-order 10); call before the popup enters the scene.
    void setCustomMenu(eng::Menu* menu);
    void setCustomText(const std::string& text, eng::TextHAlignment alignment);

protected:
    // hide() as a call action's member (hide itself returns a result).
    void hideNow() { hide(); }

    eng::Node* window_ = nullptr; // child
    int width_ = 0, height_ = 0;
    eng::Menu* closeMenu_ = nullptr;       // child of the window
    eng::Menu* customMenu_ = nullptr;      // child of the window
    eng::LabelTTF* customLabel_ = nullptr; // child of the window
};
