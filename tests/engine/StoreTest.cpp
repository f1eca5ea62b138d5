// Tests for the key-value store: typed reads and defaults, persistence, repair of damaged files, crash safety.
#include "base/Log.h"
#include "store/KeyValueStore.h"
#include "store/SqliteStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this. The crash test copies the list to build the
// environment of its helper process.
extern char** environ;

namespace fs = std::filesystem;
using eng::KeyValueStore;
using eng::StoredValue;

namespace {

// A fresh directory per test, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "pindol-store-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        // On success made points into pattern, which mkdtemp has changed in place, so the path
        // must be copied before the string goes out of scope.
        if (!made) throw std::runtime_error("mkdtemp failed");
        path_ = made;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A file that does not exist reads as an empty string, not as an error.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces any earlier content. The stream closes on return, so the bytes are in the file before
// the caller's next step.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Side files count as well, for example store.sqlite3.damaged-5-wal. Sorted so that a whole
// listing can be compared.
std::vector<std::string> damagedFiles(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos)
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs a statement on its own connection and returns the first column of its first row.
std::string queryOne(const std::string& path, const char* pragma) {
    // The result doubles as the error report: a failed step returns its own text, which then shows
    // up in the failing comparison. The first column must not be NULL, because its pointer goes
    // straight into a std::string.
    sqlite3* db = nullptr;
    std::string out = "open failed";
    // Without SQLITE_OPEN_CREATE a missing store gives "open failed" instead of being created by
    // the query.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        out = "prepare failed";
        if (sqlite3_prepare_v2(db, pragma, -1, &st, nullptr) == SQLITE_OK) {
            // The text belongs to the statement, so it is copied into out before the finalize
            // below frees it.
            out = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                                                 : sqlite3_errmsg(db);
        }
        // Must come before the close, which SQLite refuses while a statement is still alive.
        // Finalizing a null statement after a failed prepare does nothing.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// ---- The contract both implementations keep ----

class StoreContract : public ::testing::TestWithParam<std::string> {
protected:
    // In the sqlite case a second call within one test opens the same file again and finds the
    // earlier values; the memory store starts empty each time.
    std::unique_ptr<KeyValueStore> make() {
        return GetParam() == "memory" ? eng::makeMemoryStore() : eng::makeSqliteStore(dir_.file("store.sqlite3"));
    }
    TempDir dir_;
};

// One scripted change to key "k" and what every typed read must return afterwards. The bool is
// read with both defaults because one alone cannot tell a stored value from a default: after
// setInt("k", 42) the two reads give true and false, so the default came back each time.
struct ReadCase {
    const char* name;
    std::function<void(KeyValueStore&)> act;
    bool present;
    int asInt;          // getInt(k, 7)
    bool asBool;        // getBool(k, true)
    bool asBoolFalse;   // getBool(k, false)
    std::string asText; // getString(k, "dflt")
};

// The length is given because a string built from the bare literal would end at the NUL and hold
// just "a".
const std::string kNulText("a\0b", 3);

// The expected values rest on one rule: a read of another type returns the default and converts
// nothing. The string "12" read as an int gives 7, the int 0 read as a bool gives the default, and
// after an overwrite the last type written is the one that counts.
std::vector<ReadCase> readCases() {
    return {
        {"absent", [](KeyValueStore&) {}, false, 7, true, false, "dflt"},
        {"int", [](KeyValueStore& s) { s.setInt("k", 42); }, true, 42, true, false, "dflt"},
        {"int zero", [](KeyValueStore& s) { s.setInt("k", 0); }, true, 0, true, false, "dflt"},
        {"int min", [](KeyValueStore& s) { s.setInt("k", INT_MIN); }, true, INT_MIN, true, false, "dflt"},
        {"int max", [](KeyValueStore& s) { s.setInt("k", INT_MAX); }, true, INT_MAX, true, false, "dflt"},
        {"bool false", [](KeyValueStore& s) { s.setBool("k", false); }, true, 7, false, false, "dflt"},
        {"bool true", [](KeyValueStore& s) { s.setBool("k", true); }, true, 7, true, true, "dflt"},
        {"empty string", [](KeyValueStore& s) { s.setString("k", ""); }, true, 7, true, false, ""},
        {"string", [](KeyValueStore& s) { s.setString("k", "12"); }, true, 7, true, false, "12"},
        {"utf-8 string", [](KeyValueStore& s) { s.setString("k", "日本語"); }, true, 7, true, false, "日本語"},
        {"string with nul", [](KeyValueStore& s) { s.setString("k", kNulText); }, true, 7, true, false, kNulText},
        {"int overwritten by string",
         [](KeyValueStore& s) {
             s.setInt("k", 5);
             s.setString("k", "x");
         },
         true, 7, true, false, "x"},
        {"string overwritten by bool",
         [](KeyValueStore& s) {
             s.setString("k", "x");
             s.setBool("k", false);
         },
         true, 7, false, false, "dflt"},
        {"int overwritten by int",
         [](KeyValueStore& s) {
             s.setInt("k", 5);
             s.setInt("k", -3);
         },
         true, -3, true, false, "dflt"},
        {"removed",
         [](KeyValueStore& s) {
             s.setInt("k", 5);
             s.remove("k");
         },
         false, 7, true, false, "dflt"},
        {"removed then set",
         [](KeyValueStore& s) {
             s.setInt("k", 5);
             s.remove("k");
             s.setBool("k", true);
         },
         true, 7, true, true, "dflt"},
    };
}

void expectReads(KeyValueStore& s, const ReadCase& c, const std::string& when) {
    SCOPED_TRACE(std::string(c.name) + " " + when);
    EXPECT_EQ(s.contains("k"), c.present);
    EXPECT_EQ(s.getInt("k", 7), c.asInt);
    EXPECT_EQ(s.getBool("k", true), c.asBool);
    EXPECT_EQ(s.getBool("k", false), c.asBoolFalse);
    EXPECT_EQ(s.getString("k", "dflt"), c.asText);
    // A read that falls back to its default is an ordinary result and must not leave an error
    // behind.
    EXPECT_EQ(s.lastError(), "");
}

TEST_P(StoreContract, ReadsByTypeWithDefaults) {
    for (const ReadCase& c : readCases()) {
        auto s = make();
        s->remove("k"); // the file store keeps the previous case's value; start clean
        // A neighbour key, checked at the end of the round to show that the changes to "k" touch
        // nothing else.
        s->setInt("other", 1);
        c.act(*s);
        // The same reads run on both sides of the flush, because a value must read alike whether
        // it is still pending or already committed.
        expectReads(*s, c, "before flush");
        EXPECT_TRUE(s->flush());
        expectReads(*s, c, "after flush");
        EXPECT_EQ(s->getInt("other"), 1);
    }
}

// No flush is made, so the listing has to include changes not yet committed. Order is by byte
// value: "B" (0x42) comes before "a" (0x61).
TEST_P(StoreContract, AllListsEveryKeySortedWithItsType) {
    auto s = make();
    s->setString("b", "text");
    s->setInt("a", -9);
    s->setBool("c", true);
    s->setInt("gone", 1);
    s->remove("gone");
    s->setString("B", "upper sorts first");
    std::vector<StoredValue> all = s->all();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].key, "B");
    EXPECT_EQ(all[1].key, "a");
    EXPECT_EQ(all[1].type, StoredValue::Int);
    EXPECT_EQ(all[1].intValue, -9);
    EXPECT_EQ(all[2].key, "b");
    EXPECT_EQ(all[2].type, StoredValue::String);
    EXPECT_EQ(all[2].stringValue, "text");
    EXPECT_EQ(all[3].key, "c");
    EXPECT_EQ(all[3].type, StoredValue::Bool);
    // A bool is handed over in intValue, true as 1.
    EXPECT_EQ(all[3].intValue, 1);
}

