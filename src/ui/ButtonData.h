// One touch zone of a fight's on-screen controls: the control bits it presses and its rectangle.
#pragma once

#include <vector>

#include "base/Types.h"

// A finger inside `rect` (screen points, edges included) presses the bits of `value`.
struct ButtonData {
    int value = 0;
    eng::Rect rect;

    // The value of the first of `zones` containing `point`, 0 when none does.
    static int valueAt(const std::vector<ButtonData>& zones, const eng::Vec2& point) {
        for (const ButtonData& zone : zones)
            if (zone.rect.containsPoint(point)) return zone.value;
        return 0;
    }
};
