// A sprite menu item built from image files or sprite-frame names.
#include "widgets/MenuItemImage.h"

#include "scene/Sprite.h"

namespace eng {

namespace {
// Turns up to three names into image nodes through `make` and hands them to initWithNormal
// together with the callback. Both factories go through here and differ only in the lambda they
// pass, one creating sprites from image files and the other from sprite-frame names. An empty name
// becomes a null node without `make` being called. The item comes back autoreleased, so a caller
// that keeps it must retain it or add it to a parent; when initialisation fails it is deleted and
// null is returned.
template <class Make> MenuItemImage* build(const std::string& n, const std::string& s, const std::string& d,
                                           MenuItem::Callback cb, Make make) {
    auto* item = new MenuItemImage();
    Node* normal = n.empty() ? nullptr : make(n);
    Node* selected = s.empty() ? nullptr : make(s);
    Node* disabled = d.empty() ? nullptr : make(d);
    if (item->initWithNormal(normal, selected, disabled, std::move(cb))) return autoreleased(item);
    delete item;
    return nullptr;
}
} // namespace

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, Callback callback) {
    return build(normalFile, selectedFile, disabledFile, std::move(callback),
                 [](const std::string& name) { return static_cast<Node*>(Sprite::create(name)); });
}

MenuItemImage* MenuItemImage::createWithSpriteFrameNames(const std::string& normalFrame,
                                                         const std::string& selectedFrame,
                                                         const std::string& disabledFrame, Callback callback) {
    return build(normalFrame, selectedFrame, disabledFrame, std::move(callback),
                 [](const std::string& name) { return static_cast<Node*>(Sprite::createWithSpriteFrameName(name)); });
}

} // namespace eng
