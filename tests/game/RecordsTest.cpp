// The progress records: guarded integer, level curve, hero stats, collections and achievements.
#include "model/Achievement.h"
#include "model/Collection.h"
#include "model/Level.h"
#include "model/Status.h"
#include "model/Variable.h"

#include "RecordFixture.h"

#include <vector>

namespace {

class VariableTest : public RecordFixture {
protected:
    const std::string prefix = key("Game2");
    // Both keys contain the variable's name, so they fit only a Variable built with this prefix
    // and the name "coin". The value and its check are stored side by side as two integers.
    const std::string valueKey = key("Game2.Variable.coin.value");
    const std::string checkKey = key("Game2.Variable.coin.tmp");
};

TEST_F(VariableTest, FreshValueIsCorrectAndKeepsItsCheckThroughChanges) {
    {
        Variable v(prefix, "coin", 0);
        v.defaultData();
        EXPECT_TRUE(v.isCorrect());
        // The check is the CRC-32 of the value, stored as a signed int. The fallback of 1 makes a
        // check that was not written fail here instead of passing as a default.
        EXPECT_EQ(store().getInt(checkKey, 1), static_cast<int>(GameUtility::crc32OfInt(0)));
        v.setValue(1234);
        EXPECT_TRUE(v.isCorrect());
    }
    // The first object is gone, so 1234 and a matching check can only come from the store:
    // setValue has to write both.
    Variable restarted(prefix, "coin", 0);
    restarted.loadData();
    EXPECT_EQ(restarted.getValue(), 1234);
    EXPECT_TRUE(restarted.isCorrect());
}

TEST_F(VariableTest, NonZeroDefaultCarriesItsOwnCheck) {
    // No defaultData call comes first: the constructor alone must leave 777 consistent with its
    // check, and loading without an earlier setValue must not count as an edit.
    Variable v(prefix, "coin", 777);
    EXPECT_EQ(v.getValue(), 777);
    EXPECT_TRUE(v.isCorrect());
    v.loadData();
    EXPECT_TRUE(v.isCorrect());
}

TEST_F(VariableTest, EditedStoredValueStaysIncorrectForever) {
    {
        Variable v(prefix, "coin", 0);
        v.defaultData();
        v.setValue(100);
    }
    // Only the value changes; the check still belongs to 100, and that mismatch is what loadData
    // detects.
    store().setInt(valueKey, 999999); // edited outside the game
    {
        Variable v(prefix, "coin", 0);
        v.loadData();
        EXPECT_EQ(v.getValue(), 999999) << "an incorrect value still reads as stored";
        EXPECT_FALSE(v.isCorrect());
        // Writing a new value must not produce a fresh matching check, or one ordinary change
        // would hide the edit. The value itself is still updated.
        v.setValue(5);
        EXPECT_EQ(v.getValue(), 5);
        EXPECT_FALSE(v.isCorrect());
    }
    // A third object reads 5 from the store and is still incorrect, so the mark outlives the
    // object that found the mismatch.
    Variable v(prefix, "coin", 0);
    v.loadData();
    EXPECT_EQ(v.getValue(), 5);
    EXPECT_FALSE(v.isCorrect());
}

TEST_F(VariableTest, EditedCheckIsDetectedToo) {
    // The reverse case: no value has been written, so the default 0 is held against a check that
    // does not belong to it. Setting 0 again does not repair it.
    store().setInt(checkKey, 12345);
    Variable v(prefix, "coin", 0);
    v.loadData();
    EXPECT_FALSE(v.isCorrect());
    v.setValue(0);
    EXPECT_FALSE(v.isCorrect());
}

class LevelTest : public RecordFixture {};

TEST_F(LevelTest, HeroCurveThresholds) {
    Level hero("hero.0", 1, 99, 50, 90.0f);
    // The totals follow 90 * k * k + 50, the last two constructor arguments: k = 2 gives 360 + 50
    // = 410. threshold(k) is the total experience at which level k is left.
    const struct { int k, t; } cases[] = {{1, 140}, {2, 410}, {3, 860}, {10, 9050}, {11, 10940}, {98, 864410}};
    for (auto c : cases) EXPECT_EQ(hero.threshold(c.k), c.t) << c.k;
    EXPECT_EQ(hero.getNextExpByDiff(), 140);
    // Level 1 starts from 0, not from the 50 the formula would give for k = 0.
    EXPECT_EQ(hero.getPrevExp(), 0);
    // Setting a level also moves the experience to that level's start, 140. The distance to the
    // next one is then 410 - 140 = 270, with nothing of it gained yet.
    hero.setLevel(2);
    EXPECT_EQ(hero.getExp(), 140);
    EXPECT_EQ(hero.getNextExpByDiff(), 270);
    EXPECT_EQ(hero.getNowExpByDiff(), 0);
    EXPECT_EQ(hero.getRemainExp(), 270);
}

// Reaching a threshold exactly is enough, and one grant can pass several: 10000 lies between
// threshold(10) = 9050 and threshold(11) = 10940, so level 1 becomes 11 with a gain of 10. The
// largest grant stops at level 99 but keeps its full experience.
TEST_F(LevelTest, AddExpGainsEveryThresholdReached) {
    const struct {
        std::vector<int> grants;
        int level;
        int exp;
        int lastGain;
    } cases[] = {
        {{139}, 1, 139, 0},      {{139, 1}, 2, 140, 1}, {{10000}, 11, 10000, 10},
        {{140, 270}, 3, 410, 1}, {{0}, 1, 0, 0},        {{2000000000}, 99, 2000000000, 98},
    };
    for (const auto& c : cases) {
        Level hero("hero.0", 1, 99, 50, 90.0f);
        // Starts at -1, which is no valid gain, and ends as the result of the last grant only:
        // {140, 270} gains two levels in total but reports 1.
        int gain = -1;
        for (int g : c.grants) gain = hero.addExp(g);
        EXPECT_EQ(hero.getLevel(), c.level);
        EXPECT_EQ(hero.getExp(), c.exp);
        EXPECT_EQ(gain, c.lastGain);
    }
}

TEST_F(LevelTest, LevelAndExperienceAreStoredAndReloaded) {
    {
        Level hero("hero.0", 1, 99, 50, 90.0f);
        hero.addExp(10000);
    }
    EXPECT_EQ(store().getInt(key("Level.hero.0.level"), 0), 11);
    EXPECT_EQ(store().getInt(key("Level.hero.0.exp"), 0), 10000);
    Level hero("hero.0", 1, 99, 50, 90.0f);
    hero.loadData();
    EXPECT_EQ(hero.getLevel(), 11);
    EXPECT_EQ(hero.getNowExpByDiff(), 10000 - 9050);
}

TEST_F(LevelTest, MaximumLevelStopsEverything) {
    Level hero("hero.0", 1, 99, 50, 90.0f);
    // 500 is cut to 99, and the experience becomes the start of that level, threshold(98) =
    // 864410. From there further grants are dropped, and the "next" and "remaining" queries return
    // 0 since no threshold is left.
    hero.setLevel(500);
    EXPECT_EQ(hero.getLevel(), 99);
    EXPECT_TRUE(hero.isMaxLevel());
    EXPECT_EQ(hero.getExp(), hero.threshold(98));
    EXPECT_EQ(hero.getLevelString(), "Lv.MAX");
    EXPECT_FALSE(hero.incLevel());
    EXPECT_EQ(hero.addExp(1000), 0);
    EXPECT_EQ(hero.getExp(), hero.threshold(98));
    EXPECT_EQ(hero.getNextExp(), 0);
    EXPECT_EQ(hero.getRemainExp(), 0);
    EXPECT_EQ(hero.getNextExpByDiff(), 0);
    EXPECT_EQ(hero.getNowExpByDiff(), 0);
}

TEST_F(LevelTest, SetLevelValidatesAndIncLevelStepsOnce) {
    Level hero("hero.0", 1, 99, 50, 90.0f);
    EXPECT_EQ(hero.getLevelString(), "Lv.1");
    hero.setLevel(0);
    EXPECT_EQ(hero.getLevel(), 1);
    EXPECT_EQ(hero.validationLevel(-4), 1);
    EXPECT_EQ(hero.validationLevel(100), 99);
    // The 50 points are not carried over: incLevel lifts the total to the start of level 2, so it
    // reads 140 and not 190.
    hero.addExp(50);
    EXPECT_TRUE(hero.incLevel());
    EXPECT_EQ(hero.getLevel(), 2);
    EXPECT_EQ(hero.getExp(), 140);
    EXPECT_EQ(hero.getLevelString(), "Lv.2");
}

TEST_F(LevelTest, InitialLevelAboveOneStartsAtItsThreshold) {
    Level l("custom", 3, 10, 50, 90.0f);
    EXPECT_EQ(l.getLevel(), 3);
    // Level 3 begins where level 2 ends, at threshold(2) = 410.
    EXPECT_EQ(l.getExp(), 410);
}

TEST_F(LevelTest, StatusForwardsToItsTwoStats) {
    Status s;
    EXPECT_EQ(s.getLevelMax(), 99);
    EXPECT_EQ(s.getNextExp(0), 140);
    // levelUp adds experience to one stat and tells whether it gained a level: 139 falls one short
    // of 140, and the next point reaches it. The other stat stays at level 1.
    EXPECT_FALSE(s.levelUp(0, 139));
    EXPECT_TRUE(s.levelUp(0, 1));
    EXPECT_EQ(s.getLevel(0), 2);
    EXPECT_EQ(s.getLevel(1), 1);
    EXPECT_EQ(s.getNextExp(0), 270);
    EXPECT_EQ(s.toString(), "");
    // The first Status is still alive here, so levelUp itself must have written to the store, not
    // a destructor.
    Status restarted;
    restarted.loadData();
    EXPECT_EQ(restarted.getLevel(0), 2);
}

class CollectionTest : public RecordFixture {};

TEST_F(CollectionTest, PlusClampsAndMarksObtainedOnGain) {
    Collection c("Test", 3, 999);
    c.setNum(0, 997);
    EXPECT_FALSE(c.isObtained(0)) << "setNum alone does not obtain";
    // 997 + 5 is cut to the limit of 999. The obtained flag comes from a positive plus, and losing
    // the whole stock later does not take it back.
    c.plus(0, 5);
    EXPECT_EQ(c.getNum(0), 999);
    EXPECT_TRUE(c.isNumMax(0));
    EXPECT_TRUE(c.isObtained(0));
    c.plus(0, -1000);
    EXPECT_EQ(c.getNum(0), 0);
    EXPECT_TRUE(c.isObtained(0));
    c.plus(1, -3);
    EXPECT_EQ(c.getNum(1), 0);
    EXPECT_FALSE(c.isObtained(1)) << "a loss does not obtain";
    c.plus(1, 0);
    EXPECT_FALSE(c.isObtained(1));
    c.plus(0, 2000000000);
    EXPECT_EQ(c.getNum(0), 999);
}

TEST_F(CollectionTest, SetNumStoresUnclampedAndOutOfRangeIsIgnored) {
    Collection c("Test", 3, 999);
    c.setNum(1, 5000);
    EXPECT_EQ(c.getNum(1), 5000);
    EXPECT_EQ(store().getInt(key("Collection.Test.num.1"), 0), 5000);
    // -1 and 3 lie just outside the kinds 0 to 2. Writes there do nothing and reads give 0, false
    // or an empty string; the total of 5000 afterwards shows that no other count was touched.
    for (int kind : {-1, 3}) {
        c.setNum(kind, 7);
        c.plus(kind, 7);
        c.increment(kind);
        c.obtained(kind);
        EXPECT_EQ(c.getNum(kind), 0);
        EXPECT_FALSE(c.isObtained(kind));
        EXPECT_FALSE(c.checkIdx(kind));
        EXPECT_EQ(c.getName(kind), "");
    }
    EXPECT_EQ(c.getAllNum(), 5000);
    EXPECT_EQ(c.calcObtainNum(), 0);
}

TEST_F(CollectionTest, CompleteExactlyWhenLastKindIsFirstObtained) {
    Collection c("Test", 3, 10);
    c.increment(0);
    c.increment(0);
    // The rate counts kinds, not items, and rounds down: one of three is 33 even after two
    // increments, and two of three is 66.
    EXPECT_EQ(c.calcCompRate(), 33);
    c.plus(2, 4);
    EXPECT_EQ(c.calcCompRate(), 66);
    EXPECT_FALSE(c.isComplete());
    c.decrement(0);
    c.decrement(0);
    c.decrement(0);
    EXPECT_EQ(c.getNum(0), 0);
    EXPECT_TRUE(c.isObtained(0));
    c.increment(1);
    EXPECT_TRUE(c.isComplete());
    EXPECT_EQ(c.calcCompRate(), 100);
    EXPECT_TRUE(store().getBool(key("Collection.Test.complete"), false));
    EXPECT_TRUE(store().getBool(key("Collection.Test.have.1"), false));

    Collection restarted("Test", 3, 10);
    restarted.loadData();
    EXPECT_TRUE(restarted.isComplete());
    EXPECT_EQ(restarted.getAllNum(), 5);
    // The counts come first, then one obtained flag per kind, then the complete flag. Kind 0 has a
    // count of 0 but is still obtained.
    EXPECT_EQ(restarted.toString(), "0,1,4,true,true,true,true");
}

TEST_F(CollectionTest, NamesAndEmptyCollection) {
    static const char* const names[] = {"stone", "wood"};
    Collection named("Named", 2, 9, names, nullptr);
    EXPECT_EQ(named.getName(1), "wood");
    EXPECT_EQ(named.getExplain(1), "");
    Collection empty("Empty", 0, 9);
    // With no kinds the rate must be 0 and not a division by zero.
    EXPECT_EQ(empty.calcCompRate(), 0);
    EXPECT_EQ(empty.getKindMax(), 0);
}

// The measured values a model would supply.
struct FakeSource : AchievementSource {
    int highScore = 0, wins = 0, panels = 0;
    // Only rank 0 has a score, so an entry asking for another rank would read 0.
    int getHighScore(int rank) override { return rank == 0 ? highScore : 0; }
    int getWinCount() override { return wins; }
    int calcPanelComp() override { return panels; }
};

// Keeps the calls in one list so that their order can be checked, with a report written as
// "id=percent".
struct FakeService : AchievementService {
    bool logined = true;
    std::vector<std::string> calls;
    bool isLoginedAchievement() override { return logined; }
    void resetAchievements() override { calls.push_back("reset"); }
    void addAchievements(const std::string& id, int percent) override {
        calls.push_back(id + "=" + std::to_string(percent));
    }
    void sendAchievements() override { calls.push_back("send"); }
};

class AchievementTest : public RecordFixture {
protected:
    Status status;
    FakeSource source;
    FakeService service;
};

TEST_F(AchievementTest, PercentOfEachEntryIsClamped) {
    Achievement a(status, source, &service);
    // The percentage is cut to 0 to 100. Two billion wins guard against overflow: multiplied by
    // 100 they would not fit in a 32-bit int.
    const struct { int wins, percent; } cases[] = {{50, 50}, {150, 100}, {0, 0}, {-5, 0}, {99, 99}, {2000000000, 100}};
    for (auto c : cases) {
        source.wins = c.wins;
        EXPECT_EQ(a.getPercent(1), c.percent) << c.wins;
    }
    source.highScore = 15;
    // A score of 15 gives 50 percent, so this entry is complete at 30.
    EXPECT_EQ(a.getPercent(0), 50);
    status.levelUp(1, 140);
    EXPECT_EQ(a.getValue(3), 2);
    EXPECT_EQ(a.getPercent(3), 2);
    source.panels = 100;
    EXPECT_EQ(a.getValue(40), 100) << "entries are clamped";
    // An index below the range reads entry 0, the high score, just as 40 above reads the last
    // entry, the panels.
    EXPECT_EQ(a.getValue(-3), 15);
}

TEST_F(AchievementTest, ReachedFlagIsSetOnceAndKept) {
    {
        Achievement a(status, source, &service);
        source.wins = 99;
        EXPECT_FALSE(a.isAchieved(1));
        source.wins = 100;
        EXPECT_TRUE(a.isAchieved(1));
        // The count falls back to 0, but the flag set by the earlier query decides from now on.
        source.wins = 0;
        EXPECT_TRUE(a.isAchieved(1));
    }
    EXPECT_TRUE(store().getBool(key("Achievement.reached.1"), false));
    Achievement restarted(status, source, &service);
    restarted.loadData();
    EXPECT_TRUE(restarted.isAchieved(1));
    EXPECT_FALSE(restarted.isAchieved(0));
}

TEST_F(AchievementTest, SendReportsOneBatchWhenSignedIn) {
    Achievement a(status, source, &service);
    source.highScore = 60;
    source.wins = 25;
    source.panels = 7;
    a.sendAchievements();
    std::vector<std::string> expected = {"reset"};
    // In entry order: a score of 60 is twice the target and is cut to 100, 25 wins give 25, the
    // two stats at level 1 give 1 each, and 7 panels give 7. The reset has to come before these
    // reports and the send after them.
    const int percents[] = {100, 25, 1, 1, 7};
    for (int i = 0; i < Achievement::kEntryCount; ++i) {
        expected.push_back(std::string(Achievement::entry(i).platformId) + "=" + std::to_string(percents[i]));
    }
    expected.push_back("send");
    EXPECT_EQ(service.calls, expected);

    service.calls.clear();
    service.logined = false;
    // When signed out not even the reset goes through, so a batch is sent whole or not at all.
    a.sendAchievements();
    EXPECT_TRUE(service.calls.empty());
}

} // namespace
