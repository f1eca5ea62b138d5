// The battle for two players on one device: each plays the buttons on their own side of the screen.
#pragma once

#include "battle/BattleLayer.h"

namespace eng {
class Scene;
}

class BattleModeMulti : public BattleLayer {
public:
    static BattleModeMulti* create();
    // Null when the arena cannot be built (the battle level is unusable).
    static eng::Scene* scene();
    bool init() override;
    void onEnter() override;

    void show_guide() override;
    void result_logo() override;
    void rematch() override;
    // The winner of the last round by the name on their side, or the draw.
    std::string shareText() const override;
    void begin();
};
