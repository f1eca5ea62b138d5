// Title world field: the grid, holding to break, drops, revival, the idle fighter, the tutorial's first steps and the deferred material save.
#include "game/TitleFixture.h"

#include <algorithm>
#include <map>
#include <set>

#include "app/GameApplication.h"
#include "hub/ObjectSprite.h"
#include "hub/TitleLayer2.h"
#include "model/Game2.h"
#include "save/SaveGroup.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"

namespace {

const std::string kPrefix = SaveGroup::kKeyPrefix;
// The kind number is appended to this prefix, so the count of kind 7 lives under a key ending in
// "num.7". It has to stay below kPrefix, because namespace-scope objects in one file are
// initialised in order of declaration.
const std::string kItemKey = kPrefix + "Collection.Item.num.";

// A memory store that counts the writes of each key.
class CountingStore : public eng::KeyValueStore {
public:
    // Wraps a real memory store, so values written by the model can be read back while the set
    // calls are tallied on the way in.
    CountingStore() : inner_(eng::makeMemoryStore()) {}
    int getInt(const std::string& k, int d) override { return inner_->getInt(k, d); }
    bool getBool(const std::string& k, bool d) override { return inner_->getBool(k, d); }
    std::string getString(const std::string& k, const std::string& d) override { return inner_->getString(k, d); }
    // Tallies the call, not the change: writing the same value twice counts as two writes, which
    // lets a test notice redundant saves.
    void setInt(const std::string& k, int v) override {
        ++writes[k];
        inner_->setInt(k, v);
    }
    void setBool(const std::string& k, bool v) override {
        ++writes[k];
        inner_->setBool(k, v);
    }
    void setString(const std::string& k, const std::string& v) override {
        ++writes[k];
        inner_->setString(k, v);
    }
    bool contains(const std::string& k) override { return inner_->contains(k); }
    void remove(const std::string& k) override { inner_->remove(k); }
    bool commit() override { return inner_->flush(); }
    std::vector<eng::StoredValue> all() override { return inner_->all(); }
    std::string lastError() const override { return inner_->lastError(); }

    // Writes of the material counts, by kind.
    std::map<int, int> itemWrites() const {
        // Keys outside the material prefix are skipped, and the rest of the key is parsed as the
        // kind: "num.12" with 3 writes adds 3 under 12. A kind that was not written has no entry,
        // so size() is the number of kinds written, and [7] on the returned copy yields 0 when
        // kind 7 was left alone.
        std::map<int, int> out;
        for (const auto& [key, n] : writes)
            if (key.compare(0, kItemKey.size(), kItemKey) == 0) out[std::stoi(key.substr(kItemKey.size()))] += n;
        return out;
    }
    std::map<std::string, int> writes;

private:
    std::unique_ptr<eng::KeyValueStore> inner_;
};

class TitleTest : public TitleFixture {
protected:
    Item2* items() { return game2()->getItem2(); }
    ObjectList* objectList() { return game2()->getObjectList(); }

    static eng::Vec2 centre(const eng::Node* n) {
        // boundingBox() is in the parent's space, yet the tests pass the result on as a touch
        // point. That works as long as the parent's space and the touch space coincide.
        const eng::Rect b = n->boundingBox();
        return eng::Vec2(b.midX(), b.midY());
    }
    static bool onField(const TitleLayer2* t, const ObjectSprite* o) {
        // Compares addresses without reading through `o`. It looks at the field's list alone, so a
        // test that cares about the node tree has to check the parent as well.
        const auto& objs = t->getObjects();
        return std::find(objs.begin(), objs.end(), o) != objs.end();
    }
    // A rock of catalogue row 1 (1.6 s) standing on `point`, fully grown.
    ObjectSprite* addRock(TitleLayer2* t, int slot, const eng::Vec2& point) {
        // The slot ties the sprite to a stamina model, and breaking the rock sets that slot's
        // revive time. The wait runs about 36 frames, during which the title world's other timers
        // move on too. The caller gets no ownership: retain the pointer if it is needed after a
        // break.
        const ObjectInfo& row = ObjectList::getObjectInfo(1);
        ObjectSprite* o = t->addObject(row.frameName, row.breakTime, slot, 1, false, point);
        wait(0.6f);
        return o;
    }
    std::vector<int> counts() {
        // The index is the kind. It is a copy, so a snapshot taken before a break can be
        // subtracted from one taken after it.
        std::vector<int> out;
        for (int k = 0; k < Item2::kKindMax; ++k) out.push_back(items()->getNum(k));
        return out;
    }
    long countOf(const std::vector<std::string>& list, SE_ID id) {
        return std::count(list.begin(), list.end(), se(id));
    }

