// The fighter workshop: the strip's index and snap rules, selection, the build popup, building, levelling up, the tutorial.
#include "game/ToolkitFixture.h"

#include <algorithm>

#include "fighter/FighterBase.h"
#include "hub/FighterGetLayer.h"
#include "hub/ItemLayer2.h"
#include "hub/PowerupLayer2.h"
#include "hub/TitleLayer2.h"
#include "model/FighterList.h"
#include "model/Game2.h"
#include "model/Item2.h"
#include "model/ObjectList.h"
#include "scene/LabelAtlas.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/Sprite.h"
#include "ui/LabelCoin.h"
#include "ui/PopupLayer.h"
#include "ui/QSControlButton.h"

namespace {

using eng::Vec2;

// Keeps pointers to the game's records and the screen size, so that the tests can set up state
// before the scene exists and work out tap points from the screen centre.
class WorkshopTest : public ToolkitFixture {
protected:
    void SetUp() override {
        // The base set-up has to come first, because the pointers below are taken from model,
        // which this class does not set itself.
        ToolkitFixture::SetUp();
        game = model->getGame2();
        roster = game->getFighterList();
        items = game->getItem2();
        W = GameBaseModel::getGameWidth();
        H = GameBaseModel::getGameHeight();
    }

    // Runs a fresh workshop scene and lets its slides settle.
    PowerupLayer2* open() {
        eng::Scene* scene = PowerupLayer2::scene();
        eng::Director::shared().runWithScene(scene);
        frame();
        wait(0.5f);
        sounds();
        return runningLayer<PowerupLayer2>();
    }

    // Searches the direct children of the running scene and returns the first of type T, or
    // nullptr if there is no scene or no match. A layer in a scene that is not running is
    // therefore not found.
    template <class T> T* runningLayer() {
        eng::Scene* s = eng::Director::shared().getRunningScene();
        if (!s) return nullptr;
        for (eng::Node* child : s->getChildren())
            if (auto* layer = dynamic_cast<T*>(child)) return layer;
        return nullptr;
    }

    // Puts a fighter in the built state without the popup. The unlocks are renewed afterwards
    // because they depend on what is built: build(0) also opens fighter 1.
    void build(int id) {
        roster->getFighterModel(id)->buildForce();
        roster->renewUnlocks();
    }
    // A horizontal drag of `dx` points at a height and start that miss the frame and the buttons.
    void drag(float dx) {
        const Vec2 start(float(W / 2 + 200), 300);
        down(start);
        // The whole distance is covered in one move, and the finger lifts at the same point, so
        // the release adds no further movement.
        move(Vec2(start.x + dx, start.y));
        up(Vec2(start.x + dx, start.y));
    }
    Vec2 makeButtonCentre() const { return Vec2(float(W / 2), 95); }
    Vec2 buildButtonCentre() const { return Vec2(float(W / 2), float(H / 2 - 220 + 45)); }
    // One row per status, 80 points apart going down: status 0 is at y 135 and status 1 at y 55.
    // The 10 is the panel's resting height.
    Vec2 powerupCentre(int status) const { return Vec2(float(W / 2 + 250), float(10 + 125 - 80 * status)); }