TEST_P(StoreContract, KeysAndValuesAreStoredLiterally) {
    const std::string key = "x'); DROP TABLE kv; --\"%_*";
    const std::string value = "'; DELETE FROM kv WHERE '1'='1";
    auto s = make();
    s->setString(key, value);
    s->setInt("plain", 3);
    s->setInt("%", 4); // would match everything as a LIKE pattern
    ASSERT_TRUE(s->flush());
    EXPECT_EQ(s->getString(key), value);
    // The long key begins with x and a quote; if it ended at that quote, a key "x" would exist.
    EXPECT_FALSE(s->contains("x"));
    EXPECT_EQ(s->getInt("plain"), 3);
    // As a pattern "%" would remove every row; taken literally it removes its own and leaves
    // "plain".
    s->remove("%");
    EXPECT_TRUE(s->contains("plain"));
    std::vector<StoredValue> all = s->all();
    ASSERT_EQ(all.size(), 2u);
    // The two keys left sort as "plain", then the one starting with x, so the quoted key is the
    // second.
    EXPECT_EQ(all[1].key, key);
}

// Each string both selects the backend in make() and becomes the suffix of the test names, so it
// has to be a valid name part for gtest.
INSTANTIATE_TEST_SUITE_P(Backends, StoreContract, ::testing::Values("memory", "sqlite"),
                         [](const auto& info) { return info.param; });

