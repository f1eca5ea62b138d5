// Roster fighter 6: four legs, a big body and a straight head-butt.
#pragma once

#include "fighter/FighterBase.h"

class Fighter06 : public FighterBase {
public:
    Fighter06() = default;
    bool init() override;

protected:
    void punchAction() override;
    void kickAction() override;
    void headingAction() override;
};
