// A small fighter carrying coins that peeks in from one side of the power-up screen and pays them when tapped.
#pragma once

#include <functional>

#include "ui/TapSprite.h"

class LabelCoin;

enum TapFighterDirection { TapFighterLeft = -1, TapFighterRight = 1 };

// 120 x 160, waiting just outside the screen edge it comes from (+1: the left edge, walking
// right; -1: the right edge, walking left). show() brings it in for 0.6 s, lets it wait 1 s and
// takes it back in 1 s. A tap while it is out stops it, floats its coin amount up and, 1.6 s
// later, hands the label (its tag holds the coins) to the callback. The callback's target is
// not retained: it is the screen that holds this sprite.
class TapFighter : public TapSprite {
public:
    static TapFighter* create();
    bool init() override;

    template <class Obj, class T>
    void setup(TapFighterDirection direction, Obj* target, void (T::*member)(eng::Node*)) {
        T* self = target;
        callback_ = target && member
                        ? std::function<void(eng::Node*)>([self, member](eng::Node* n) { (self->*member)(n); })
                        : nullptr;
        setupDirection(direction);
    }
    void show(int coins);
    void touch(eng::Node* node);
    void reset();

    bool isShown() const { return shown_; }
    bool isTouched() const { return touched_; }
    TapFighterDirection getDirection() const { return direction_; }
    const eng::Vec2& getHome() const { return home_; }
    eng::Sprite* getMini() const { return mini_; }
    LabelCoin* getCoinLabel() const { return coinLabel_; }

private:
    void setupDirection(TapFighterDirection direction);
    void pay();

    TapFighterDirection direction_ = TapFighterRight;
    eng::Vec2 home_;
    eng::Sprite* mini_ = nullptr; // children
    LabelCoin* coinLabel_ = nullptr;
    eng::Vec2 labelHome_;
    bool shown_ = false;
    bool touched_ = false;
    std::function<void(eng::Node*)> callback_;
};
