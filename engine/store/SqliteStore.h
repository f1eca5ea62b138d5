// The key-value store in one SQLite file: the game's saved state.
#pragma once

#include "store/KeyValueStore.h"

#include <map>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// Table kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value), type 0 int, 1 bool, 2 string.
// Sets and removes are held in memory until flush() commits them in one transaction; the
// journal is WAL with full syncs, so a flushed value survives the process being killed. Reads
// see unflushed sets. A commit that fails (disk full, a lock held elsewhere) keeps every set
// pending: reads still see them, the failure is logged once, and the next flush tries again.
// A lock file "<path>.lock" beside the store keeps a second copy of the game away.
// Not thread-safe: use one store from one thread.
class SqliteStore : public KeyValueStore {
public:
    // Why open() gave no store.
    enum class Refusal { None, InUse, NotAFile, Unusable };

    // Opens (or creates) the store at `path`. Only a file that SQLite reports as corrupt or not
    // a database, or whose kv table has another shape, is renamed to "<path>.damaged-<n>" (with
    // its -wal, -shm and -journal files), a fresh file started, and one warning logged. A full
    // disk, a descriptor limit or a busy file never moves anything. A file that cannot be
    // written (read-only folder or file) is opened read-only: everything loads, nothing is
    // saved, and notice() says so. Returns null when no usable file can be had at all, or when
    // another copy of the game holds the lock, or when the path or a side file beside it is not
    // a regular file (a folder, a FIFO, a device: left untouched, and never opened, so a FIFO
    // cannot block); `reason` then says why and `refusal` which (these two refusals are not
    // logged: the caller decides what they mean). An empty file beside logs that commit nothing
    // (a kill during a fresh store's first commits) is a fresh store, not a damaged one.
    static std::unique_ptr<SqliteStore> open(const std::string& path, std::string* reason = nullptr,
                                             Refusal* refusal = nullptr);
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
    std::vector<StoredValue> all() override;
    std::string lastError() const override;
    bool isWritable() const override { return !readOnly_; }
    std::string notice() const override { return notice_; }

    const std::string& path() const { return path_; }
    bool isReadOnly() const { return readOnly_; }
    // Sets and removes not yet committed.
    size_t pendingCount() const { return pending_.size(); }
    // How long a write waits for another connection's lock before it fails (milliseconds).
    void setBusyTimeout(int milliseconds);

protected:
    bool commit() override;

private:
    struct Pending {
        bool removed = false;
        StoredValue value;
    };

    SqliteStore(const std::string& path, sqlite3* db, bool readOnly, int lockFd);
    bool prepareStatements(std::string* reason);
    // Steps `stmt` over the row for `key`; true with the row current, false when absent or failed.
    bool seekRow(sqlite3_stmt* stmt, const std::string& key);
    // The pending set or removal of `key`, or null.
    const Pending* pendingFor(const std::string& key) const;
    void hold(const std::string& key, bool removed, StoredValue::Type type, long long intValue,
              const std::string& text);
    bool applyPending(std::string* error);
    bool step(sqlite3_stmt* stmt);
    void fail(const std::string& message);

    std::string path_;
    sqlite3* db_ = nullptr;
    bool readOnly_ = false;
    int lockFd_ = -1;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* has_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* del_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    std::map<std::string, Pending> pending_; // every change since the last good commit
    std::string lastError_;
    std::string notice_;       // what the player is told while progress is not being saved
    bool troubleSaid_ = false; // the current run of failed commits has been logged
};

} // namespace eng
