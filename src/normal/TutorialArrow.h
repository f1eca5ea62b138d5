// The bobbing arrow that points the first-time player at the next thing to tap.
#pragma once

#include "base/Types.h"

namespace eng {
class Node;
}

class TutorialArrow {
public:
    static constexpr int kTag = 5856324;
    static constexpr int kZOrder = 10000;
    // Adds the arrow to `node` unless it already has one, then places it at `point` (in the
    // node's space). The arrow is a child of the node. Null when node is null.
    static eng::Node* add(eng::Node* node, const eng::Vec2& point);
};
