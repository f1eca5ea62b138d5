// The base of the battle title: the arena's background and bottom panel behind a screen of buttons.
#pragma once

#include "ui/BaseBaseLayer.h"

class BattleBaseLayer : public BaseBaseLayer {
public:
    bool init() override;
};