// ---- The file store ----

TEST(SqliteStore, FlushedAndDestroyedValuesSurviveReopen) {
    TempDir dir;
    const std::string path = dir.file("store.sqlite3");
    {
        auto s = eng::makeSqliteStore(path);
        s->setInt("i", 12);
        s->setBool("b", true);
        s->setString("s", "hello");
        EXPECT_TRUE(s->flush());
        s->setInt("late", 5); // committed by the destructor
    }
    // WAL mode is recorded in the database file, so a separate connection can report it after the
    // store is closed.
    EXPECT_EQ(queryOne(path, "PRAGMA journal_mode"), "wal");
    {
        auto s = eng::makeSqliteStore(path);
        EXPECT_EQ(s->getInt("i"), 12);
        EXPECT_TRUE(s->getBool("b"));
        EXPECT_EQ(s->getString("s"), "hello");
        EXPECT_EQ(s->getInt("late"), 5);
        EXPECT_EQ(s->all().size(), 4u);
        // Not flushed either: the removal must be committed when the store is destroyed, as "late"
        // was.
        s->remove("i");
    }
    auto s = eng::makeSqliteStore(path);
    EXPECT_FALSE(s->contains("i"));
    EXPECT_TRUE(damagedFiles(dir.path()).empty());
}

// The query runs on a connection of its own and sees committed data only, so it shows when a
// change really reaches the file. It also shows that others can read while the store is open.
TEST(SqliteStore, UnflushedSetsAreNotVisibleToOthers) {
    TempDir dir;
    const std::string path = dir.file("store.sqlite3");
    auto s = eng::makeSqliteStore(path);
    s->setInt("n", 1);
    ASSERT_TRUE(s->flush());
    s->setInt("n", 2);
    EXPECT_EQ(queryOne(path, "SELECT value FROM kv WHERE key = 'n'"), "1");
    ASSERT_TRUE(s->flush());
    EXPECT_EQ(queryOne(path, "SELECT value FROM kv WHERE key = 'n'"), "2");
}

// Builds a healthy store file with enough rows to span several pages.
std::string healthyStoreBytes(const TempDir& dir) {
    const std::string path = dir.file("model.sqlite3");
    {
        auto s = eng::makeSqliteStore(path);
        // The values alone take 400 * 40 = 16000 bytes, well over the 8192 that the damage test
        // asks for.
        for (int i = 0; i < 400; ++i) s->setString("key." + std::to_string(i), std::string(40, 'v'));
    }
    // Read only after the store has closed: in WAL mode a commit can still sit in the log beside
    // the database, and the main file alone would then be incomplete.
    return readBytes(path);
}

