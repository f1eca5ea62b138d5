// A menu item that cycles through sub-items, one step on each activation (an on/off switch).
#include "widgets/MenuItemToggle.h"

namespace eng {

namespace {
// Holds a retained list of sub-items and keeps only the one at index_ in the node tree, as a child
// found again by this tag. Activation advances the index through setSelectedIndex and then runs
// the base class's activation. showCurrent does the swap, and press and enable states are passed
// on to the sub-items.
constexpr int kCurrentTag = 0x4d54;
}

MenuItemToggle* MenuItemToggle::create(const std::vector<MenuItem*>& items, Callback callback) {
    auto* item = new MenuItemToggle();
    if (item->initWithItems(items, std::move(callback))) return autoreleased(item);
    delete item;
    return nullptr;
}

MenuItemToggle::~MenuItemToggle() {
    for (MenuItem* i : items_) i->release();
}

bool MenuItemToggle::initWithItems(const std::vector<MenuItem*>& items, Callback callback) {
    if (!MenuItem::initWithCallback(std::move(callback))) return false;
    for (MenuItem* i : items)
        if (i) addSubItem(i);
    index_ = 0;
    showCurrent();
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    item->retain();
    items_.push_back(item);
    // The first sub-item appears at once; later ones join the cycle without changing what is
    // shown.
    if (items_.size() == 1) showCurrent();
}

void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (index >= items_.size() || index == index_) return;
    index_ = index;
    showCurrent();
}

void MenuItemToggle::showCurrent() {
    // The reference held by items_ keeps the removed sub-item alive so that it can be shown again.
    if (Node* old = getChildByTag(kCurrentTag)) removeChild(old, false);
    MenuItem* current = selectedItem();
    if (!current) return;
    addChild(current, 0, kCurrentTag);
    const Size& s = current->getContentSize();
    setContentSize(s);
    current->setPosition(s.width / 2, s.height / 2);
}

void MenuItemToggle::activate() {
    if (!enabled_) return;
    // With two sub-items and index 1, (1 + 1) % 2 gives 0. The empty check avoids a modulo by
    // zero.
    if (!items_.empty()) setSelectedIndex((index_ + 1) % unsigned(items_.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* c = selectedItem()) c->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* c = selectedItem()) c->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    for (MenuItem* i : items_) i->setEnabled(enabled);
}

} // namespace eng
