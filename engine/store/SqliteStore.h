// The key-value store in one SQLite file: the game's saved state.
#pragma once

#include "store/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// Table kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value), type 0 int, 1 bool, 2 string.
// Sets and removes go into one open transaction that flush() commits; the journal is WAL with
// full syncs, so a flushed value survives the process being killed. Reads see unflushed sets.
// Not thread-safe: use one store from one thread.
class SqliteStore : public KeyValueStore {
public:
    // Opens (or creates) the store at `path`. A file that cannot be opened or fails its
    // integrity check is renamed to "<path>.damaged-<n>" (with its -wal, -shm and -journal
    // files), a fresh file is started, and a warning is logged. Returns null, with an error
    // logged, when no usable file can be had at all; `reason` then says why.
    static std::unique_ptr<SqliteStore> open(const std::string& path, std::string* reason = nullptr);
    ~SqliteStore() override; // flushes

    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    int getInt(const std::string& key, int defaultValue = 0) override;
    bool getBool(const std::string& key, bool defaultValue = false) override;
    std::string getString(const std::string& key, const std::string& defaultValue = "") override;
    void setInt(const std::string& key, int value) override;
    void setBool(const std::string& key, bool value) override;
    void setString(const std::string& key, const std::string& value) override;
    bool contains(const std::string& key) override;
    void remove(const std::string& key) override;
    bool flush() override;
    std::vector<StoredValue> all() override;
    std::string lastError() const override;

    const std::string& path() const { return path_; }
    // How long a write waits for another connection's lock before it fails (milliseconds).
    void setBusyTimeout(int milliseconds);

private:
    SqliteStore(const std::string& path, sqlite3* db);
    bool prepareStatements(std::string* reason);
    // Steps `stmt` over the row for `key`; true with the row current, false when absent or failed.
    bool seekRow(sqlite3_stmt* stmt, const std::string& key);
    void write(const std::string& key, int type, long long intValue, const std::string* text);
    bool beginIfNeeded();
    void fail(const std::string& message);

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* has_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* del_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    std::string lastError_;
    std::string failedWrite_; // first write that failed since the last flush, if any
};

} // namespace eng
