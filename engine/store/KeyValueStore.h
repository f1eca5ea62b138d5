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
// reported through lastError(); it is never claimed as saved.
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
    // Commits everything set since the last flush. Returns false (and logs) when it failed.
    virtual bool flush() = 0;
    // Every stored key with its value, sorted by key (the script driver's `store`).
    virtual std::vector<StoredValue> all() = 0;
    // The last error message, empty when the last operation succeeded.
    virtual std::string lastError() const = 0;

    // The process-wide store the game uses. Null until one is installed.
    static KeyValueStore* shared();
    // Installs the process-wide store (takes ownership; the previous one is flushed and freed).
    static void setShared(std::unique_ptr<KeyValueStore> store);
};

// A store held in memory only, for unit tests and as the fallback when no file can be used.
std::unique_ptr<KeyValueStore> makeMemoryStore();
// The SQLite store at `path` (created when absent). A damaged or unopenable file is moved
// aside as "<path>.damaged-<n>", a fresh store is started, and the event is logged.
std::unique_ptr<KeyValueStore> makeSqliteStore(const std::string& path);

} // namespace eng
