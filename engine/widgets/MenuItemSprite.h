// A menu item drawn by nodes of its own: one for normal, one while selected, one while disabled.
#pragma once

#include "widgets/MenuItem.h"

namespace eng {

// The images are children of the item with anchor (0, 0), so the item's content rectangle
// (the normal image's size) starts at their lower left corner; their position is left as the
// caller set it (a selected image grown about its centre is shifted by the caller). The item
// shows the selected image while selected (the normal one when there is none), the disabled
// image while disabled (the normal one when there is none), else the normal one.
// Colour and opacity set on the item are passed to all three images.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr, Callback callback = nullptr);
    template <class Obj, class T, class Arg>
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Obj* target, void (T::*member)(Arg*)) {
        MenuItemSprite* item = create(normal, selected, disabled);
        if (item) item->setTarget(target, member);
        return item;
    }
    bool initWithNormal(Node* normal, Node* selected, Node* disabled, Callback callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void setColor(const Color3B& c) override;
    void setOpacity(uint8_t o) override;

protected:
    // Shows the one image that matches the state.
    void updateImagesVisibility();
    void replaceImage(Node*& slot, Node* image, int tag);

    Node* normal_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

} // namespace eng
