// Roster fighter 0: the all-rounder, with a straight head-butt.
#pragma once

#include "fighter/FighterBase.h"

class Fighter00 : public FighterBase {
public:
    Fighter00() = default;
    bool init() override;

protected:
    void punchAction() override;
    void kickAction() override;
    void headingAction() override;
};
