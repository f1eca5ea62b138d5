// Roster fighter 7: a spinning stretched punch and a head that grows five times over.
#pragma once

#include "fighter/FighterBase.h"

class Fighter07 : public FighterBase {
public:
    Fighter07() = default;
    bool init() override;

protected:
    void punchAction() override;
    void kickAction() override;
    void headingAction() override;
};
