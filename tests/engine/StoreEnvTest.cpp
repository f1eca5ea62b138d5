// Store environments: full disk, read-only folder and file, descriptor limit, wrong table shapes, a second copy; progress is never moved aside or lost.
#include "base/Log.h"
#include "store/KeyValueStore.h"
#include "store/SqliteStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Exit status by which the child in runIsolated says "skipped". It must differ from 0, with which
// a scenario that ran to its end exits, whether its checks held or not.
constexpr int kSkipExit = 77;

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "pindol-env-XXXXXX").string();
        // mkdtemp replaces the X's inside the buffer itself, so pattern holds the real folder name
        // afterwards and can be stored as the path.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // With an error_code a failed removal is dropped instead of thrown out of the destructor.
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Sorted because directory order is unspecified; two listings can then be compared with == to show
// that nothing was added, renamed or removed. A folder that cannot be opened gives an empty list.
std::vector<std::string> listDir(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Looks for the mark in the names the store gives to files it moves aside, such as
// store.sqlite3.damaged-1. Side files moved under the same name match too.
bool anyDamaged(const fs::path& dir) {
    for (const std::string& n : listDir(dir))
        if (n.find(".damaged-") != std::string::npos) return true;
    return false;
}

// Fills the file system holding `dir` until a write fails for want of space.
bool fillDisk(const fs::path& dir) {
    int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    std::string block(4096, 'f');
    bool full = false;
    // Stops at the first write refused with ENOSPC. The bound of 1 << 20 blocks of 4096 bytes (4
    // GiB) ends the loop on a file system with no small limit; full is then still false and the
    // caller's CHECK fails.
    for (int i = 0; i < 1 << 20 && !full; ++i) full = ::write(fd, block.data(), block.size()) < 0 && errno == ENOSPC;
    // The last few bytes of space too.
    while (full && ::write(fd, "f", 1) == 1) {}
    ::close(fd);
    return full;
}

// Runs `scenario` in a child process with its own mount namespace, so that every mount it
// makes is gone when it ends, whatever happens. The scenario returns "" when all held, else
// what went wrong; throwing SkipScenario skips the test (no permission to mount here).
struct SkipScenario {
    std::string why;
};

// The scenario's verdict travels as text through a pipe, since a gtest failure recorded in the
// forked child would stay in the child's memory. The exit status carries only the difference
// between a skip and a run to the end. The function returns void because ASSERT_ and GTEST_SKIP
// return from it; a test should therefore have nothing left to do after the call.
void runIsolated(const std::function<std::string(const fs::path& dir)>& scenario) {
    TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child only writes and the parent only reads, so each closes the end it does not use.
        close(fds[0]);
        std::string result;
        int code = 0;
        try {
            if (unshare(CLONE_NEWNS) != 0)
                throw SkipScenario{std::string("no mount namespace: ") + std::strerror(errno)};
            // A new namespace can still share mount events with the one it was copied from. Making
            // the whole tree private, before the scenario mounts anything, keeps those mounts from
            // spreading back to the host.
            if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                throw SkipScenario{std::string("cannot make mounts private: ") + std::strerror(errno)};
            result = scenario(dir.path());
        } catch (const SkipScenario& s) {
            result = s.why;
            code = kSkipExit;
        } catch (const std::exception& e) {
            // The code stays 0 here, but the text is not "ok", so the parent still fails the test
            // and shows the message.
            result = std::string("exception: ") + e.what();
        }
        // An explicit "ok" tells a scenario that finished from a child that died before it could
        // report, which leaves the report empty.
        if (result.empty()) result = "ok";
        (void)!::write(fds[1], result.data(), result.size());
        // _exit skips destructors and exit handlers: the child's copy of the TempDir must not
        // delete the folder, which the parent removes, and the child must not run on into the rest
        // of the test program.
        _exit(code);
    }
    // Must come before the read loop: while the parent holds a write end open, read would not see
    // the end of input after the child exits.
    close(fds[1]);
    std::string report;
    char buf[512];
    pollfd p{fds[0], POLLIN, 0};
    // Each wait is limited to 60 seconds. The loop also ends when read returns 0, once the child
    // has closed its end by exiting.
    while (poll(&p, 1, 60000) > 0) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        report.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipExit) GTEST_SKIP() << report;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(report, "ok");
}

