// Roster fighter 3: a heavy body with a small head that leaps in an arc.
#pragma once

#include "fighter/FighterBase.h"

class Fighter03 : public FighterBase {
public:
    Fighter03() = default;
    bool init() override;

protected:
    void punchAction() override;
    void kickAction() override;
    void headingAction() override;
};
