// The save group: defaults, load, autosave, single-value saves and loads, and the text form.
#include "save/SaveGroup.h"

#include "RecordFixture.h"

namespace {

// A small owner as the records use the group: members registered in the constructor.
struct Owner {
    SaveGroup save;
    // These starting values differ from the registered defaults 5, true and x, so a test can see
    // that registration itself overwrites them.
    int count = -1;
    bool flag = false;
    std::string name = "unset";
    // The group reads and writes through the addresses given here, so it is usable only while this
    // Owner stays alive in the same place.
    Owner() {
        save.addInt("t.count", &count, 5);
        save.addBoolean("t.flag", &flag, true);
        save.addString("t.name", &name, "x");
    }
};

class SaveGroupTest : public RecordFixture {};

TEST_F(SaveGroupTest, MembersHoldDefaultsFromRegistrationAndAfterFreshLoad) {
    Owner o;
    EXPECT_EQ(o.count, 5);
    EXPECT_TRUE(o.flag);
    EXPECT_EQ(o.name, "x");
    o.save.loadData();
    EXPECT_EQ(o.count, 5);
    EXPECT_TRUE(o.flag);
    EXPECT_EQ(o.name, "x");
    EXPECT_TRUE(store().all().empty()) << "a load must not write";
}

TEST_F(SaveGroupTest, ToStringInRegistrationOrder) {
    Owner o;
    EXPECT_EQ(o.save.toString(), "5,true,x");
    SaveGroup empty;
    EXPECT_EQ(empty.toString(), "");
    SaveGroup single;
    int v = 0;
    single.addInt("s.v", &v, -3);
    EXPECT_EQ(single.toString(), "-3");
}

TEST_F(SaveGroupTest, DefaultDataResetsAndWritesEveryMember) {
    Owner o;
    o.count = 9;
    o.flag = false;
    o.name = "changed";
    o.save.defaultData();
    EXPECT_EQ(o.save.toString(), "5,true,x");
    // The fallbacks 0, false and the empty text differ from the defaults, so a match proves the
    // key was written.
    EXPECT_EQ(store().getInt("t.count", 0), 5);
    EXPECT_TRUE(store().getBool("t.flag", false));
    EXPECT_EQ(store().getString("t.name", ""), "x");
}

TEST_F(SaveGroupTest, SaveByPointerAndKeyWriteAtOnceAndSurviveRestart) {
    {
        Owner o;
        o.count = 11;
        o.save.saveDataByPointer(&o.count);
        o.name = "kept";
        o.save.saveDataForKey("t.name");
    }
    Owner restarted;
    restarted.save.loadData();
    EXPECT_EQ(restarted.count, 11);
    EXPECT_EQ(restarted.name, "kept");
    // The flag was never saved, so the restart falls back to its default, true. A single save
    // writes only the member it names.
    EXPECT_TRUE(restarted.flag);
}

TEST_F(SaveGroupTest, AutosaveOffLosesChangesUntilSaveData) {
    {
        Owner o;
        o.save.setAutosave(false);
        o.count = 42;
        // With autosave off, both single saves do nothing, so the restart below finds 5 and not
        // 42.
        o.save.saveDataByPointer(&o.count);
        o.save.saveDataForKey("t.count");
    }
    {
        Owner restarted;
        restarted.save.loadData();
        EXPECT_EQ(restarted.count, 5);
        restarted.save.setAutosave(false);
        restarted.count = 43;
        // saveData() writes whatever the autosave setting, which makes it the way to finish a
        // batch.
        restarted.save.saveData();
    }
    Owner again;
    again.save.loadData();
    EXPECT_EQ(again.count, 43);
}

TEST_F(SaveGroupTest, SingleLoadsIgnoreAutosave) {
    Owner o;
    o.save.setAutosave(false);
    store().setInt("t.count", 77);
    store().setString("t.name", "from store");
    o.save.loadDataByPointer(&o.count);
    o.save.loadDataForKey("t.name");
    EXPECT_EQ(o.count, 77);
    EXPECT_EQ(o.name, "from store");
}

TEST_F(SaveGroupTest, UnregisteredKeysAndAddressesDoNothing) {
    Owner o;
    int stranger = 3;
    // An address or key the group does not know is skipped: no entry is created, nothing is stored
    // and the variable keeps its value.
    o.save.saveDataByPointer(&stranger);
    o.save.saveDataForKey("t.none");
    o.save.loadDataForKey("t.none");
    o.save.loadDataByPointer(&stranger);
    EXPECT_TRUE(store().all().empty());
    EXPECT_EQ(stranger, 3);
    EXPECT_EQ(o.save.getSaveObjectForKey("t.none"), nullptr);
    EXPECT_EQ(o.save.getSaveObjectByPointer(&stranger), nullptr);
    // Must stop the test on null, because two failed lookups would compare equal on the next line.
    ASSERT_NE(o.save.getSaveObjectForKey("t.flag"), nullptr);
    EXPECT_EQ(o.save.getSaveObjectByPointer(&o.flag), o.save.getSaveObjectForKey("t.flag"));
}

TEST_F(SaveGroupTest, DefaultTextsReadAsTheCLibraryReadsThem) {
    // Only the exact text true gives a true boolean; TRUE, 1 and a trailing space all give false.
    // Integers take the leading number and ignore the rest, so 12abc is 12, and text with no
    // number is 0.
    const struct {
        const char* text;
        int asInt;
        bool asBool;
    } cases[] = {
        {"true", 0, true},    {"TRUE", 0, false}, {"1", 1, false},   {"true ", 0, false},
        {"12abc", 12, false}, {"-7", -7, false},  {"abc", 0, false}, {"", 0, false},
    };
    for (const auto& c : cases) {
        SaveGroup g;
        // No case expects 99, so the integer must have been set by registration.
        int i = 99;
        bool b = true;
        g.addObject("d.i", &i, SaveObjectTypeInt, c.text);
        g.addObject("d.b", &b, SaveObjectTypeBool, c.text);
        EXPECT_EQ(i, c.asInt) << c.text;
        EXPECT_EQ(b, c.asBool) << c.text;
        g.loadData(); // never written: the same defaults come back from the store's fallback
        EXPECT_EQ(i, c.asInt) << c.text;
        EXPECT_EQ(b, c.asBool) << c.text;
    }
}

TEST_F(SaveGroupTest, DuplicateKeyKeepsFirstForLookupsButBothInText) {
    SaveGroup g;
    int a = 0, b = 0;
    g.addInt("dup", &a, 1);
    g.addInt("dup", &b, 2);
    EXPECT_EQ(g.getSaveObjectForKey("dup")->getVariable(), &a);
    EXPECT_EQ(g.toString(), "1,2");
    // Both members share one stored value. After saveData() it is 10 from a and not 2 from b, so
    // the first registration also wins when saving.
    a = 10;
    g.saveData();
    EXPECT_EQ(store().getInt("dup", 0), 10);
}

TEST_F(SaveGroupTest, NoStoreInstalledIsHarmless) {
    // Without a store the calls must neither crash nor stop the group working in memory: count
    // goes from 8 back to its default of 5.
    eng::KeyValueStore::setShared(nullptr);
    Owner o;
    o.count = 8;
    o.save.saveData();
    o.save.saveDataByPointer(&o.count);
    o.save.loadData();
    o.save.defaultData();
    EXPECT_EQ(o.count, 5);
}

} // namespace
