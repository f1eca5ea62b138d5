// The base of menu entries: an enabled flag, a selected (finger on it) flag and the activation callback.
#include "widgets/MenuItem.h"

namespace eng {

MenuItem* MenuItem::create() { return createWithInit<MenuItem>(); }

MenuItem* MenuItem::create(Callback callback) {
    auto* item = new MenuItem();
    if (item->initWithCallback(std::move(callback))) return autoreleased(item);
    delete item;
    return nullptr;
}

bool MenuItem::init() { return initWithCallback(nullptr); }

bool MenuItem::initWithCallback(Callback callback) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    callback_ = std::move(callback);
    enabled_ = true;
    selected_ = false;
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may drop the last other reference to this item (a screen tearing its
    // menu down): keep it alive until the call returns.
    retain();
    Callback keep = callback_;
    keep(this);
    release();
}

} // namespace eng