// All rounds share one folder, so the files moved aside pile up and each new one must take the
// next free number.
TEST(SqliteStore, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
    TempDir dir;
    const std::string healthy = healthyStoreBytes(dir);
    // Half of such a file is still more than 4096 bytes and keeps its header, so the truncated
    // case looks like a database at first sight.
    ASSERT_GT(healthy.size(), 8192u);
    struct Damage {
        const char* name;
        std::string bytes;
    } damages[] = {
        {"junk", std::string(3000, 'j')},
        {"truncated", healthy.substr(0, healthy.size() / 2)},
        {"header only", healthy.substr(0, 50)},
        {"empty beside a log", ""},
    };
    const std::string path = dir.file("store.sqlite3");
    int n = 0;
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        ++n;
        writeBytes(path, d.bytes);
        // Overwrites any log left by the round before. It must go aside together with its
        // database, never be applied to the fresh one.
        writeBytes(path + "-wal", "stale log");
        eng::setLogCapture(true);
        {
            auto s = eng::makeSqliteStore(path);
            EXPECT_NE(dynamic_cast<eng::SqliteStore*>(s.get()), nullptr);
            // This key was in the healthy file the truncated bytes come from; the fresh store must
            // not take over part of the old data.
            EXPECT_FALSE(s->contains("key.1"));
            s->setInt("fresh", n);
            EXPECT_TRUE(s->flush());
        }
        std::string log = eng::takeLogCapture();
        eng::setLogCapture(false);
        // The number follows the round: the third damage must land in store.sqlite3.damaged-3.
        const std::string aside = path + ".damaged-" + std::to_string(n);
        EXPECT_NE(log.find("warning: store: \"" + path + "\" could not be used"), std::string::npos) << log;
        EXPECT_NE(log.find(aside), std::string::npos) << log;
        EXPECT_EQ(readBytes(aside), d.bytes);
        EXPECT_EQ(readBytes(aside + "-wal"), "stale log");
        // The temporary store is destroyed at the end of this statement, so the file is closed
        // again before the integrity check.
        EXPECT_EQ(eng::makeSqliteStore(path)->getInt("fresh"), n);
        EXPECT_EQ(queryOne(path, "PRAGMA integrity_check"), "ok");
    }
    // A log whose database is gone is kept too, rather than replayed into a fresh file.
    fs::remove(path);
    // The side files go too, so that the log written next is the sole leftover of a store.
    fs::remove(path + "-wal");
    fs::remove(path + "-shm");
    writeBytes(path + "-wal", "orphan log");
    // The temporary commits the value as it is destroyed at the end of the statement, which lets
    // the check below open the file anew.
    eng::makeSqliteStore(path)->setInt("fresh", 5);
    EXPECT_EQ(readBytes(path + ".damaged-5-wal"), "orphan log");
    EXPECT_EQ(eng::makeSqliteStore(path)->getInt("fresh"), 5);
    // One number per damaged store: its side files went along under the same number.
    for (const std::string& name : damagedFiles(dir.path()))
        EXPECT_TRUE(name.rfind("store.sqlite3.damaged-", 0) == 0 && name[22] >= '1' && name[22] <= '5') << name;
}

TEST(SqliteStore, ForeignTableIsMovedAside) {
    TempDir dir;
    const std::string path = dir.file("store.sqlite3");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE kv(name TEXT, data BLOB)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const std::string foreign = readBytes(path);
    auto s = eng::makeSqliteStore(path);
    EXPECT_EQ(readBytes(path + ".damaged-1"), foreign);
    s->setInt("a", 1);
    EXPECT_TRUE(s->flush());
    EXPECT_EQ(s->getInt("a"), 1);
    // The foreign database was closed in order and had no side files, so exactly one file may
    // appear.
    EXPECT_EQ(damagedFiles(dir.path()), std::vector<std::string>{"store.sqlite3.damaged-1"});
}

// Leaves the files a process killed at `sql` leaves: the statements run on their own
// connection in a child that dies without closing it.
void killedDuring(const std::string& path, const char* sql) {
    const pid_t pid = fork();
    if (pid == 0) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        // Leaving with the connection open means no rollback, no checkpoint and no removal of the
        // log, so the files stay as they are at this moment.
        _exit(0);
    }
    int status = 0;
    // Waiting reaps the child and makes sure its locks are gone and the files no longer change
    // before the test looks at them.
    waitpid(pid, &status, 0);
}

