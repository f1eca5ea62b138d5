// A menu item that cycles through sub-items, one step on each activation (an on/off switch).
#pragma once

#include <vector>

#include "widgets/MenuItem.h"

namespace eng {

// Shows only the sub-item at the selected index (a child, centred in the toggle, whose size
// is the shown sub-item's). Activation first moves to the next sub-item (wrapping round),
// then runs the callback, so the callback reads the new index. Enabling or disabling the
// toggle does the same to every sub-item. The sub-items are retained.
class MenuItemToggle : public MenuItem {
public:
    static MenuItemToggle* create(const std::vector<MenuItem*>& items, Callback callback = nullptr);
    template <class Obj, class T, class Arg>
    static MenuItemToggle* create(Obj* target, void (T::*member)(Arg*), const std::vector<MenuItem*>& items) {
        MenuItemToggle* item = create(items);
        if (item) item->setTarget(target, member);
        return item;
    }
    ~MenuItemToggle() override;
    bool initWithItems(const std::vector<MenuItem*>& items, Callback callback);

    void addSubItem(MenuItem* item);
    const std::vector<MenuItem*>& getSubItems() const { return items_; }
    // Out-of-range indexes are ignored.
    void setSelectedIndex(unsigned index);
    unsigned getSelectedIndex() const { return index_; }
    MenuItem* selectedItem() const { return items_.empty() ? nullptr : items_[index_]; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    void showCurrent();
    std::vector<MenuItem*> items_;
    unsigned index_ = 0;
};

} // namespace eng