    Game2* game = nullptr;
    FighterList* roster = nullptr;
    Item2* items = nullptr;
    int W = 0, H = 0;
};

TEST_F(WorkshopTest, DraggingPicksTheFighterUnderTheCentre) {
    struct Case {
        float dx; // finger movement; left drags bring later fighters in
        int current;
    };
    // Fighters stand 340 points apart and the index changes at the half-way point: 169 / 340 is
    // just under 0.5 and stays at 0, 170 gives 1, 509 still gives 1 and 510 gives 2. Drags past
    // either end stop at fighter 0 or 9.
    const Case cases[] = {
        {-169, 0}, {-170, 1}, {-509, 1}, {-510, 2}, {-5000, 9}, {300, 0},
    };
    PowerupLayer2* shop = open();
    ASSERT_NE(shop, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        // Each case starts again from fighter 0, since a drag moves the strip from wherever the
        // last one left it.
        shop->stopMenu(0, false);
        wait(0.2f);
        drag(c.dx);
        EXPECT_EQ(shop->getCurrent(), c.current);
        wait(0.2f);
        // The strip comes to rest on a whole step whatever the drag was: for fighter 2 it sits 680
        // points left of the centre.
        EXPECT_FLOAT_EQ(shop->getStrip()->getPositionX(), float(W / 2 - 340 * c.current));
    }
}

TEST_F(WorkshopTest, OnlyTheCurrentUnlockedFighterIsAtFullOpacity) {
    PowerupLayer2* shop = open();
    const Vec2 start(float(W / 2 + 200), 300);
    down(start);
    move(Vec2(start.x - 340, start.y)); // fighter 1, locked
    // The finger is still down here, so the current index and the opacities have to follow the
    // movement itself and not wait for the release.
    EXPECT_EQ(shop->getCurrent(), 1);
    EXPECT_EQ(shop->getFighter(0)->getOpacity(), 60);
    EXPECT_EQ(shop->getFighter(1)->getOpacity(), 60) << "a locked fighter keeps its dimmed look";
    move(start);
    EXPECT_EQ(shop->getFighter(0)->getOpacity(), 255);
    up(start);
}

TEST_F(WorkshopTest, OnlyADragLongerThan170PointsSnapsWithTheSwing) {
    PowerupLayer2* shop = open();
    // 170 points are enough to change the current fighter, as the cases above show, but not to
    // play the swing. The two limits differ exactly at this value.
    drag(-170);
    EXPECT_FALSE(played(SE_SWING));
    shop->stopMenu(0, false);
    wait(0.2f);
    drag(-171);
    EXPECT_TRUE(played(SE_SWING));
}

TEST_F(WorkshopTest, ATapInsideTheFrameSelectsABuiltFighter) {
    build(0);
    build(1);
    PowerupLayer2* shop = open();
    EXPECT_EQ(shop->getSelected(), 0);

    // The release ends a drag and not a tap, so the current fighter changes while the selected one
    // stays: the two are separate states.
    drag(-340); // to fighter 1, starting outside the frame: no selection
    EXPECT_EQ(shop->getCurrent(), 1);
    EXPECT_EQ(shop->getSelected(), 0);
    EXPECT_FALSE(played(SE_SELECT));

    wait(0.2f);
    const Vec2 inFrame(float(W / 2), float(H / 2 + 20));
    tap(inFrame);
    EXPECT_EQ(shop->getSelected(), 1);
    EXPECT_EQ(roster->getFighterID(), 1);
    EXPECT_TRUE(played(SE_SELECT));
    wait(0.5f);
    // The frame's x is measured along the strip, without the W / 2 offset, so fighter 1 is at 1 *
    // 340.
    EXPECT_FLOAT_EQ(shop->getSelectionFrame()->getPositionX(), 340);

    drag(-340); // fighter 2: unlocked, not built
    wait(0.2f);
    tap(inFrame);
    // A tap on an unbuilt fighter must change neither the screen's selection nor the ID kept in
    // the roster.
    EXPECT_EQ(shop->getSelected(), 1);
    EXPECT_EQ(roster->getFighterID(), 1);
}

TEST_F(WorkshopTest, TheStripShowsThePanelForBuiltAndTheMakeButtonForUnbuiltFighters) {
    build(0);
    PowerupLayer2* shop = open();
    EXPECT_TRUE(shop->getStatusPanel()->isVisible());
    EXPECT_FALSE(shop->getMakeButton()->isVisible());
    EXPECT_FLOAT_EQ(shop->getStatusPanel()->getPositionY(), 10);

    // The panel and the make button exclude each other, and a locked fighter shows neither. The
    // wait lets the shown one reach its resting height before the position is read.
    shop->stopMenu(1, false); // unlocked by fighter 0's build
    wait(0.3f);
    EXPECT_FALSE(shop->getStatusPanel()->isVisible());
    EXPECT_TRUE(shop->getMakeButton()->isVisible());
    EXPECT_FLOAT_EQ(shop->getMakeButton()->getPositionY(), 30);

    shop->stopMenu(2, false); // locked
    wait(0.3f);
    EXPECT_FALSE(shop->getStatusPanel()->isVisible());
    EXPECT_FALSE(shop->getMakeButton()->isVisible());
    // The lock is a tagged child of the fighter, so its absence is what marks an unlocked one on
    // the strip.
    ASSERT_NE(shop->getFighter(2)->getChildByTag(PowerupLayer2::kLockTag), nullptr);
    EXPECT_EQ(shop->getFighter(1)->getChildByTag(PowerupLayer2::kLockTag), nullptr);
}

TEST_F(WorkshopTest, TheBuildPopupMarksMissingMaterialsInRed) {
    struct Case {
        int owned;
        const char* text;
        eng::Color3B color;
    };
    // A material that is short reads as needed(owned), in red. Once the need is met, the owned
    // amount disappears and the need alone is left, in black.
    const Case cases[] = {{3, "5(3)", eng::Color3B(255, 0, 0)}, {5, "5", eng::Color3B(0, 0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        build(0);
        own(12, c.owned); // fighter 1's fourth material: 5 of item 12
        own(0, 20);
        PowerupLayer2* shop = open();
        shop->stopMenu(1, false);
        wait(0.3f);
        tap(makeButtonCentre());
        wait(0.2f);
        ASSERT_TRUE(shop->getBuildPopup()->isShow());
        EXPECT_TRUE(played(SE_DECIDE));
        EXPECT_EQ(shop->getMaterialLabel(3)->getString(), c.text);
        EXPECT_EQ(shop->getMaterialLabel(3)->getColor(), c.color);
        EXPECT_EQ(shop->getMaterialLabel(0)->getString(), "20");
        // Nothing of this material is owned, so it is short in both cases and keeps the build
        // button disabled along with the coins.
        EXPECT_EQ(shop->getMaterialLabel(1)->getString(), "15(0)");
        EXPECT_FALSE(shop->getBuildButton()->isEnabled()) << "6000 coins are missing";
        EXPECT_EQ(shop->getBuildButton()->getColor(), eng::Color3B(127, 127, 127));
        // The next case opens its own scene, so the director is cleared at the end of each pass.
        eng::Director::shared().reset();
    }
}

TEST_F(WorkshopTest, BuildingFighterZeroSpendsItsMaterialsAndOpensTheReveal) {
    game->setTutorialMode(Game2TutorialModeBuild);
    // The recipe takes 3 of each item. Item 1 is owned exactly and drops to 0, while the spare
    // piece of item 6 must be left over.
    own(1, 3);
    own(6, 4);
    PowerupLayer2* shop = open();
    eng::Node* arrow = shop->getChildByTag(Game2::kTutorialArrowTag);
    ASSERT_NE(arrow, nullptr);
    EXPECT_FLOAT_EQ(arrow->getPositionX(), float(W / 2 + 160));

    tap(makeButtonCentre());
    wait(0.2f);
    PopupLayer* popup = shop->getBuildPopup();
    ASSERT_TRUE(popup->isShow());
    EXPECT_FALSE(popup->isEnableClose()) << "the tutorial's popup stays open";
    // This recipe does not fill the four material slots, and the icons and labels of the unused
    // ones are hidden.
    EXPECT_FALSE(shop->getMaterialIcon(2)->isVisible());
    EXPECT_FALSE(shop->getMaterialLabel(3)->isVisible());
    EXPECT_EQ(shop->getMaterialLabel(0)->getString(), "3");
    EXPECT_TRUE(shop->getBuildButton()->isEnabled());
    // Comparing the pointers shows that the same arrow was reused and not a second one added under
    // the same tag.
    EXPECT_EQ(shop->getChildByTag(Game2::kTutorialArrowTag), arrow) << "one arrow, moved to the build button";
    EXPECT_FLOAT_EQ(arrow->getPositionX(), float(W / 2 + 30));

    wait(0.4f);
    tap(buildButtonCentre());
    FighterModel* fighter0 = roster->getFighterModel(0);
    EXPECT_TRUE(fighter0->isBuild());
    EXPECT_EQ(items->getNum(1), 0);
    EXPECT_EQ(items->getNum(6), 1);
    // Unlocking goes one step at a time: building fighter 0 opens fighter 1 but leaves fighter 2
    // locked.
    EXPECT_TRUE(roster->getFighterModel(1)->isUnlock());
    EXPECT_FALSE(roster->getFighterModel(2)->isUnlock());
    EXPECT_EQ(game->getTutorialMode(), Game2TutorialModeFight);
    EXPECT_EQ(shop->getSelected(), 0);
    EXPECT_EQ(roster->getFighterID(), 0);

    wait(1.7f);
    EXPECT_NE(runningLayer<FighterGetLayer>(), nullptr);
    // The shop is still read after the reveal has opened, so it must stay alive behind it.
    EXPECT_EQ(shop->getFighter(1)->getChildByTag(PowerupLayer2::kLockTag), nullptr) << "the lock shrank away";
}

TEST_F(WorkshopTest, ABuildWithoutTheMaterialsDoesNothing) {
    // Item 1 is one short of the 3 needed while item 6 is exactly enough, so a single missing
    // material has to stop the build.
    own(1, 2);
    own(6, 3);
    PowerupLayer2* shop = open();
    tap(makeButtonCentre());
    wait(0.4f);
    shop->buttonMakeYes(nullptr); // the button is disabled; the action refuses as well
    wait(0.4f);
    EXPECT_FALSE(roster->getFighterModel(0)->isBuild());
    // A refusal must come before any spending, or the player would lose materials without getting
    // a fighter.
    EXPECT_EQ(items->getNum(1), 2);
    EXPECT_TRUE(shop->getBuildPopup()->isShow());
    EXPECT_EQ(runningLayer<PowerupLayer2>(), shop);
}

TEST_F(WorkshopTest, TheLevelBarIsTheLevelsShareOf430) {
    build(0);
    build(1);
    // The saved fighter ID is set before the scene opens, because the strip starts at that
    // fighter.
    roster->setFighterID(1);
    roster->getFighterModel(1)->getStatus(FighterStatusHp)->setLevel(4);
    PowerupLayer2* shop = open();
    EXPECT_EQ(shop->getCurrent(), 1);
    EXPECT_FLOAT_EQ(shop->getLevelBar(0)->getContentSize().width, 86); // 4 * 430 / 20
    // Level 1 is 1 * 430 / 20 = 21.5, and the bar drops the fraction.
    EXPECT_FLOAT_EQ(shop->getLevelBar(1)->getContentSize().width, 21);
    EXPECT_EQ(shop->getLevelLabel(0)->getString(), "HP Lv.4");
    EXPECT_EQ(shop->getLevelLabel(1)->getString(), "ATK Lv.1");
}

TEST_F(WorkshopTest, LevellingUpSpendsCoinsUntilTheyRunShort) {
    build(0);
    // 1000 coins cover two steps, 350 + 500 = 850, and leave 150, which is too little for the
    // third.
    game->saveCoin(1000);
    PowerupLayer2* shop = open();
    FighterStatus* hp = roster->getFighterModel(0)->getStatus(FighterStatusHp);
    QSControlButton* button = shop->getPowerupButton(0);
    EXPECT_TRUE(button->isEnabled());

    tap(powerupCentre(0)); // 350 for level 1 -> 2
    EXPECT_EQ(hp->getLevel(), 2);
    EXPECT_EQ(game->getCoin(), 650);
    EXPECT_TRUE(played(SE_POWERUP));
    EXPECT_EQ(shop->getCoinLabel()->getNumber()->getString(), "650");

    wait(0.4f);
    tap(powerupCentre(0)); // 500 for 2 -> 3
    EXPECT_EQ(hp->getLevel(), 3);
    EXPECT_EQ(game->getCoin(), 150);
    EXPECT_FALSE(button->isEnabled()) << "750 for the next step";
    // This lighter grey means that coins are short; a status at its cap uses 127 instead.
    EXPECT_EQ(button->getColor(), eng::Color3B(200, 200, 200));

    wait(0.4f);
    // Called directly because a disabled button takes no tap: the handler has to check the price
    // again by itself.
    shop->buttonPowerup(button);
    EXPECT_EQ(hp->getLevel(), 3);
    EXPECT_EQ(game->getCoin(), 150);
    // The handler finds the status from the button it is given, so the other status must not move.
    EXPECT_EQ(roster->getFighterModel(0)->getStatus(FighterStatusAtk)->getLevel(), 1);
}

TEST_F(WorkshopTest, AtTheCapTheLevelUpButtonShowsMax) {
    build(0);
    // With this many coins, the cap is the one thing left that can disable the button.
    game->saveCoin(100000);
    roster->getFighterModel(0)->getStatus(FighterStatusAtk)->setLevel(10);
    PowerupLayer2* shop = open();
    EXPECT_FALSE(shop->getPowerupButton(1)->isEnabled());
    EXPECT_EQ(shop->getPowerupButton(1)->getColor(), eng::Color3B(127, 127, 127));
    EXPECT_TRUE(shop->getPowerupCost(1)->getMaxMark()->isVisible());
    // The cap belongs to each status: attack is full, yet HP can still be raised.
    EXPECT_TRUE(shop->getPowerupButton(0)->isEnabled());
    shop->buttonPowerup(shop->getPowerupButton(1));
    EXPECT_EQ(game->getCoin(), 100000);
}

TEST_F(WorkshopTest, OpeningAfterTheFirstFightEndsTheTutorial) {
    build(0);
    game->setTutorialMode(Game2TutorialModePowerup);
    ObjectList* objects = game->getObjectList();
    // Recycling leaves slot 0 waiting for its return. The check below makes sure of that, since
    // the refill on opening could not be seen otherwise.
    objects->recycleStamina(0);
    ASSERT_FALSE(objects->getStaminaModel(0)->isRevive());

    PowerupLayer2* shop = open();
    EXPECT_EQ(game->getTutorialMode(), Game2TutorialModeDone);
    EXPECT_TRUE(objects->getStaminaModel(0)->isRevive());
    eng::Node* arrow = shop->getChildByTag(Game2::kTutorialArrowTag);
    ASSERT_NE(arrow, nullptr);
    EXPECT_FLOAT_EQ(arrow->getPositionX(), float(W / 2 + 250));
    // The bob covers 30 points, so at whatever moment it is read the arrow lies between 190 and
    // 220.
    EXPECT_LE(arrow->getPositionY(), 220.f); // bobbing down from 220
    EXPECT_GE(arrow->getPositionY(), 190.f);
    EXPECT_GT(arrow->getScale(), 0.9f);
    wait(4.1f);
    EXPECT_FLOAT_EQ(arrow->getScale(), 0) << "the level-up hint spins away";
}

TEST_F(WorkshopTest, AfterTheFirstBuildTheArrowPointsAtTheBackButton) {
    build(0);
    game->setTutorialMode(Game2TutorialModeFight);
    PowerupLayer2* shop = open();
    auto* arrow = dynamic_cast<eng::Sprite*>(shop->getChildByTag(Game2::kTutorialArrowTag));
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->isFlipY());
    // The flipped arrow is anchored at its top edge and hangs below its point, whereas the usual
    // one is anchored at the bottom and stands above it.
    EXPECT_EQ(arrow->getAnchorPoint(), Vec2(0.5f, 1));
    EXPECT_FLOAT_EQ(arrow->getPositionX(), 50);
    // Unlike the level-up stage, this stage is not ended by opening the workshop.
    EXPECT_EQ(game->getTutorialMode(), Game2TutorialModeFight);
}

TEST_F(WorkshopTest, TheItemButtonPushesTheListAndBackReturns) {
    PowerupLayer2* shop = open();
    tap(Vec2(float(W - 60), 60));
    EXPECT_TRUE(played(SE_DECIDE));
    wait(0.4f);
    ASSERT_NE(runningLayer<ItemLayer2>(), nullptr);
    backKey();
    EXPECT_TRUE(played(SE_CANCEL));
    frame();
    // The same object is back, so the workshop was kept under the item list and not built again.
    EXPECT_EQ(runningLayer<PowerupLayer2>(), shop);
}

TEST_F(WorkshopTest, TheTutorialArrowIsOnePerNodeAndBobsWhereItWasMoved) {
    EXPECT_EQ(game->addTutorialArrow(nullptr, Vec2(1, 1)), nullptr);
    runScreen();
    eng::Node* node = eng::Node::create();
    eng::Director::shared().getRunningScene()->addChild(node);
    eng::Sprite* arrow = game->addTutorialArrow(node, Vec2(100, 100));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_EQ(arrow->getZOrder(), 10000);
    wait(0.25f); // half-way down its bob
    // Moved in mid-bob, when the arrow is about 15 points below its start. The old movement has to
    // be dropped, or that offset would carry over to the new point.
    EXPECT_EQ(game->addTutorialArrow(node, Vec2(300, 200)), arrow);
    EXPECT_EQ(node->getChildrenCount(), 1u);
    EXPECT_EQ(arrow->getPosition(), Vec2(300, 200));
    wait(0.5f);
    // Half a second goes 30 points down, 200 to 170, and the next half second back up. The
    // tolerance of 1 allows for the frame steps.
    EXPECT_NEAR(arrow->getPositionY(), 170, 1) << "the bob starts again from the new point";
    wait(0.5f);
    EXPECT_NEAR(arrow->getPositionY(), 200, 1);
    EXPECT_FLOAT_EQ(arrow->getPositionX(), 300);
}

TEST_F(WorkshopTest, BackReturnsToTheTitleWorld) {
    open();
    backKey();
    EXPECT_TRUE(played(SE_CANCEL));
    wait(0.9f);
    EXPECT_NE(runningLayer<TitleLayer2>(), nullptr);
}

TEST_F(WorkshopTest, TheAppsButtonOpensTheCatalogue) {
    open();
    tap(Vec2(60, 60));
    EXPECT_TRUE(played(SE_DECIDE));
    // The catalogue is opened through the host and not as a scene, and one tap must ask for it
    // exactly once.
    EXPECT_EQ(host.callsOf("OpenURL").size(), 1u);
}

} // namespace