    // Being a member of the derived fixture, it is built after the base fixture's members and
    // destroyed before them.
    GameApplication app;
};

TEST_F(TitleTest, GridCellsAreStaggeredFromTheFieldOrigin) {
    TitleLayer2* t = runTitle(Game2TutorialModePowerup);
    ASSERT_NE(t, nullptr);
    // A 960-wide canvas: the 550-wide field is centred.
    EXPECT_EQ(t->getFieldOrigin(), eng::Vec2(205, 5));
    struct Case {
        int x, y;
        eng::Vec2 at;
    } cases[] = {
        {0, 0, {205, 5}}, {1, 0, {315, 5}}, {0, 1, {260, 75}}, {2, 2, {425, 145}}, {5, 3, {810, 215}},
    };
    // Columns are 110 apart and rows 70, and odd rows are shifted right by half a column. Cell (5,
    // 3) gives x = 205 + 5 * 110 + 55 = 810 and y = 5 + 3 * 70 = 215, while cell (2, 2) in an even
    // row gives x = 205 + 220 = 425.
    for (const Case& c : cases) EXPECT_EQ(t->getObjectPos(c.x, c.y), c.at) << c.x << "," << c.y;
}

TEST_F(TitleTest, HoldingBreaksAQuickObjectOfOnePointSixSecondsOnTheTwentyFourthFrame) {
    TitleLayer2* t = runTitle(Game2TutorialModePowerup);
    ObjectSprite* rock = addRock(t, 3, eng::Vec2(400, 100));
    ASSERT_TRUE(rock->isQuick());
    // Stamina is the break time in frames, 1.6 * 60 = 96. Holding a quick object takes 4 per
    // frame, so it lasts 96 / 4 = 24 frames.
    EXPECT_EQ(rock->getStaminaMax(), 96);
    // Breaking takes the rock off the field and out of its parent. This extra reference keeps it
    // readable for the checks that follow, and the release() further down balances it.
    rock->retain();
    // Discards what has been heard so far, so the counts below cover the hold alone.
    sounds();
    const std::vector<int> before = counts();
    const int reviveBefore = objectList()->getStaminaModel(3)->getReviveTime();

    down(centre(rock)); // the first frame of holding
    EXPECT_EQ(rock->getStamina(), 92);
    // The gauge stands 10 above the rock, 0.8 of its width, the bar showing what is left.
    eng::LayerColor* gauge = t->getStaminaGauge();
    EXPECT_TRUE(gauge->isVisible());
    EXPECT_FLOAT_EQ(gauge->getContentSize().width, rock->getContentSize().width * 0.8f);
    EXPECT_EQ(gauge->getPosition(), eng::Vec2(400, 100 + rock->getContentSize().height + 10));
    EXPECT_FLOAT_EQ(t->getStaminaBar()->getScaleX(), 1.0f); // drawn before the frame's wear

    // These are 22 more frames, 23 with the one inside down(): 96 - 23 * 4 = 4 is left.
    for (int i = 2; i <= 23; ++i) frame();
    EXPECT_TRUE(onField(t, rock));
    EXPECT_EQ(rock->getStamina(), 4);
    // The bar lags one frame behind the stamina. It shows the value from before frame 23 took its
    // share, 96 - 22 * 4 = 8, while the stamina itself is already 4.
    EXPECT_FLOAT_EQ(t->getStaminaBar()->getScaleX(), 8.0f / 96);
    frame(); // the 24th
    EXPECT_FALSE(onField(t, rock));
    EXPECT_EQ(rock->getParent(), nullptr);
    rock->release();

    const std::vector<std::string> heard = sounds();
    EXPECT_EQ(countOf(heard, SE_CHIP), 1) << "a hit sound every 16 frames of holding";
    EXPECT_EQ(countOf(heard, SE_BREAK), 1);
    // Credited at once: row 1 drops 3-5 of kind 6, 2 of kind 7 and 1 of kind 12.
    const std::vector<int> after = counts();
    EXPECT_GE(after[6] - before[6], 3);
    EXPECT_LE(after[6] - before[6], 5);
    EXPECT_EQ(after[7] - before[7], 2);
    EXPECT_EQ(after[12] - before[12], 1);
    // The slot waits for its revive time.
    EXPECT_GT(objectList()->getStaminaModel(3)->getReviveTime(), reviveBefore);
    // The time has been moved into the future, so the slot does not count as revived yet.
    EXPECT_FALSE(objectList()->getStaminaModel(3)->isRevive());
    up(eng::Vec2(400, 120));
    EXPECT_FALSE(gauge->isVisible());
}

TEST_F(TitleTest, HoldingOverTwoObjectsWearsTheOneAddedFirst) {
    TitleLayer2* t = runTitle(Game2TutorialModePowerup);
    ObjectSprite* first = addRock(t, 3, eng::Vec2(400, 100));
    // A lower y stands in front, so this rock is drawn nearer the viewer. The order of adding
    // decides who is worn, not the drawing order.
    ObjectSprite* second = addRock(t, 4, eng::Vec2(430, 90)); // in front of the first
    down(eng::Vec2(415, 130));
    for (int i = 0; i < 5; ++i) frame();
    // The frame inside down() plus five more make six frames of wear at 4 each, which leaves 72.
    EXPECT_EQ(first->getStamina(), 96 - 6 * 4);
    EXPECT_EQ(second->getStamina(), 96);
    up(eng::Vec2(415, 130));
    // Empty ground wears nothing and shows no gauge.
    down(eng::Vec2(700, 400));
    frame();
    EXPECT_FALSE(t->getStaminaGauge()->isVisible());
    EXPECT_EQ(first->getStamina(), 96 - 6 * 4);
}

TEST_F(TitleTest, DropsAddTheBaseCountAndARandomPartOfTheExtraCount) {
    TitleLayer2* t = runTitle(Game2TutorialModePowerup);
    std::set<int> sixes;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        ObjectSprite* rock = addRock(t, 3, eng::Vec2(400, 100));
        // Seeded after the rock has grown, so the frames run by addRock() cannot use up random
        // numbers between the seed and the break.
        GameUtility::setSeed(seed);
        const std::vector<int> before = counts();
        // Taken with the rock still in the sheet, hence the - 1 in the last check. No frame runs
        // between the two counts, so icons left over from earlier rounds cannot disappear in the
        // meantime.
        const size_t sprites = t->getObjectSheet()->getChildrenCount();
        t->breakObject(rock);
        const std::vector<int> after = counts();
        // (6, 3, 3) gives 3 to 5; (7, 2, 1) always 2 (a random part of 0..0); (12, 1, 0) exactly 1.
        const int six = after[6] - before[6];
        EXPECT_GE(six, 3);
        EXPECT_LE(six, 5);
        sixes.insert(six);
        EXPECT_EQ(after[7] - before[7], 2);
        EXPECT_EQ(after[12] - before[12], 1);
        int total = 0;
        for (int k = 0; k < Item2::kKindMax; ++k) total += after[k] - before[k];
        // Kinds 7 and 12 make up the fixed 3. Any other kind being credited as well would push the
        // total above this.
        EXPECT_EQ(total, six + 3);
        // One icon per item replaces the rock in the sheet.
        EXPECT_EQ(t->getObjectSheet()->getChildrenCount(), sprites - 1 + size_t(total));
    }
    // The bounds alone would also hold for a constant drop of 3. Over 40 seeds each value of the
    // range has to turn up, and nothing else.
    EXPECT_EQ(sixes, (std::set<int>{3, 4, 5}));
}

