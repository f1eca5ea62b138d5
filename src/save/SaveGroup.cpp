// The persisted members of one model object: registration, and write, read or reset by key, address or all.
#include "save/SaveGroup.h"

#include "store/KeyValueStore.h"

// Binds members of a model object to store keys and moves them to and from the store. ordered_
// owns the SaveObjects, while the two maps hold plain pointers to them for lookup by key or by
// address. Whole-group calls walk byKey_ and flush once at the end; the single-value saves write
// one object and flush at once. Members are registered before they are loaded, since an
// unregistered key or address is skipped silently.
void SaveGroup::addInt(const std::string& key, void* variable, int defaultValue) {
    if (variable != nullptr) *static_cast<int*>(variable) = defaultValue;
    addObject(key, variable, SaveObjectTypeInt, std::to_string(defaultValue));
}

void SaveGroup::addBoolean(const std::string& key, void* variable, bool defaultValue) {
    if (variable != nullptr) *static_cast<bool*>(variable) = defaultValue;
    addObject(key, variable, SaveObjectTypeBool, defaultValue ? "true" : "false");
}

void SaveGroup::addString(const std::string& key, void* variable, const std::string& defaultValue) {
    if (variable != nullptr) *static_cast<std::string*>(variable) = defaultValue;
    addObject(key, variable, SaveObjectTypeString, defaultValue);
}

void SaveGroup::addObject(const std::string& key, void* variable, SaveObjectType type, const std::string& defaultText) {
    auto object = std::make_unique<SaveObject>(key, variable, type, defaultText);
    // emplace leaves an existing entry alone, so a second object under the same key is absent from
    // byKey_ and the whole-group calls pass it by, though toString still lists it.
    byKey_.emplace(key, object.get());
    byAddress_.emplace(variable, object.get());
    // Moving the unique_ptr does not move the object, so the pointers in both maps stay valid as
    // the vector grows.
    ordered_.push_back(std::move(object));
}

void SaveGroup::defaultData() {
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    // Runs without a store too: each object still resets its member and skips the write.
    for (auto& entry : byKey_) entry.second->defaultData(store);
    if (store != nullptr) store->flush();
}

void SaveGroup::saveData() {
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    if (store == nullptr) return;
    // Does not look at autosave_, so an owner can switch autosave off, change several members and
    // write them together here.
    for (auto& entry : byKey_) entry.second->writeData(store);
    store->flush();
}

void SaveGroup::loadData() {
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    if (store == nullptr) return;
    for (auto& entry : byKey_) entry.second->readData(store);
}

void SaveGroup::saveDataForKey(const std::string& key) {
    if (!autosave_) return;
    SaveObject* object = getSaveObjectForKey(key);
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    if (object == nullptr || store == nullptr) return;
    object->writeData(store);
    store->flush();
}

void SaveGroup::saveDataByPointer(const void* variable) {
    if (!autosave_) return;
    // Finds the object by exact address, so pass the address of the registered member itself, not
    // of a copy.
    SaveObject* object = getSaveObjectByPointer(variable);
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    if (object == nullptr || store == nullptr) return;
    object->writeData(store);
    store->flush();
}

void SaveGroup::loadDataForKey(const std::string& key) {
    // No check for a missing store is needed, as readData returns on null and the member keeps its
    // value.
    if (SaveObject* object = getSaveObjectForKey(key)) object->readData(eng::KeyValueStore::shared());
}

void SaveGroup::loadDataByPointer(const void* variable) {
    if (SaveObject* object = getSaveObjectByPointer(variable)) object->readData(eng::KeyValueStore::shared());
}

SaveObject* SaveGroup::getSaveObjectForKey(const std::string& key) const {
    auto it = byKey_.find(key);
    return it == byKey_.end() ? nullptr : it->second;
}

SaveObject* SaveGroup::getSaveObjectByPointer(const void* variable) const {
    auto it = byAddress_.find(variable);
    return it == byAddress_.end() ? nullptr : it->second;
}

std::string SaveGroup::toString() const {
    std::string out;
    for (size_t i = 0; i < ordered_.size(); ++i) {
        // The separator goes before every item but the first, so an empty group gives an empty
        // string. An object with no variable adds an empty item, as in "1,,true".
        if (i > 0) out += ",";
        out += ordered_[i]->toString();
    }
    return out;
}
