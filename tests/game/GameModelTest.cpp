// The game model: fresh installation, scores, coins, guarded wins, panels, button guard, music and notifications.
#include "RecordingHostBridge.h"

#include "audio/RecordingAudio.h"
#include "common/GameUtility.h"
#include "common/LocalizedText.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "model/Game2.h"
#include "model/GameModel.h"
#include "platform/FileUtils.h"
#include "save/SaveGroup.h"
#include "store/KeyValueStore.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace {

// Kept as a std::string so that adding a literal builds a full key; checks that read the store
// directly need this prefix, while the model's own calls never take it.
const std::string kPrefix = SaveGroup::kKeyPrefix;
// Noon on 1 January 2026 (UTC): the 1st of a month, like the epoch itself.
constexpr double kEpoch = 1767225600.0 + 12 * 3600;

// Googletest builds a new fixture object for each test, so the sandbox, clock, store and recorders
// start over. Nothing here creates the model up front: a test decides when by its first call to
// model(), and may prepare texts or the call log before that.
class GameModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sound files the tests play (the sound engine plays only files it finds).
        soundDir_ = ::testing::TempDir() + "pindol_game_model_sounds/";
        // Creating a folder that already exists is not an error, so the same path can serve each
        // test in turn.
        std::filesystem::create_directories(soundDir_);
        // A name played by a test has to be in this list. One byte of content is enough, because
        // playback goes to a recorder and only the presence of the file counts.
        for (const char* f : {"title.mp3", "other.mp3", "Bass High Lite.mp3", "Let Down Synth.mp3", "Snap Attack.mp3",
                              "OMT004_14S044.mp3"})
            std::ofstream(soundDir_ + f) << "x";
        // The search path is replaced by this one folder, so the bare file names used in the tests
        // resolve here.
        eng::FileUtils::shared()->setSearchPaths({soundDir_});
    }

    eng::KeyValueStore& store() { return *eng::KeyValueStore::shared(); }
    // Asks for the shared instance on each call instead of keeping a pointer, so it stays right
    // after relaunch(). The first call in a test is what creates the model and makes it write its
    // defaults.
    GameModel* model() { return GameModel::sharedInstance(); }
    // The process ends and the game starts again on the same store.
    GameModel* relaunch() {
        // Dropping the instance forces the next sharedInstance() to build its state from the
        // store. A GameModel pointer, or one to a record it owns, taken before this call must be
        // fetched again, which is why the tests assign the result back to m.
        GameModel::purgeForTests();
        return GameModel::sharedInstance();
    }
    // Texts for the model's lookups, as the English text file would hold them.
    void useEnglishTexts(const std::string& content) {
        // The text is captured by value because the loader is called long after this function has
        // returned. Names other than Localized_en give nullopt, so the lookup finds no second
        // language to use.
        LocalizedText::setLoader([content](const std::string& name) -> std::optional<std::string> {
            if (name == "Localized_en") return content;
            return std::nullopt;
        });
        // Comes after setLoader so that lookups go through the new loader; the battle name test
        // calls this function twice and expects the second text to take effect.
        LocalizedText::reset();
    }

    // Must stay declared before host and audio_: members are initialised in declaration order and
    // both of those are taken from the sandbox. It also sets the clock to kEpoch, on which the
    // play day and reminder tests rely.
    TestSandbox sandbox{TestSandbox::Scope::Game, kEpoch};
    RecordingHostBridge& host = sandbox.host;
    eng::RecordingAudio* audio_ = &sandbox.audio();
    std::string soundDir_;
};