// Covers the folder with a file system of its own, so a scenario can fill it or make it read-only
// without touching the real disk. Whatever the folder held before is hidden, so mount first and
// create the store afterwards.
void mountTmpfs(const fs::path& at, const char* options) {
    if (mount("pindol-test", at.c_str(), "tmpfs", 0, options) != 0)
        throw SkipScenario{std::string("cannot mount a tmpfs: ") + std::strerror(errno)};
}

// Progress as a player would have it: a few values committed and the store closed.
void writeProgress(const std::string& path) {
    // Opened directly rather than through makeSqliteStore, so a store that cannot be created shows
    // as null here and not as a session kept in memory.
    auto s = eng::SqliteStore::open(path);
    if (!s) throw std::runtime_error("cannot create the progress");
    s->setInt("coins", 42);
    s->setString("name", "Rin");
    s->flush();
}

// Leaves the enclosing function with the failed condition as text, so it works only where a
// std::string is returned, as in the scenarios. The return also destroys the scenario's locals,
// which closes an open store before the child exits.
#define CHECK(cond)                                                                                                    \
    do {                                                                                                               \
        if (!(cond)) return std::string(__FILE__ ":") + std::to_string(__LINE__) + ": " #cond;                         \
    } while (0)

// Returns just what was logged while f ran. The text has to be taken before capture is switched
// off again.
std::string captured(const std::function<void()>& f) {
    eng::setLogCapture(true);
    f();
    std::string log = eng::takeLogCapture();
    eng::setLogCapture(false);
    return log;
}

TEST(StoreEnv, FullDiskAtStartLoadsKeepsTheFileAndSavesOnceThereIsRoom) {
    runIsolated([](const fs::path& dir) -> std::string {
        mountTmpfs(dir, "size=512k");
        const std::string path = (dir / "store.sqlite3").string();
        writeProgress(path);
        // The progress has to be on disk before the space runs out; the point is to load an
        // existing store with no room left.
        CHECK(fillDisk(dir));
        std::unique_ptr<eng::KeyValueStore> s;
        std::string log = captured([&] { s = eng::makeSqliteStore(path); });
        CHECK(s != nullptr);
        CHECK(s->getInt("coins") == 42);
        CHECK(!anyDamaged(dir));
        s->setInt("coins", 50);
        // 64 KiB of new data cannot fit on the full disk, so the flush has to fail.
        s->setString("big", std::string(64 * 1024, 'b'));
        bool saved = true;
        // The second flush runs only if the first one failed, so saved stays false only when both
        // were refused.
        log += captured([&] { saved = s->flush() || s->flush(); });
        CHECK(!saved);
        CHECK(s->getInt("coins") == 50);
        CHECK(!s->notice().empty());
        fs::remove(dir / "filler");
        CHECK(s->flush());
        CHECK(s->notice().empty());
        // The store must be closed before the file is opened again, because a second copy is
        // refused while the first runs.
        s.reset();
        auto again = eng::SqliteStore::open(path);
        CHECK(again && again->getInt("coins") == 50 && again->getString("big").size() == 64 * 1024);
        CHECK(!anyDamaged(dir));
        CHECK(log.find("moved it aside") == std::string::npos);
        return "";
    });
}

