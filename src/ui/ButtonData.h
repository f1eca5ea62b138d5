// One touch zone of a fight's on-screen controls: the control bits it presses and its rectangle.
#pragma once

#include "base/Types.h"

// A finger inside `rect` (screen points, edges included) presses the bits of `value`.
struct ButtonData {
    int value = 0;
    eng::Rect rect;
};