TEST_F(TitleTest, ItemsFlyToTheCornerByThemselvesOrWhenSweptOver) {
    TitleLayer2* t = runTitle(Game2TutorialModePowerup);
    ObjectSprite* rock = addRock(t, 3, eng::Vec2(400, 100));
    GameUtility::setSeed(3);
    t->breakObject(rock);
    const size_t splashed = t->getObjectSheet()->getChildrenCount();
    // The rock has left the sheet, so what remains are the icons: at least 3 + 2 + 1 = 6.
    ASSERT_GE(splashed, 6u);
    wait(0.25f); // the splash jump is over: every item lies loose
    ASSERT_EQ(t->getLooseItems().size(), splashed);
    sounds();

    // A finger sweeping over the first item picks up every item within reach.
    eng::Sprite* first = t->getLooseItems().front();
    // Copied before the touch, because the sprite starts to move once it is picked up.
    const eng::Vec2 at = first->getPosition();
    size_t near = 0;
    // Works out the expected catch with the finger as a circle of radius 60 and an item as one of
    // radius 10. The first item lies at the centre, so `near` is at least 1.
    for (eng::Sprite* s : t->getLooseItems())
        if (GameUtility::collisionCircle(at, 60, s->getPosition(), 10)) ++near;
    down(at);
    EXPECT_EQ(t->getLooseItems().size(), splashed - near);
    // One sound for the whole sweep, however many items it caught.
    EXPECT_EQ(countOf(sounds(), SE_COUNT), 1);
    up(at);
    // Long enough for the swept items to arrive and be removed, and short enough for the others to
    // be still lying there.
    wait(0.7f);
    EXPECT_EQ(t->getObjectSheet()->getChildrenCount(), splashed - near);

    // The rest leave on their own, one pick-up sound each.
    wait(3.0f + 0.1f * float(splashed) + 0.5f);
    EXPECT_TRUE(t->getLooseItems().empty());
    EXPECT_EQ(t->getObjectSheet()->getChildrenCount(), 0u);
    EXPECT_EQ(countOf(sounds(), SE_COUNT), long(splashed - near));
}