// Creating the model is the only action; the rest reads back what that wrote. Values are compared
// in the raw store, with their types, and not only through getters, since a getter could hide a
// default that was never saved.
TEST_F(GameModelTest, FreshInstallationWritesEveryDefault) {
    GameModel* m = model();
    EXPECT_TRUE(GameModelInitialized);
    EXPECT_TRUE(m->isInitialized());
    // The fallback is the opposite of the expected value, so a missing key fails the check instead
    // of passing by accident. Other store checks below choose their fallback the same way.
    EXPECT_TRUE(store().getBool(kPrefix + "GameModel.initialized", false));
    EXPECT_EQ(m->getGameVersion(), 1);

    // A snapshot indexed by full key, taken after the model exists. Later changes to the store do
    // not show up in it.
    std::map<std::string, eng::StoredValue> stored;
    for (const eng::StoredValue& v : store().all()) stored[v.key] = v;

    // The first day counts as a play day.
    const int now = static_cast<int>(kEpoch);
    // The check value of a fresh save is the CRC of the number 0, not 0 itself. The cast to int is
    // needed because the store holds signed ints.
    const int winCheck = static_cast<int>(GameUtility::crc32OfInt(0));
    struct IntKey {
        std::string key;
        int value;
    };
    std::vector<IntKey> ints = {{"GameBaseModel.lastplayday", now}, {"GameBaseModel.dayCount", 1},
                                {"GameModel.scoreTotal", 0},        {"GameModel.coin", 0},
                                {"GameModel.coinTotal", 0},         {"GameModel.coinUse", 0},
                                {"GameModel.playCount", 0},         {"GameModel.battleCount", 0},
                                {"GameModel.winCount", 0},          {"GameModel.winCRC", winCheck},
                                {"GameModel.waitCoin", 0},          {"GameModel.gameVersion", 1}};
    // Highscore keys run from 0 to 9 and panel keys from 0 to 29, each written even though its
    // value is 0.
    for (int i = 0; i < 10; ++i) ints.push_back({"GameModel.highscore." + std::to_string(i), 0});
    for (int i = 0; i < 30; ++i) ints.push_back({"GameModel.waitPanels." + std::to_string(i), 0});
    for (const IntKey& k : ints) {
        SCOPED_TRACE(k.key);
        auto it = stored.find(kPrefix + k.key);
        // ASSERT, not EXPECT, because the next lines dereference the iterator; a missing key ends
        // the test here with the key named by the trace.
        ASSERT_NE(it, stored.end());
        EXPECT_EQ(it->second.type, eng::StoredValue::Int);
        EXPECT_EQ(it->second.intValue, k.value);
    }
    // Sound and local notifications start switched on, the other flags off.
    const std::map<std::string, bool> bools = {
        {"GameBaseModel.soundOn", true},     {"GameModel.flagReview", false},      {"GameModel.flagReviewPvP", false},
        {"GameModel.flagExistSave", false},  {"GameModel.flagAchievement", false}, {"GameModel.flagShop", false},
        {"GameModel.flagCollection", false}, {"GameModel.flagCoinBoost", false},   {"GameModel.flagLocalPush", true}};
    for (const auto& [key, value] : bools) {
        SCOPED_TRACE(key);
        auto it = stored.find(kPrefix + key);
        ASSERT_NE(it, stored.end());
        // Bools and ints share the intValue field, so only the type tells a stored true from a
        // stored 1.
        EXPECT_EQ(it->second.type, eng::StoredValue::Bool);
        EXPECT_EQ(it->second.intValue != 0, value);
    }
    const std::map<std::string, std::string> strings = {
        {"GameBaseModel.lastName", ""}, {"GameBaseModel.firstName", ""}, {"GameBaseModel.appVer", "1.17"}};
    for (const auto& [key, value] : strings) {
        SCOPED_TRACE(key);
        auto it = stored.find(kPrefix + key);
        ASSERT_NE(it, stored.end());
        EXPECT_EQ(it->second.type, eng::StoredValue::String);
        EXPECT_EQ(it->second.stringValue, value);
    }
    // The owned records wrote theirs too, and the version-2 first load ran.
    for (const char* key : {"Level.hero.0.level", "Level.hero.1.exp", "Achievement.reached.4", "Game2.tutorialMode",
                            "Game2.Variable.coin.tmp", "FighterList.fighterID", "CoinRobot.timeStamp"})
        EXPECT_TRUE(stored.count(kPrefix + key)) << key;
    EXPECT_TRUE(store().getBool(kPrefix + "Game2.flagInitVersion2", false));
    ASSERT_NE(m->getStatus(), nullptr);
    ASSERT_NE(m->getAchievement(), nullptr);
    ASSERT_NE(m->getGame2(), nullptr);

    // Host facts were read, and old reminders were cancelled at start.
    EXPECT_EQ(m->getLang(), "en");
    EXPECT_EQ(m->getModel(), "TestPhone");
    EXPECT_EQ(m->getOsVersion(), "1.0");
    EXPECT_EQ(m->getCarrier(), "android");
    // One call cancels the whole id range 1000 to 1006, which spans the seven reminder ids that
    // the notification test sees registered.
    EXPECT_EQ(host.callsOf("RemoveLocalPush"), std::vector<std::string>{"RemoveLocalPush(1000,1006)"});
    // Every effect was preloaded.
    int preloads = 0;
    // The comparison yields 0 or 1 and is added to the count. The total equals SE_MAX, so SE_MAX
    // is also the number of effects and must stay last among the ids.
    for (const auto& call : audio_->calls()) preloads += call.op == "preloadEffect";
    EXPECT_EQ(preloads, SE_MAX);
}

