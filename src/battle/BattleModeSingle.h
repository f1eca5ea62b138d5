// The battle against the computer: fighter 2 attacks on its own whenever it stands on the floor.
#pragma once

#include "battle/BattleLayer.h"

namespace eng {
class Scene;
}

// Fighter 2's buttons are hidden (so never enabled). Every fighting frame on which fighter 2
// is landed, the computer draws nextInt(40); on a 0 it draws nextInt(100) and kicks on 50 or
// more, else punches. Its choices come only from GameUtility::nextInt, so a seeded game
// repeats them.
class BattleModeSingle : public BattleLayer {
public:
    static BattleModeSingle* create();
    // Null when the arena cannot be built (the battle level is unusable).
    static eng::Scene* scene();
    bool init() override;
    void onEnter() override;

    void setup_button() override;
    void show_guide() override;
    void rematch() override;
    void process_sub() override;
    void begin();

    // The computer's move for one fighting frame of `self` (fighter 2 here; the benchmarks
    // also let it play fighter 1). Draws from GameUtility::nextInt only.
    static void computerMove(BattleFighter0* self, BattleFighter0* rival);
};
