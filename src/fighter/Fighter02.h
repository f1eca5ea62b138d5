// Roster fighter 2: a long-armed fighter whose head swells as it flies.
#pragma once

#include "fighter/FighterBase.h"

class Fighter02 : public FighterBase {
public:
    Fighter02() = default;
    bool init() override;

protected:
    void punchAction() override;
    void kickAction() override;
    void headingAction() override;
};
