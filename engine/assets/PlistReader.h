// Reads XML property lists (.plist) into a tree of values: sprite sheets, animations, particles.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// One value of a property list. Dictionaries keep their keys in file order; a repeated key
// keeps its last value. Numbers written as strings (as many tools do) convert on request.
class PlistValue {
public:
    enum class Type { None, Dict, Array, String, Integer, Real, Bool, Data, Date };
    using Entry = std::pair<std::string, PlistValue>;

    PlistValue() = default;
    static PlistValue makeDict() { return PlistValue(Type::Dict); }
    static PlistValue makeArray() { return PlistValue(Type::Array); }
    static PlistValue makeString(std::string s, Type t = Type::String);
    static PlistValue makeInteger(int64_t v);
    static PlistValue makeReal(double v);
    static PlistValue makeBool(bool v);

    Type type() const { return type_; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }
    bool isString() const { return type_ == Type::String; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Real; }

    // --- dictionaries (empty / null for other types)
    const std::vector<Entry>& entries() const { return entries_; }
    const PlistValue* find(const std::string& key) const;
    void set(const std::string& key, PlistValue value);
    // --- arrays
    const std::vector<PlistValue>& items() const { return items_; }
    void append(PlistValue value) { items_.push_back(std::move(value)); }

    // --- scalars
    // The text of a string or date, or the decoded bytes of data; empty otherwise.
    const std::string& text() const { return text_; }
    // Integer, real, bool (0/1) or a string that is wholly a number; false otherwise.
    bool toNumber(double& out) const;
    double asNumber(double fallback) const;
    float asFloat(float fallback) const { return float(asNumber(fallback)); }
    // Rounds towards zero, clamped to the int range.
    int asInt(int fallback) const;
    // Bool; a number (non-zero is true); the strings "true"/"YES"/"1" and "false"/"NO"/"0".
    bool asBool(bool fallback) const;
    // A string as is; a number in its shortest form; fallback otherwise.
    std::string asString(const std::string& fallback = std::string()) const;

    // Shorthands for a key of a dictionary, falling back when the key is absent or unfit.
    std::string stringFor(const std::string& key, const std::string& fallback = std::string()) const;
    float floatFor(const std::string& key, float fallback) const;
    int intFor(const std::string& key, int fallback) const;
    bool boolFor(const std::string& key, bool fallback) const;

private:
    explicit PlistValue(Type t) : type_(t) {}
    Type type_ = Type::None;
    std::string text_;
    int64_t integer_ = 0;
    double real_ = 0;
    bool boolean_ = false;
    std::vector<Entry> entries_;
    std::vector<PlistValue> items_;
};

// Parses the XML form (binary property lists are refused with an error). Never throws; any
// problem gives false and an error of the form "<source>: line N: <what is wrong>".
class PlistReader {
public:
    // Deeper nesting than this is rejected (keeps hostile files from exhausting the stack).
    static constexpr int kMaxDepth = 64;
    // Files larger than this are refused.
    static constexpr size_t kMaxBytes = 64u << 20;

    // What becomes of a dictionary or array nested deeper than maxDepth (the outermost value is
    // at depth 1): the file is refused, or (for a reader that takes only the top levels) it is
    // left out unread as a None value; scalars at any depth up to kMaxDepth are still read.
    enum class TooDeep { Refuse, Skip };

    static bool parseFile(const std::string& path, PlistValue& out, std::string& error);
    // An error inside a dictionary also names the key whose value is wrong.
    static bool parseText(const std::string& text, PlistValue& out, std::string& error,
                          const std::string& sourceName = "plist", int maxDepth = kMaxDepth,
                          TooDeep tooDeep = TooDeep::Refuse);
};

} // namespace eng
