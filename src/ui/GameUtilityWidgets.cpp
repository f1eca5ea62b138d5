// The utility factories of the screen toolkit: the zoom button, screen captures and the one-line alert.
#include "ui/GameUtilityWidgets.h"

#include "base/Log.h"
#include "core/Director.h"
#include "platform/FileUtils.h"
#include "render/Texture.h"
#include "scene/RenderTexture.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "text/TextLayout.h"
#include "ui/BaseBaseLayer.h"
#include "ui/PopupMiniLayer.h"
#include "widgets/MenuItemSprite.h"

// Makes zoom buttons, captures of nodes and one-line alerts. The three public capture functions
// are thin fronts for render, which draws a node off screen, writes the file if asked and wraps
// the resulting texture in a sprite; they differ only in the node, the rectangle and the save
// flag. The two that take no node use the running scene and the window size.
eng::MenuItemSprite* GameUtilityWidgets::createZoomButton(const char* frame) {
    const char* name = frame ? frame : "";
    eng::Sprite* normal = eng::Sprite::createWithSpriteFrameName(name);
    eng::Sprite* selected = eng::Sprite::createWithSpriteFrameName(name);
    eng::Sprite* disabled = eng::Sprite::createWithSpriteFrameName(name);
    const eng::Size& s = selected->getContentSize();
    selected->setScale(1.06f);
    // Scaling grows the sprite from its lower left corner, so it moves back by half the growth. At
    // 200 x 100 the growth is 12 x 6 and the shift (-6, -3), so it spans -6 to 206 across.
    selected->setPosition(-0.06f * s.width / 2, -0.06f * s.height / 2);
    disabled->setColor(eng::Color3B(120, 120, 120));
    return eng::MenuItemSprite::create(normal, selected, disabled);
}

eng::Sprite* GameUtilityWidgets::render(eng::Node* node, const eng::Rect& rect, bool save) {
    if (!node) return nullptr;
    // Fractions are cut off, not rounded: a width of 100.9 gives an image 100 wide.
    int w = int(rect.size.width), h = int(rect.size.height);
    eng::RenderTexture* target = eng::RenderTexture::create(w, h);
    if (!target) {
        eng::logWarn("capture: no image of " + std::to_string(w) + "x" + std::to_string(h));
        return nullptr;
    }
    // Fills the image with opaque black first, so whatever the node does not cover comes out
    // black.
    target->beginWithClear(0, 0, 0, 1);
    target->end();
    // Moves the rectangle's corner to the image's origin: for a rectangle starting at (50, 30), a
    // point at (50, 30) is drawn at (0, 0).
    target->renderNode(node, eng::AffineTransform::translation(-rect.minX(), -rect.minY()));
    if (save) {
        std::string path = eng::FileUtils::shared()->getWritablePath() + kScreenShotFile;
        // A failed write gives up the sprite too, although the image is already drawn, so null can
        // mean just that the file was not written.
        if (!target->saveToFile(path)) return nullptr;
    }
    return eng::Sprite::createWithTexture(target->getTexture());
}

eng::Sprite* GameUtilityWidgets::saveScreenShot(eng::Node* node, const eng::Rect& rect) {
    return render(node, rect, true);
}

eng::Sprite* GameUtilityWidgets::saveScreenShot() {
    const eng::Size& win = eng::Director::shared().getWinSize();
    return render(eng::Director::shared().getRunningScene(), eng::Rect(0, 0, win.width, win.height), true);
}

eng::Sprite* GameUtilityWidgets::createCapture() {
    const eng::Size& win = eng::Director::shared().getWinSize();
    return render(eng::Director::shared().getRunningScene(), eng::Rect(0, 0, win.width, win.height), false);
}

PopupMiniLayer* GameUtilityWidgets::popupAlert(BaseBaseLayer* layer, const std::string& text) {
    PopupMiniLayer* popup = PopupMiniLayer::create();
    if (!popup) return nullptr;
    popup->setCustomText(text, eng::TextHAlignment::Center);
    // With a null layer the popup gets no parent here, and showPopup is still called, with null.
    if (layer) layer->addChild(popup, popup->getZOrder());
    popup->showPopup(layer);
    return popup;
}
