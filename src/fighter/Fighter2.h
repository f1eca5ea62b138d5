// The roster's version-2 fighters by index.
#pragma once

class FighterBase;

class Fighter2 {
public:
    // The fighter of roster index `type` (0 to 9: Fighter00 to Fighter09), initialised and
    // autoreleased; null for any other index or when the fighter cannot be initialised.
    static FighterBase* create(int type);
};
