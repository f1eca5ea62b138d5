// The model's factories of push buttons and popup frames, all made from 9-slice sprites.
#pragma once

#include <type_traits>

#include "widgets/ControlButton.h"

namespace eng {
class MenuItemSprite;
class Scale9Sprite;
} // namespace eng
class QSControlButton;
class TapSprite;

// The buttons every screen builds alike, kept apart from the model so that the model header
// pulls in no widget header. Every 9-slice uses the cap insets (20, 20, 40, 40). A button's action is a
// target and a member taking the sender, or the sender and the control event; it is attached
// to the button's touch-up-inside, which the button guard filters (QSControlButton). The
// target is not retained (it is the screen that holds the button). Icons and logos are
// sprites centred on the stated points of the button (its own coordinates); a null name
// leaves the button plain. Everything returned is autoreleased.
class GameModelButtons {
public:
    using Action = eng::ControlButton::Handler;

    // The member as a button action; null when either is null.
    template <class Obj, class T, class Arg> static Action action(Obj* target, void (T::*member)(Arg*)) {
        static_assert(std::is_base_of<T, Obj>::value, "the member must belong to the target's class");
        if (!target || !member) return nullptr;
        T* self = target;
        return [self, member](eng::Ref* sender, eng::ControlEvent) { (self->*member)(dynamic_cast<Arg*>(sender)); };
    }
    template <class Obj, class T, class Arg, class Ev> static Action action(Obj* target, void (T::*member)(Arg*, Ev)) {
        static_assert(std::is_base_of<T, Obj>::value, "the member must belong to the target's class");
        if (!target || !member) return nullptr;
        T* self = target;
        return [self, member](eng::Ref* sender, eng::ControlEvent e) {
            (self->*member)(dynamic_cast<Arg*>(sender), Ev(e));
        };
    }

    // 9-slice of "bt_blue" and of "bt_red", at their own size.
    static eng::Scale9Sprite* createMainButtonSprite();
    static eng::Scale9Sprite* createSubButtonSprite();
    // A menu item on two 9-slices made by `base` (createMainButtonSprite or createSubButtonSprite)
    // with `icon` at their centre; the selected one is tinted grey. It has no target yet.
    static eng::MenuItemSprite* createIconItem(eng::Scale9Sprite* (*base)(), const char* icon);
    // The titles' "battle_bt_battle" sprite with the localized battle logo on it, anchored at
    // its left middle; the caller gives it its callback, place and motion.
    static TapSprite* createBattleButton();
    // The popup window frame: 9-slice of "waku0" at width x height.
    static eng::Scale9Sprite* createWakuSprite(int width, int height);

    // A button on the given 9-slice, width x height.
    static QSControlButton* createButton(eng::Scale9Sprite* sprite, int width, int height, Action onPress);
    // 100 x 100 on "bt_blue": the icon at (50, 63), the logo frame at (50, 28).
    static QSControlButton* createMenuButton(const char* icon, const char* logo, Action onPress);
    // 80 x 80 on "bt_red", the icon at the centre.
    static QSControlButton* createOptionButton(const char* icon, Action onPress);
    // width x height on "bt_blue", the logo at the centre.
    static QSControlButton* createLogoButton(const char* logo, int width, int height, Action onPress);

    template <class Obj, class M>
    static QSControlButton* createButton(eng::Scale9Sprite* sprite, int width, int height, Obj* target, M member) {
        return createButton(sprite, width, height, action(target, member));
    }
    template <class Obj, class M>
    static QSControlButton* createMenuButton(const char* icon, const char* logo, Obj* target, M member) {
        return createMenuButton(icon, logo, action(target, member));
    }
    template <class Obj, class M> static QSControlButton* createOptionButton(const char* icon, Obj* target, M member) {
        return createOptionButton(icon, action(target, member));
    }
    template <class Obj, class M>
    static QSControlButton* createLogoButton(const char* logo, int width, int height, Obj* target, M member) {
        return createLogoButton(logo, width, height, action(target, member));
    }

    static const eng::Rect kCapInsets;
};