// The store is the save file: a fresh installation holds exactly these keys, each of its kind.
// A renamed, retyped, missing or extra key would lose the player's progress on update.
TEST_F(GameModelTest, FreshInstallationStoresExactlyTheSaveFileKeys) {
    model();
    using Type = eng::StoredValue::Type;
    std::map<std::string, Type> expected;
    // The map holds each key once with its expected kind; adding a saved field to the game means
    // adding its key here as well.
    auto add = [&](const std::string& key, Type type) { expected[kPrefix + key] = type; };
    // Joins base, number and tail with no separator of its own. "ObjectStamina.stamina", 0 and
    // ".putX" give "ObjectStamina.stamina0.putX", so dots have to be part of the arguments.
    auto addIndexed = [&](const std::string& base, int count, const std::string& tail, Type type) {
        for (int i = 0; i < count; ++i) add(base + std::to_string(i) + tail, type);
    };
    for (const char* k : {"lastName", "firstName", "appVer"}) add(std::string("GameBaseModel.") + k, Type::String);
    for (const char* k : {"lastplayday", "dayCount"}) add(std::string("GameBaseModel.") + k, Type::Int);
    add("GameBaseModel.soundOn", Type::Bool);
    addIndexed("GameModel.highscore.", 10, "", Type::Int);
    for (const char* k : {"scoreTotal", "coin", "coinTotal", "coinUse", "playCount", "battleCount", "winCount",
                          "winCRC", "waitCoin", "gameVersion"})
        add(std::string("GameModel.") + k, Type::Int);
    for (const char* k : {"flagReview", "flagReviewPvP", "flagExistSave", "flagAchievement", "flagShop",
                          "flagCollection", "flagCoinBoost", "flagLocalPush", "initialized"})
        add(std::string("GameModel.") + k, Type::Bool);
    addIndexed("GameModel.waitPanels.", 30, "", Type::Int);
    // Each levelled stat is stored as a pair, level and exp. The robot's cart uses the same Level.
    // prefix although its time stamp is kept under CoinRobot.
    for (const char* stat : {"hero.0", "hero.1", "CoinRobot.cart"}) {
        add(std::string("Level.") + stat + ".level", Type::Int);
        add(std::string("Level.") + stat + ".exp", Type::Int);
    }
    addIndexed("Achievement.reached.", 5, "", Type::Bool);
    for (const char* k : {"coin", "highscore"}) {
        add(std::string("Game2.Variable.") + k + ".value", Type::Int);
        add(std::string("Game2.Variable.") + k + ".tmp", Type::Int);
    }
    for (const char* k : {"flagInitVersion2", "flagReview", "flagReviewTresure"})
        add(std::string("Game2.") + k, Type::Bool);
    for (const char* k : {"tutorialMode", "playCount"}) add(std::string("Game2.") + k, Type::Int);
    add("FighterList.fighterID", Type::Int);
    // The fixed "fighter0" plus one digit gives fighter00 to fighter09. Each fighter has two
    // flags, and two stats with a level and exp each, so six keys.
    for (int n = 0; n < 10; ++n) {
        const std::string name = std::string("fighter0") + std::to_string(n);
        add("FighterModel." + name + ".flagUnlock", Type::Bool);
        add("FighterModel." + name + ".flagBuild", Type::Bool);
        for (const char* stat : {".hp", ".atk"}) {
            add("Level." + name + stat + ".level", Type::Int);
            add("Level." + name + stat + ".exp", Type::Int);
        }
    }
    addIndexed("Collection.Item.num.", 24, "", Type::Int);
    addIndexed("Collection.Item.have.", 24, "", Type::Bool);
    add("Collection.Item.complete", Type::Bool);
    // Four fields for each of eleven objects, 44 int keys in all.
    for (const char* field : {".reviveTime", ".objectID", ".putX", ".putY"})
        addIndexed("ObjectStamina.stamina", 11, field, Type::Int);
    for (const char* k : {"mainState", "timeStamp", "tresureRank", "rankS_count", "openCount"})
        add(std::string("Mining2.") + k, Type::Int);
    add("CoinRobot.timeStamp", Type::Int);

    std::map<std::string, Type> stored;
    for (const eng::StoredValue& v : store().all()) stored[v.key] = v.type;
    // This pass finds missing and retyped keys, the loop after it finds extra ones; both are
    // needed for an exact match. Failures are added without stopping, so one run lists every
    // difference.
    for (const auto& [key, type] : expected) {
        auto it = stored.find(key);
        if (it == stored.end()) ADD_FAILURE() << "missing " << key;
        else EXPECT_EQ(it->second, type) << key;
    }
    for (const auto& [key, type] : stored) EXPECT_TRUE(expected.count(key)) << "unexpected " << key;
}

TEST_F(GameModelTest, LaterLaunchesLoadWhatWasStored) {
    // No save call follows the setters here: they are expected to write to the store by
    // themselves, which the relaunch then proves.
    model()->incrementCoin(25);
    model()->setFirstName("Taro");
    // Written straight to the store, behind the running model, so that only the next start can
    // notice the old version.
    store().setString(kPrefix + "GameBaseModel.appVer", "1.16");
    store().flush();
    GameModel* m = relaunch();
    EXPECT_EQ(m->getCoin(), 25);
    EXPECT_EQ(m->getFirstName(), "Taro");
    // The clock has not moved, so a second launch on the same day leaves the count at 1.
    EXPECT_EQ(m->getDayCount(), 1);
    // An older version is replaced at once.
    EXPECT_EQ(m->getAppVersion(), "1.17");
    EXPECT_EQ(store().getString(kPrefix + "GameBaseModel.appVer", ""), "1.17");
}