// A kill in a fresh store's first commits leaves an empty file beside a log that holds
// nothing: the next start is simply a fresh store, with nothing moved aside and nothing said.
// A log that may hold a commit is still kept.
TEST(SqliteStore, EmptyStoreAfterAnEarlyKillIsAFreshStore) {
    // The function make leaves the files of one early death at the given path. With fresh set, the
    // next start must be silent; otherwise the leftovers must be moved aside and the log line must
    // say so.
    struct Leftover {
        const char* name;
        std::function<void(const std::string&)> make;
        bool fresh;
    } cases[] = {
        {"rollback journal of the first write",
         [](const std::string& p) { killedDuring(p, "BEGIN; CREATE TABLE t(x); INSERT INTO t VALUES(1);"); }, true},
        {"empty log", [](const std::string& p) { writeBytes(p, ""), writeBytes(p + "-wal", ""); }, true},
        {"log header alone",
         [](const std::string& p) {
             killedDuring(p, "PRAGMA journal_mode=WAL; CREATE TABLE t(x);");
             // Keeps the first 32 bytes, the size of a WAL header, and so drops every frame that
             // could hold a commit.
             writeBytes(p + "-wal", readBytes(p + "-wal").substr(0, 32));
             writeBytes(p, "");
         },
         true},
        {"log with a commit",
         [](const std::string& p) {
             // The same statements as in the case above, but the log stays whole: the table's
             // commit is in it, and throwing it away could lose data.
             killedDuring(p, "PRAGMA journal_mode=WAL; CREATE TABLE t(x);");
             writeBytes(p, "");
         },
         false},
    };
    for (const Leftover& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("store.sqlite3");
        c.make(path);
        // Checks the setup itself: unless the database is empty and a log or journal lies beside
        // it, the case would not test what it names.
        ASSERT_EQ(fs::file_size(path), 0u);
        ASSERT_TRUE(fs::exists(path + "-wal") || fs::exists(path + "-journal"));
        // Taken before the store opens and can change the file. In the journal case there is no
        // such log and this stays empty, but there it is not compared.
        const std::string log = readBytes(path + "-wal");
        eng::setLogCapture(true);
        {
            auto s = eng::makeSqliteStore(path);
            s->setInt("coins", 7);
            EXPECT_TRUE(s->flush());
        }
        const std::string said = eng::takeLogCapture();
        eng::setLogCapture(false);
        EXPECT_EQ(eng::makeSqliteStore(path)->getInt("coins"), 7);
        if (c.fresh) {
            EXPECT_EQ(said, "");
            EXPECT_TRUE(damagedFiles(dir.path()).empty());
        } else {
            EXPECT_NE(said.find("moved it aside"), std::string::npos) << said;
            EXPECT_EQ(readBytes(path + ".damaged-1-wal"), log);
        }
    }
}

// A folder, a FIFO or a device where the store or its log belongs is refused before anything
// opens it (a FIFO would block), and left exactly as it was.
TEST(SqliteStore, OddFilesAreRefusedAndLeftAlone) {
    // The suffix decides where the odd file goes: empty for the store's own path, "-wal" for its
    // log. The words in said must appear in the reason given to the caller.
    struct Odd {
        const char* name;
        const char* suffix;
        std::function<void(const std::string&)> make;
        fs::file_type type;
        const char* said;
    } cases[] = {
        {"fifo", "", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, fs::file_type::fifo, "a named pipe"},
        {"folder", "",
         [](const std::string& p) {
             fs::create_directory(p);
             writeBytes(p + "/inside", "kept");
         },
         fs::file_type::directory, "a folder"},
        {"device by a link", "", [](const std::string& p) { fs::create_symlink("/dev/null", p); },
         fs::file_type::character, "a device"},
        {"fifo as the log", "-wal", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, fs::file_type::fifo,
         "a named pipe"},
    };
    for (const Odd& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("store.sqlite3");
        c.make(path + c.suffix);
        alarm(20); // a store that opens the FIFO blocks: fail instead of hanging the suite
        std::string reason;
        eng::SqliteStore::Refusal refusal = eng::SqliteStore::Refusal::None;
        // The direct call gives access to the kind of refusal, which must be NotAFile and not a
        // general failure.
        EXPECT_EQ(eng::SqliteStore::open(path, &reason, &refusal), nullptr);
        EXPECT_TRUE(refusal == eng::SqliteStore::Refusal::NotAFile);
        EXPECT_NE(reason.find(c.said), std::string::npos) << reason;
        std::string message;
        // Here makeSqliteStore must return null as well and pass on the same reason, not fall back
        // to a session in memory.
        EXPECT_EQ(eng::makeSqliteStore(path, &message), nullptr);
        EXPECT_EQ(message, reason);
        // Cancels the timer, whose signal would otherwise end the whole test program during a
        // later test.
        alarm(0);
        // fs::status follows links, so the linked device still reports as a character device; a
        // replaced link would show another type.
        EXPECT_EQ(fs::status(path + c.suffix).type(), c.type);
        EXPECT_TRUE(damagedFiles(dir.path()).empty());
        if (c.type == fs::file_type::directory) {
            EXPECT_EQ(readBytes(path + "/inside"), "kept");
        }
    }
}

