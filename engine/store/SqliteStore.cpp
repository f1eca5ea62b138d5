// The key-value store in one SQLite file: opening, repair by moving aside, reads and commits.
#include "store/SqliteStore.h"

#include "base/Log.h"
#include "store/MemoryStore.h"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr int kDefaultBusyMs = 2000;
const char* const kSideFiles[] = {"-wal", "-shm", "-journal"};

// Damaged and Foreign files are moved aside; the other troubles leave every file as it is.
enum class Outcome { Ready, Damaged, Foreign, ReadOnly, Unavailable };

// Only SQLite's own verdict on the bytes is damage. A full disk, a descriptor limit, a lock
// held elsewhere or memory running out say nothing about the file; no permission to write it
// means it is read, not replaced.
Outcome classify(sqlite3* db, int rc) {
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Outcome::Damaged;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return Outcome::ReadOnly;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR: {
        const int err = db ? sqlite3_system_errno(db) : 0;
        if (err == EACCES || err == EROFS || err == EPERM) return Outcome::ReadOnly;
        return Outcome::Unavailable;
    }
    default: return Outcome::Unavailable;
    }
}

std::string describe(sqlite3* db, int rc) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int err = db ? sqlite3_system_errno(db) : 0;
    if (err != 0 && (rc & 0xff) != SQLITE_CORRUPT && (rc & 0xff) != SQLITE_NOTADB)
        msg += ": " + std::string(std::strerror(err));
    return msg + " (code " + std::to_string(rc) + ")";
}

// Runs a statement without parameters, collecting the first column of each row (or, with
// `width`, that many columns joined by '|').
int runCollect(sqlite3* db, const char* sql, std::vector<std::string>* rows, int width = 1) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!rows) continue;
        std::string row;
        for (int c = 0; c < width; ++c) {
            const unsigned char* text = sqlite3_column_text(stmt, c);
            if (c > 0) row += '|';
            row += text ? reinterpret_cast<const char*>(text) : "";
        }
        rows->push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool anyExists(const std::string& base) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(base, ec))) return true;
    for (const char* side : kSideFiles)
        if (fs::exists(fs::symlink_status(base + side, ec))) return true;
    return false;
}

std::string readHead(const std::string& path, size_t count) {
    std::string bytes(count, '\0');
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::string();
    bytes.resize(std::fread(&bytes[0], 1, count, f));
    std::fclose(f);
    return bytes;
}

uint32_t bigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Whether a write-ahead log commits nothing: no file, no bytes, or a valid log header with no
// frame of the header's generation that ends a transaction. A log that is not one at all
// cannot be judged and is not "empty".
bool walCommitsNothing(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return true;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) return false;
    if (size == 0) return true;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char head[32];
    bool nothing = false;
    if (std::fread(head, 1, sizeof head, f) == sizeof head) {
        const uint32_t magic = bigEndian32(head), pageSize = bigEndian32(head + 8);
        if ((magic == 0x377f0682 || magic == 0x377f0683) && pageSize >= 512 && pageSize <= 65536) {
            nothing = true;
            unsigned char frame[24];
            for (long at = 32;
                 std::fseek(f, at, SEEK_SET) == 0 && std::fread(frame, 1, sizeof frame, f) == sizeof frame;
                 at += 24 + long(pageSize)) {
                const bool sameGeneration = std::memcmp(frame + 8, head + 16, 8) == 0;
                if (sameGeneration && bigEndian32(frame + 4) != 0) {
                    nothing = false; // a commit: SQLite's recovery may need it
                    break;
                }
            }
        }
    }
    std::fclose(f);
    return nothing;
}

// Whether a rollback journal can only bring its database back to nothing: no file, no bytes,
// a header never made valid (SQLite writes the magic last), or one saying the database was
// empty when the transaction began.
bool journalRestoresNothing(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return true;
    const std::string head = readHead(path, 20);
    if (head.empty()) return fs::file_size(path, ec) == 0 && !ec;
    if (head.size() < 20) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(head.data());
    static const unsigned char kZero[8] = {};
    return std::memcmp(p, kZero, 8) == 0 || bigEndian32(p + 16) == 0;
}