TEST_F(GameModelTest, FlagsAndCountersPersistUnderTheirOwnKeys) {
    // One row of the table: change alters the flag through the model, and changed must answer true
    // on a freshly loaded model.
    struct Flag {
        const char* key;
        bool stored; // the value the change writes
        std::function<void(GameModel*)> change;
        std::function<bool(GameModel*)> changed;
    };
    // Each row moves a flag away from its default, otherwise a change that was never saved would
    // go unnoticed. The last two flags start as true, so they are switched off and their getters
    // are negated.
    const Flag flags[] = {
        {"GameModel.flagReview", true, [](GameModel* m) { m->doReview(); }, [](GameModel* m) { return m->isReview(); }},
        {"GameModel.flagReviewPvP", true, [](GameModel* m) { m->doReviewPvP(); },
         [](GameModel* m) { return m->isReviewPvP(); }},
        {"GameModel.flagExistSave", true, [](GameModel* m) { m->doExistSave(); },
         [](GameModel* m) { return m->isExistSave(); }},
        {"GameModel.flagAchievement", true, [](GameModel* m) { m->setFlagAchievement(true); },
         [](GameModel* m) { return m->getFlagAchievement(); }},
        {"GameModel.flagShop", true, [](GameModel* m) { m->setFlagShop(true); },
         [](GameModel* m) { return m->getFlagShop(); }},
        {"GameModel.flagCollection", true, [](GameModel* m) { m->setFlagCollection(true); },
         [](GameModel* m) { return m->getFlagCollection(); }},
        {"GameModel.flagCoinBoost", true, [](GameModel* m) { m->setFlagCoinBoost(true); },
         [](GameModel* m) { return m->getFlagCoinBoost(); }},
        {"GameModel.flagLocalPush", false, [](GameModel* m) { m->setLocalPush(false); },
         [](GameModel* m) { return !m->isEnableLocalPush(); }},
        {"GameBaseModel.soundOn", false, [](GameModel* m) { m->setSoundOn(false); },
         [](GameModel* m) { return !m->getSoundOn(); }},
    };
    for (const Flag& f : flags) {
        SCOPED_TRACE(f.key);
        f.change(model());
        // The fallback is the value before the change, so an absent key fails.
        EXPECT_EQ(store().getBool(kPrefix + f.key, !f.stored), f.stored);
        // Each row ends in a relaunch, so the next one works on a model that has loaded the flags
        // changed so far. model() fetches that new instance.
        EXPECT_TRUE(f.changed(relaunch()));
    }
    model()->incPlayCount();
    model()->incBattleCount();
    model()->setLastName("Yamada");
    // The default is 1, so 0 is the value that shows the change was stored.
    model()->setGameVersion(0);
    GameModel* m = relaunch();
    EXPECT_EQ(m->getPlayCount(), 1);
    EXPECT_EQ(m->getBattleCount(), 1);
    EXPECT_EQ(m->getLastName(), "Yamada");
    EXPECT_EQ(m->getGameVersion(), 0);
}

TEST_F(GameModelTest, CountersStopAtTheTopInsteadOfWrapping) {
    // A save edited (or grown) to the largest int must not wrap into negative counts.
    model();
    // The model has already run once, so its defaults are in the store and these edits replace
    // them. The relaunch below then loads the edited values.
    for (const char* key : {"GameModel.playCount", "Game2.playCount", "Mining2.openCount", "Mining2.rankS_count"})
        store().setInt(kPrefix + key, INT_MAX);
    store().flush();
    GameModel* m = relaunch();
    m->incPlayCount();
    m->getGame2()->incPlayCount();
    Mining2* mining = m->getGame2()->getMining2();
    // The site is taken through its steps in order: start the dig, place a drill with an S rank
    // treasure, open it. Both mining counters already stand at INT_MAX at this point.
    mining->digStart();
    mining->putDrill(Mining2TresureRankS);
    mining->openTresure();
    // Reading through a new instance checks the stored counters, not just those in memory.
    m = relaunch();
    EXPECT_EQ(m->getPlayCount(), INT_MAX);
    EXPECT_EQ(m->getGame2()->getPlayCount(), INT_MAX);
    EXPECT_EQ(m->getGame2()->getMining2()->getOpenCount(), INT_MAX);
    EXPECT_EQ(m->getGame2()->getMining2()->getRankS_count(), INT_MAX);
}

TEST_F(GameModelTest, GameVersionIsClampedToTheTwoGenerations) {
    GameModel* m = model();
    // Values above the range become 1 and values below it become 0: 7 gives 1 and -2 gives 0. The
    // clamped number is also what gets stored.
    m->setGameVersion(7);
    EXPECT_EQ(m->getGameVersion(), 1);
    m->setGameVersion(-2);
    EXPECT_EQ(m->getGameVersion(), 0);
    EXPECT_EQ(store().getInt(kPrefix + "GameModel.gameVersion", -1), 0);
}

TEST_F(GameModelTest, NamesChangeOnlyWhenDifferent) {
    GameModel* m = model();
    // The result tells whether the name changed. A fresh save holds an empty name, so "Hana" is a
    // change the first time and no change the second time.
    EXPECT_TRUE(m->setFirstNameAndCheck("Hana"));
    EXPECT_FALSE(m->setFirstNameAndCheck("Hana"));
    EXPECT_TRUE(m->setLastNameAndCheck("Sato"));
    EXPECT_FALSE(m->setLastNameAndCheck("Sato"));
    EXPECT_EQ(store().getString(kPrefix + "GameBaseModel.firstName", ""), "Hana");
    EXPECT_EQ(store().getString(kPrefix + "GameBaseModel.lastName", ""), "Sato");
}

