// Roster fighter 1: a quick fighter whose head-butt spins far out.
#pragma once

#include "fighter/FighterBase.h"

class Fighter01 : public FighterBase {
public:
    Fighter01() = default;
    bool init() override;

protected:
    void punchAction() override;
    void kickAction() override;
    void headingAction() override;
};
