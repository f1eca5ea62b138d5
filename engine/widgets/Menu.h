// A layer of menu items that takes touches as one targeted handler and activates the item lifted on.
#pragma once

#include <vector>

#include "scene/Layer.h"

namespace eng {

class MenuItem;

constexpr int kMenuTouchPriority = -128;

// Like every layer it is placed by its lower left corner; it starts at the centre of the
// design canvas with its items at (0, 0), so items given no position sit at the screen's
// centre. Place the menu at (0, 0) to lay items out in the parent's coordinates.
//
// Touches: one targeted handler at kMenuTouchPriority unless setTouchPriority says otherwise,
// swallowing. A touch is claimed only when it begins on an enabled, visible item while the
// menu is enabled and it and all its ancestors are visible. The item under the finger is
// selected (highlighted) while the finger stays on it; lifting on it activates it; lifting
// anywhere else, or a cancel, activates nothing. Only one touch at a time is tracked.
class Menu : public Layer {
public:
    static Menu* create();
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    // Menu::create(a, b, c) with any number of items (null entries are skipped).
    template <class... More> static Menu* create(MenuItem* first, More... more) {
        return createWithItems({first, static_cast<MenuItem*>(more)...});
    }
    bool init() override;
    bool initWithItems(const std::vector<MenuItem*>& items);

    void removeChild(Node* child, bool cleanup = true) override;

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Lays the items out in a row or a column through the menu's origin, `padding` points
    // apart, centred on it.
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVerticallyWithPadding(float padding);

    // The item the finger is on now (null when none).
    MenuItem* getSelectedItem() const { return selected_; }

    bool touchBegan(Touch* touch) override;
    Claim wouldClaim(const Vec2& point) override;
    // The topmost enabled, visible item whose content rectangle holds the design point.
    MenuItem* itemAt(const Vec2& point);
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    void onExit() override;

protected:
    // The topmost enabled, visible item whose content rectangle holds the touch.
    MenuItem* itemForTouch(Touch* touch);

private:
    bool isShownOnScreen() const;
    bool enabled_ = true;
    bool tracking_ = false;
    int trackedId_ = -1;
    MenuItem* selected_ = nullptr; // a child of the menu, not retained beyond that
};

} // namespace eng