// A kill in a fresh store's first commits (while the log is being set up) can leave an empty
// main file beside logs that hold nothing. Such leftovers are a fresh store, not damage: they
// are removed (nothing in them is worth keeping) so that SQLite starts clean.
bool clearEmptyLeftovers(const std::string& path) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (!fs::is_regular_file(st) || fs::file_size(path, ec) != 0 || ec) return false;
    if (!fs::exists(path + "-wal", ec) && !fs::exists(path + "-journal", ec)) return false;
    if (!walCommitsNothing(path + "-wal") || !journalRestoresNothing(path + "-journal")) return false;
    for (const char* side : kSideFiles) fs::remove(path + side, ec);
    return !fs::exists(path + "-wal", ec) && !fs::exists(path + "-journal", ec);
}

// Catches what SQLite would otherwise "repair" by discarding the side files: a main file
// that is not a database at all, or a missing or empty one with a log beside it that may hold
// something.
bool looksForeign(const std::string& path, std::string* reason) {
    std::error_code ec;
    const bool present = fs::exists(fs::symlink_status(path, ec));
    if (present && clearEmptyLeftovers(path)) return false; // a fresh store after an early kill
    const bool hasLog = fs::exists(path + "-wal", ec) || fs::exists(path + "-journal", ec);
    if (!present || (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0)) {
        if (!hasLog) return false; // a fresh store
        *reason = present ? "empty database beside a leftover log" : "a leftover log without its database";
        return true;
    }
    if (!fs::is_regular_file(path, ec)) return false; // odd files are left for SQLite to report
    static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char head[16] = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (got == sizeof head && std::memcmp(head, kMagic, sizeof head) == 0) return false;
    *reason = "file is not a database";
    return true;
}

// Whether the kv object in the file is our table: exactly the columns key, type and value, the
// key (declared TEXT) and nothing else the primary key. Anything else would be read wrongly.
// Returns SQLITE_OK with *shape empty for our table or none at all (*missing then set).
int checkShape(sqlite3* db, std::string* shape, bool* missing) {
    std::vector<std::string> kinds;
    int rc = runCollect(db, "SELECT type FROM sqlite_master WHERE name = 'kv'", &kinds);
    if (rc != SQLITE_OK) return rc;
    *missing = kinds.empty();
    if (kinds.empty()) return SQLITE_OK;
    if (kinds.size() != 1 || kinds[0] != "table") {
        *shape = "\"kv\" is a " + kinds[0] + ", not a table";
        return SQLITE_OK;
    }
    std::vector<std::string> columns; // name|type|pk
    rc = runCollect(db, "SELECT name, upper(type), pk FROM pragma_table_info('kv') ORDER BY cid", &columns, 3);
    if (rc != SQLITE_OK) return rc;
    const std::vector<std::string> ours = {"key|TEXT|1", "type|INTEGER|0", "value||0"};
    if (columns != ours) {
        std::string found;
        for (const std::string& c : columns) found += (found.empty() ? "" : ", ") + c;
        *shape = "table kv has another shape (" + found + ")";
    }
    return SQLITE_OK;
}

// SQLite's URI form of a path, for opening a file that must not be written at all.
std::string fileUri(const std::string& path, const char* query) {
    std::string out = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out + query;
}

// How a file is opened. Exclusive keeps SQLite's lock for the whole session, so the log needs
// no shared-memory file (which a full disk may have no room for); our own lock file already
// keeps other copies of the game away. The read-only forms never write to the folder.
enum class Mode { Normal, Exclusive, ReadOnly, ReadOnlyExclusive, Immutable };

bool isReadOnly(Mode m) { return m == Mode::ReadOnly || m == Mode::ReadOnlyExclusive || m == Mode::Immutable; }

