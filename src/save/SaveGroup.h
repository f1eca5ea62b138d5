// The persisted members of one model object: registration, and write, read or reset by key, address or all.
#pragma once

#include "save/SaveObject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// Owned by the model object whose members it binds, and never outlives it. Registration happens
// in the owner's constructor only. Every operation uses eng::KeyValueStore::shared() at the time
// of the call; with no store installed, writes and reads do nothing (members keep their values).
// Main thread only.
class SaveGroup {
public:
    // Every saved key starts with this, in every record of both generations. Players' existing
    // saves are found under it, so it never changes; build keys from it, never from a copy.
    static constexpr const char* kKeyPrefix = "jp.quorbelstane.app.pindol.";

    SaveGroup() = default;
    SaveGroup(const SaveGroup&) = delete;
    SaveGroup& operator=(const SaveGroup&) = delete;

    // Each sets the variable to the default, then registers it.
    void addInt(const std::string& key, void* variable, int defaultValue);
    void addBoolean(const std::string& key, void* variable, bool defaultValue);
    void addString(const std::string& key, void* variable, const std::string& defaultValue);
    // Registers a value; the first registration of a key and of an address wins the lookups,
    // every registration is kept in order (toString) and owned by the group.
    void addObject(const std::string& key, void* variable, SaveObjectType type, const std::string& defaultText);

    // All members in ascending key order: reset and write then flush / write then flush / read.
    void defaultData();
    void saveData();
    void loadData();

    // With autosave on and the key (address) registered: write that one value and flush.
    void saveDataForKey(const std::string& key);
    void saveDataByPointer(const void* variable);
    // With the key (address) registered: read that one value, whatever autosave says.
    void loadDataForKey(const std::string& key);
    void loadDataByPointer(const void* variable);

    SaveObject* getSaveObjectForKey(const std::string& key) const;
    SaveObject* getSaveObjectByPointer(const void* variable) const;

    bool isAutosave() const { return autosave_; }
    void setAutosave(bool on) { autosave_ = on; }

    // The values in registration order joined by ",".
    std::string toString() const;

private:
    std::map<std::string, SaveObject*> byKey_;
    std::map<const void*, SaveObject*> byAddress_;
    std::vector<std::unique_ptr<SaveObject>> ordered_;
    bool autosave_ = true;
};
