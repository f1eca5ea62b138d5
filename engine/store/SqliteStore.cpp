// The key-value store in one SQLite file: opening, repair by moving aside, reads and commits.
#include "store/SqliteStore.h"

#include "base/Log.h"
#include "store/MemoryStore.h"

#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr int kDefaultBusyMs = 2000;
const char* const kSideFiles[] = {"-wal", "-shm", "-journal"};

enum class Outcome { Ready, Damaged, Unavailable };

// Busy, locked or out of memory says nothing about the file itself: it must not be moved.
Outcome classify(int rc) {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT: return Outcome::Unavailable;
    default: return Outcome::Damaged;
    }
}

std::string describe(sqlite3* db, int rc) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return msg + " (code " + std::to_string(rc) + ")";
}

// Runs a statement without parameters, collecting the first column of each row.
int runCollect(sqlite3* db, const char* sql, std::vector<std::string>* rows) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (rows) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            rows->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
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

// Catches what SQLite would otherwise "repair" by discarding the side files: a main file
// that is not a database at all, or a missing or empty one with a log beside it.
bool looksForeign(const std::string& path, std::string* reason) {
    std::error_code ec;
    const bool hasLog = fs::exists(path + "-wal", ec) || fs::exists(path + "-journal", ec);
    const bool present = fs::exists(fs::symlink_status(path, ec));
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

// Opens the file and proves it is a healthy database in WAL mode with our table.
Outcome openDatabase(const std::string& path, sqlite3** out, std::string* reason) {
    *out = nullptr;
    if (looksForeign(path, reason)) return Outcome::Damaged;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto failWith = [&](int code, const std::string& why) {
        *reason = why;
        sqlite3_close(db);
        return classify(code);
    };
    if (rc != SQLITE_OK) return failWith(rc, describe(db, rc));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kDefaultBusyMs);
    // Until the file has passed its checks, closing must not checkpoint the log into it or
    // delete the log: a file that fails is moved aside exactly as it was found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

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

    // A kv table from someone else's schema is as unusable to us as a damaged file.
    std::vector<std::string> tables;
    rc = runCollect(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'kv'", &tables);
    if (rc == SQLITE_OK && !tables.empty() && tables[0] != "0")
        rc = runCollect(db, "SELECT key, type, value FROM kv LIMIT 0", nullptr);
    if (rc != SQLITE_OK) return failWith(rc, describe(db, rc));

    std::vector<std::string> mode;
    rc = runCollect(db, "PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) return failWith(rc, describe(db, rc));
    if (mode.empty() || mode[0] != "wal")
        logWarn("store: \"" + path + "\" cannot use a write-ahead log; journal mode is " +
                (mode.empty() ? std::string("unknown") : mode[0]));
    rc = runCollect(db, "PRAGMA synchronous=FULL", nullptr);
    if (rc == SQLITE_OK)
        rc = runCollect(db, "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)",
                        nullptr);
    if (rc != SQLITE_OK) return failWith(rc, describe(db, rc));
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    *out = db;
    return Outcome::Ready;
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
    explicit UnsavedStore(std::string reason) : reason_("not saved: " + std::move(reason)) {}
    bool flush() override {
        logWarnOnce("store-unsaved", "store: " + reason_);
        return false;
    }
    std::string lastError() const override { return reason_; }

private:
    std::string reason_;
};

} // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string* reasonOut) {
    std::string reason;
    sqlite3* db = nullptr;
    Outcome outcome = openDatabase(path, &db, &reason);
    if (outcome == Outcome::Damaged && anyExists(path)) {
        std::string aside, whyNot;
        if (moveAside(path, &aside, &whyNot)) {
            logWarn("store: \"" + path + "\" could not be used (" + reason + "); moved it aside as \"" +
                    aside + "\" and started a fresh store");
            outcome = openDatabase(path, &db, &reason);
        } else {
            reason += "; " + whyNot;
        }
    }
    std::unique_ptr<SqliteStore> store;
    if (outcome == Outcome::Ready) {
        store.reset(new SqliteStore(path, db));
        if (!store->prepareStatements(&reason)) store.reset();
    }
    if (!store) {
        logError("store: cannot use \"" + path + "\" (" + reason + ")");
        if (reasonOut) *reasonOut = reason;
    }
    return store;
}

SqliteStore::SqliteStore(const std::string& path, sqlite3* db) : path_(path), db_(db) {}

