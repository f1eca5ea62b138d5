// The item list's grid and marker, and the new-fighter reveal with its tutorial and sharing.
#include "game/ToolkitFixture.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <typeinfo>

#include <unistd.h>

#include "common/LocalizedText.h"
#include "common/ProductSettings.h"
#include "fighter/Fighter2.h"
#include "fighter/FighterBase.h"
#include "hub/FighterGetLayer.h"
#include "hub/ItemLayer2.h"
#include "model/FighterList.h"
#include "model/Game2.h"
#include "model/Item2.h"
#include "scene/LabelTTF.h"
#include "ui/QSControlButton.h"
#include "ui/TapSprite.h"

namespace {

using eng::Vec2;

// These tests drive the item list and the new-fighter reveal with simulated taps and stepped time,
// then read the outcome back from the live nodes, the recorded sounds and the item model. Each
// screen is pushed over a plain CountingScreen, so leaving shows up as the pushed layer being gone
// and the plain one running again. Ownership and counts have to be set before the push, because
// the tests look at the grid as it was built on opening.
class ItemRevealTest : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        game = model->getGame2();
        items = game->getItem2();
        W = GameBaseModel::getGameWidth();
        H = GameBaseModel::getGameHeight();
    }

    // A plain screen underneath, and the scene `make` returns pushed over it.
    template <class Make> void pushOverBase(Make make) {
        runScreen();
        eng::Director::shared().pushScene(make());
        frame();
        // The result is dropped on purpose: reading the sounds empties the record, so whatever
        // opening the screen played cannot satisfy a later check.
        sounds();
    }
    // Looks only at the direct children of the running scene and returns the first of type T. Null
    // means no scene is running or it has no such layer, which is how the tests see that a screen
    // has closed.
    template <class T> T* runningLayer() {
        eng::Scene* s = eng::Director::shared().getRunningScene();
        if (!s) return nullptr;
        for (eng::Node* child : s->getChildren())
            if (auto* layer = dynamic_cast<T*>(child)) return layer;
        return nullptr;
    }

    Game2* game = nullptr;
    Item2* items = nullptr;
    int W = 0, H = 0;
};

// --- item list

