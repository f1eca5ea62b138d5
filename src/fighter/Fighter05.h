// Roster fighter 5: a telescoping three-segment arm, a two-segment kick and a spinning head.
#pragma once

#include "fighter/FighterBase.h"

class Fighter05 : public FighterBase {
public:
    Fighter05() = default;
    bool init() override;

protected:
    void punchAction() override;
    void kickAction() override;
    void headingAction() override;

private:
    // Segments that follow the fist and the foot without hitting; pointers into the parts list.
    FighterParts* thighParts_ = nullptr; // "fighter05_leg_l_0"
    FighterParts* arm0Parts_ = nullptr;  // "fighter05_arm_r_0", next to the shoulder
    FighterParts* arm1Parts_ = nullptr;  // "fighter05_arm_r_1"
};