TEST(StoreEnv, FullDiskMidSessionKeepsEveryChangePendingAndSaysSoOnce) {
    runIsolated([](const fs::path& dir) -> std::string {
        mountTmpfs(dir, "size=512k");
        const std::string path = (dir / "store.sqlite3").string();
        writeProgress(path);
        auto s = eng::makeSqliteStore(path);
        s->setInt("coins", 43);
        // The last commit that gets through. Its 43 is what the separate connection below must
        // still find after the failed flushes.
        CHECK(s->flush());
        CHECK(fillDisk(dir));
        std::string log = captured([&] {
            // Coins go from 44 to 48 while five texts of 40000 bytes pile up, 200000 bytes in all.
            // That is too much for the full disk but fits in the 512k once the filler is gone.
            for (int i = 0; i < 5; ++i) {
                s->setInt("coins", 44 + i);
                s->setString("text." + std::to_string(i), std::string(40000, 't'));
                s->flush();
            }
        });
        // Five failed flushes give a single log line: a run of failures is reported once, not per
        // attempt.
        CHECK(std::count(log.begin(), log.end(), '\n') == 1);
        CHECK(log.find("error: store: flush failed") != std::string::npos);
        CHECK(s->getInt("coins") == 48);
        CHECK(!s->notice().empty());
        {
            auto reader = eng::makeMemoryStore(); // what a restart now would see: the last good commit
            sqlite3* db = nullptr;
            CHECK(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = 'coins'", -1, &st, nullptr);
            CHECK(sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 43);
            sqlite3_finalize(st);
            sqlite3_close(db);
        }
        fs::remove(dir / "filler");
        bool saved = false;
        log = captured([&] { saved = s->flush(); });
        CHECK(saved);
        CHECK(log.find("saved again") != std::string::npos);
        s.reset();
        auto again = eng::SqliteStore::open(path);
        // The flush that got through carried the changes of the whole run, down to the fifth text
        // and the final count.
        CHECK(again && again->getInt("coins") == 48 && again->getString("text.4").size() == 40000);
        CHECK(!anyDamaged(dir));
        return "";
    });
}

TEST(StoreEnv, ReadOnlyFolderOpensReadOnlyLoadsEverythingAndSaysSoOnce) {
    runIsolated([](const fs::path& dir) -> std::string {
        mountTmpfs(dir, "size=4m");
        const std::string path = (dir / "store.sqlite3").string();
        writeProgress(path);
        const std::vector<std::string> files = listDir(dir);
        // A file system cannot be made read-only while a file on it is open for writing, so this
        // has to follow writeProgress, which closes its store.
        if (mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            throw SkipScenario{std::string("cannot remount read-only: ") + std::strerror(errno)};
        std::unique_ptr<eng::KeyValueStore> s;
        std::string log = captured([&] { s = eng::makeSqliteStore(path); });
        CHECK(s != nullptr);
        // Tells a real file store opened read-only from the fallback that keeps values in memory.
        CHECK(dynamic_cast<eng::SqliteStore*>(s.get()) != nullptr);
        CHECK(!s->isWritable());
        CHECK(s->getInt("coins") == 42 && s->getString("name") == "Rin");
        CHECK(!s->notice().empty());
        CHECK(std::count(log.begin(), log.end(), '\n') == 1);
        CHECK(log.find("progress will not be saved") != std::string::npos);
        s->setInt("coins", 60);
        CHECK(!s->flush());
        CHECK(s->getInt("coins") == 60); // the session goes on with what was done
        s.reset();
        // Opening, reading and closing must leave no trace, side files included.
        CHECK(listDir(dir) == files);
        return "";
    });
}

TEST(StoreEnv, ReadOnlyFileOpensReadOnly) {
    runIsolated([](const fs::path& dir) -> std::string {
        mountTmpfs(dir, "size=4m");
        const std::string path = (dir / "store.sqlite3").string();
        writeProgress(path);
        // Even root cannot write through a read-only bind mount of the file itself.
        if (mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            throw SkipScenario{std::string("cannot bind the file read-only: ") + std::strerror(errno)};
        std::unique_ptr<eng::KeyValueStore> s;
        std::string log = captured([&] { s = eng::makeSqliteStore(path); });
        CHECK(s != nullptr);
        CHECK(!s->isWritable());
        CHECK(s->getInt("coins") == 42);
        CHECK(!s->notice().empty());
        CHECK(log.find("moved it aside") == std::string::npos);
        s.reset();
        CHECK(!anyDamaged(dir));
        // Done after the store is closed, since a mount with open files is busy. The reopening
        // then shows that the file is usable once the obstacle is gone.
        umount(path.c_str());
        auto again = eng::SqliteStore::open(path);
        CHECK(again && again->getInt("coins") == 42);
        return "";
    });
}

TEST(StoreEnv, DescriptorLimitLeavesTheFileAloneAndNeverClaimsSaved) {
    runIsolated([](const fs::path& dir) -> std::string {
        const std::string path = (dir / "store.sqlite3").string();
        writeProgress(path);
        const std::vector<std::string> files = listDir(dir);
        // No descriptor left for the store to open.
        std::vector<int> held;
        int fd;
        while ((fd = ::open("/dev/null", O_RDONLY)) >= 0 && held.size() < 100000) held.push_back(fd);
        // (The sanitizers need descriptors of their own, so only the opening runs starved;
        // makeSqliteStore turns this refusal into the session kept in memory.)
        std::unique_ptr<eng::SqliteStore> s;
        eng::SqliteStore::Refusal refusal = eng::SqliteStore::Refusal::None;
        std::string reason;
        std::string log = captured([&] { s = eng::SqliteStore::open(path, &reason, &refusal); });
        // Released before the checks because listDir needs a descriptor to read the folder;
        // without one it would return an empty list and the comparison would fail.
        for (int h : held) ::close(h);
        CHECK(s == nullptr);
        CHECK(refusal == eng::SqliteStore::Refusal::Unusable);
        CHECK(reason.find("Too many open files") != std::string::npos);
        CHECK(log.find("moved it aside") == std::string::npos);
        CHECK(listDir(dir) == files);
        auto again = eng::SqliteStore::open(path);
        CHECK(again && again->getInt("coins") == 42);
        return "";
    });
}

// Tables named kv that are not ours are kept aside as they were, and a fresh store starts.
TEST(StoreEnv, WrongTableShapesAreKeptAsideIntact) {
    // Each shape has a kv the store must not adopt, though some hold a row that looks like its
    // own.
    const char* const shapes[] = {
        "CREATE TABLE kv(key TEXT, type INTEGER NOT NULL, value)",                    // no key constraint
        "CREATE TABLE kv(key TEXT, type INTEGER PRIMARY KEY, value)",                 // key on the type
        "CREATE TABLE kv(key TEXT, type INTEGER, value, PRIMARY KEY(key, type))",     // key of two columns
        "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value, extra)", // one column more
        "CREATE TABLE real(key TEXT PRIMARY KEY, type, value); CREATE VIEW kv AS SELECT * FROM real", // a view
    };
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        TempDir dir;
        const std::string path = (dir.path() / "store.sqlite3").string();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, shape, nullptr, nullptr, nullptr), SQLITE_OK);
        // Results are ignored because not every insert fits every shape. The view refuses the
        // first and takes its row through real; the table with the extra column takes neither and
        // stays empty.
        sqlite3_exec(db, "INSERT INTO kv VALUES('coins', 0, 42)", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "INSERT INTO real VALUES('coins', 0, 42)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        std::ifstream in(path, std::ios::binary);
        // Read after the connection closes and before the store starts, so this is the exact
        // content that must turn up under the new name.
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::unique_ptr<eng::KeyValueStore> s;
        std::string log = captured([&] { s = eng::makeSqliteStore(path); });
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("moved it aside as"), std::string::npos) << log;
        ASSERT_NE(dynamic_cast<eng::SqliteStore*>(s.get()), nullptr);
        // The row in the old file must not leak into the fresh store.
        EXPECT_FALSE(s->contains("coins"));
        s->setInt("coins", 1);
        EXPECT_TRUE(s->flush());
        std::ifstream aside(path + ".damaged-1", std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(aside)), {}), bytes);
    }
}