TEST_F(ItemRevealTest, OnlyObtainedItemsGetACellInIdOrder) {
    own(0, 12);
    own(7, 0); // obtained once, none left: still listed
    own(23, 999);
    items->setNum(5, 4); // a count without the obtained mark: not listed
    pushOverBase(&ItemLayer2::scene);
    ItemLayer2* list = runningLayer<ItemLayer2>();
    ASSERT_NE(list, nullptr);

    // Grid places are 120 apart across and 110 apart downwards, six to a row, with y counted down
    // from H - o.y. Id 7 is column 1, row 1, so it sits at +120 and -110; id 23 is column 5, row
    // 3, so it sits at +600 and -330.
    const Vec2 o(float((W - 600) / 2), float((H - 330) / 2));
    struct Case {
        int id;
        Vec2 centre;
        const char* count;
    };
    const Case cases[] = {
        {0, Vec2(o.x, H - o.y), "12"},
        {7, Vec2(o.x + 120, H - o.y - 110), "0"},
        {23, Vec2(o.x + 600, H - o.y - 330), "999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TapSprite* cell = list->getCell(c.id);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getPosition(), c.centre);
        EXPECT_EQ(cell->getTag(), c.id);
        bool countShown = false;
        for (eng::Node* child : cell->getChildren())
            if (auto* label = dynamic_cast<eng::LabelTTF*>(child)) countShown = label->getString() == c.count;
        EXPECT_TRUE(countShown);
    }
    // Id 5 has a count of 4 but no obtained mark; the other three were never given at all. Both
    // kinds must yield null.
    for (int id : {1, 5, 6, 22}) EXPECT_EQ(list->getCell(id), nullptr) << id;
}

TEST_F(ItemRevealTest, TappingAnItemMarksAndNamesIt) {
    own(0, 1);
    own(23, 1);
    pushOverBase(&ItemLayer2::scene);
    ItemLayer2* list = runningLayer<ItemLayer2>();
    EXPECT_FALSE(list->getMarker()->isVisible());

    // One column to the right of id 0 is the place of id 1, which this test does not own.
    const Vec2 empty(list->getCell(0)->getPosition().x + 120, list->getCell(0)->getPosition().y);
    tap(empty);
    EXPECT_FALSE(list->getMarker()->isVisible()) << "an empty grid place has no cell";
    EXPECT_FALSE(played(SE_SWING));

    tap(list->getCell(0)->getPosition());
    frame();
    EXPECT_TRUE(list->getMarker()->isVisible());
    // The first tap puts the marker straight onto the cell, so one frame is enough here; moving it
    // from one cell to another takes time.
    EXPECT_EQ(list->getMarker()->getPosition(), list->getCell(0)->getPosition());
    EXPECT_EQ(list->getNameLabel()->getString(), items->getName(0));
    EXPECT_TRUE(played(SE_SWING));

    wait(0.4f);
    tap(list->getCell(23)->getPosition());
    wait(0.3f);
    EXPECT_EQ(list->getMarker()->getPosition(), list->getCell(23)->getPosition()) << "the marker glides over";
    EXPECT_EQ(list->getNameLabel()->getString(), items->getName(23));
}

TEST_F(ItemRevealTest, BackLeavesTheList) {
    pushOverBase(&ItemLayer2::scene);
    backKey();
    frame();
    EXPECT_TRUE(played(SE_CANCEL));
    EXPECT_EQ(runningLayer<ItemLayer2>(), nullptr);
    EXPECT_NE(runningLayer<CountingScreen>(), nullptr);
}

// --- reveal

class RevealTest : public ItemRevealTest {
protected:
    void SetUp() override {
        ItemRevealTest::SetUp();
        // One folder per test and process: ctest runs the tests side by side.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("pindol_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        // A leftover folder could hold an old screenshot.png and make screenshotWritten() true
        // before the reveal has written anything.
        std::filesystem::remove_all(dir);
        eng::FileUtils::shared()->setWritablePath(dir.string());
        // The reveal shows the roster's current fighter, so fighter 3 is both built and made
        // current before any test opens the screen.
        game->getFighterList()->getFighterModel(3)->buildForce();
        game->getFighterList()->setFighterID(3);
    }
    void TearDown() override {
        // The writable path is given up before its folder is deleted, and the base fixture goes
        // last, in reverse of SetUp.
        eng::FileUtils::shared()->setWritablePath("");
        std::filesystem::remove_all(dir);
        ItemRevealTest::TearDown();
    }
    FighterGetLayer* openReveal() {
        pushOverBase([] {
            eng::Scene* scene = eng::Scene::create();
            scene->addChild(FighterGetLayer::create());
            return scene;
        });
        return runningLayer<FighterGetLayer>();
    }
    bool screenshotWritten() const { return std::filesystem::exists(dir / "screenshot.png"); }

    std::filesystem::path dir;
};

TEST_F(RevealTest, TheBuiltFighterGrowsInAndTapsDoNotMoveOn) {
    FighterGetLayer* reveal = openReveal();
    ASSERT_NE(reveal, nullptr);
    wait(0.85f);
    auto* fighter = dynamic_cast<FighterBase*>(reveal->getItem());
    ASSERT_NE(fighter, nullptr) << "placed 0.8 s after creation";
    // typeid on a dereferenced polymorphic object gives its run-time class, so the second fighter
    // is created only to learn which class id 3 has.
    EXPECT_EQ(typeid(*fighter), typeid(*Fighter2::create(3))) << "the roster's current fighter";
    EXPECT_FLOAT_EQ(fighter->getScale(), 0);
    EXPECT_EQ(fighter->getPosition(), Vec2(float(W / 2), float(H / 2)));

    tap(Vec2(100, 300)); // during the growth
    wait(1.5f);
    EXPECT_TRUE(played(SE_SPARKLE));
    tap(Vec2(100, 300));
    wait(1.0f);
    // The same pointer after the taps shows that the fighter was neither replaced nor dropped.
    EXPECT_EQ(reveal->getItem(), fighter);
    EXPECT_FLOAT_EQ(fighter->getScale(), 1.6f);
    tap(Vec2(100, 300)); // afterwards
    wait(1.0f);
    EXPECT_EQ(reveal->getItem(), fighter);
    EXPECT_FALSE(reveal->isTouchEnabled());
    int fighters = 0;
    // Each successful cast adds one. This catches a second fighter that was added to the layer
    // while getItem() still returned the first.
    for (eng::Node* child : reveal->getChildren()) fighters += dynamic_cast<FighterBase*>(child) != nullptr;
    EXPECT_EQ(fighters, 1);
}

TEST_F(RevealTest, AfterAnOrdinaryBuildTheMomentCanBeShared) {
    FighterGetLayer* reveal = openReveal();
    wait(2.5f);
    // The two waits bracket the moment the buttons appear: still hidden at 2.5 s, shown by 3.0 s.
    EXPECT_FALSE(reveal->getOkButton()->isVisible());
    wait(0.5f);
    EXPECT_TRUE(reveal->getOkButton()->isVisible());
    EXPECT_TRUE(reveal->getTitle()->isVisible());
    EXPECT_TRUE(reveal->getShareButton()->isVisible());
    EXPECT_TRUE(screenshotWritten());
    EXPECT_EQ(reveal->getChildByTag(Game2::kTutorialArrowTag), nullptr);

    tap(reveal->getShareButton()->getPosition());
    EXPECT_TRUE(played(SE_DECIDE));
    const std::string text = std::string(LocalizedString("new_fighter_tw_text")) +
                             "\niOS: " + ProductSettings::kIosStoreLink +
                             "\nAndroid: " + ProductSettings::kAndroidStoreLink;
    const std::string path = eng::FileUtils::shared()->getWritablePath() + "screenshot.png";
    // Comparing the whole list checks the text, the image path and that the tap shared exactly
    // once.
    EXPECT_EQ(host.callsOf("ShareWithImage"), std::vector<std::string>{"ShareWithImage(" + text + "," + path + ")"});

    wait(0.4f);
    tap(Vec2(float(W / 2), 60));
    frame();
    EXPECT_EQ(runningLayer<FighterGetLayer>(), nullptr);
    EXPECT_NE(runningLayer<CountingScreen>(), nullptr);
}

TEST_F(RevealTest, TheTutorialsFirstBuildPointsAtOkWithoutSharing) {
    // The mode is set before the reveal is created; apart from it, the setup is the same as for an
    // ordinary build.
    game->setTutorialMode(Game2TutorialModeFight);
    FighterGetLayer* reveal = openReveal();
    wait(3.0f);
    EXPECT_TRUE(reveal->getOkButton()->isVisible());
    EXPECT_FALSE(reveal->getShareButton()->isVisible());
    EXPECT_FALSE(screenshotWritten());
    eng::Node* arrow = reveal->getChildByTag(Game2::kTutorialArrowTag);
    ASSERT_NE(arrow, nullptr);
    EXPECT_FLOAT_EQ(arrow->getPositionX(), float(W / 2 + 100));
    // A hidden button still has a position, so this tap lands where sharing would be and must do
    // nothing.
    tap(reveal->getShareButton()->getPosition());
    EXPECT_TRUE(host.callsOf("ShareWithImage").empty());
}

} // namespace