// Opens the file and proves it is a healthy database with our table; in WAL mode when
// writable. *code is SQLite's result for the step that failed.
Outcome openDatabase(const std::string& path, Mode mode, sqlite3** out, std::string* reason, int* code = nullptr) {
    *out = nullptr;
    if (code) *code = SQLITE_OK;
    if (looksForeign(path, reason)) return Outcome::Damaged;
    const bool readOnly = isReadOnly(mode);
    sqlite3* db = nullptr;
    int rc;
    if (mode == Mode::Immutable)
        rc = sqlite3_open_v2(fileUri(path, "?immutable=1").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                             nullptr);
    else
        rc = sqlite3_open_v2(path.c_str(), &db,
                             readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto failWith = [&](int failed, const std::string& why) {
        *reason = why;
        if (code) *code = failed;
        Outcome o = classify(db, failed);
        sqlite3_close(db);
        return o;
    };
    if (rc != SQLITE_OK) return failWith(rc, describe(db, rc));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kDefaultBusyMs);
    // Until the file has passed its checks, closing must not checkpoint the log into it or
    // delete the log: a file that fails is moved aside exactly as it was found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (!readOnly && sqlite3_db_readonly(db, "main") == 1) {
        *reason = "the file cannot be written";
        sqlite3_close(db);
        return Outcome::ReadOnly;
    }
    if (mode == Mode::Exclusive || mode == Mode::ReadOnlyExclusive) {
        rc = runCollect(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr);
        if (rc != SQLITE_OK) return failWith(rc, describe(db, rc));
    }

    std::vector<std::string> check;
    rc = runCollect(db, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) return failWith(rc, describe(db, rc));
    if (check.size() != 1 || check[0] != "ok") {
        std::string why = "integrity check failed";
        if (!check.empty()) why += ": " + check[0];
        *reason = why;
        sqlite3_close(db);
        return Outcome::Damaged;
    }

    std::string shape;
    bool missing = false;
    rc = checkShape(db, &shape, &missing);
    if (rc != SQLITE_OK) return failWith(rc, describe(db, rc));
    if (!shape.empty()) {
        *reason = shape;
        sqlite3_close(db);
        return Outcome::Foreign;
    }
    if (readOnly) {
        if (missing) {
            *reason = "the file holds no saved game and cannot be written";
            sqlite3_close(db);
            return Outcome::Unavailable;
        }
        *out = db;
        return Outcome::Ready;
    }

    std::vector<std::string> journal;
    rc = runCollect(db, "PRAGMA journal_mode=WAL", &journal);
    if (rc != SQLITE_OK) return failWith(rc, describe(db, rc));
    if (journal.empty() || journal[0] != "wal")
        logWarn("store: \"" + path + "\" cannot use a write-ahead log; journal mode is " +
                (journal.empty() ? std::string("unknown") : journal[0]));
    rc = runCollect(db, "PRAGMA synchronous=FULL", nullptr);
    if (rc == SQLITE_OK && missing)
        rc = runCollect(db, "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)", nullptr);
    if (rc != SQLITE_OK) return failWith(rc, describe(db, rc));
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    *out = db;
    return Outcome::Ready;
}

// Takes the lock beside the store: -1 with *inUse set when another copy of the game holds it.
// A lock file that cannot be had at all (a read-only folder) gives -1 without *inUse: the
// store goes on unguarded then, which is safe because it cannot be written either.
int takeLock(const std::string& path, bool* inUse) {
    *inUse = false;
    const std::string lockPath = path + ".lock";
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *inUse = errno == EWOULDBLOCK;
        ::close(fd);
        return -1;
    }
    return fd;
}