TEST(StoreEnv, SecondCopyIsRefusedWhileTheFirstRuns) {
    TempDir dir;
    const std::string path = (dir.path() / "store.sqlite3").string();
    auto first = eng::makeSqliteStore(path);
    first->setInt("coins", 42);
    ASSERT_TRUE(first->flush());
    std::string inUse;
    std::unique_ptr<eng::KeyValueStore> second;
    // Captured only to keep the refusal's log line out of the test output; what counts is the null
    // result and the message.
    captured([&] { second = eng::makeSqliteStore(path, &inUse); });
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(inUse.find("another copy of the game is already running"), std::string::npos) << inUse;
    EXPECT_NE(inUse.find(dir.path().string()), std::string::npos) << inUse;
    // From another process too (the lock is the file's, not this process's).
    pid_t pid = fork();
    if (pid == 0) {
        std::string why;
        eng::setLogCapture(true);
        // Exit status 0 means the copy was refused with a message. _exit also keeps the child from
        // destroying its inherited copy of first, which belongs to the parent.
        _exit(eng::makeSqliteStore(path, &why) == nullptr && !why.empty() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Closing the first store gives up its claim on the file, so the same call now succeeds.
    first.reset();
    auto later = eng::makeSqliteStore(path, &inUse);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->getInt("coins"), 42);
}

} // namespace
