// The item list: every material ever obtained, with the number owned, and the name of the tapped one.
#pragma once

#include "ui/BaseLayer.h"

namespace eng {
class LabelTTF;
class Node;
class Scene;
} // namespace eng
class Item2;
class TapSprite;

// Pushed over the workshop and popped by back. Four rows of six cells hold item ids 0 to 23 in
// order; a cell exists only for an item obtained at least once. Nothing in the model changes
// here. The nodes kept here are children of this layer.
class ItemLayer2 : public BaseLayer {
public:
    static constexpr int kColumns = 6;
    static constexpr int kRows = 4;
    static constexpr int kCellSize = 100;

    // A new scene holding the list.
    static eng::Scene* scene();
    static ItemLayer2* create();

    using BaseLayer::init;
    bool init() override;
    // The cell's tag is its item id: the marker goes to it and the name label names it.
    void touchItem(eng::Node* cell);
    void back() override;

    // The cell of item `id`, or null when the item was never obtained.
    TapSprite* getCell(int id) const;
    eng::Node* getMarker() const { return marker_; }
    eng::LabelTTF* getNameLabel() const { return nameLabel_; }

private:
    Item2* items_ = nullptr;
    eng::Node* marker_ = nullptr;
    eng::LabelTTF* nameLabel_ = nullptr;
    TapSprite* cells_[kColumns * kRows] = {};
};