TEST_F(GameModelTest, PlayDaysCountChangesOfTheDayOfTheMonth) {
    GameModel* m = model();
    ASSERT_EQ(m->getDayCount(), 1);
    // From noon, one hour more gives 13:00 on the 1st (UTC), and the count stays. The later step
    // of 86400 seconds gives 13:00 on the 2nd, and the count becomes 2.
    eng::Clock::shared().advance(3600); // same day
    m->refreshLastLogin();
    EXPECT_EQ(m->getDayCount(), 1);
    // The last play time moves forward even when the day count does not, and it is kept in full
    // seconds rather than as a day number.
    EXPECT_EQ(m->getLastPlayDay(), static_cast<int64_t>(kEpoch) + 3600);
    eng::Clock::shared().advance(86400); // next day
    m->refreshLastLogin();
    EXPECT_EQ(m->getDayCount(), 2);
    EXPECT_EQ(store().getInt(kPrefix + "GameBaseModel.dayCount", 0), 2);
}

TEST_F(GameModelTest, HighScoreTable) {
    GameModel* m = model();
    // The expected rank is the zero-based place in the table, or -1 when the score is not entered.
    struct Step {
        int score;
        int rank;
    };
    // Equal scores never enter twice; 0 and below never enter.
    const Step steps[] = {{50, 0}, {50, -1}, {70, 0}, {0, -1}, {-5, -1}, {60, 1}};
    // Traced: 50 opens the table at place 0, the second 50 is refused, 70 goes in front at 0, 0
    // and -5 are refused, and 60 lands between 70 and 50 at place 1. The total is 50 + 50 + 70 +
    // 60 = 230, with the refused duplicate included.
    for (const Step& s : steps) EXPECT_EQ(m->registHighScore(s.score), s.rank) << s.score;
    // Every positive score counts towards the total, entered or not.
    EXPECT_EQ(m->getScoreTotal(), 230);
    EXPECT_EQ(m->getHighScore(0), 70);
    EXPECT_EQ(m->getHighScore(1), 60);
    EXPECT_EQ(m->getHighScore(2), 50);
    // Places outside 0 to 9 read as 0 instead of reaching past the table.
    EXPECT_EQ(m->getHighScore(-1), 0);
    EXPECT_EQ(m->getHighScore(10), 0);

    // Fill the table; the tenth entry drops out when a better score arrives.
    for (int s : {40, 30, 20, 10, 9, 8, 7}) m->registHighScore(s);
    // Three old entries and seven new ones fill all ten places, with 7 as the lowest.
    EXPECT_EQ(m->getHighScore(9), 7);
    // With a full table, a score equal to the last entry or below it is refused and nothing moves.
    EXPECT_EQ(m->registHighScore(7), -1);
    EXPECT_EQ(m->registHighScore(6), -1);
    // 45 goes in after 50 at place 3, shifts 40 and the rest down by one and pushes 7 out. The
    // stored copy of each place has to follow the shift, hence the check of all ten keys.
    EXPECT_EQ(m->registHighScore(45), 3);
    const int expected[10] = {70, 60, 50, 45, 40, 30, 20, 10, 9, 8};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(m->getHighScore(i), expected[i]) << i;
        EXPECT_EQ(store().getInt(kPrefix + "GameModel.highscore." + std::to_string(i), -1), expected[i]) << i;
    }
    EXPECT_EQ(store().getInt(kPrefix + "GameModel.scoreTotal", 0), m->getScoreTotal());
    EXPECT_EQ(GameModel::validScore(-3), 0);
    EXPECT_EQ(GameModel::validScore(12), 12);
}

TEST_F(GameModelTest, CoinsStayWithinTheirRange) {
    GameModel* m = model();
    m->incrementCoin(3);
    // 3 - 5 would be -2; the balance stops at 0.
    m->incrementCoin(-5);
    EXPECT_EQ(m->getCoin(), 0);
    m->incrementCoin(999999990);
    // 999999990 + 100 is 1000000090, which is cut to the cap of 999999999.
    m->incrementCoin(100);
    EXPECT_EQ(m->getCoin(), 999999999);
    // The plain sum would be 3147483646, more than an int can hold, so the limit has to be applied
    // without first adding in int.
    m->incrementCoin(2147483647); // no overflow past the cap
    EXPECT_EQ(m->getCoin(), 999999999);
    EXPECT_EQ(store().getInt(kPrefix + "GameModel.coin", 0), 999999999);

    // Brings the balance back to 0. The coin total is still 0 after these steps because
    // incrementCoin does not count as earning, while saveCoin below raises both.
    m->incrementCoin(-999999999);
    m->saveCoin(10);
    EXPECT_EQ(m->getCoin(), 10);
    EXPECT_EQ(m->getCoinTotal(), 10);
    m->useCoin(0);
    EXPECT_EQ(m->getCoin(), 10);
    EXPECT_EQ(m->getCoinUse(), 0);
    // A negative payment is not counted as earned but still takes a coin.
    m->saveCoin(-1);
    EXPECT_EQ(m->getCoinTotal(), 10);
    EXPECT_EQ(m->getCoin(), 9);
    m->useCoin(4);
    EXPECT_EQ(m->getCoin(), 5);
    EXPECT_EQ(m->getCoinUse(), 4);
    // This is INT_MIN, written as a subtraction because 2147483648 is not an int literal. Negating
    // it would overflow an int; taken from 5 coins it ends at the cap, and the used total stays at
    // 4.
    m->useCoin(-2147483647 - 1);
    EXPECT_EQ(m->getCoin(), 999999999);
    EXPECT_EQ(store().getInt(kPrefix + "GameModel.coinTotal", 0), 10);
    EXPECT_EQ(store().getInt(kPrefix + "GameModel.coinUse", 0), 4);
}

