// The version-2 state: first-load set-up, unlocks, build prices, fighter stats, coins and high score.
#include "common/LocalizedText.h"
#include "model/Game2.h"

#include "RecordFixture.h"

#include <climits>

namespace {

// A second Game2 built inside a test and given loadData() plays the part of a restarted app. It
// shares nothing with the first one but the store, so whatever it reports must have been saved
// before.
class Game2Test : public RecordFixture {
protected:
    // A fresh installation as the model brings it up: defaults written, then a load.
    static void freshInstall(Game2& g) {
        // The load comes last because it runs the first-time set-up. The state the tests start
        // from, with fighter 0 unlocked and the set-up flag stored, is what it leaves behind.
        g.defaultData();
        g.loadData();
    }
};

TEST_F(Game2Test, FreshInstallation) {
    Game2 g;
    freshInstall(g);
    FighterList* list = g.getFighterList();
    // Fighter 0 is the start of the chain: unlocked but not yet built. Fighters 1 to 9 stay locked
    // until their predecessor is built and the unlocks are renewed.
    EXPECT_TRUE(list->getFighterModel(0)->isUnlock());
    EXPECT_FALSE(list->getFighterModel(0)->isBuild());
    for (int n = 1; n < 10; ++n) EXPECT_FALSE(list->getFighterModel(n)->isUnlock()) << n;
    EXPECT_EQ(g.getTutorialMode(), Game2TutorialModeBreak);
    EXPECT_TRUE(g.isTutorial());
    EXPECT_EQ(g.getCoin(), 0);
    EXPECT_EQ(g.getHighScore(), 0);
    EXPECT_TRUE(g.isCorrectAll());
    EXPECT_TRUE(g.isInitVersion2());
    // Reading the store directly, with false as the fallback, shows that the flag was written and
    // is not merely held in memory.
    EXPECT_TRUE(store().getBool(key("Game2.flagInitVersion2"), false));
    EXPECT_TRUE(store().getBool(key("FighterModel.fighter00.flagUnlock"), false));
    EXPECT_TRUE(g.getMining2()->isReady());
    EXPECT_EQ(g.getMining2()->getTimeStamp(), now());
    ObjectList* objects = g.getObjectList();
    for (int i = 0; i < 11; ++i) {
        EXPECT_TRUE(objects->getStaminaModel(i)->isUsed());
        EXPECT_TRUE(objects->getStaminaModel(i)->isRevive()) << "the world starts full";
    }
    EXPECT_FALSE(g.getCoinRobot()->isInit());
}

TEST_F(Game2Test, SetUpRunsOncePerInstallation) {
    {
        Game2 g;
        freshInstall(g);
        // Leaves a mark that set-up would wipe out. Set-up fills the world, so if the second load
        // ran it again, object 3 would be revived and this time, 500 s ahead, would be gone.
        g.getObjectList()->getStaminaModel(3)->setReviveTime(now() + 500);
    }
    Game2 restarted;
    restarted.loadData();
    EXPECT_EQ(restarted.getObjectList()->getStaminaModel(3)->getReviveTime(), now() + 500);
}

TEST_F(Game2Test, LoadUnlocksTheSuccessorOfEveryBuiltFighter) {
    {
        Game2 g;
        freshInstall(g);
        // Builds with no materials stocked and no coins in the purse, so the price check plays no
        // part here.
        g.getFighterList()->getFighterModel(0)->buildForce();
        EXPECT_FALSE(g.getFighterList()->getFighterModel(1)->isUnlock()) << "building alone unlocks nothing";
    }
    Game2 restarted;
    // Loading is what passes the unlock on. Fighter 0 is built, so fighter 1 opens; fighter 1 is
    // not built, so the chain stops there and 2 to 9 stay locked.
    restarted.loadData();
    FighterList* list = restarted.getFighterList();
    EXPECT_TRUE(list->getFighterModel(1)->isUnlock());
    for (int n = 2; n < 10; ++n) EXPECT_FALSE(list->getFighterModel(n)->isUnlock()) << n;
    // The last fighter has no successor, so renewing the unlocks must cope with the end of the
    // list. Fighter 2 stays locked because fighter 1 is unlocked but still not built.
    list->getFighterModel(9)->buildForce();
    list->renewUnlocks();
    EXPECT_FALSE(list->getFighterModel(2)->isUnlock());
}

TEST_F(Game2Test, BuildPriceOfFighterZero) {
    Game2 g;
    freshInstall(g);
    FighterModel* f = g.getFighterList()->getFighterModel(0);
    Item2* items = g.getItem2();
    // The price is three each of items 1 and 6, and both must be met: (3, 2) and (2, 3) fail while
    // exactly (3, 3) is enough. A fresh purse holds 0 coins, so this fighter costs none.
    const struct {
        int item1, item6;
        bool enabled;
    } cases[] = {{0, 0, false}, {3, 2, false}, {2, 3, false}, {3, 3, true}, {9, 9, true}};
    for (auto c : cases) {
        items->setNum(1, c.item1);
        items->setNum(6, c.item6);
        EXPECT_EQ(f->isEnableBuild(), c.enabled) << c.item1 << "," << c.item6;
    }
    // Fighter 0 needs only two materials. An unused slot has kind -1 and count 0, so code that
    // walks the slots must not take its kind for an item number.
    EXPECT_EQ(f->getMaterialInfo().itemKind[2], -1);
    EXPECT_EQ(f->getMaterialInfo().itemCount[3], 0);
}

TEST_F(Game2Test, BuildPriceOfFighterOne) {
    Game2 g;
    freshInstall(g);
    FighterModel* f = g.getFighterList()->getFighterModel(1);
    Item2* items = g.getItem2();
    const int kinds[4] = {0, 1, 7, 12};
    const int counts[4] = {20, 15, 10, 5};
    // Stocks exactly the price, less one in shortSlot. With shortSlot 2, item 7 gets 9 instead of
    // 10; -1 matches no slot, so every material is complete.
    auto stock = [&](int shortSlot, int coins) {
        for (int i = 0; i < 4; ++i) items->setNum(kinds[i], counts[i] - (i == shortSlot ? 1 : 0));
        g.getCoinVariable()->setValue(coins);
    };
    stock(-1, 6000);
    // Fighter 1 is still locked at this point, so being able to build depends on materials and
    // coins and not on the unlock.
    EXPECT_TRUE(f->isEnableBuild());
    stock(-1, 5999);
    EXPECT_FALSE(f->isEnableBuild());
    for (int s = 0; s < 4; ++s) {
        stock(s, 6000);
        EXPECT_FALSE(f->isEnableBuild()) << "one short of item " << kinds[s];
    }

    // Two spare of item 7 and 500 spare coins show that building subtracts the price (12 - 10 = 2,
    // 6500 - 6000 = 500) and does not simply empty the stock.
    stock(-1, 6500);
    items->setNum(7, 12);
    f->build();
    EXPECT_TRUE(f->isBuild());
    EXPECT_EQ(g.getCoin(), 500);
    EXPECT_EQ(items->getNum(0), 0);
    EXPECT_EQ(items->getNum(7), 2);
    EXPECT_EQ(items->getNum(12), 0);
    f->build();
    EXPECT_EQ(g.getCoin(), 500) << "a second build charges nothing";
    // Building does not open the next fighter by itself; the unlocks have to be renewed
    // afterwards.
    g.getFighterList()->renewUnlocks();
    EXPECT_TRUE(g.getFighterList()->getFighterModel(2)->isUnlock());
}

TEST_F(Game2Test, FighterZeroStatsAndLevelCosts) {
    Game2 g;
    freshInstall(g);
    FighterModel* f = g.getFighterList()->getFighterModel(0);
    FighterStatus* hp = f->getStatus(FighterStatusHp);
    FighterStatus* atk = f->getStatus(FighterStatusAtk);
    EXPECT_EQ(hp->getName(), "fighter00.hp");
    // A level adds 0.6 of the base divided by the level cap. The odd digits come from 0.6 held as
    // a float, 0.60000002384...: 1000 * 0.6f / 10 gives 60.0000023..., and a base of 100 gives
    // 6.00000023...
    EXPECT_DOUBLE_EQ(hp->getValuePerLevel(), 60.00000238418579);
    EXPECT_DOUBLE_EQ(atk->getValuePerLevel(), 6.000000238418579);
    // Level 1 already counts one step: 1000 + 60. At the cap of 10 the same sum gives 1000 + 600.
    EXPECT_DOUBLE_EQ(hp->getValue(), 1060.0000023841858);
    EXPECT_EQ(hp->getNextExp(), 350);
    for (int level = 1; level < 9; ++level) EXPECT_TRUE(hp->incLevel());
    EXPECT_EQ(hp->getLevel(), 9);
    EXPECT_EQ(hp->getNextExp(), 4350);
    EXPECT_TRUE(hp->incLevel());
    EXPECT_EQ(hp->getLevel(), 10);
    // At the cap the next cost is 0, so a cost of 0 means no further level and not a free one;
    // incLevel() then returns false.
    EXPECT_EQ(hp->getNextExp(), 0);
    EXPECT_FALSE(hp->incLevel());
    EXPECT_DOUBLE_EQ(hp->getValue(), 1600.0000238418579);
    EXPECT_EQ(atk->getLevel(), 1);
    EXPECT_EQ(store().getInt(key("Level.fighter00.hp.level"), 0), 10);

    Game2 restarted;
    restarted.loadData();
    EXPECT_DOUBLE_EQ(restarted.getFighterList()->getFighterModel(0)->getStatus(FighterStatusHp)->getValue(),
                     1600.0000238418579);
}

TEST_F(Game2Test, EveryFighterReachesOnePointSixTimesItsBaseAtTheCap) {
    Game2 g;
    for (int n = 0; n < 10; ++n) {
        FighterModel* f = g.getFighterList()->getFighterModel(n);
        EXPECT_EQ(f->getName(), FighterModel::nameFor(n));
        for (FighterStatusType type : {FighterStatusHp, FighterStatusAtk}) {
            FighterStatus* s = f->getStatus(type);
            s->setLevel(s->getLevelMax());
            // The float step puts the ratio about 2.4e-8 above 1.6, well within the tolerance.
            EXPECT_NEAR(s->getValue() / s->getBase(), 1.6, 1e-6) << n;
        }
    }
    // Caps differ, 10 for fighter 0 and 30 for fighter 9, yet the ratio is the same because the
    // step shrinks as the cap grows.
    EXPECT_EQ(g.getFighterList()->getFighterModel(9)->getStatus(FighterStatusHp)->getLevelMax(), 30);
    // A number outside 0 to 9 gives the nearest end of the list and never null.
    EXPECT_EQ(g.getFighterList()->getFighterModel(-3), g.getFighterList()->getFighterModel(0));
    EXPECT_EQ(g.getFighterList()->getFighterModel(10), g.getFighterList()->getFighterModel(9));
}

TEST_F(Game2Test, SelectedFighterIsClampedAndStored) {
    Game2 g;
    freshInstall(g);
    FighterList* list = g.getFighterList();
    const struct { int set, got; } cases[] = {{3, 3}, {-1, 0}, {12, 9}, {9, 9}};
    for (auto c : cases) {
        list->setFighterID(c.set);
        EXPECT_EQ(list->getFighterID(), c.got);
        // The clamped number is what gets stored, so 12 is saved as 9. The fallback of -1 cannot
        // be mistaken for a valid fighter.
        EXPECT_EQ(store().getInt(key("FighterList.fighterID"), -1), c.got);
    }
    EXPECT_EQ(list->validationFighterID(-7), 0);
}

TEST_F(Game2Test, CoinsAndHighScore) {
    Game2 g;
    freshInstall(g);
    g.saveCoin(100);
    // A purchase beyond the balance is refused whole and leaves the coins as they were.
    EXPECT_FALSE(g.useCoin(101));
    EXPECT_EQ(g.getCoin(), 100);
    EXPECT_TRUE(g.useCoin(100));
    EXPECT_EQ(g.getCoin(), 0);
    EXPECT_EQ(store().getInt(key("Game2.Variable.coin.value"), -1), 0);
    g.saveCoin(INT_MAX);
    g.saveCoin(10);
    EXPECT_EQ(g.getCoin(), INT_MAX) << "coins saturate instead of wrapping negative";
    EXPECT_TRUE(g.isCorrectAll());

    EXPECT_TRUE(g.registHighScore(40));
    // Only a strictly higher score counts as a new record; an equal one returns false.
    EXPECT_FALSE(g.registHighScore(40));
    EXPECT_FALSE(g.registHighScore(39));
    EXPECT_EQ(g.getHighScore(), 40);
    EXPECT_EQ(store().getInt(key("Game2.Variable.highscore.value"), 0), 40);

    // Changes the score in the store without going through its variable. The load still takes 5000
    // as it stands, and only isCorrectAll() reports the mismatch.
    store().setInt(key("Game2.Variable.highscore.value"), 5000);
    Game2 restarted;
    restarted.loadData();
    EXPECT_EQ(restarted.getHighScore(), 5000);
    EXPECT_FALSE(restarted.isCorrectAll());
}

TEST_F(Game2Test, TutorialPlayCountAndReviewFlags) {
    {
        Game2 g;
        freshInstall(g);
        g.setTutorialMode(Game2TutorialModeDone);
        EXPECT_FALSE(g.isTutorial());
        EXPECT_TRUE(g.isTutorialMode(Game2TutorialModeDone));
        g.incPlayCount();
        g.incPlayCount();
        g.doReviewTresure();
    }
    Game2 g;
    g.loadData();
    EXPECT_EQ(g.getTutorialMode(), Game2TutorialModeDone);
    EXPECT_EQ(g.getPlayCount(), 2);
    EXPECT_TRUE(g.isReviewTresure());
    // The treasure review and the general review have separate flags, so setting one leaves the
    // other alone.
    EXPECT_FALSE(g.isReview());
}

TEST_F(Game2Test, MaterialsWrittenOnBackgroundWhileBatched) {
    {
        Game2 g;
        freshInstall(g);
        // With autosave off, plus() changes memory only. pauseBackground() must write the batch,
        // count and have flag alike, or the items would be lost if the app ended in the
        // background.
        g.getItem2()->getSaveGroup().setAutosave(false);
        g.getItem2()->plus(5, 9);
        EXPECT_EQ(store().getInt(key("Collection.Item.num.5"), 0), 0);
        g.pauseBackground();
        EXPECT_EQ(store().getInt(key("Collection.Item.num.5"), 0), 9);
        EXPECT_TRUE(store().getBool(key("Collection.Item.have.5"), false));
    }
    Game2 g;
    g.loadData();
    EXPECT_EQ(g.getItem2()->getNum(5), 9);
}

TEST_F(Game2Test, ItemNamesAndIcons) {
    Item2 items;
    EXPECT_EQ(items.getKindMax(), 24);
    EXPECT_EQ(items.getHaveMax(), 999);
    EXPECT_EQ(items.getName(5), "item2_name_05");
    // Kinds run from 0 to 23, so 24 and -1 are both outside and give empty text.
    EXPECT_EQ(items.getName(24), "");
    EXPECT_EQ(items.getFilename(7), "item_icon07");
    EXPECT_EQ(items.getFilename(23), "item_icon23");
    EXPECT_EQ(items.getFilename(-1), "");
}

TEST_F(Game2Test, ForegroundCatchesTheCoinRobotUp) {
    Game2 g;
    freshInstall(g);
    // A fresh robot is not initialised, so it is started here before any time passes.
    g.getCoinRobot()->refreshAndInit();
    advance(30);
    g.resumeForeground();
    // 1800 * 0.28348 is 510.264, and the pool reports whole coins only.
    EXPECT_EQ(g.getCoinRobot()->getPool(), 510); // 1800 ticks * 0.28348
    g.getCoinRobot()->savePoolCoin();
    EXPECT_EQ(g.getCoin(), 510);
}

} // namespace
