// A menu item drawn by nodes of its own: one for normal, one while selected, one while disabled.
#include "widgets/MenuItemSprite.h"

namespace eng {

namespace {
// Keeps up to three child nodes and shows at most one of them, chosen from the enabled and
// selected flags of the base class. The image setters go through replaceImage(), and every change
// of image or state ends in updateImagesVisibility(), so visibility follows the flags.
constexpr int kNormalTag = 0x4d31;
constexpr int kSelectedTag = 0x4d32;
constexpr int kDisabledTag = 0x4d33;
} // namespace

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    auto* item = new MenuItemSprite();
    if (item->initWithNormal(normal, selected, disabled, std::move(callback))) return autoreleased(item);
    delete item;
    return nullptr;
}

bool MenuItemSprite::initWithNormal(Node* normal, Node* selected, Node* disabled, Callback callback) {
    if (!MenuItem::initWithCallback(std::move(callback))) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    if (normal_) setContentSize(normal_->getContentSize());
    updateImagesVisibility();
    return true;
}

// slot refers to the member that holds the image, so the swap updates it in place. A null image
// just empties the slot. Passing the current image must return early, or it would be added again
// and then removed.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, int tag) {
    if (image == slot) return;
    if (image) {
        addChild(image, 0, tag);
        image->setAnchorPoint(Vec2(0, 0));
    }
    if (slot) removeChild(slot, true);
    slot = image;
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image, kNormalTag);
    // The content size is the area a Menu tests touches against. Clearing the normal image keeps
    // the last size.
    if (normal_) setContentSize(normal_->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image, kSelectedTag);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabled_, image, kDisabledTag);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    // The base sets the flag that the update reads, so it goes first.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// Disabled wins over selected: a disabled item without a disabled image shows the normal one even
// while selected.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = normal_;
    if (!enabled_ && disabled_) shown = disabled_;
    else if (enabled_ && selected_ && selectedImage_) shown = selectedImage_;
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setVisible(n == shown);
}

// Reaches the images held at the time of the call, hidden ones included, so a later state change
// shows the same colour.
void MenuItemSprite::setColor(const Color3B& c) {
    MenuItem::setColor(c);
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setColor(c);
}

void MenuItemSprite::setOpacity(uint8_t o) {
    MenuItem::setOpacity(o);
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setOpacity(o);
}

} // namespace eng