// Renames the file and its side files to the first free "<path>.damaged-<n>". Never deletes.
bool moveAside(const std::string& path, std::string* aside, std::string* reason) {
    std::string target;
    for (int n = 1;; ++n) {
        target = path + ".damaged-" + std::to_string(n);
        if (!anyExists(target)) break;
    }
    std::error_code ec;
    bool moved = false;
    if (fs::exists(fs::symlink_status(path, ec))) {
        fs::rename(path, target, ec);
        if (ec) {
            *reason = "cannot rename it: " + ec.message();
            return false;
        }
        moved = true;
    }
    // A stale log left beside a fresh file would be replayed into it, so the side files go
    // along with the database even when the main file is already gone.
    for (const char* side : kSideFiles) {
        if (!fs::exists(fs::symlink_status(path + side, ec))) continue;
        fs::rename(path + side, target + side, ec);
        if (ec) {
            *reason = "cannot rename " + path + side + ": " + ec.message();
            return false;
        }
        moved = true;
    }
    *aside = target;
    return moved;
}

// The store used when no file can be had: it keeps the session going but never claims to
// have saved anything.
class UnsavedStore : public MemoryStore {
public:
    explicit UnsavedStore(const std::string& reason)
        : reason_("not saved: " + reason), notice_("Your progress cannot be saved this session (" + reason + ").") {}
    std::string lastError() const override { return reason_; }
    bool isWritable() const override { return false; }
    std::string notice() const override { return notice_; }

protected:
    bool commit() override {
        logWarnOnce("store-unsaved", "store: " + reason_);
        return false;
    }

private:
    std::string reason_;
    std::string notice_;
};

} // namespace

std::string sqliteStoreOddFile(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal", ".lock"}) {
        const std::string file = path + suffix;
        struct stat st;
        // stat never opens the file, so a FIFO cannot block here; a link is judged by what it
        // names, and a dangling one is as good as absent.
        if (::stat(file.c_str(), &st) != 0) continue;
        if (S_ISREG(st.st_mode)) continue;
        const char* what = S_ISDIR(st.st_mode)                          ? "a folder"
                           : S_ISFIFO(st.st_mode)                       ? "a named pipe"
                           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                           : S_ISSOCK(st.st_mode)                       ? "a socket"
                                                                        : "not a file";
        return "cannot use the save file \"" + file + "\": it is " + what +
               ", not a regular file (move it away to start a fresh save)";
    }
    return std::string();
}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string* reasonOut, Refusal* refusal) {
    if (refusal) *refusal = Refusal::None;
    // Before anything opens it: SQLite would block on a FIFO and fail on the rest, and the
    // repair would then move the thing aside.
    if (std::string odd = sqliteStoreOddFile(path); !odd.empty()) {
        if (reasonOut) *reasonOut = odd;
        if (refusal) *refusal = Refusal::NotAFile;
        return nullptr;
    }
    bool inUse = false;
    const int lockFd = takeLock(path, &inUse);
    if (inUse) {
        // Not logged here: the caller decides whether this ends the program.
        const std::string why = "another copy of the game is using it";
        if (reasonOut) *reasonOut = why;
        if (refusal) *refusal = Refusal::InUse;
        return nullptr;
    }

    std::string reason;
    sqlite3* db = nullptr;
    int code = SQLITE_OK;
    Outcome outcome = openDatabase(path, Mode::Normal, &db, &reason, &code);
    if ((outcome == Outcome::Damaged || outcome == Outcome::Foreign) && anyExists(path)) {
        std::string aside, whyNot;
        if (moveAside(path, &aside, &whyNot)) {
            logWarn("store: \"" + path + "\" could not be used (" + reason + "); moved it aside as \"" + aside +
                    "\" and started a fresh store");
            outcome = openDatabase(path, Mode::Normal, &db, &reason, &code);
        } else {
            reason += "; " + whyNot;
        }
    }
    std::error_code ec;
    const bool exists = fs::exists(path, ec);
    // No room for the log's shared memory (a full disk): the file is fine, only the way of
    // opening it changes; writes are then retried until there is room.
    if (outcome == Outcome::Unavailable && exists && ((code & 0xff) == SQLITE_IOERR || (code & 0xff) == SQLITE_FULL)) {
        std::string why;
        if (openDatabase(path, Mode::Exclusive, &db, &why) == Outcome::Ready) outcome = Outcome::Ready;
    }
    bool readOnly = false;
    // What cannot be written may still be read: the player keeps the progress on screen.
    if ((outcome == Outcome::ReadOnly || outcome == Outcome::Unavailable) && exists) {
        std::string why;
        for (Mode mode : {Mode::ReadOnly, Mode::ReadOnlyExclusive, Mode::Immutable}) {
            // Reading the main file alone is right only when no log beside it holds more.
            if (mode == Mode::Immutable && fs::exists(path + "-wal", ec) && fs::file_size(path + "-wal", ec) > 0) break;
            if (openDatabase(path, mode, &db, &why) == Outcome::Ready) {
                readOnly = true;
                outcome = Outcome::Ready;
                break;
            }
        }
    }
    std::unique_ptr<SqliteStore> store;
    if (outcome == Outcome::Ready) {
        store.reset(new SqliteStore(path, db, readOnly, lockFd));
        if (!store->prepareStatements(&reason)) store.reset();
    } else if (lockFd >= 0) {
        ::close(lockFd);
    }
    if (store && readOnly) {
        store->notice_ =
            "Your progress is loaded, but nothing can be saved this time: the save file cannot be written.";
        logWarn("store: \"" + path + "\" cannot be written (" + reason +
                "); everything is loaded, but progress will not be saved this session");
    }
    if (!store) {
        logError("store: cannot use \"" + path + "\" (" + reason + ")");
        if (reasonOut) *reasonOut = reason;
        if (refusal) *refusal = Refusal::Unusable;
    }
    return store;
}

