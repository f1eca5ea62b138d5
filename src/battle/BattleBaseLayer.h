// The base of the battle title: the arena's background and bottom panel behind a screen of buttons.
#pragma once

#include "ui/BaseBaseLayer.h"

namespace eng {
class Node;
class Sprite;
} // namespace eng

class BattleBaseLayer : public BaseBaseLayer {
public:
    bool init() override;
    // Adds the arena's background (top centre) and bottom panel behind everything on `layer`, a
    // full-screen node; returns the background, a child of `layer`.
    static eng::Sprite* addArena(eng::Node* layer);
};
