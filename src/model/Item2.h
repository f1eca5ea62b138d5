// The version-2 materials: 24 item kinds, at most 999 of each ("Collection.Item.*" keys).
#pragma once

#include "model/Collection.h"

#include <string>

class Item2 : public Collection {
public:
    static constexpr int kKindMax = 24;
    static constexpr int kHaveMax = 999;

    Item2() : Collection("Item", kKindMax, kHaveMax) {}

    // The localized "item2_name_NN"; empty outside 0..23.
    std::string getName(int kind) const override;
    // The icon's sprite-frame name "item_iconNN"; empty outside 0..23.
    std::string getFilename(int kind) const;
};