TEST(SqliteStore, RowsWrittenByOthersReadAsDefaults) {
    TempDir dir;
    const std::string path = dir.file("store.sqlite3");
    // Creates the table in the store's own shape and closes the file at the end of the statement,
    // so the rows below can be added from outside.
    eng::makeSqliteStore(path)->setInt("ours", 1);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO kv VALUES('big', 0, 1099511627776), ('text int', 0, 'abc'),"
                           " ('odd type', 7, 1), ('blob text', 2, x'6869')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto s = eng::makeSqliteStore(path);
    EXPECT_EQ(s->getInt("big", -1), -1); // does not fit an int
    EXPECT_EQ(s->getInt("text int", -1), -1);
    EXPECT_EQ(s->getBool("odd type", true), true);
    EXPECT_TRUE(s->contains("odd type"));
    // The bytes 68 69 are "hi" in ASCII: a blob stored under the string type still reads as text.
    EXPECT_EQ(s->getString("blob text"), "hi");
    std::vector<std::string> keys;
    for (const StoredValue& v : s->all()) keys.push_back(v.key);
    // The listing leaves out the row with text for an int and the one of unknown type, though
    // contains() finds the latter. The number too large for an int is still listed.
    EXPECT_EQ(keys, (std::vector<std::string>{"big", "blob text", "ours"}));
}

TEST(SqliteStore, NoUsableFileFallsBackToMemoryThatNeverClaimsSaved) {
    TempDir dir;
    writeBytes(dir.file("not-a-dir"), "x");
    // The parent of this path is a regular file, so nothing can be opened or created below it.
    const std::string path = dir.file("not-a-dir/store.sqlite3");
    eng::setLogCapture(true);
    auto s = eng::makeSqliteStore(path);
    std::string log = eng::takeLogCapture();
    eng::setLogCapture(false);
    EXPECT_NE(log.find("error: store: cannot use \"" + path + "\""), std::string::npos) << log;
    EXPECT_NE(log.find("memory only"), std::string::npos) << log;
    s->setInt("a", 4);
    EXPECT_EQ(s->getInt("a"), 4);
    // The values can be read for the rest of the session, but a flush must not report success when
    // nothing reaches a disk.
    EXPECT_FALSE(s->flush());
    EXPECT_NE(s->lastError().find("not saved"), std::string::npos);
    EXPECT_EQ(readBytes(dir.file("not-a-dir")), "x");
}

