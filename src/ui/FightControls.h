// The pieces both fight screens build the same way: the gauges, the A and B keys with the pad, the countdown, the keys bound to the pad and the held bits driving a fighter.
#pragma once

#include <cstddef>
#include <vector>

#include "base/Types.h"
#include "ui/ButtonData.h"

namespace eng {
class FiniteTimeAction;
class LayerColor;
class Node;
class Sprite;
} // namespace eng

// Stateless helpers; every node they make is a child of the node they are given.
class FightControls {
public:
    // The control bits of a fight's pad and keys.
    enum Bit { Up = 1, Forward = 2, Down = 4, Back = 8, KeyA = 16, KeyB = 32 };

    // One side's gauge: a red back on `parent` at `position` (screen points), anchored at its
    // inner edge (the right for side 0, the left for side 1) and at `anchorY`, holding a yellow
    // bar of the full `width` x `height` that shrinks towards that inner edge. Sets `back` when
    // given; returns the bar.
    static eng::LayerColor* addGauge(eng::Node* parent, int zOrder, int side, float anchorY, const eng::Vec2& position,
                                     int width, int height, eng::LayerColor** back = nullptr);
    // The A key at the bottom right, the B key left of it and the pad at the bottom left, all
    // half transparent at z 10 on `layer`; returns the pad.
    static eng::Sprite* addKeysAndPad(eng::Node* layer, eng::Sprite*& keyA, eng::Sprite*& keyB);
    // The "3" that grows in the middle of `layer`, stays half a second and hides, then `then`.
    static void runCountdown(eng::Node* layer, eng::FiniteTimeAction* then);
    // Binds the desktop arrows to the centres of the pad's four single-arrow zones and A and B
    // to the centres of the keys, replacing every binding.
    static void bindKeys(const ButtonData* zones, size_t count, const eng::Sprite* keyA, const eng::Sprite* keyB);

    // The held bits as one frame's orders: up jumps, else down crouches, else it stands; forward
    // or back walks; A and B together head-butt, else A punches and B kicks.
    template <class Fighter> static void drive(Fighter* fighter, int held) {
        if (held & Up) fighter->jump();
        else if (held & Down) fighter->crouchDown();
        else fighter->crouchUp();
        if (held & Forward) fighter->moveFoward();
        else if (held & Back) fighter->moveBack();
        // A held key asks again every frame; the fighter ignores it until its last attack is over.
        if ((held & KeyA) && (held & KeyB)) {
            fighter->heading();
        } else {
            if (held & KeyA) fighter->punch();
            if (held & KeyB) fighter->kick();
        }
    }
};
