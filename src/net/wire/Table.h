// Event content: a table of 32-bit integer keys to typed values, and its MessagePack form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace net {

class Table;

// One value of a table: an int (32-bit), a float, a string (UTF-8 bytes), a bool or a nested
// table. Copies are deep.
class Value {
public:
    enum class Type { Int, Float, String, Bool, Table };

    Value(int32_t v = 0);
    Value(float v);
    Value(double v);
    Value(bool v);
    Value(const char* v);
    Value(std::string v);
    Value(const Table& v);
    Value(const Value& other);
    Value& operator=(const Value& other);
    Value(Value&&) noexcept;
    Value& operator=(Value&&) noexcept;
    ~Value();

    Type type() const { return type_; }
    // Each accessor is only meaningful for its own type; the others give a neutral value.
    int32_t asInt() const { return type_ == Type::Int ? i_ : 0; }
    float asFloat() const { return type_ == Type::Float ? f_ : 0.0f; }
    bool asBool() const { return type_ == Type::Bool && b_; }
    const std::string& asString() const;
    const Table& asTable() const;

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    Type type_ = Type::Int;
    int32_t i_ = 0;
    float f_ = 0;
    bool b_ = false;
    std::string s_;
    std::unique_ptr<Table> t_;
};

// Keys are unique and kept in ascending order. The getters never throw: a missing key or a
// value of another type yields the fallback, so a peer's table is read without trusting it.
class Table {
public:
    Table() = default;

    void set(int32_t key, Value value);
    void erase(int32_t key) { entries_.erase(key); }
    void clear() { entries_.clear(); }
    bool has(int32_t key) const { return entries_.count(key) != 0; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Null when the key is absent.
    const Value* find(int32_t key) const;
    const std::map<int32_t, Value>& entries() const { return entries_; }

    int32_t getInt(int32_t key, int32_t fallback = 0) const;
    float getFloat(int32_t key, float fallback = 0.0f) const;
    bool getBool(int32_t key, bool fallback = false) const;
    std::string getString(int32_t key, const std::string& fallback = std::string()) const;
    // An empty table when missing or not a table.
    Table getTable(int32_t key) const;

    bool operator==(const Table& other) const { return entries_ == other.entries_; }
    bool operator!=(const Table& other) const { return !(*this == other); }

    // MessagePack: a map of int keys to int / float32 / str / bool / map values.
    std::vector<uint8_t> encode() const;
    // Reads a table written by encode() or by any MessagePack writer. Structurally broken
    // input (truncated, a length past the end, deeper than kMaxTableDepth, more than
    // kMaxTableEntries entries in all, bytes left over) returns false and leaves `out` empty.
    // Well-formed entries the game cannot use are skipped, so they read as missing: keys that
    // are not integers in the 32-bit range, ints outside that range, nil, arrays, binary and
    // extension values; float64 values are kept as floats (out-of-range ones are skipped).
    // Duplicate keys: the last one wins.
    static bool decode(const uint8_t* data, size_t size, Table& out);
    static bool decode(const std::vector<uint8_t>& bytes, Table& out) {
        return decode(bytes.data(), bytes.size(), out);
    }

private:
    std::map<int32_t, Value> entries_;
};

} // namespace net