// A commit blocked by another writer is reported, never claimed, and never dropped: the values
// stay readable and go with the next commit that gets through.
TEST(SqliteStore, WritesBlockedByAnotherWriterAreKeptAndRetried) {
    TempDir dir;
    const std::string path = dir.file("store.sqlite3");
    auto store = eng::SqliteStore::open(path);
    ASSERT_NE(store, nullptr);
    // With no waiting time a blocked commit fails at once, which keeps the test quick.
    store->setBusyTimeout(0);
    store->setInt("kept", 1);
    ASSERT_TRUE(store->flush());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // Takes the write lock without changing anything. In WAL mode reading goes on beside it, so
    // just the commits of the store are held up.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    eng::setLogCapture(true);
    store->setInt("blocked", 2);
    EXPECT_FALSE(store->flush());
    EXPECT_NE(store->lastError().find("flush failed"), std::string::npos) << store->lastError();
    store->setInt("blocked", 3);
    EXPECT_FALSE(store->flush());
    EXPECT_NE(store->notice(), "");
    std::string log = eng::takeLogCapture();
    eng::setLogCapture(false);
    // Said once for the whole run of failures.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("error: store: flush failed: cannot"), std::string::npos) << log;
    EXPECT_EQ(store->getInt("blocked"), 3);
    // Two values were set for "blocked", but a key has one pending entry, the latest, so the count
    // is 1 and the value 3.
    EXPECT_EQ(store->pendingCount(), 1u);
    EXPECT_EQ(queryOne(path, "SELECT count(*) FROM kv WHERE key = 'blocked'"), "0");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // The flush that now succeeds must carry this new value and the held-back one together, and
    // clear both the error and the notice.
    store->setInt("later", 4);
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(store->lastError(), "");
    EXPECT_EQ(store->notice(), "");
    store.reset();
    auto again = eng::makeSqliteStore(path);
    EXPECT_EQ(again->getInt("kept"), 1);
    EXPECT_EQ(again->getInt("blocked"), 3);
    EXPECT_EQ(again->getInt("later"), 4);
}

// Setting a new shared store destroys the one before it, and that must commit its pending values
// first.
TEST(SqliteStore, SharedStoreIsFlushedWhenReplaced) {
    TempDir dir;
    const std::string path = dir.file("store.sqlite3");
    KeyValueStore::setShared(eng::makeSqliteStore(path));
    ASSERT_NE(KeyValueStore::shared(), nullptr);
    KeyValueStore::shared()->setInt("n", 8);
    // A second connection sees nothing until the replaced store commits.
    EXPECT_EQ(queryOne(path, "SELECT count(*) FROM kv"), "0");
    KeyValueStore::setShared(eng::makeMemoryStore());
    EXPECT_EQ(queryOne(path, "SELECT value FROM kv WHERE key = 'n'"), "8");
    EXPECT_FALSE(KeyValueStore::shared()->contains("n"));
    // Leaves no shared store behind for tests that run later in the same process.
    KeyValueStore::setShared(nullptr);
    EXPECT_EQ(KeyValueStore::shared(), nullptr);
}

// ---- Crash safety: a child process writes and flushes, and is killed right after a flush ----

const char* const kCrashPathEnv = "PINDOL_STORE_CRASH_PATH";
// Carries the number of the pipe's write end as text. The descriptor itself is inherited by the
// helper, so the number means the same in both processes.
const char* const kCrashFdEnv = "PINDOL_STORE_CRASH_FD";

// What the store holds after commit number n of the child's sequence (1, 2, 3, ...).
void expectStateAfter(KeyValueStore& s, int n) {
    EXPECT_EQ(s.getInt("counter"), n);
    EXPECT_EQ(s.getBool("odd"), n % 2 == 1);
    for (int j = 0; j < 8; ++j) {
        // The helper writes key text.(m % 8) at commit m. For n = 10 and j = 3 the distance back
        // is 7, so the last write was commit 3; for j = 2 it is 0, commit 10 itself. For n = 3 and
        // j = 5 the remainder of -2 is -2, which the added 8 turns into 6, and 3 - 6 = -3 means
        // the key was not written yet.
        int last = n - ((n - j) % 8 + 8) % 8; // the latest m <= n with m % 8 == j
        if (last >= 1) EXPECT_EQ(s.getString("text." + std::to_string(j)), "value " + std::to_string(last)) << j;
        else EXPECT_FALSE(s.contains("text." + std::to_string(j))) << j;
    }
}

