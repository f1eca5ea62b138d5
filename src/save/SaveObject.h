// One persisted value: a store key bound to an int, bool or string member of its owner, with a default.
#pragma once

#include <string>

namespace eng {
class KeyValueStore;
}

enum SaveObjectType {
    SaveObjectTypeInt = 0,    // variable is an int
    SaveObjectTypeBool = 1,   // variable is a bool
    SaveObjectTypeString = 2, // variable is a std::string
};

// The bound variable belongs to the owner of the group; it must outlive this object and keep
// its address. The default is kept as text ("%d", "true"/"false", or the string itself).
class SaveObject {
public:
    // Stores the fields and applies the default to the variable at once.
    SaveObject(const std::string& key, void* variable, SaveObjectType type, const std::string& defaultText);

    // Writes the default into the variable (memory only).
    void resetData();
    // Sets the variable's value in the store under the key (no flush). A null store does nothing.
    void writeData(eng::KeyValueStore* store);
    // Reads the key from the store, the default standing in for a key never written.
    void readData(eng::KeyValueStore* store);
    // resetData(), then writeData(store).
    void defaultData(eng::KeyValueStore* store);

    bool equalKey(const std::string& key) const { return key == key_; }
    // The current value as text: "%d", "true"/"false", or the string.
    std::string toString() const;

    const std::string& getKey() const { return key_; }
    void* getVariable() const { return variable_; }
    SaveObjectType getType() const { return type_; }
    const std::string& getDefaultText() const { return defaultText_; }

    // The default text read as the C library reads a decimal int (0 when there are no digits).
    static int defaultInt(const std::string& text);
    // True exactly when the text is "true".
    static bool defaultBool(const std::string& text) { return text == "true"; }

private:
    std::string key_;
    void* variable_;
    SaveObjectType type_;
    std::string defaultText_;
};