SqliteStore::SqliteStore(const std::string& path, sqlite3* db, bool readOnly, int lockFd)
    : path_(path), db_(db), readOnly_(readOnly), lockFd_(lockFd) {}

SqliteStore::~SqliteStore() {
    flush();
    if (!pending_.empty() && !readOnly_)
        logError("store: closing with " + std::to_string(pending_.size()) + " changes that could not be saved");
    for (sqlite3_stmt* s : {get_, has_, put_, del_, all_, begin_, commit_, rollback_}) sqlite3_finalize(s);
    sqlite3_close(db_);
    if (lockFd_ >= 0) ::close(lockFd_); // releases the lock
}

bool SqliteStore::prepareStatements(std::string* reason) {
    struct Entry {
        sqlite3_stmt** stmt;
        const char* sql;
    } entries[] = {
        {&get_, "SELECT type, value FROM kv WHERE key = ?1"},
        {&has_, "SELECT 1 FROM kv WHERE key = ?1"},
        {&put_, "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)"},
        {&del_, "DELETE FROM kv WHERE key = ?1"},
        {&all_, "SELECT key, type, value FROM kv ORDER BY key"},
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
    };
    for (const Entry& e : entries) {
        int rc = sqlite3_prepare_v3(db_, e.sql, -1, SQLITE_PREPARE_PERSISTENT, e.stmt, nullptr);
        if (rc != SQLITE_OK) {
            *reason = describe(db_, rc);
            return false;
        }
    }
    return true;
}

void SqliteStore::setBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

void SqliteStore::fail(const std::string& message) {
    lastError_ = message;
    logError("store: " + message);
}

bool SqliteStore::seekRow(sqlite3_stmt* stmt, const std::string& key) {
    sqlite3_reset(stmt);
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        lastError_.clear();
        return true;
    }
    if (rc == SQLITE_DONE) lastError_.clear();
    else fail("cannot read \"" + key + "\": " + describe(db_, rc));
    sqlite3_reset(stmt);
    return false;
}

const SqliteStore::Pending* SqliteStore::pendingFor(const std::string& key) const {
    auto it = pending_.find(key);
    return it == pending_.end() ? nullptr : &it->second;
}

int SqliteStore::getInt(const std::string& key, int defaultValue) {
    if (const Pending* p = pendingFor(key))
        return !p->removed && p->value.type == StoredValue::Int ? static_cast<int>(p->value.intValue) : defaultValue;
    int result = defaultValue;
    if (seekRow(get_, key) && sqlite3_column_int64(get_, 0) == StoredValue::Int &&
        sqlite3_column_type(get_, 1) == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(get_, 1);
        if (v >= INT_MIN && v <= INT_MAX) result = static_cast<int>(v);
    }
    sqlite3_reset(get_);
    return result;
}

