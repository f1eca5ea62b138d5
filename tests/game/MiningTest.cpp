// The mining site: roulette sectors and the boundary carry, digging and hardness, the drill, its decision and rank, leaving.
#include "game/ToolkitFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "hub/MiningLayer2.h"
#include "model/Game2.h"
#include "model/Item2.h"
#include "model/Mining2.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/Sprite.h"
#include "ui/PopupConfirm.h"
#include "ui/PopupMiniLayer.h"
#include "ui/PopupOk.h"
#include "ui/QSControlButton.h"

namespace {

using eng::Vec2;

// These tests play the mining screen from its opening question to leaving it, by stepping frames
// and tapping, and check both the layer and the mining and item models behind it. The way through
// is question, roulette, pickaxe message, digging (phase 2), drill (phase 3), decision and rank.
// The helpers build on each other: toDrill() runs toDigging(), which runs open(), and open() sets
// the screen pointer that the popup and cell helpers read. Once the screen has been left, the
// tests turn to the models and inTitle() instead of that pointer.
class MiningScreenTest : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        mining = model->getGame2()->getMining2();
        items = model->getGame2()->getItem2();
        // A fatal failure in SetUp keeps the test body from running, so no test starts on a site
        // that is not ready to be mined.
        ASSERT_TRUE(mining->isReady());
    }

    MiningLayer2* open() {
        eng::Scene* scene = MiningLayer2::scene();
        eng::Director::shared().runWithScene(scene);
        frame();
        // The layer is taken to be the scene's first child; if that child had another type, the
        // cast would give null.
        screen = dynamic_cast<MiningLayer2*>(scene->getChildren().front());
        return screen;
    }

    // Frames until `done` holds; false when it does not within `seconds`.
    bool runUntil(const std::function<bool()>& done, float seconds) {
        // Time is counted in frames of kFrame, not by the clock. The condition is tested before
        // each frame, so one that already holds costs no time, and once more after the last frame.
        for (float t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    // The shown popup of that kind once it has grown to full size, else null.
    template <class Popup> Popup* shownPopup() {
        for (eng::Node* child : screen->getChildren())
            if (auto* p = dynamic_cast<Popup*>(child))
                if (p->isShow() && p->getBaseLayer()->getScale() == 1) return p;
        return nullptr;
    }
    static Vec2 centre(eng::Node* n) {
        // Popup buttons are nested, so their own position is relative to a parent. The world box
        // gives the point where a tap has to land.
        const eng::Rect r = n->worldBoundingBox();
        return Vec2(r.midX(), r.midY());
    }
    // Taps a guarded button once the guard of the previous press has passed.
    void press(eng::Node* button) {
        wait(0.35f);
        tap(centre(button));
    }
    Vec2 cellCentre(int column, int row) const {
        // Cells are 40 by 40, counted from the field's origin, and the 20 moves to the middle.
        // Cell (5, 5) is centred at origin + (220, 220).
        const eng::Rect& f = screen->getFieldRect();
        return Vec2(f.origin.x + column * 40 + 20, f.origin.y + row * 40 + 20);
    }
    bool inTitle() const {
        // The title is recognised only by what is absent: any running scene without a MiningLayer2
        // among its direct children counts. No running scene at all counts as not being there.
        eng::Scene* s = eng::Director::shared().getRunningScene();
        if (!s) return false;
        for (eng::Node* child : s->getChildren())
            if (dynamic_cast<MiningLayer2*>(child)) return false;
        return true;
    }

    // Opens the site, answers yes, lets the roulette stop and dismisses the pickaxe message.
    void toDigging() {
        open();
        ASSERT_TRUE(runUntil([&] { return shownPopup<PopupConfirm>() != nullptr; }, 3));
        press(shownPopup<PopupConfirm>()->getYesButton());
        // This wait covers the whole spin as well as the message growing to full size, hence the
        // longer limit.
        ASSERT_TRUE(runUntil([&] { return shownPopup<PopupMiniLayer>() != nullptr; }, 8));
        // The poorest sector gives 100 digs, so this holds wherever the roulette stops.
        EXPECT_GE(screen->getDigsRemaining(), 100);
        tap(Vec2(20, 20));
        ASSERT_TRUE(runUntil([&] { return screen->isTouchEnabled(); }, 5));
        ASSERT_EQ(screen->getPhase(), 2);
        EXPECT_TRUE(mining->getMainState() == 2);
        // Our own ground: nothing buried unless a test buries it.
        for (int c = 0; c < MiningLayer2::kColumns; ++c)
            for (int r = 0; r < MiningLayer2::kRows; ++r) screen->setCell(c, r, -1, 0);
        // Empties the sound record, so that tests can compare exact lists from here on.
        sounds();
    }

    // Uses every dig on empty ground, then waits for the drill and closes its explanation.
    void toDrill() {
        // The loop that follows ends because empty ground costs a dig too; with the richest
        // pickaxe it takes 300 taps.
        toDigging();
        while (screen->getDigsRemaining() > 0) tap(cellCentre(0, 0));
        ASSERT_TRUE(runUntil([&] { return shownPopup<PopupOk>() != nullptr; }, 8));
        EXPECT_EQ(screen->getPhase(), 3);
        press(shownPopup<PopupOk>()->getOkButton());
        ASSERT_TRUE(runUntil([&] { return screen->getOkButton()->isVisible(); }, 2));
    }

    Mining2* mining = nullptr;
    Item2* items = nullptr;
    MiningLayer2* screen = nullptr;
};

// The cases describe six sectors of 60 degrees centred on multiples of 60, with each boundary
// belonging to the next sector: 29.9 still gives 300 and 30 gives 240. Full turns do not matter:
// 405 is 45 and gives 240, while 1080 is 0 and gives 300.
TEST_F(MiningScreenTest, RouletteSectorsGiveTheirPickaxe) {
    struct Case {
        float rotation;
        int digs;
    };
    const Case cases[] = {
        {0, 300},   {29.9f, 300}, {30, 240},  {89, 240},  {90, 200},  {149, 200}, {150, 160}, {209, 160},
        {210, 120}, {269, 120},   {270, 100}, {329, 100}, {330, 300}, {359, 300}, {405, 240}, {1080, 300},
    };
    open();
    for (const Case& c : cases) {
        screen->getRouletteDisc()->setRotation(c.rotation);
        // Called directly, without a spin, so the digs depend on nothing but the rotation just
        // set.
        screen->roulette_get_pickel();
        EXPECT_EQ(screen->getDigsRemaining(), c.digs) << "rotation " << c.rotation;
    }
}

TEST_F(MiningScreenTest, StopNearABoundaryIsCarriedIntoTheNextSector) {
    struct Case {
        float predicted; // where the spin would stop without the carry (mod 360)
        bool carried;
        int digs;
    };
    const Case cases[] = {
        {29.5f, true, 240},  // 3 degrees short of the 0|1 boundary: carried into row 1
        {327.5f, true, 300}, // before the 5|0 boundary: carried into row 0
        {31.5f, true, 240},  // just past a boundary: carried further into row 1
        {45.0f, false, 240}, // mid-sector: stops where predicted
        {26.5f, false, 300},
    };
    const float speed = 20.0f;
    for (const Case& c : cases) {
        open();
        runUntil([&] { return shownPopup<PopupConfirm>() != nullptr; }, 3);
        const float sum = MiningLayer2::predictStop(0, speed);
        // Works backwards from the wanted stop. If the spin covered 500 degrees, its remainder
        // would be 140, and for 29.5 the start would be 609.5; 609.5 + 500 = 1109.5, which is 29.5
        // after three turns. The 720 keeps the start positive.
        const float start = 720 + c.predicted - std::fmod(sum, 360.0f);
        screen->getRouletteDisc()->setRotation(start);
        // Taken from the real start, so the carry below is a plain difference that needs no
        // wrapping at 360.
        const float predicted = MiningLayer2::predictStop(start, speed);
        screen->spin(speed);
        EXPECT_EQ(screen->isNearBoundaryFlag(), c.carried) << c.predicted;
        // The spin is started by hand while the question is still open, so the test itself has to
        // get the layer's update running.
        screen->scheduleUpdate();
        ASSERT_TRUE(runUntil([&] { return screen->getSpinSpeed() <= 0; }, 5));
        const float carry = screen->getRouletteDisc()->getRotation() - predicted;
        if (c.carried) {
            // A carry of about 6 degrees takes 29.5 to 35.5, past the boundary at 30, and 327.5 to
            // 333.5, past the one at 330. From 31.5 it ends at 37.5, still in the same sector.
            EXPECT_NEAR(carry, 6.0f, 0.5f) << c.predicted;
        } else {
            EXPECT_NEAR(carry, 0.0f, 0.01f) << c.predicted;
        }
        ASSERT_TRUE(runUntil([&] { return shownPopup<PopupMiniLayer>() != nullptr; }, 1));
        EXPECT_EQ(screen->getDigsRemaining(), c.digs) << c.predicted;
        // Every case opens a scene of its own, so the director is cleared before the next open()
        // replaces the screen pointer.
        eng::Director::shared().reset();
    }
}

TEST_F(MiningScreenTest, HardCellsTakeOneDigPerLayerAndTheLastDigBreaksAnything) {
    toDigging();
    const int digs = screen->getDigsRemaining();
    const int before = items->getNum(7);
    // Item 7 under three layers: the taps must leave hardness 2, then 1, then 0, and only the
    // third may credit the item.
    screen->setCell(5, 5, 7, 3);

    tap(cellCentre(5, 5));
    EXPECT_EQ(screen->getHardness(5, 5), 2);
    EXPECT_EQ(sounds(), std::vector<std::string>{se(SE_CHIP)});
    tap(cellCentre(5, 5));
    EXPECT_EQ(screen->getHardness(5, 5), 1);
    EXPECT_EQ(items->getNum(7), before);
    EXPECT_EQ(sounds(), std::vector<std::string>{se(SE_CHIP)});
    tap(cellCentre(5, 5));
    EXPECT_EQ(screen->getHardness(5, 5), 0);
    // The item is counted as soon as the cell breaks, before it has flown to the corner.
    EXPECT_EQ(items->getNum(7), before + 1);
    EXPECT_EQ(sounds(), std::vector<std::string>{se(SE_BREAK)});
    EXPECT_EQ(screen->getDigsRemaining(), digs - 3);
    EXPECT_EQ(screen->getDigLabel()->getString(), std::to_string(digs - 3));
    // The item jumps out, is listed while it rests, then flies off to the corner.
    wait(0.3f);
    EXPECT_EQ(screen->getFlyingItems().size(), 1u);
    wait(3.5f);
    EXPECT_TRUE(screen->getFlyingItems().empty());

    // A broken cell is empty ground; empty ground costs a dig and makes no sound.
    tap(cellCentre(5, 5));
    tap(cellCentre(0, 0));
    // Three digs on the hard cell plus the two on empty ground.
    EXPECT_EQ(screen->getDigsRemaining(), digs - 5);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(items->getNum(7), before + 1);

    // Down to the last dig: it breaks a cell of any hardness.
    while (screen->getDigsRemaining() > 1) tap(cellCentre(0, 0));
    sounds();
    // With one dig left, hardness 8 could not be worn down layer by layer. The cell is also the
    // far corner of the field.
    screen->setCell(19, 10, 21, 8);
    const int before21 = items->getNum(21);
    tap(cellCentre(19, 10));
    EXPECT_EQ(screen->getHardness(19, 10), 0);
    EXPECT_EQ(items->getNum(21), before21 + 1);
    EXPECT_EQ(screen->getDigsRemaining(), 0);
    // The order counts: the cell breaks first, then the end of digging is announced.
    EXPECT_EQ(sounds(), (std::vector<std::string>{se(SE_BREAK), se(SE_FINISH)}));
    // With no digs left the field ignores touches and the way back is hidden until the drill takes
    // over.
    EXPECT_FALSE(screen->isTouchEnabled());
    EXPECT_FALSE(screen->getBackButton()->isVisible());
    // The pickaxe tumbles away and the drill drops in.
    ASSERT_TRUE(runUntil([&] { return screen->getPhase() == 3; }, 5));
    EXPECT_EQ(sounds(), std::vector<std::string>{se(SE_APPEAR)});
    // The pickaxe node is gone by phase 3, so getPickel() must be expected to return null from
    // then on.
    EXPECT_EQ(screen->getPickel(), nullptr);
}

// The field is 20 by 11 cells of 40. A touch exactly on the right edge divides to column 20 and
// one on the top edge to row 11, neither of which exists; they count as column 19 and row 10.
// Inside, a cell owns its lower edge: 39.9 is still column 0, while 40 is already row 1.
TEST_F(MiningScreenTest, TouchesMapToCellsWithTheFarEdgesFolded) {
    toDigging();
    const eng::Rect f = screen->getFieldRect();
    struct Case {
        Vec2 at;
        int column, row;
    };
    const Case cases[] = {
        {Vec2(f.minX(), f.minY()), 0, 0},      {Vec2(f.minX() + 39.9f, f.minY() + 40), 0, 1},
        {Vec2(f.maxX(), f.minY() + 1), 19, 0}, {Vec2(f.minX() + 1, f.maxY()), 0, 10},
        {Vec2(f.maxX(), f.maxY()), 19, 10},
    };
    for (const Case& c : cases) {
        // Hardness 1 lets a single tap break the cell, so the item count shows at once which cell
        // was hit.
        screen->setCell(c.column, c.row, 6, 1);
        const int before = items->getNum(6);
        tap(c.at);
        EXPECT_EQ(screen->getHardness(c.column, c.row), 0) << c.at.x << "," << c.at.y;
        EXPECT_EQ(items->getNum(6), before + 1) << c.at.x << "," << c.at.y;
    }
    // Outside the field nothing is dug.
    const int digs = screen->getDigsRemaining();
    tap(Vec2(f.maxX() + 1, f.midY()));
    tap(Vec2(f.midX(), f.minY() - 1));
    EXPECT_EQ(screen->getDigsRemaining(), digs);
}

TEST_F(MiningScreenTest, FieldIsBuriedWithTheTableAndHardnessFollowsThePosition) {
    toDigging();
    // toDigging() has emptied every cell, so whatever is counted below was buried by this call.
    screen->make_field();
    int counts[Item2::kKindMax] = {};
    for (int c = 0; c < MiningLayer2::kColumns; ++c)
        for (int r = 0; r < MiningLayer2::kRows; ++r) {
            const int item = screen->getBuriedItem(c, r);
            const int hard = screen->getHardness(c, r);
            if (item < 0) {
                EXPECT_EQ(hard, 0);
                continue;
            }
            ASSERT_LT(item, Item2::kKindMax);
            ++counts[item];
            // Hardness depends on the item's place within its group of six, not on the group. Item
            // 21 has place 3 and needs 4 to 6 digs; item 7 has place 1 and needs 2 to 4.
            const int j = item % 6;
            EXPECT_GE(hard, j + 1);
            EXPECT_LE(hard, j + 3);
        }
    // Four groups of six cover ids 0 to 23, with id = 6 * group + place. The table is an upper
    // limit, since a burial may find no free cell.
    for (int g = 0; g < 4; ++g)
        for (int j = 0; j < 6; ++j) EXPECT_LE(counts[6 * g + j], MiningLayer2::kBurial[g][j]) << 6 * g + j;
    // 85 burials fit easily in 220 cells: only a crowded field comes up short.
    int total = 0;
    for (int n : counts) total += n;
    EXPECT_GE(total, 80);
}

TEST_F(MiningScreenTest, UndraggedDrillFindsRankE) {
    toDrill();
    // A drill that was never moved has closeness 0.2, just enough for rank 1 in
    // rankForCloseness(); 0.19 would give 0.
    EXPECT_FLOAT_EQ(screen->getCloseness(), 0.2f);
    press(screen->getOkButton());
    ASSERT_TRUE(runUntil([&] { return shownPopup<PopupConfirm>() != nullptr; }, 1));
    // OK is hidden while the question is open, so the decision cannot be asked for twice.
    EXPECT_FALSE(screen->getOkButton()->isVisible());
    press(shownPopup<PopupConfirm>()->getYesButton());
    ASSERT_TRUE(runUntil([&] { return inTitle(); }, 3));
    EXPECT_TRUE(mining->isDrill());
    EXPECT_EQ(mining->getTresureRank(), Mining2TresureRankE);
}

TEST_F(MiningScreenTest, NoOnTheDecisionGivesTheDrillBack) {
    toDrill();
    press(screen->getOkButton());
    ASSERT_TRUE(runUntil([&] { return shownPopup<PopupConfirm>() != nullptr; }, 1));
    EXPECT_FALSE(screen->isTouchEnabled());
    press(shownPopup<PopupConfirm>()->getNoButton());
    ASSERT_TRUE(runUntil([&] { return screen->getOkButton()->isVisible(); }, 1));
    EXPECT_TRUE(screen->getOkButton()->isEnabled());
    EXPECT_TRUE(screen->isTouchEnabled());
    // Answering no stays in the drill phase and leaves the model's state as it was; only yes
    // settles the rank.
    EXPECT_EQ(screen->getPhase(), 3);
    EXPECT_TRUE(mining->getMainState() == 2);

    // The drill can be moved again, right onto the treasure (once the popup has shrunk away).
    wait(0.2f);
    const Vec2 from = screen->getDrill()->getPosition();
    const Vec2 to = screen->getTreasurePoint();
    // The drill is grabbed 10 off its position in both directions and must keep that offset. The
    // finger therefore ends at to + (10, 10) for the drill to stand exactly on the treasure.
    down(from + Vec2(10, 10));
    move((from + to) * 0.5f + Vec2(10, 10));
    move(to + Vec2(10, 10));
    up(to + Vec2(10, 10));
    EXPECT_EQ(screen->getDrill()->getPosition(), to);
    EXPECT_FLOAT_EQ(screen->getCloseness(), 1.0f);
    press(screen->getOkButton());
    ASSERT_TRUE(runUntil([&] { return shownPopup<PopupConfirm>() != nullptr; }, 1));
    press(shownPopup<PopupConfirm>()->getYesButton());
    ASSERT_TRUE(runUntil([&] { return inTitle(); }, 3));
    EXPECT_EQ(mining->getTresureRank(), Mining2TresureRankS);
    EXPECT_EQ(mining->getRankS_count(), 1);
}

TEST_F(MiningScreenTest, DragStopsAtTheFieldEdge) {
    toDrill();
    const eng::Rect f = screen->getFieldRect();
    const Vec2 start = screen->getDrill()->getPosition();
    // Five inside the right edge and level with the drill, so the first move is still a valid
    // drag.
    const Vec2 inside(f.maxX() - 5, start.y);
    down(start);
    move(inside);
    EXPECT_TRUE(screen->isDragging());
    move(Vec2(f.maxX() + 30, start.y));
    EXPECT_FALSE(screen->isDragging());
    // Leaving the field ends the drag and the drill stays at its last valid place; it is not
    // pulled on to the edge.
    EXPECT_EQ(screen->getDrill()->getPosition(), inside);
    // The same finger coming back no longer drags it.
    move(start);
    up(start);
    EXPECT_EQ(screen->getDrill()->getPosition(), inside);
    // Far from the drill a touch does not pick it up.
    down(Vec2(inside.x - 300, inside.y));
    EXPECT_FALSE(screen->isDragging());
    up(Vec2(inside.x - 300, inside.y));
}

TEST_F(MiningScreenTest, RadarPulseGrowsWithCloseness) {
    toDrill();
    // Over one 61-frame pulse the radar grows from 0.3 to 0.3 + 0.1 + 0.6 closeness.
    auto widest = [&] {
        float most = 0;
        // Counting a full pulse of frames catches the peak wherever in the pulse the counting
        // starts.
        for (int i = 0; i < 61; ++i) {
            frame();
            most = std::max(most, screen->getRadar()->getScale());
        }
        return most;
    };
    // At closeness 0.2 the peak is 0.3 + 0.1 + 0.12 = 0.52; on the treasure, at closeness 1, it is
    // 1.0.
    EXPECT_NEAR(widest(), 0.3f + 0.1f + 0.6f * 0.2f, 1e-4);
    const Vec2 from = screen->getDrill()->getPosition();
    const Vec2 to = screen->getTreasurePoint();
    down(from);
    move(to);
    up(to);
    EXPECT_NEAR(widest(), 1.0f, 1e-4);
}

TEST_F(MiningScreenTest, RankFollowsCloseness) {
    struct Case {
        float closeness;
        int rank;
    };
    const Case cases[] = {{1.0f, 6},  {0.9f, 6},  {0.89f, 5}, {0.8f, 5}, {0.7f, 4},  {0.69f, 3},
                          {0.55f, 3}, {0.54f, 2}, {0.4f, 2},  {0.2f, 1}, {0.19f, 0}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(MiningLayer2::rankForCloseness(c.closeness), c.rank) << c.closeness;
}

TEST_F(MiningScreenTest, NoAtTheStartLeavesAndWaitsAgain) {
    open();
    ASSERT_TRUE(runUntil([&] { return shownPopup<PopupConfirm>() != nullptr; }, 3));
    // The hardware back key does nothing here.
    backKey();
    EXPECT_FALSE(inTitle());
    EXPECT_TRUE(shownPopup<PopupConfirm>() != nullptr);
    // Emptied here so that the cancel sounds counted at the end come only from answering no.
    sounds();
    press(shownPopup<PopupConfirm>()->getNoButton());
    ASSERT_TRUE(runUntil([&] { return inTitle(); }, 3));
    // Nothing was started, so the state goes back to 0; leaving once digging has begun keeps it at
    // 2.
    EXPECT_EQ(mining->getMainState(), 0);
    const std::vector<std::string> played = sounds();
    EXPECT_EQ(std::count(played.begin(), played.end(), se(SE_CANCEL)), 2); // the popup's and the screen's
}

TEST_F(MiningScreenTest, BackButtonMidDigKeepsTheFindsAndPlacesNoDrill) {
    toDigging();
    EXPECT_TRUE(screen->getBackButton()->isVisible());
    screen->setCell(3, 3, 9, 1);
    const int before = items->getNum(9);
    tap(cellCentre(3, 3));
    press(screen->getBackButton());
    ASSERT_TRUE(runUntil([&] { return inTitle(); }, 3));
    // The find is kept even though the player leaves right after the cell broke, because it was
    // credited at that moment.
    EXPECT_EQ(items->getNum(9), before + 1);
    EXPECT_EQ(mining->getMainState(), 2);
}

} // namespace
