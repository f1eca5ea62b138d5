// One persisted value: a store key bound to an int, bool or string member of its owner, with a default.
#include "save/SaveObject.h"

#include "store/KeyValueStore.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

// Ties one store key to one member through an untyped pointer, with type_ choosing the cast in
// each switch. The tag must therefore match the member's real type, and the member must outlive
// this object. Construction already sets the member to its default; a null variable makes reset,
// read and write do nothing.
SaveObject::SaveObject(const std::string& key, void* variable, SaveObjectType type, const std::string& defaultText)
    : key_(key), variable_(variable), type_(type), defaultText_(defaultText) {
    resetData();
}

int SaveObject::defaultInt(const std::string& text) {
    // strtol reads like atoi but without undefined behaviour on overflow; clamp to int.
    errno = 0;
    const long v = std::strtol(text.c_str(), nullptr, 10);
    // Matters where long is wider than int: "3000000000" then gives 2147483647. Text with no
    // leading number gives 0, and "12abc" gives 12.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

void SaveObject::resetData() {
    if (variable_ == nullptr) return;
    switch (type_) {
    case SaveObjectTypeInt: *static_cast<int*>(variable_) = defaultInt(defaultText_); break;
    case SaveObjectTypeBool: *static_cast<bool*>(variable_) = defaultBool(defaultText_); break;
    case SaveObjectTypeString: {
        auto* s = static_cast<std::string*>(variable_);
        if (s != &defaultText_) *s = defaultText_;
        break;
    }
    }
}

void SaveObject::writeData(eng::KeyValueStore* store) {
    // Either null ends the call quietly, which lets SaveGroup call this without a store.
    if (store == nullptr || variable_ == nullptr) return;
    switch (type_) {
    case SaveObjectTypeInt: store->setInt(key_, *static_cast<int*>(variable_)); break;
    case SaveObjectTypeBool: store->setBool(key_, *static_cast<bool*>(variable_)); break;
    case SaveObjectTypeString: store->setString(key_, *static_cast<std::string*>(variable_)); break;
    }
}

void SaveObject::readData(eng::KeyValueStore* store) {
    if (store == nullptr || variable_ == nullptr) return;
    switch (type_) {
    // The default goes along as the store's fallback, parsed from the same text resetData uses, so
    // both paths agree on it.
    case SaveObjectTypeInt: *static_cast<int*>(variable_) = store->getInt(key_, defaultInt(defaultText_)); break;
    case SaveObjectTypeBool: *static_cast<bool*>(variable_) = store->getBool(key_, defaultBool(defaultText_)); break;
    case SaveObjectTypeString: *static_cast<std::string*>(variable_) = store->getString(key_, defaultText_); break;
    }
}

void SaveObject::defaultData(eng::KeyValueStore* store) {
    // Reset comes first because writeData stores whatever the member holds at that moment.
    resetData();
    writeData(store);
}

std::string SaveObject::toString() const {
    if (variable_ == nullptr) return std::string();
    switch (type_) {
    case SaveObjectTypeInt: return std::to_string(*static_cast<const int*>(variable_));
    case SaveObjectTypeBool: return *static_cast<const bool*>(variable_) ? "true" : "false";
    case SaveObjectTypeString: return *static_cast<const std::string*>(variable_);
    }
    // Reached only if type_ holds none of the three listed values.
    return std::string();
}