bool SqliteStore::getBool(const std::string& key, bool defaultValue) {
    if (const Pending* p = pendingFor(key))
        return !p->removed && p->value.type == StoredValue::Bool ? p->value.intValue != 0 : defaultValue;
    bool result = defaultValue;
    if (seekRow(get_, key) && sqlite3_column_int64(get_, 0) == StoredValue::Bool &&
        sqlite3_column_type(get_, 1) == SQLITE_INTEGER)
        result = sqlite3_column_int64(get_, 1) != 0;
    sqlite3_reset(get_);
    return result;
}

std::string SqliteStore::getString(const std::string& key, const std::string& defaultValue) {
    if (const Pending* p = pendingFor(key))
        return !p->removed && p->value.type == StoredValue::String ? p->value.stringValue : defaultValue;
    std::string result = defaultValue;
    if (seekRow(get_, key) && sqlite3_column_int64(get_, 0) == StoredValue::String) {
        int storage = sqlite3_column_type(get_, 1);
        if (storage == SQLITE_TEXT || storage == SQLITE_BLOB) {
            const void* bytes = sqlite3_column_blob(get_, 1);
            int size = sqlite3_column_bytes(get_, 1);
            result.assign(bytes ? static_cast<const char*>(bytes) : "", static_cast<size_t>(size));
        }
    }
    sqlite3_reset(get_);
    return result;
}

bool SqliteStore::contains(const std::string& key) {
    if (const Pending* p = pendingFor(key)) return !p->removed;
    bool found = seekRow(has_, key);
    sqlite3_reset(has_);
    return found;
}

void SqliteStore::hold(const std::string& key, bool removed, StoredValue::Type type, long long intValue,
                       const std::string& text) {
    Pending& p = pending_[key];
    p.removed = removed;
    p.value.key = key;
    p.value.type = type;
    p.value.intValue = intValue;
    p.value.stringValue = text;
}

void SqliteStore::setInt(const std::string& key, int value) { hold(key, false, StoredValue::Int, value, ""); }
void SqliteStore::setBool(const std::string& key, bool value) {
    hold(key, false, StoredValue::Bool, value ? 1 : 0, "");
}
void SqliteStore::setString(const std::string& key, const std::string& value) {
    hold(key, false, StoredValue::String, 0, value);
}
void SqliteStore::remove(const std::string& key) { hold(key, true, StoredValue::Int, 0, ""); }

