// Roster fighter 8: a huge, slow fighter whose head spins in a long dive.
#pragma once

#include "fighter/FighterBase.h"

class Fighter08 : public FighterBase {
public:
    Fighter08() = default;
    bool init() override;

protected:
    void punchAction() override;
    void kickAction() override;
    void headingAction() override;
};