// The win count is stored beside its CRC. When the two disagree after a load, the count reads as 0
// and further wins change nothing, so neither stored value is repaired or overwritten.
TEST_F(GameModelTest, WinCountFreezesWhenItsCheckIsTampered) {
    GameModel* m = model();
    m->incWinCount();
    m->incWinCount();
    EXPECT_TRUE(m->isCorrectWinCount());
    EXPECT_EQ(m->getWinCount(), 2);
    EXPECT_EQ(store().getInt(kPrefix + "GameModel.winCRC", 0), static_cast<int>(GameUtility::crc32OfInt(2)));

    // The stored check still belongs to 2, so 500 does not match it.
    store().setInt(kPrefix + "GameModel.winCount", 500); // edited without its check
    store().flush();
    m = relaunch();
    EXPECT_FALSE(m->isCorrectWinCount());
    EXPECT_EQ(m->getWinCount(), 0);
    m->incWinCount();
    EXPECT_EQ(m->getWinCount(), 0);
    // The edited number stays in the store as it was, neither reset nor raised to 501.
    EXPECT_EQ(store().getInt(kPrefix + "GameModel.winCount", 0), 500);
    // The achievement for wins goes through the guarded count too, so the edited 500 gives no
    // progress.
    EXPECT_EQ(m->getAchievement()->getValue(1), 0);

    // The count is put back to its true value and only the check is wrong, to show that a mismatch
    // from either side has the same effect.
    store().setInt(kPrefix + "GameModel.winCount", 2);
    store().setInt(kPrefix + "GameModel.winCRC", 12345); // the check edited instead
    store().flush();
    m = relaunch();
    EXPECT_EQ(m->getWinCount(), 0);
    m->incWinCount();
    EXPECT_EQ(store().getInt(kPrefix + "GameModel.winCount", 0), 2);
    EXPECT_EQ(store().getInt(kPrefix + "GameModel.winCRC", 0), 12345);
}

TEST_F(GameModelTest, BattleNameFillsTheTextWithNameAndWins) {
    // The text takes the name first and the win count second; two wins for Taro give "Taro (2
    // WIN)".
    useEnglishTexts("\"battle_fighter_info\" = \"%s (%d WIN)\";\n");
    GameModel* m = model();
    m->setFirstName("Taro");
    m->incWinCount();
    m->incWinCount();
    EXPECT_EQ(m->getBattleName(), "Taro (2 WIN)");
    // 300 characters, so that building the result in a small fixed-size buffer would show up as a
    // cut name.
    const std::string longName(300, 'x');
    m->setFirstName(longName);
    EXPECT_EQ(m->getBattleName(), longName + " (2 WIN)");

    // A text asking for anything but a name and a number is never used as a format: with no
    // English text to fall back on, the key is shown.
    useEnglishTexts("\"battle_fighter_info\" = \"%s %s %n\";\n");
    // The second %s and the %n would read arguments that are not passed, and %n would write
    // through one of them. The lookup therefore has to turn the text down before any formatting
    // happens.
    EXPECT_EQ(m->getBattleName(), "battle_fighter_info");
}

TEST_F(GameModelTest, WaitingGameCoinsAndPanels) {
    GameModel* m = model();
    m->addWaitCoin(5);
    m->addWaitCoin(-2);
    // addWaitCoin adds to the balance, so 5 - 2 leaves 3, while setWaitCoin below replaces it.
    EXPECT_EQ(m->getWaitCoin(), 3);
    m->setWaitCoin(40);
    EXPECT_EQ(store().getInt(kPrefix + "GameModel.waitCoin", 0), 40);

    m->incWaitPanel(3);
    EXPECT_EQ(m->calcPanelComp(), 0); // 1 * 100 / 270
    for (int i = 0; i < 12; ++i) m->incWaitPanel(3);
    // 13 calls in all, one above and twelve in the loop, but a panel stops at 9. The 270 in the
    // completion formula is 30 panels times this limit of 9.
    EXPECT_EQ(m->getWaitPanel(3), 9);
    EXPECT_EQ(store().getInt(kPrefix + "GameModel.waitPanels.3", 0), 9);
    // Valid panels are 0 to 29. Numbers outside that are dropped on writing and read as 0.
    m->incWaitPanel(30); // ignored
    m->incWaitPanel(-1);
    EXPECT_EQ(m->getWaitPanel(30), 0);
    // Panel 3 is already full and must not go past 9, or completion would exceed 100. With each
    // panel at 9 the result is 270 * 100 / 270 = 100.
    for (int p = 0; p < 30; ++p)
        for (int i = 0; i < 9; ++i) m->incWaitPanel(p);
    EXPECT_EQ(m->calcPanelComp(), 100);
    EXPECT_EQ(m->getAchievement()->getValue(4), 100);
    EXPECT_EQ(relaunch()->getWaitPanel(29), 9);
}