bool SqliteStore::step(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

bool SqliteStore::applyPending(std::string* error) {
    auto failed = [&](const std::string& what) {
        *error = what + ": " + describe(db_, sqlite3_errcode(db_));
        if (!sqlite3_get_autocommit(db_)) step(rollback_);
        return false;
    };
    if (!sqlite3_get_autocommit(db_)) step(rollback_); // a transaction left open by someone else's lock
    if (!step(begin_)) return failed("cannot start a transaction");
    for (const auto& entry : pending_) {
        const std::string& key = entry.first;
        const Pending& p = entry.second;
        sqlite3_stmt* stmt = p.removed ? del_ : put_;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (!p.removed) {
            sqlite3_bind_int(stmt, 2, p.value.type);
            if (p.value.type == StoredValue::String)
                sqlite3_bind_text(stmt, 3, p.value.stringValue.data(), static_cast<int>(p.value.stringValue.size()),
                                  SQLITE_TRANSIENT);
            else sqlite3_bind_int64(stmt, 3, p.value.intValue);
        }
        if (!step(stmt)) return failed(std::string(p.removed ? "cannot remove \"" : "cannot store \"") + key + "\"");
    }
    if (!step(commit_)) return failed("cannot commit");
    return true;
}

bool SqliteStore::commit() {
    if (pending_.empty()) {
        lastError_.clear();
        return true;
    }
    if (readOnly_) {
        lastError_ = "not saved: the store is read-only";
        return false;
    }
    std::string error;
    if (applyPending(&error)) {
        pending_.clear();
        if (troubleSaid_) logInfo("store: progress is being saved again");
        troubleSaid_ = false;
        notice_.clear();
        lastError_.clear();
        return true;
    }
    // Nothing is dropped: the changes stay pending (and readable) and go with the next commit.
    lastError_ = "flush failed: " + error + "; " + std::to_string(pending_.size()) +
                 " changes are kept and saved at the next try";
    if (!troubleSaid_) {
        troubleSaid_ = true;
        logError("store: " + lastError_);
        notice_ = "Your progress cannot be saved right now (" + error + "); the game keeps trying.";
    }
    return false;
}

std::vector<StoredValue> SqliteStore::all() {
    std::map<std::string, StoredValue> merged;
    sqlite3_reset(all_);
    int rc;
    while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
        StoredValue v;
        const void* key = sqlite3_column_blob(all_, 0);
        v.key.assign(key ? static_cast<const char*>(key) : "", static_cast<size_t>(sqlite3_column_bytes(all_, 0)));
        sqlite3_int64 type = sqlite3_column_int64(all_, 1);
        int storage = sqlite3_column_type(all_, 2);
        if ((type == StoredValue::Int || type == StoredValue::Bool) && storage == SQLITE_INTEGER) {
            v.type = static_cast<StoredValue::Type>(type);
            v.intValue = sqlite3_column_int64(all_, 2);
            if (v.type == StoredValue::Bool) v.intValue = v.intValue != 0;
        } else if (type == StoredValue::String && (storage == SQLITE_TEXT || storage == SQLITE_BLOB)) {
            v.type = StoredValue::String;
            const void* bytes = sqlite3_column_blob(all_, 2);
            v.stringValue.assign(bytes ? static_cast<const char*>(bytes) : "",
                                 static_cast<size_t>(sqlite3_column_bytes(all_, 2)));
        } else {
            continue; // a row we did not write; the getters ignore it too
        }
        std::string k = v.key;
        merged[k] = std::move(v);
    }
    if (rc != SQLITE_DONE) fail("cannot list the store: " + describe(db_, rc));
    else lastError_.clear();
    sqlite3_reset(all_);
    for (const auto& entry : pending_) {
        if (entry.second.removed) merged.erase(entry.first);
        else merged[entry.first] = entry.second.value;
    }
    std::vector<StoredValue> out;
    out.reserve(merged.size());
    for (auto& entry : merged) out.push_back(std::move(entry.second));
    return out;
}

std::string SqliteStore::lastError() const { return lastError_; }

size_t sqliteStoreMaxPath() {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    return vfs && vfs->mxPathname > 0 ? static_cast<size_t>(vfs->mxPathname) : 512;
}

const char* sqliteStoreLongestName() { return "store.sqlite3.damaged-9999-journal"; }

std::unique_ptr<KeyValueStore> makeSqliteStore(const std::string& path, std::string* inUse) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    std::string reason;
    SqliteStore::Refusal refusal = SqliteStore::Refusal::None;
    std::unique_ptr<SqliteStore> store = SqliteStore::open(path, &reason, &refusal);
    if (store) return store;
    if (refusal == SqliteStore::Refusal::NotAFile && inUse) {
        *inUse = reason;
        return nullptr;
    }
    if (refusal == SqliteStore::Refusal::InUse && inUse) {
        *inUse = "another copy of the game is already running on the save folder \"" +
                 (parent.empty() ? std::string(".") : parent.string()) + "\"; close it first or use another --save-dir";
        return nullptr;
    }
    if (refusal != SqliteStore::Refusal::Unusable) logError("store: cannot use \"" + path + "\" (" + reason + ")");
    logError("store: progress is kept in memory only this session and will not be saved");
    return std::make_unique<UnsavedStore>(reason);
}

} // namespace eng