TEST_F(TitleTest, BrokenObjectsComeBackOneAtATime) {
    // A fresh installation has every slot revived.
    TitleLayer2* t = runTitle(Game2TutorialModeDone);
    // The first object appears about 1.5 s after the start and the others follow at about 0.1 s
    // intervals: none at 1.45 s, one at 1.55 s, all eleven by 2.55 s.
    wait(1.45f);
    EXPECT_TRUE(t->getObjects().empty());
    wait(0.1f);
    EXPECT_EQ(t->getObjects().size(), 1u);
    wait(1.0f);
    ASSERT_EQ(t->getObjects().size(), 11u);
    for (int i = 0; i < 11; ++i) {
        const ObjectSprite* o = t->getObjects()[size_t(i)];
        const ObjectStamina* slot = objectList()->getStaminaModel(i);
        // On the first fill the list order equals the slot order. After a break this no longer
        // holds, since a returning object goes to the end of the list.
        EXPECT_EQ(o->getStaminaID(), i);
        EXPECT_EQ(o->getObjectID(), slot->getObjectID());
        EXPECT_EQ(o->getPosition(), t->getObjectPos(slot->getPutX(), slot->getPutY()));
        EXPECT_EQ(o->isFighter(), slot->getObjectID() == 0);
    }

    // The fighter is passed over because the rest of the test needs an object that can be broken.
    auto rockOrTree = std::find_if(t->getObjects().begin(), t->getObjects().end(),
                                   [](const ObjectSprite* o) { return !o->isFighter(); });
    ASSERT_NE(rockOrTree, t->getObjects().end());
    // Read before the break: breakObject() changes the list that the iterator points into, and the
    // sprite may be gone afterwards.
    const int slot = (*rockOrTree)->getStaminaID();
    t->breakObject(*rockOrTree);
    const ObjectStamina* freed = objectList()->getStaminaModel(slot);
    // Steps frame by frame to catch a return that comes too early. The limit of 200 frames, about
    // 3.3 s, keeps a slot that never revives from looping for ever.
    for (int frames = 0; !freed->isRevive(); ++frames) {
        ASSERT_EQ(t->getObjects().size(), 10u) << "not back before its revive time";
        ASSERT_LT(frames, 200);
        frame();
    }
    wait(0.15f);
    ASSERT_EQ(t->getObjects().size(), 11u);
    const ObjectSprite* back = t->getObjects().back();
    EXPECT_EQ(back->getStaminaID(), slot);
    // Compared with what the slot holds now, not with the object that was broken.
    EXPECT_EQ(back->getObjectID(), objectList()->getStaminaModel(slot)->getObjectID());
}

