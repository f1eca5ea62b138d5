// The game's persistent key-value store: ints, bools and strings by key, committed by flush().
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace eng {

// One value as it sits in the store; type 0 int, 1 bool, 2 string (the column `type`).
struct StoredValue {
    enum Type { Int = 0, Bool = 1, String = 2 };
    std::string key;
    Type type = Int;
    long long intValue = 0;  // Int and Bool (0/1)
    std::string stringValue; // String
};

// Reads return the default when the key is absent or holds another type. Sets are buffered in
// an open transaction and become durable at flush(). A failed write or commit is logged and
// reported through lastError(); it is never claimed as saved. While a StoreTransaction is open
// on the store, flush() only notes that a commit is wanted: the outermost scope commits once,
// so a game action that sets several values lands on disk whole or not at all.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual int getInt(const std::string& key, int defaultValue = 0) = 0;
    virtual bool getBool(const std::string& key, bool defaultValue = false) = 0;
    virtual std::string getString(const std::string& key, const std::string& defaultValue = "") = 0;
    virtual void setInt(const std::string& key, int value) = 0;
    virtual void setBool(const std::string& key, bool value) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual bool contains(const std::string& key) = 0;
    virtual void remove(const std::string& key) = 0;
    // Commits everything set since the last commit. Returns false (and logs) when it failed.
    // Inside a StoreTransaction nothing is committed yet and true is returned.
    bool flush();
    // Open StoreTransaction scopes on this store (0: every flush commits).
    int transactionDepth() const { return depth_; }
    // False when progress cannot be saved at all this session (read-only or memory fallback).
    virtual bool isWritable() const { return true; }
    // One sentence for the player while progress is not being saved (read-only store, a store
    // kept in memory, commits failing), empty while all is well.
    virtual std::string notice() const { return {}; }
    // Every stored key with its value, sorted by key (the script driver's `store`).
    virtual std::vector<StoredValue> all() = 0;
    // The last error message, empty when the last operation succeeded.
    virtual std::string lastError() const = 0;

    // The process-wide store the game uses. Null until one is installed.
    static KeyValueStore* shared();
    // Installs the process-wide store (takes ownership; the previous one is flushed and freed).
    static void setShared(std::unique_ptr<KeyValueStore> store);

protected:
    // Makes everything set since the last commit durable; false (logged) when it failed.
    virtual bool commit() = 0;

private:
    friend class StoreTransaction;
    int depth_ = 0;
    bool commitWanted_ = false;
};

// A scope that batches the sets of one game action into a single commit: every flush() inside
// it (also from nested scopes) waits, and the outermost scope's end commits once when any of
// them asked (sets without a flush stay uncommitted, as outside a scope). The store
// must outlive the scope, and must not be replaced as the shared store while one is open.
// A null store (none installed) makes the scope do nothing.
class StoreTransaction {
public:
    explicit StoreTransaction(KeyValueStore* store = KeyValueStore::shared());
    ~StoreTransaction(); // commits when outermost
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

private:
    KeyValueStore* store_;
};

// A store held in memory only, for unit tests and as the fallback when no file can be used.
std::unique_ptr<KeyValueStore> makeMemoryStore();
// The SQLite store at `path` (created when absent, with its folder). A damaged file is moved
// aside as "<path>.damaged-<n>" and a fresh store is started; a file that cannot be written is
// read only; when no file can be used at all the session is kept in memory and never claims to
// be saved. When another copy of the game holds the store, or the path is not a regular file
// (see sqliteStoreOddFile), and `inUse` is given, null is returned and *inUse says so in one
// sentence; without `inUse` these get a memory store.
std::unique_ptr<KeyValueStore> makeSqliteStore(const std::string& path, std::string* inUse = nullptr);
// Empty when the store at `path` and its side files are regular files or absent; otherwise
// one sentence naming the odd one (a folder, a FIFO, a device). Opens nothing.
std::string sqliteStoreOddFile(const std::string& path);
// The longest path the SQLite store can open (its library's limit, well below the system's),
// and the longest name it gives a file of its own beside "store.sqlite3".
size_t sqliteStoreMaxPath();
const char* sqliteStoreLongestName();

} // namespace eng
