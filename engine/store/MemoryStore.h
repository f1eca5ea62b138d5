// A key-value store kept in memory only: unit tests, and the fallback when no file can be used.
#pragma once

#include "store/KeyValueStore.h"

#include <map>

namespace eng {

// Nothing outlives the object; flush() always succeeds because there is nothing to commit.
class MemoryStore : public KeyValueStore {
public:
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

protected:
    bool commit() override;

private:
    const StoredValue* find(const std::string& key, StoredValue::Type type) const;
    void put(const std::string& key, StoredValue::Type type, long long intValue, const std::string& text);

    std::map<std::string, StoredValue> values_; // ordered by key, as all() reports them
};

} // namespace eng