// Runs only in the helper process the crash test spawns: commits forever, reporting each
// committed counter on a pipe, until the parent kills it.
TEST(StoreCrash, DISABLED_Child) {
    const char* path = std::getenv(kCrashPathEnv);
    const char* fdText = std::getenv(kCrashFdEnv);
    if (!path || !fdText) GTEST_SKIP() << "helper for StoreCrash.KilledRightAfterFlush";
    int fd = std::atoi(fdText);
    auto s = eng::makeSqliteStore(path);
    // Goes on from the count an earlier round left in the file, or from 0 in a fresh store, so the
    // sequence runs across the kills.
    int n = s->getInt("counter");
    for (int i = 0; i < 100000; ++i) {
        ++n;
        // Withdraws the value set at the end of the last pass, so the coming flush commits without
        // it and "pending" must not be found after a kill.
        s->remove("pending");
        s->setInt("counter", n);
        s->setBool("odd", n % 2 == 1);
        s->setString("text." + std::to_string(n % 8), "value " + std::to_string(n));
        // The codes 3, 4 and 5 tell the ways the helper can stop by itself; they show up in the
        // status the parent prints.
        if (!s->flush()) _exit(3);
        // Reported only after the flush has returned, so a number the parent reads stands for a
        // commit that must survive the kill.
        if (write(fd, &n, sizeof n) != sizeof n) _exit(4);
        // Leave a transaction open for the kill to land in; the next commit undoes it.
        s->setString("pending", std::string(2000, 'p'));
    }
    _exit(5); // the parent should have killed us long ago
}

// Reads one committed counter from the child; false at end of input or after a long silence.
bool readCounter(int fd, int* value) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 60000) <= 0) return false; // a hung child fails the test instead of hanging ctest
    // A counter is far smaller than PIPE_BUF, so it goes through the pipe in one piece; a short or
    // empty read means the writer is gone.
    return read(fd, value, sizeof *value) == sizeof *value;
}

TEST(StoreCrash, KilledRightAfterFlush) {
    TempDir dir;
    const std::string path = dir.file("store.sqlite3");
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    envStrings.push_back(std::string(kCrashPathEnv) + "=" + path);

    // Carried from round to round, because the helpers all work on the same file and the counter
    // keeps rising.
    int lastReported = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::vector<std::string> env = envStrings;
        env.push_back(std::string(kCrashFdEnv) + "=" + std::to_string(fds[1]));
        std::vector<char*> envp;
        // Pointers are taken only after env is complete, since a later push_back could move the
        // strings. env must outlive the spawn call.
        for (std::string& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        // The helper is this same test program, limited by the filter to the one test; the second
        // option is needed because gtest skips names starting with DISABLED_.
        std::string exe = "/proc/self/exe", filter = "--gtest_filter=StoreCrash.DISABLED_Child",
                    disabled = "--gtest_also_run_disabled_tests";
        char* argv[] = {exe.data(), filter.data(), disabled.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // Sends the helper's standard output away so that its gtest report does not mix with this
        // one.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // Without this the parent's own write end would keep the pipe open, and a helper that died
        // would look like a silent one until the poll ran out.
        close(fds[1]);
        ASSERT_EQ(rc, 0);

        // Let a varying number of commits through, then kill right after one of them.
        const int commits = 1 + (round * 7) % 13;
        bool reading = true;
        for (int i = 0; i < commits && reading; ++i) {
            int value = 0;
            reading = readCounter(fds[0], &value);
            if (reading) {
                // The helper starts from what the last round found in the file, so its first
                // report must be the next number, with no gap and no repeat.
                EXPECT_EQ(value, lastReported + 1);
                lastReported = value;
            }
        }
        // Killed and reaped before the assertions below, which return at once on failure and would
        // otherwise leave the helper running.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(fds[0]);
        ASSERT_TRUE(reading) << "the helper stopped reporting commits, status " << status;
        // Death by this signal shows that the helper was still at work and had not ended with one
        // of its own exit codes.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        // Asked before the store opens the file, because the store would move a damaged one aside
        // and start afresh, hiding the damage.
        ASSERT_EQ(queryOne(path, "PRAGMA integrity_check"), "ok");
        auto s = eng::makeSqliteStore(path);
        int found = s->getInt("counter");
        // The kill may land after further commits than were reported, never before the reported one.
        ASSERT_GE(found, lastReported);
        expectStateAfter(*s, found);
        EXPECT_FALSE(s->contains("pending"));
        // Later commits may have got through unreported; the next helper counts on from the number
        // found, not from the last one reported.
        lastReported = found;
    }
    // In none of the rounds may a kill have made the store give up its file and start a new one.
    EXPECT_TRUE(damagedFiles(dir.path()).empty());
}

} // namespace