TEST_F(TitleTest, TheIdleFighterStartsAFightOnlyWhenTheTapBeginsAndEndsOnIt) {
    TitleLayer2* t = runTitle(Game2TutorialModeFight);
    ASSERT_EQ(t->getObjects().size(), 1u);
    ObjectSprite* fighter = t->getObjects().front();
    ASSERT_TRUE(fighter->isFighter());
    // The offset is that of grid cell (3, 2): 3 * 110 = 330 and 2 * 70 = 140, with no shift in an
    // even row.
    EXPECT_EQ(fighter->getPosition(), t->getFieldOrigin() + eng::Vec2(330, 140));
    wait(0.6f);
    const eng::Vec2 on = centre(fighter);
    const eng::Vec2 off = on + eng::Vec2(200, 0);
    const int revive = objectList()->getStaminaModel(2)->getReviveTime();
    sounds();

    // Holding on it does not wear it down.
    down(on);
    wait(1.0f);
    EXPECT_FALSE(t->getStaminaGauge()->isVisible());
    // ... and sliding off before lifting does nothing.
    move(off);
    up(off);
    // Nor does a drag from outside that ends on it.
    down(off);
    move(on);
    up(on);
    frame();
    // No sounds were collected since before the first touch, so this one check covers the hold,
    // the slide off and the drag in.
    EXPECT_EQ(countOf(sounds(), SE_SELECT), 0);
    EXPECT_FALSE(model->isHowto());
    EXPECT_EQ(objectList()->getStaminaModel(2)->getReviveTime(), revive);

    // A tap on it: the first fight goes through the how-to, and the slot starts over.
    tap(on);
    EXPECT_EQ(countOf(sounds(), SE_SELECT), 1);
    EXPECT_TRUE(model->isHowto());
    EXPECT_GT(objectList()->getStaminaModel(2)->getReviveTime(), revive);
}

TEST_F(TitleTest, TutorialBreakStepPutsTheTreeThenTheRockThenPointsAtTheWorkshop) {
    TitleLayer2* t = runTitle(Game2TutorialModeBreak);
    wait(2.7f);
    EXPECT_TRUE(t->getObjects().empty());
    wait(0.2f);
    ASSERT_EQ(t->getObjects().size(), 1u);
    ObjectSprite* tree = t->getObjects().front();
    EXPECT_EQ(tree->getObjectID(), 8);
    EXPECT_EQ(tree->getStaminaID(), 0);
    // Again a grid cell, (2, 2). The rock that follows stands on cell (4, 1) in a shifted row: 4 *
    // 110 + 55 = 495 and 70.
    EXPECT_EQ(tree->getPosition(), t->getFieldOrigin() + eng::Vec2(220, 140));
    // The arrow is reachable through its tag alone. The pointer is kept to show later that the
    // same node is moved along.
    eng::Node* arrow = t->getChildByTag(5856324);
    ASSERT_NE(arrow, nullptr);

    t->breakObject(tree);
    // The rock takes the tree's place inside breakObject() itself, as no frame has run in between.
    ASSERT_EQ(t->getObjects().size(), 1u);
    ObjectSprite* rock = t->getObjects().front();
    EXPECT_EQ(rock->getObjectID(), 1);
    EXPECT_EQ(rock->getStaminaID(), 1);
    EXPECT_EQ(rock->getPosition(), t->getFieldOrigin() + eng::Vec2(495, 70));
    EXPECT_EQ(arrow->getPosition(), rock->getPosition() + eng::Vec2(0, 110));
    EXPECT_TRUE(game2()->isTutorialMode(Game2TutorialModeBreak));

    t->breakObject(rock);
    EXPECT_TRUE(t->getObjects().empty());
    EXPECT_TRUE(game2()->isTutorialMode(Game2TutorialModeBuild));
    EXPECT_EQ(t->getChildByTag(5856324), arrow) << "one arrow, moved";
    EXPECT_EQ(arrow->getPosition(), eng::Vec2(960 - 60, 100));
    // During the tutorial the field is not refilled.
    wait(3.0f);
    EXPECT_TRUE(t->getObjects().empty());
}

