// Roster fighter 9: a fast fighter with a tail swing in place of a head-butt.
#pragma once

#include "fighter/FighterBase.h"

class Fighter09 : public FighterBase {
public:
    Fighter09() = default;
    bool init() override;

protected:
    void punchAction() override;
    void kickAction() override;
    void headingAction() override;
};
