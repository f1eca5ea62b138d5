// Roster fighter 4: a tall fighter whose head dives low and swells.
#pragma once

#include "fighter/FighterBase.h"

class Fighter04 : public FighterBase {
public:
    Fighter04() = default;
    bool init() override;

protected:
    void punchAction() override;
    void kickAction() override;
    void headingAction() override;
};