SqliteStore::~SqliteStore() {
    flush();
    for (sqlite3_stmt* s : {get_, has_, put_, del_, all_, begin_, commit_}) sqlite3_finalize(s);
    sqlite3_close(db_);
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
    if (rc == SQLITE_DONE)
        lastError_.clear();
    else
        fail("cannot read \"" + key + "\": " + describe(db_, rc));
    sqlite3_reset(stmt);
    return false;
}

int SqliteStore::getInt(const std::string& key, int defaultValue) {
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
    bool result = defaultValue;
    if (seekRow(get_, key) && sqlite3_column_int64(get_, 0) == StoredValue::Bool &&
        sqlite3_column_type(get_, 1) == SQLITE_INTEGER)
        result = sqlite3_column_int64(get_, 1) != 0;
    sqlite3_reset(get_);
    return result;
}

std::string SqliteStore::getString(const std::string& key, const std::string& defaultValue) {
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
    bool found = seekRow(has_, key);
    sqlite3_reset(has_);
    return found;
}

bool SqliteStore::beginIfNeeded() {
    if (!sqlite3_get_autocommit(db_)) return true;
    sqlite3_reset(begin_);
    int rc = sqlite3_step(begin_);
    sqlite3_reset(begin_);
    if (rc == SQLITE_DONE) return true;
    fail("cannot start a transaction: " + describe(db_, rc));
    return false;
}

void SqliteStore::write(const std::string& key, int type, long long intValue, const std::string* text) {
    const bool removing = type < 0;
    if (!beginIfNeeded()) {
        if (failedWrite_.empty()) failedWrite_ = lastError_;
        return;
    }
    sqlite3_stmt* stmt = removing ? del_ : put_;
    sqlite3_reset(stmt);
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (!removing) {
        sqlite3_bind_int(stmt, 2, type);
        if (text)
            sqlite3_bind_text(stmt, 3, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_int64(stmt, 3, intValue);
    }
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE) {
        lastError_.clear();
        return;
    }
    fail(std::string(removing ? "cannot remove \"" : "cannot store \"") + key + "\": " + describe(db_, rc));
    if (failedWrite_.empty()) failedWrite_ = lastError_;
}

void SqliteStore::setInt(const std::string& key, int value) { write(key, StoredValue::Int, value, nullptr); }
void SqliteStore::setBool(const std::string& key, bool value) {
    write(key, StoredValue::Bool, value ? 1 : 0, nullptr);
}
void SqliteStore::setString(const std::string& key, const std::string& value) {
    write(key, StoredValue::String, 0, &value);
}
void SqliteStore::remove(const std::string& key) { write(key, -1, 0, nullptr); }

bool SqliteStore::flush() {
    bool ok = true;
    std::string error;
    if (!sqlite3_get_autocommit(db_)) {
        sqlite3_reset(commit_);
        int rc = sqlite3_step(commit_);
        sqlite3_reset(commit_);
        if (rc != SQLITE_DONE) {
            ok = false;
            // When the transaction is still open (a lock held elsewhere) the next flush tries
            // again; otherwise SQLite has rolled it back and those sets are gone.
            error = "cannot commit: " + describe(db_, rc) +
                    (sqlite3_get_autocommit(db_) ? "; the unsaved changes were lost" : "; will retry");
        }
    }
    if (!failedWrite_.empty()) {
        ok = false;
        if (!error.empty()) error += "; ";
        error += "an earlier write was not saved (" + failedWrite_ + ")";
        failedWrite_.clear();
    }
    if (ok) {
        lastError_.clear();
    } else {
        fail("flush failed: " + error);
    }
    return ok;
}

std::vector<StoredValue> SqliteStore::all() {
    std::vector<StoredValue> out;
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
        out.push_back(std::move(v));
    }
    if (rc != SQLITE_DONE)
        fail("cannot list the store: " + describe(db_, rc));
    else
        lastError_.clear();
    sqlite3_reset(all_);
    return out;
}

std::string SqliteStore::lastError() const { return lastError_; }

std::unique_ptr<KeyValueStore> makeSqliteStore(const std::string& path) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    std::string reason;
    std::unique_ptr<SqliteStore> store = SqliteStore::open(path, &reason);
    if (store) return store;
    logError("store: progress is kept in memory only this session and will not be saved");
    return std::make_unique<UnsavedStore>(reason);
}

} // namespace eng
