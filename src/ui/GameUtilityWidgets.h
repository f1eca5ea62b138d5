// The utility factories of the screen toolkit: the zoom button, screen captures and the one-line alert.
#pragma once

#include <string>
#include <type_traits>

#include "widgets/MenuItemSprite.h"

namespace eng {
class Node;
class Sprite;
} // namespace eng
class BaseBaseLayer;
class PopupMiniLayer;

// The widget helpers that go with GameUtility's plain ones, kept apart so that the model and
// the app need no widget header. Everything returned is autoreleased.
class GameUtilityWidgets {
public:
    // A menu item of three sprites of one frame: normal; selected, 1.06 times as big and
    // shifted so it grows about its centre; disabled, tinted (120, 120, 120). The member
    // (taking the sender) is its activation callback; the target is not retained. It does not
    // consult the button guard: its user does.
    template <class Obj, class T, class Arg>
    static eng::MenuItemSprite* createZoomButton(const char* frame, Obj* target, void (T::*member)(Arg*)) {
        static_assert(std::is_base_of<T, Obj>::value, "the member must belong to the target's class");
        eng::MenuItemSprite* item = createZoomButton(frame);
        if (item && target && member) item->setTarget(target, member);
        return item;
    }
    static eng::MenuItemSprite* createZoomButton(const char* frame);

    // The file every capture is saved to, in the writable directory.
    static constexpr const char* kScreenShotFile = "screenshot.png";

    // Draws `node` (as placed in its parent's space) into an image of the rectangle's size,
    // the rectangle's lower left corner at the image's origin, writes it as PNG to
    // "screenshot.png" in the writable directory and returns a sprite of the image (upside
    // down, as a render target's image is). Null when the node is null or the file cannot be
    // written.
    static eng::Sprite* saveScreenShot(eng::Node* node, const eng::Rect& rect);
    // The running scene over the whole design canvas.
    static eng::Sprite* saveScreenShot();
    // The running scene over the whole design canvas, without writing a file; null without a
    // running scene.
    static eng::Sprite* createCapture();

    // A mini popup (removed once hidden) with the text centred, added to the layer and shown
    // on it.
    static PopupMiniLayer* popupAlert(BaseBaseLayer* layer, const std::string& text);

private:
    static eng::Sprite* render(eng::Node* node, const eng::Rect& rect, bool save);
};
