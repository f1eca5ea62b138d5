// The hub world's timed records: object slots and their refill, the mining site, and the coin robot.
#include "common/LocalizedText.h"
#include "model/CoinRobot.h"
#include "model/CoinWallet.h"
#include "model/Mining2.h"
#include "model/ObjectList.h"

#include "RecordFixture.h"

#include <set>
#include <utility>

namespace {

class ObjectListTest : public RecordFixture {
protected:
    // A slot stores an object ID and no type, so the type is looked up in the catalogue.
    static ObjectType typeOf(ObjectStamina* s) { return ObjectList::getObjectInfo(s->getObjectID()).type; }
};

TEST_F(ObjectListTest, CatalogueAndClamps) {
    ObjectList list;
    EXPECT_EQ(list.getStaminaMax(), 11);
    // Slot numbers outside 0 to 10 go to the nearest end and do not fail. Object IDs are held to 0
    // to 13 in the same way, so 20 becomes 13.
    EXPECT_EQ(list.getStaminaModel(-5), list.getStaminaModel(0));
    EXPECT_EQ(list.getStaminaModel(99), list.getStaminaModel(10));
    EXPECT_EQ(list.getStaminaModel(10)->getName(), "stamina10");
    EXPECT_EQ(ObjectList::validationObjectID(-1), 0);
    EXPECT_EQ(ObjectList::validationObjectID(20), 13);
    const ObjectInfo& rock6 = ObjectList::getObjectInfo(7);
    EXPECT_STREQ(rock6.frameName, "object_rock6");
    EXPECT_FLOAT_EQ(rock6.breakTime, 2.8f);
    EXPECT_EQ(rock6.drops[1].kind, 11);
    EXPECT_STREQ(ObjectList::getObjectInfo(20).frameName, "object_tree5");
    // The three lists together cover the IDs 0 to 13 with no gap and no overlap.
    EXPECT_EQ(list.getObjectIDs(ObjectTypeFighter), std::vector<int>({0}));
    EXPECT_EQ(list.getObjectIDs(ObjectTypeRock), std::vector<int>({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(list.getObjectIDs(ObjectTypeTree), std::vector<int>({8, 9, 10, 11, 12, 13}));
}

TEST_F(ObjectListTest, FirstFillGivesEachClassConsecutiveReviveTimes) {
    ObjectList list;
    const int start = now();
    list.resetAllStamina();
    // Indexed directly by ObjectType, so the three types must keep the values 0 to 2.
    int counts[3] = {0, 0, 0};
    int fighters = 0, others = 0;
    std::set<std::pair<int, int>> cells;
    for (int i = 0; i < 11; ++i) {
        ObjectStamina* s = list.getStaminaModel(i);
        const ObjectType type = typeOf(s);
        ++counts[type];
        // There are two queues: fighters have their own, while rocks and trees share one. The
        // three fighters return at start + 1 to start + 3 and the eight others at start + 1 to
        // start + 8.
        const int k = type == ObjectTypeFighter ? ++fighters : ++others;
        EXPECT_EQ(s->getReviveTime(), start + k) << "slot " << i;
        EXPECT_FALSE(s->isRevive());
        EXPECT_GE(s->getPutX(), 0);
        EXPECT_LT(s->getPutX(), 6);
        EXPECT_GE(s->getPutY(), 0);
        EXPECT_LT(s->getPutY(), 4);
        cells.insert({s->getPutX(), s->getPutY()});
    }
    EXPECT_EQ(counts[ObjectTypeFighter], 3);
    EXPECT_EQ(counts[ObjectTypeRock], 4);
    EXPECT_EQ(counts[ObjectTypeTree], 4);
    // Eleven different cells out of 6 * 4 = 24, so no two objects share a place.
    EXPECT_EQ(cells.size(), 11u);

    list.recoveryAllStamina();
    for (int i = 0; i < 11; ++i) {
        // Recovery writes a fixed early time and not the current one; it counts as past, so the
        // slot is back at once.
        EXPECT_EQ(list.getStaminaModel(i)->getReviveTime(), 100);
        EXPECT_TRUE(list.getStaminaModel(i)->isRevive());
    }
}

TEST_F(ObjectListTest, RecyclingOnAFullFieldKeepsTheFreedType) {
    ObjectList list;
    list.resetAllStamina();
    list.recoveryAllStamina();
    const int start = now();
    // These counters run on through all the rounds. The clock stands still, so each queue keeps
    // growing: after three rounds the last rock or tree returns at start + 24.
    int fighters = 0, others = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 11; ++i) {
            ObjectStamina* s = list.getStaminaModel(i);
            const ObjectType before = typeOf(s);
            list.recycleStamina(i);
            // The other ten slots still hold their share of 3 fighters, 4 rocks and 4 trees, so
            // the freed type is the one that is missing.
            EXPECT_EQ(typeOf(s), before) << "slot " << i;
            // Broken objects of a class come back one second apart, in breaking order.
            const int k = before == ObjectTypeFighter ? ++fighters : ++others;
            EXPECT_EQ(s->getReviveTime(), start + k);
            // The new cell must differ from those of the other ten slots.
            for (int j = 0; j < 11; ++j) {
                if (j == i) continue;
                ObjectStamina* o = list.getStaminaModel(j);
                EXPECT_FALSE(o->getPutX() == s->getPutX() && o->getPutY() == s->getPutY());
            }
        }
    }
}

TEST_F(ObjectListTest, ReviveWaitsForTheLatestOfItsClassOrNow) {
    ObjectList list;
    list.resetAllStamina();
    list.recoveryAllStamina();
    // Break every rock and tree, then let time pass beyond their return: the next one comes
    // back one second after now, not after the old queue.
    int slot = -1;
    for (int i = 0; i < 11; ++i) {
        if (typeOf(list.getStaminaModel(i)) != ObjectTypeFighter) {
            list.recycleStamina(i);
            slot = i;
        }
    }
    // The eight broken objects were due within 8 seconds, so after 100 the queue lies wholly in
    // the past and now is the later of the two.
    advance(100);
    list.recycleStamina(slot);
    EXPECT_EQ(list.getStaminaModel(slot)->getReviveTime(), now() + 1);
}

TEST_F(ObjectListTest, SlotsPersist) {
    {
        ObjectList list;
        list.resetAllStamina();
        // No save call follows, so the new position must have reached the store by the time this
        // list is gone. (5, 3) is the last cell of the grid.
        list.getStaminaModel(4)->setPutPos(5, 3);
    }
    EXPECT_EQ(store().getInt(key("ObjectStamina.stamina4.putX"), 0), 5);
    EXPECT_EQ(store().getInt(key("ObjectStamina.stamina4.putY"), 0), 3);
    ObjectList a;
    a.loadData();
    EXPECT_EQ(a.getStaminaModel(4)->getPutX(), 5);
    EXPECT_EQ(a.getStaminaModel(4)->getPutY(), 3);
    for (int i = 0; i < 11; ++i) EXPECT_TRUE(a.getStaminaModel(i)->isUsed());
    a.defaultData();
    // The fallback of -1 tells a stored 0 from a missing key: resetting writes the default and
    // does not just clear memory.
    EXPECT_EQ(store().getInt(key("ObjectStamina.stamina4.reviveTime"), -1), 0);
    EXPECT_FALSE(a.getStaminaModel(4)->isUsed());
}

class Mining2Test : public RecordFixture {
protected:
    // A fresh site, loaded, dug and drilled with the given rank.
    void drill(Mining2& m, Mining2TresureRank rank) {
        m.digStart();
        m.putDrill(rank);
        // A failed ASSERT in a helper leaves the helper but not the test that called it.
        ASSERT_TRUE(m.isDrill());
    }
};

TEST_F(Mining2Test, FreshSiteIsReadyAndStartsItsClockAtLoad) {
    Mining2 m;
    EXPECT_TRUE(m.isReady());
    m.loadData();
    // The first load stamps the current time and stores it at once, so a restart does not move it.
    EXPECT_EQ(m.getTimeStamp(), now());
    EXPECT_EQ(store().getInt(key("Mining2.timeStamp"), 0), now());
    EXPECT_EQ(m.getRemainAppearTime(), 0);
    EXPECT_EQ(m.getRemainDisappearTime(), 0);
}

TEST_F(Mining2Test, TimedEdgesOfTheStateMachine) {
    Mining2 m;
    m.loadData();
    // The drill is refused before digging, and the refusal must not raise the rank count either.
    m.putDrill(Mining2TresureRankS);
    EXPECT_TRUE(m.isReady()) << "no drill outside digging";
    EXPECT_EQ(m.getRankS_count(), 0);

    m.digStart();
    EXPECT_EQ(m.getMainState(), 2);
    EXPECT_TRUE(m.isWait());
    advance(3599);
    // Time alone changes nothing here: the state moves on when renewState compares the clock with
    // the stamp. At 3599 seconds it stays, at 3600 it changes.
    m.renewState();
    EXPECT_EQ(m.getMainState(), 2);
    advance(1);
    m.renewState();
    EXPECT_TRUE(m.isReady()) << "an abandoned dig ends after an hour";

    drill(m, Mining2TresureRankS);
    EXPECT_EQ(m.getRankS_count(), 1);
    EXPECT_TRUE(m.isRankS());
    EXPECT_EQ(m.getRemainAppearTime(), 3600);
    EXPECT_EQ(m.getRemainDisappearTime(), 86400);
    // Digging again while the drill runs is ignored, so the hour already under way is not
    // restarted.
    m.digStart();
    EXPECT_TRUE(m.isDrill());
    advance(3599);
    m.renewState();
    EXPECT_TRUE(m.isDrill());
    EXPECT_EQ(m.getRemainAppearTime(), 1);
    advance(1);
    m.renewState();
    EXPECT_TRUE(m.isAppear());
    EXPECT_EQ(m.getRemainAppearTime(), 0);
    // Both times count from the moment the drill was put in, so the day is already one hour
    // shorter: 82800 seconds are left.
    EXPECT_EQ(m.getRemainDisappearTime(), 86400 - 3600);

    m.openTresure();
    // State 0 is the pause after opening. It lasts 5 seconds, and not until then is the site ready
    // again.
    EXPECT_EQ(m.getMainState(), 0);
    EXPECT_EQ(m.getOpenCount(), 1);
    advance(4);
    m.renewState();
    EXPECT_EQ(m.getMainState(), 0);
    advance(1);
    m.renewState();
    EXPECT_TRUE(m.isReady());

    // A second object reads what the first one stored: the state and both counters must survive a
    // restart.
    Mining2 restarted;
    restarted.loadData();
    EXPECT_TRUE(restarted.isReady());
    EXPECT_EQ(restarted.getOpenCount(), 1);
    EXPECT_EQ(restarted.getRankS_count(), 1);
}

TEST_F(Mining2Test, WaitReadyFromAnyStateAndFutureTimeStamps) {
    Mining2 m;
    m.loadData();
    drill(m, Mining2TresureRankB);
    m.waitReady();
    EXPECT_EQ(m.getMainState(), 0);
    // A clock set back: the wait cannot end before its time is reached again.
    store().setInt(key("Mining2.timeStamp"), now() + 100);
    // State 3 is the running drill. With its stamp 100 seconds ahead, the remaining time is 3600 +
    // 100 = 3700.
    store().setInt(key("Mining2.mainState"), 3);
    m.loadData();
    EXPECT_EQ(m.getRemainAppearTime(), 3700);
    m.renewState();
    EXPECT_TRUE(m.isDrill());
}

TEST_F(Mining2Test, TreasureOfRankFIsEachBaseKindOrOneOff) {
    const int bases[8] = {6, 7, 8, 9, 10, 12, 13, 14};
    std::set<int> seenOffsets[8];
    Mining2 m;
    m.loadData();
    for (int round = 0; round < 60; ++round) {
        // The first round finds the site ready; each later one has to sit out the 5-second pause
        // left by the last opening.
        if (round > 0) {
            advance(5);
            m.renewState();
        }
        drill(m, Mining2TresureRankF);
        const std::vector<int> kinds = m.openTresure();
        ASSERT_EQ(kinds.size(), 8u);
        for (int k = 0; k < 8; ++k) {
            EXPECT_GE(kinds[k], bases[k] - 1);
            EXPECT_LE(kinds[k], bases[k] + 1);
            seenOffsets[k].insert(kinds[k] - bases[k]);
        }
    }
    // If the three offsets are equally likely, the chance that 60 rounds miss one anywhere is
    // below one in a billion.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(seenOffsets[k].size(), 3u) << "all three choices occur for kind " << k;
}

TEST_F(Mining2Test, TopKindStaysWithinTheItemKinds) {
    int top = 0, below = 0;
    Mining2 m;
    m.loadData();
    for (int round = 0; round < 3000; ++round) {
        m.waitReady();
        advance(5);
        m.renewState();
        drill(m, Mining2TresureRankS);
        const int last = m.openTresure()[7]; // base kind 23
        // The offset +1 would give 24, which is held at 23. So 23 comes from two offsets and 22
        // from one.
        ASSERT_TRUE(last == 22 || last == 23) << last;
        (last == 23 ? top : below)++;
    }
    // 23 is chosen for two of the three draws.
    EXPECT_GT(top, 1800);
    EXPECT_LT(top, 2200);
    EXPECT_EQ(top + below, 3000);
}

TEST_F(Mining2Test, RankTexts) {
    Mining2 m;
    m.loadData();
    drill(m, Mining2TresureRankF);
    EXPECT_EQ(m.getRankChar(), "F");
    EXPECT_EQ(m.getRankText(), "mine_rankF"); // no text file: the key stands in
    // The stars follow the rank on a second line, from one for F up to seven for S.
    EXPECT_EQ(m.getRankTextWithStars(), "mine_rankF\n\u2605");
    m.waitReady();
    advance(5);
    m.renewState();
    drill(m, Mining2TresureRankS);
    EXPECT_EQ(m.getRankChar(), "S");
    EXPECT_EQ(m.getRankTextWithStars(), "mine_rankS\n\u2605\u2605\u2605\u2605\u2605\u2605\u2605");
}

// A purse standing in for the version-2 coins.
struct FakeWallet : CoinWallet {
    int coins = 0;
    int getCoin() const override { return coins; }
    // Adds to the balance and does not replace it, in spite of its name.
    void saveCoin(int n) override { coins += n; }
    bool useCoin(int n) override {
        // Spending the exact balance is allowed and leaves 0; a larger sum is refused and changes
        // nothing.
        if (coins - n < 0) return false;
        coins -= n;
        return true;
    }
};

class CoinRobotTest : public RecordFixture {
protected:
    // The robots pay into this very object, so it must outlive them; as a fixture member it does,
    // and each test starts with an empty one.
    FakeWallet wallet;
};

TEST_F(CoinRobotTest, LevelOneRobotFillsToItsCapInAMinute) {
    CoinRobot robot(wallet);
    robot.loadData();
    // Loading alone does not start the robot; refreshAndInit sets the stamp from which coins are
    // counted.
    EXPECT_FALSE(robot.isInit());
    EXPECT_EQ(robot.getPoolMax(), 1000);
    robot.refreshAndInit();
    EXPECT_TRUE(robot.isInit());
    EXPECT_EQ(store().getInt(key("CoinRobot.timeStamp"), 0), now());
    EXPECT_NEAR(robot.getRate(), 0.28348, 1e-6);
    EXPECT_EQ(robot.getPool(), 0);

    advance(10);
    robot.refresh();
    EXPECT_EQ(robot.getPool(), 170); // 600 ticks * 0.28348
    // After 60 seconds, 3600 ticks * 0.28348 would be about 1020, which the cap cuts to 1000.
    advance(50);
    robot.refresh();
    EXPECT_EQ(robot.getPool(), 1000);
    EXPECT_TRUE(robot.isPoolMax());

    EXPECT_EQ(robot.savePoolCoin(), 1000);
    EXPECT_EQ(wallet.coins, 1000);
    EXPECT_EQ(robot.getPool(), 0);
    // Paying out moves the stamp to now, or the next refresh would pay the same minute twice.
    EXPECT_EQ(robot.getTimeStamp(), now());
    robot.refresh();
    EXPECT_EQ(robot.getPool(), 0);
}

TEST_F(CoinRobotTest, UpdatePoolTicksAndCaps) {
    CoinRobot robot(wallet);
    robot.refreshAndInit();
    // The argument is in ticks, not seconds: 60 * 0.28348 = 17.0, which gives 17 whole coins.
    robot.updatePool(60.0f);
    EXPECT_EQ(robot.getPool(), 17);
    robot.updatePool(1.0e6f);
    EXPECT_EQ(robot.getPool(), 1000);
    robot.updatePool(60.0f);
    EXPECT_EQ(robot.getPool(), 1000);
}

TEST_F(CoinRobotTest, CartLevelSetsRateCapAndPrice) {
    CoinRobot robot(wallet);
    robot.refreshAndInit();
    EXPECT_EQ(robot.getExpRemain(), 3010);
    robot.levelUp();
    EXPECT_EQ(robot.getLevel()->getLevel(), 2);
    // The cap is 1000 coins for each level, so level 2 holds 2000 and level 100 holds 100000.
    EXPECT_EQ(robot.getPoolMax(), 2000);
    EXPECT_EQ(robot.getExpRemain(), 3040);
    robot.getLevel()->setLevel(100);
    robot.refresh();
    EXPECT_FLOAT_EQ(robot.getLevelScale(), 1.0f);
    EXPECT_NEAR(robot.getRate(), 0.925, 1e-6);
    EXPECT_EQ(robot.getPoolMax(), 100000);
    // At level 100 there is nothing further to buy, so the remaining price is 0.
    EXPECT_EQ(robot.getExpRemain(), 0);

    CoinRobot restarted(wallet);
    restarted.loadData();
    // The level was set without a save call, yet the second robot must load it.
    EXPECT_EQ(restarted.getLevel()->getLevel(), 100);
    EXPECT_TRUE(restarted.isInit());
}

TEST_F(CoinRobotTest, NoCoinsBeforeStartOrFromAClockSetBack) {
    CoinRobot robot(wallet);
    robot.loadData();
    advance(3600);
    robot.refresh();
    EXPECT_EQ(robot.getPool(), 0) << "a robot that never started has collected nothing";
    EXPECT_FALSE(robot.isInit());

    // The stamp lies 10 minutes ahead. The negative span has to count as no time, or the pool
    // would go below 0 and the payout would take coins away.
    store().setInt(key("CoinRobot.timeStamp"), now() + 600);
    robot.loadData();
    robot.refresh();
    EXPECT_EQ(robot.getPool(), 0);
    EXPECT_EQ(robot.savePoolCoin(), 0);
    EXPECT_EQ(wallet.coins, 0);
}

} // namespace
