// A layer of menu items that takes touches as one targeted handler and activates the item lifted on.
#include "widgets/Menu.h"

#include <algorithm>

#include "core/Director.h"
#include "core/Touch.h"
#include "widgets/MenuItem.h"

namespace eng {

// One touch at a time drives the highlight, and items are found by testing their content
// rectangles from the topmost down. touchBegan claims a touch and keeps its id in trackedId_,
// touchMoved shifts selected_ with the finger, and touchEnded or touchCancelled clears both
// tracking_ and selected_. Of these only touchEnded activates an item. wouldClaim tests the same
// conditions as touchBegan without starting to track, so a change to one must be made in the
// other.
Menu* Menu::create() { return createWithItems({}); }

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (menu->initWithItems(items)) return autoreleased(menu);
    delete menu;
    return nullptr;
}

bool Menu::init() { return initWithItems({}); }

bool Menu::initWithItems(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(kMenuTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    const Size& win = Director::shared().getWinSize();
    setPosition(win.width / 2, win.height / 2);
    // Counts only the non-null entries. A later item gets a higher order, so it wins over an
    // earlier one where they overlap.
    int z = 0;
    for (MenuItem* item : items)
        if (item) addChild(item, z++);
    enabled_ = true;
    return true;
}

void Menu::removeChild(Node* child, bool cleanup) {
    // selected_ is not retained, so it is cleared before the base class may free the child.
    // tracking_ stays set: the same finger can still slide onto another item.
    if (child && child == selected_) selected_ = nullptr;
    Layer::removeChild(child, cleanup);
}

void Menu::onExit() {
    if (selected_) selected_->unselected();
    selected_ = nullptr;
    // Later events of the touch under way are ignored once this is false.
    tracking_ = false;
    Layer::onExit();
}

bool Menu::isShownOnScreen() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForTouch(Touch* touch) { return itemAt(touch->getLocation()); }

TargetedTouchDelegate::Claim Menu::wouldClaim(const Vec2& point) {
    if (tracking_ || !enabled_ || !isRunning() || !isShownOnScreen()) return Claim::No;
    return itemAt(point) ? Claim::Yes : Claim::No;
}

MenuItem* Menu::itemAt(const Vec2& point) {
    // The walk below relies on the children being in drawing order, which additions since the last
    // sort may have upset.
    sortAllChildren();
    const auto& kids = getChildren();
    // Last drawn is on top: test from the end.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        Vec2 local = item->convertToNodeSpace(point);
        const Size& s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    if (tracking_ || !enabled_ || !isRunning() || !isShownOnScreen()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    tracking_ = true;
    trackedId_ = touch->getId();
    selected_ = item;
    selected_->selected();
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (!tracking_ || touch->getId() != trackedId_) return;
    MenuItem* item = itemForTouch(touch);
    if (item == selected_) return;
    if (selected_) selected_->unselected();
    selected_ = item;
    if (selected_) selected_->selected();
}

void Menu::touchEnded(Touch* touch) {
    if (!tracking_ || touch->getId() != trackedId_) return;
    tracking_ = false;
    // The menu's state is cleared before the callback runs, so an onExit() caused by it finds
    // nothing left to unselect. Nothing after activate() reads the menu, which the callback may
    // have destroyed.
    MenuItem* item = selected_;
    selected_ = nullptr;
    if (!item) return;
    // The finger may have slid back onto the item after leaving it; what counts is where it
    // lifts, and the selection already follows the finger.
    item->retain();
    item->unselected();
    // Checked again because the menu may have been disabled while the finger was down; the
    // highlight still goes, but nothing is activated.
    if (enabled_) item->activate();
    item->release();
}

void Menu::touchCancelled(Touch* touch) {
    if (!tracking_ || touch->getId() != trackedId_) return;
    tracking_ = false;
    if (selected_) selected_->unselected();
    selected_ = nullptr;
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // Starting at -padding cancels the one padding too many that the loop adds. Two items 40 high
    // with padding 10 give 90, so y starts at 45 and the centres land at 25 and -25.
    float height = -padding;
    for (Node* c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height / 2;
    for (Node* c : getChildren()) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    float width = -padding;
    for (Node* c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2;
    for (Node* c : getChildren()) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

} // namespace eng
