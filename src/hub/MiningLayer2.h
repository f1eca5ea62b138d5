// The mining site: a roulette picks the pickaxe, the player digs a buried field, then places the drill on the treasure.
#pragma once

#include <vector>

#include "base/Types.h"
#include "ui/BaseLayer.h"

namespace eng {
class ClippingNode;
class LabelTTF;
class LayerColor;
class Node;
class ParticleSystem;
class Scene;
class Sprite;
} // namespace eng
class Item2;
class Mining2;
class PopupConfirm;
class QSControlButton;

// One visit runs in phases: 0 the roulette is shown and the player is asked to spin, 1 it
// spins, 2 digging (the back button shows; each tap on the field uses one dig), 3 the drill
// (dragged over the field, guided by the radar pulse, confirmed with OK). The visit ends in the
// title world; the hardware back key does nothing here.
//
// Field coordinates: the field is 800 x 440 points, lower left at ((W - 800) / 2, 40); its
// cells are 40 x 40, 20 columns by 11 rows, column 0 / row 0 at the lower left. Angles are
// degrees, clockwise (the disc's rotation). Spin speeds are degrees per frame (1/60 s).
class MiningLayer2 : public BaseLayer {
public:
    static constexpr int kColumns = 20;
    static constexpr int kRows = 11;
    static constexpr int kCellSize = 40;
    static constexpr int kPickelCount = 6;
    static constexpr int kCutterTag = 55555;
    // Attempts to find a free cell for one item id before giving up on the rest of its count.
    static constexpr int kPlaceAttempts = 50;

    struct PickelInfo {
        int digs;
        eng::Color3B cutter;
        const char* nameKey;
    };
    static const PickelInfo kPickels[kPickelCount];
    // Burial counts per field: group g, position j buries item 6 g + j that many times.
    static const int kBurial[4][6];

    static eng::Scene* scene();
    static MiningLayer2* create();
    using BaseLayer::init;
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;
    bool touchBegan(eng::Touch* touch) override;
    void touchMoved(eng::Touch* touch) override;
    void touchEnded(eng::Touch* touch) override;
    void touchCancelled(eng::Touch* touch) override;
    // Leaves for the title world; a visit that never spun starts the site's wait again.
    void back() override;

    // --- the steps of a visit, in order
    void roulette_appear();
    void roulette_intro();
    void roulette_yes();
    void roulette_no();
    void roulette_start();
    void roulette_get_pickel();
    void dig_appear();
    void dig_appear_2();
    void dig_start();
    void make_field();
    void digging();
    void dig_finish_1();
    void drill_appear();
    void drill_intro();
    void drill_start();
    void drill_finish();
    void buttonOk(eng::Ref* sender) { drill_finish(); }
    void drill_complete();
    void drill_retry();
    // --- dug-up items in flight
    void item_sprite(int item, const eng::Vec2& point);
    void add_item(eng::Node* sprite);
    void remove_item(eng::Node* sprite);

    // Starts the spin at `speed` from the disc's current rotation (roulette_start draws the
    // speed at random): sets the near-boundary flag when the predicted stop lies within 3
    // degrees of a boundary between two pickaxes.
    void spin(float speed);
    // The rotation the disc comes to rest at from `rotation` when spun at `speed`, without the
    // near-boundary correction (the same float steps as the spin itself).
    static float predictStop(float rotation, float speed);
    // True for 27-32, 87-92, ... 327-332 (angle reduced to 0..359).
    static bool isNearBoundary(int angle);
    // The pickaxe row under the pointer at a disc rotation reduced to 0..359.
    static int pickelRowForAngle(int angle);
    // The treasure rank (Mining2TresureRank value) a drill at that closeness finds.
    static int rankForCloseness(float closeness);
    // The cell a point of the field falls in; a point on the right or top edge counts as the
    // last column or row.
    void cellAt(const eng::Vec2& point, int& column, int& row) const;

    // --- state, for tests and tools
    int getPhase() const { return phase_; }
    int getDigsRemaining() const { return digsRemaining_; }
    float getSpinSpeed() const { return spinSpeed_; }
    bool isNearBoundaryFlag() const { return nearBoundary_; }
    bool isPendingDig() const { return pendingDig_; }
    int getHardness(int column, int row) const;
    int getBuriedItem(int column, int row) const;
    // Buries `item` (-1: nothing) with `hardness` in a cell (tests lay out their own ground).
    void setCell(int column, int row, int item, int hardness);
    float getCloseness() const { return closeness_; }
    bool isDragging() const { return dragging_; }
    const eng::Rect& getFieldRect() const { return field_; }
    const eng::Vec2& getTreasurePoint() const { return treasure_; }
    eng::Node* getRoulette() const { return roulette_; }
    eng::Sprite* getRouletteDisc() const { return disc_; }
    eng::Node* getPickel() const { return pickel_; }
    eng::LabelTTF* getDigLabel() const { return digLabel_; }
    eng::Node* getDrill() const { return drill_; }
    eng::Sprite* getRadar() const { return radar_; }
    eng::LayerColor* getDarkness() const { return darkness_; }
    QSControlButton* getOkButton() const { return okButton_; }
    PopupConfirm* getDecisionPopup() const { return decidePopup_; }
    const std::vector<eng::Node*>& getFlyingItems() const { return flying_; }

private:
    // A pickaxe of one row: the "pickel_waku" frame with its cutter in the row's colour.
    static eng::Sprite* makePickel(int row);
    void updateRoulette();
    void updateDigging();
    void updateRadar();
    // Moves the drill to `p` (inside the field) and measures how close it is to the treasure.
    void placeDrill(const eng::Vec2& p);

    Item2* items_ = nullptr;
    Mining2* mining_ = nullptr;
    int phase_ = 0;
    eng::Rect field_;

    eng::Node* background_ = nullptr;     // children of the layer unless said otherwise
    eng::LayerColor* darkness_ = nullptr; // inside the clipping node of the background
    QSControlButton* okButton_ = nullptr;
    eng::ParticleSystem* particles_ = nullptr; // inside the particle batch
    std::vector<eng::Node*> flying_;           // item sprites in flight (children of the layer)

    eng::Node* roulette_ = nullptr;
    eng::Sprite* disc_ = nullptr; // child of the roulette
    float spinSpeed_ = 0;
    bool nearBoundary_ = false;

    eng::Node* pickel_ = nullptr;
    eng::LabelTTF* digLabel_ = nullptr; // child of the pickaxe node

    bool pendingDig_ = false;
    eng::Vec2 touchPoint_;
    int touchColumn_ = 0, touchRow_ = 0;
    int digsRemaining_ = 0;
    int hardness_[kRows][kColumns] = {};
    int buried_[kRows][kColumns] = {};

    eng::Node* drill_ = nullptr;
    eng::Sprite* radar_ = nullptr; // child of the drill
    bool dragging_ = false;
    eng::Vec2 dragOffset_;
    eng::Vec2 treasure_;
    int pulse_ = 0;
    float closeness_ = 0.2f;

    PopupConfirm* decidePopup_ = nullptr; // made at the first OK, shown again on each OK
};
