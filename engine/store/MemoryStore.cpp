// A key-value store kept in memory only.
#include "store/MemoryStore.h"

namespace eng {

// A key held under another type counts as absent: after setString("a", "5"), getInt("a", 7) gives
// 7. The pointer aims into values_, so it is good only until that key is removed.
const StoredValue* MemoryStore::find(const std::string& key, StoredValue::Type type) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.type != type) return nullptr;
    return &it->second;
}

void MemoryStore::put(const std::string& key, StoredValue::Type type, long long intValue, const std::string& text) {
    // Creates the entry or reuses the old one; every field is then assigned, so a key that changes
    // type keeps nothing of its former value.
    StoredValue& v = values_[key];
    v.key = key;
    v.type = type;
    v.intValue = intValue;
    v.stringValue = text;
}

int MemoryStore::getInt(const std::string& key, int defaultValue) {
    const StoredValue* v = find(key, StoredValue::Int);
    // The cast loses nothing, since Int entries come only from setInt, which takes an int.
    return v ? static_cast<int>(v->intValue) : defaultValue;
}

bool MemoryStore::getBool(const std::string& key, bool defaultValue) {
    const StoredValue* v = find(key, StoredValue::Bool);
    return v ? v->intValue != 0 : defaultValue;
}

std::string MemoryStore::getString(const std::string& key, const std::string& defaultValue) {
    const StoredValue* v = find(key, StoredValue::String);
    return v ? v->stringValue : defaultValue;
}

void MemoryStore::setInt(const std::string& key, int value) { put(key, StoredValue::Int, value, ""); }
void MemoryStore::setBool(const std::string& key, bool value) { put(key, StoredValue::Bool, value ? 1 : 0, ""); }
void MemoryStore::setString(const std::string& key, const std::string& value) {
    put(key, StoredValue::String, 0, value);
}

// Ignores the type, so this can be true while a getter for another type still returns its default.
bool MemoryStore::contains(const std::string& key) { return values_.count(key) != 0; }
void MemoryStore::remove(const std::string& key) { values_.erase(key); }
// UnsavedStore overrides this to return false, as its changes are lost with the session.
bool MemoryStore::commit() { return true; }

std::vector<StoredValue> MemoryStore::all() {
    std::vector<StoredValue> out;
    out.reserve(values_.size());
    // Copies each entry, so later changes to the store leave the returned list alone.
    for (const auto& kv : values_) out.push_back(kv.second);
    return out;
}

std::string MemoryStore::lastError() const { return {}; }

std::unique_ptr<KeyValueStore> makeMemoryStore() { return std::make_unique<MemoryStore>(); }

} // namespace eng
