// Stands in for the engine store in the h/records branch only (map-backed); delete at merge when engine/store lands.
#include "store/KeyValueStore.h"

#include <map>

namespace eng {
namespace {

// Keeps each value under its key as one tagged StoredValue, and holds the process's shared store.
// The setters go through put(), which overwrites the whole record, and a typed getter answers only
// when the stored type matches its own. makeMemoryStore() builds an empty store, setShared() takes
// ownership of it, and shared() lends a raw pointer that lasts until the next setShared().
class MapStore : public KeyValueStore {
public:
    int getInt(const std::string& key, int defaultValue) override {
        auto it = values_.find(key);
        // Types are not converted: after setBool("a", true), getInt("a", 7) gives 7.
        return (it != values_.end() && it->second.type == StoredValue::Int) ? static_cast<int>(it->second.intValue)
                                                                             : defaultValue;
    }
    bool getBool(const std::string& key, bool defaultValue) override {
        auto it = values_.find(key);
        return (it != values_.end() && it->second.type == StoredValue::Bool) ? it->second.intValue != 0 : defaultValue;
    }
    std::string getString(const std::string& key, const std::string& defaultValue) override {
        auto it = values_.find(key);
        return (it != values_.end() && it->second.type == StoredValue::String) ? it->second.stringValue : defaultValue;
    }
    void setInt(const std::string& key, int value) override { put(key, StoredValue::Int, value, ""); }
    void setBool(const std::string& key, bool value) override { put(key, StoredValue::Bool, value ? 1 : 0, ""); }
    void setString(const std::string& key, const std::string& value) override {
        put(key, StoredValue::String, 0, value);
    }
    bool contains(const std::string& key) override { return values_.count(key) != 0; }
    void remove(const std::string& key) override { values_.erase(key); }
    bool flush() override { return true; }
    std::vector<StoredValue> all() override {
        std::vector<StoredValue> out;
        // The copies come out in key order, because std::map iterates sorted.
        for (auto& entry : values_) out.push_back(entry.second);
        return out;
    }
    std::string lastError() const override { return std::string(); }

private:
    void put(const std::string& key, StoredValue::Type type, long long i, const std::string& s) {
        // operator[] makes the record on first use, so new and existing keys share this path.
        // Writing every field leaves no old string or number behind when the type changes.
        StoredValue& v = values_[key];
        v.key = key;
        v.type = type;
        v.intValue = i;
        v.stringValue = s;
    }
    std::map<std::string, StoredValue> values_;
};

std::unique_ptr<KeyValueStore>& sharedSlot() {
    static std::unique_ptr<KeyValueStore> slot;
    return slot;
}

} // namespace

KeyValueStore* KeyValueStore::shared() { return sharedSlot().get(); }

void KeyValueStore::setShared(std::unique_ptr<KeyValueStore> store) {
    // The outgoing store is flushed before the assignment destroys it.
    if (sharedSlot()) sharedSlot()->flush();
    sharedSlot() = std::move(store);
}

std::unique_ptr<KeyValueStore> makeMemoryStore() { return std::make_unique<MapStore>(); }

} // namespace eng