TEST_F(TitleTest, MaterialsAreWrittenSoonAfterTheyChangeNotOncePerPickup) {
    TitleLayer2* t = runTitle(Game2TutorialModePowerup);
    auto owned = std::make_unique<CountingStore>();
    // The shared store takes ownership, so this raw pointer is good only while the store stays
    // installed.
    CountingStore* store = owned.get();
    eng::KeyValueStore::setShared(std::move(owned));

    // Three breaks within one save interval: nothing written yet, then one write for all.
    wait(TitleLayer2::kMaterialSaveSeconds - 0.2f);
    store->writes.clear();
    // Each addRock() lets 0.6 s pass, so a periodic save may fall between the breaks. That is why
    // up to one write is accepted below.
    for (int i = 0; i < 3; ++i) t->breakObject(addRock(t, 3 + i, eng::Vec2(300 + 150 * float(i), 100)));
    // Three rocks with a fixed 2 of kind 7 each. The random kind 6 would not give an exact number
    // here.
    EXPECT_EQ(items()->getNum(7), 6);
    EXPECT_LE(store->itemWrites()[7], 1) << "not one write per pickup";
    wait(TitleLayer2::kMaterialSaveSeconds + 0.1f);
    EXPECT_EQ(store->getInt(kItemKey + "7", 0), 6) << "written while the title world is shown";
    EXPECT_EQ(store->getInt(kItemKey + "12", 0), 3);
    const int afterChange = store->itemWrites()[7];
    EXPECT_GE(afterChange, 1);
    // One save may have fallen among the breaks and one after the last of them. A third would mean
    // saving without a change.
    EXPECT_LE(afterChange, 2);
    // Nothing changes: nothing more is written.
    wait(3 * TitleLayer2::kMaterialSaveSeconds);
    EXPECT_EQ(store->itemWrites()[7], afterChange);

    eng::Director::shared().replaceScene(eng::Scene::create());
    // Two frames let the scene change take place and the old screen leave the stage.
    frame();
    frame();
    const std::map<int, int> writes = store->itemWrites();
    // Leaving writes out all kinds, including those that no rock dropped.
    EXPECT_EQ(writes.size(), size_t(Item2::kKindMax));
    EXPECT_EQ(store->itemWrites()[7], afterChange + 1) << "once more when the title world is left";
    EXPECT_EQ(store->getInt(kItemKey + "7", 0), 6);
    EXPECT_TRUE(items()->getSaveGroup().isAutosave());
    // Gone from the stage, the screen writes no more.
    wait(2 * TitleLayer2::kMaterialSaveSeconds);
    EXPECT_EQ(store->itemWrites()[7], afterChange + 1);
}

TEST_F(TitleTest, MaterialsAreWrittenWhenTheAppGoesToTheBackgroundDuringAVisit) {
    TitleLayer2* t = runTitle(Game2TutorialModePowerup);
    auto owned = std::make_unique<CountingStore>();
    CountingStore* store = owned.get();
    eng::KeyValueStore::setShared(std::move(owned));

    wait(TitleLayer2::kMaterialSaveSeconds - 0.2f);
    store->writes.clear();
    t->breakObject(addRock(t, 3, eng::Vec2(400, 100)));
    // A periodic save may already have come while the rock was growing, so the check is relative
    // to this number.
    const int before = store->itemWrites()[7];
    // No frame runs after this call, so the write has to happen inside it.
    app.applicationDidEnterBackground();
    EXPECT_EQ(store->itemWrites()[7], before + 1);
    EXPECT_EQ(store->getInt(kItemKey + "7", 0), 2);
}

} // namespace