TEST_F(GameModelTest, AchievementsAreReportedToTheHost) {
    GameModel* m = model();
    // Half of the 30 points that the first achievement asks for, hence the 50 in its line below.
    // Wins and panels are untouched, so those two report 0.
    m->registHighScore(15);
    // Creating the model has already made host calls; clearing the log leaves only those of
    // sendAchievements, which are compared in full and in order.
    host.calls.clear();
    m->getAchievement()->sendAchievements();
    const std::vector<std::string> expected = {
        "IsLoginedAchievement()",
        "ResetAchievements()",
        "AddAchievements(jp.quorbelstane.app.pindol.achievement.score30,50)",
        "AddAchievements(jp.quorbelstane.app.pindol.achievement.win100,0)",
        "AddAchievements(jp.quorbelstane.app.pindol.achievement.attack99,1)",
        "AddAchievements(jp.quorbelstane.app.pindol.achievement.defense99,1)",
        "AddAchievements(jp.quorbelstane.app.pindol.achievement.panel100,0)",
        "SendAchievements()",
    };
    EXPECT_EQ(host.calls, expected);
}

TEST_F(GameModelTest, ButtonGuardDropsASecondTapWithinThreeTenths) {
    GameModel* m = model();
    EXPECT_TRUE(m->isEnableButton());
    m->doButtonGuard();
    EXPECT_FALSE(m->isEnableButton());
    // Time moves only through the fake clock, so no real waiting is needed. At 0.2 seconds the
    // guard still holds, and asking does not start it again.
    eng::Clock::shared().advance(0.2);
    EXPECT_FALSE(m->isEnableButton());
    // 0.31 seconds in total, a little past the limit so that rounding of the clock value cannot
    // decide the result.
    eng::Clock::shared().advance(0.11);
    EXPECT_TRUE(m->isEnableButton());
    // The guard is cleared by that answer.
    EXPECT_TRUE(m->isEnableButton());
}

TEST_F(GameModelTest, MusicStateMachine) {
    GameModel* m = model();
    m->playBGM("title.mp3", true);
    EXPECT_EQ(m->getMusicState(), MusicStatePlaying);
    EXPECT_EQ(audio_->currentMusic(), "title.mp3");
    m->playBGM("other.mp3", true); // already playing: ignored
    EXPECT_EQ(audio_->currentMusic(), "title.mp3");

    // The argument names the owner of the pause, and only a resume with the same number ends it.
    // Music and effects are paused together.
    m->pauseSound(3);
    EXPECT_EQ(m->getMusicState(), MusicStatePaused);
    EXPECT_TRUE(audio_->isBackgroundMusicPaused());
    EXPECT_TRUE(audio_->areEffectsPaused());
    m->playBGM("other.mp3", true); // paused: ignored
    m->resumeSound(4);             // another owner: ignored
    EXPECT_EQ(m->getMusicState(), MusicStatePaused);
    m->resumeSound(3);
    EXPECT_EQ(m->getMusicState(), MusicStatePlaying);
    EXPECT_FALSE(audio_->isBackgroundMusicPaused());
    EXPECT_FALSE(audio_->areEffectsPaused());

    m->stopSound();
    EXPECT_EQ(m->getMusicState(), MusicStateStopped);
    EXPECT_EQ(audio_->currentMusic(), "");
    m->setSoundOn(false);
    m->playBGM("title.mp3", true);
    // With sound off the request is ignored and the state stays stopped, so no later resume can
    // start music by surprise.
    EXPECT_EQ(m->getMusicState(), MusicStateStopped);
}

TEST_F(GameModelTest, BackgroundPausesOnlyPlayingMusic) {
    GameModel* m = model();
    m->playBGM("title.mp3", true);
    // Playing music is paused under a reserved owner, and resumeForeground resumes only that
    // owner's pause.
    m->pauseBackground();
    EXPECT_EQ(m->getPauseOwner(), GameModel::kPauseOwnerBackground);
    EXPECT_TRUE(audio_->isBackgroundMusicPaused());
    m->resumeForeground();
    EXPECT_EQ(m->getMusicState(), MusicStatePlaying);
    EXPECT_FALSE(audio_->isBackgroundMusicPaused());

    // A screen's own pause survives the trip to the background and back.
    m->pauseSound(7);
    // Music is already paused here, so the background must not take over the pause. If it replaced
    // owner 7, the return to the foreground would restart music that the screen still wants
    // silent.
    m->pauseBackground();
    m->resumeForeground();
    EXPECT_EQ(m->getMusicState(), MusicStatePaused);
    EXPECT_EQ(m->getPauseOwner(), 7);
    EXPECT_TRUE(audio_->isBackgroundMusicPaused());
}

TEST_F(GameModelTest, SoundEffectsPlayByIdWhileSoundIsOn) {
    GameModel* m = model();
    // takeStarted hands over the recorded effects and empties the list; this call discards
    // anything started earlier.
    audio_->takeStarted();
    m->playSE(SE_DECIDE);
    m->playSE(SE_CANCEL);
    // SE_MAX is the first number past the valid ids, so it has no file to look up.
    m->playSE(static_cast<SE_ID>(SE_MAX)); // unknown id: nothing
    m->playSE("Snap Attack.mp3");
    EXPECT_EQ(audio_->takeStarted(),
              (std::vector<std::string>{"Bass High Lite.mp3", "Let Down Synth.mp3", "Snap Attack.mp3"}));
    // Turning sound off blocks both ways of playing, by id and by file name. The list was emptied
    // by the check above, so any entry found now would come from these calls.
    m->setSoundOn(false);
    m->playSE(SE_COIN);
    m->playSE("Snap Attack.mp3");
    EXPECT_TRUE(audio_->takeStarted().empty());
}

TEST_F(GameModelTest, NotificationsFollowTheWorldState) {
    GameModel* m = model();
    // Removes the calls made at start, among them the cancelling of old reminders.
    host.calls.clear();
    m->pauseBackground();
    // Fresh world: the mining site is ready and the robot has not started.
    EXPECT_EQ(host.callsOf("RegistLocalPush"),
              (std::vector<std::string>{"RegistLocalPush(push_normal_week1,604800,1005)",
                                        "RegistLocalPush(push_normal_month1,2592000,1006)"}));
    host.calls.clear();
    m->resumeForeground();
    // Coming back cancels the full id range, so reminders set on leaving do not fire while the
    // game is open.
    EXPECT_EQ(host.callsOf("RemoveLocalPush"), std::vector<std::string>{"RemoveLocalPush(1000,1006)"});

    Mining2* mining = m->getGame2()->getMining2();
    mining->digStart();
    mining->putDrill(Mining2TresureRankA);
    // Starts the robot, which adds the three reminders at one, two and three days.
    m->getGame2()->getCoinRobot()->refreshAndInit();
    // The mine reminder carries the time left, not the full time: 3000 seconds after 600 have
    // passed, so the dig takes 3600. The other delays count from the moment of leaving and do not
    // shrink.
    eng::Clock::shared().advance(600);
    host.calls.clear();
    m->pauseBackground();
    EXPECT_EQ(host.callsOf("RegistLocalPush"),
              (std::vector<std::string>{
                  "RegistLocalPush(push_mine_finish,3000,1000)", "RegistLocalPush(push_mine_12hour,43200,1001)",
                  "RegistLocalPush(push_coin_day1,86400,1002)", "RegistLocalPush(push_coin_day2,172800,1003)",
                  "RegistLocalPush(push_coin_day3,259200,1004)", "RegistLocalPush(push_normal_week1,604800,1005)",
                  "RegistLocalPush(push_normal_month1,2592000,1006)"}));

    // Once the treasure has appeared only the 12-hour reminder is left for the site.
    eng::Clock::shared().advance(3000);
    // 600 + 3000 seconds make the full 3600, so there is no time left and the finish reminder
    // drops out. The 12-hour one moves to the front of the list.
    host.calls.clear();
    m->registLocalPush();
    const auto pushes = host.callsOf("RegistLocalPush");
    // Stops the test before the first element of an empty list is read.
    ASSERT_FALSE(pushes.empty());
    EXPECT_EQ(pushes[0], "RegistLocalPush(push_mine_12hour,43200,1001)");
}

TEST_F(GameModelTest, NotificationsOffRegisterAndCancelNothing) {
    GameModel* m = model();
    m->setLocalPush(false);
    // Cleared after the switch, so the checks cover only what leaving, returning and registering
    // do.
    host.calls.clear();
    m->pauseBackground();
    m->resumeForeground();
    m->registLocalPush();
    EXPECT_TRUE(host.callsOf("RegistLocalPush").empty());
    EXPECT_TRUE(host.callsOf("RemoveLocalPush").empty());
    host.calls.clear();
    // The switch is stored, so the next start also skips the cancelling that a start normally
    // does.
    relaunch();
    EXPECT_TRUE(host.callsOf("RemoveLocalPush").empty());
}

TEST_F(GameModelTest, TerminateRegistersTheRemindersThenEndsTheApp) {
    GameModel* m = model();
    host.calls.clear();
    m->terminateApp();
    // In a fresh world with no dig and no robot, only the weekly and monthly reminders apply.
    EXPECT_EQ(host.callsOf("RegistLocalPush").size(), 2u);
    EXPECT_TRUE(eng::Director::shared().hasEnded());
}

TEST_F(GameModelTest, TemporaryValuesAreNotStored) {
    GameModel* m = model();
    m->setTmpScore(12);
    m->setTmpScore0(3);
    m->setTmpScore1(4);
    m->setTmpCoin(5);
    m->setTmpStone(6);
    m->setTmpPoint(7);
    // 12 + 3 + 4 + 5 + 6 + 7 = 37. The six values differ, so two setters sharing one field would
    // change the sum.
    EXPECT_EQ(m->getTmpScore() + m->getTmpScore0() + m->getTmpScore1() + m->getTmpCoin() + m->getTmpStone() +
                  m->getTmpPoint(),
              37);
    // A new instance starts the score at 0 again. The Game2.Variable keys ending in .tmp are a
    // different matter: those are part of the save file.
    m = relaunch();
    EXPECT_EQ(m->getTmpScore(), 0);
}

} // namespace
