// Event content tables and their MessagePack form, read without trusting the bytes.
#include "Table.h"

#include <cfloat>
#include <cmath>

#include "Limits.h"
#include "MsgpackReader.h"
#include "MsgpackWriter.h"

namespace net {

namespace {
// Keeps typed values in an ordered map with integer keys and turns whole tables into MessagePack
// and back. Encoding walks the map through two write overloads that call each other. Decoding runs
// readTable over one reader, calling itself for nested maps while a single entry budget is shared
// by the whole event. The two constants give asString and asTable something lasting to refer to
// when the value has another type, since both return references.
const std::string kNoString;
const Table kNoTable;
} // namespace

Value::Value(int32_t v) : type_(Type::Int), i_(v) {}
Value::Value(float v) : type_(Type::Float), f_(v) {}
// Narrowed on entry, so a value never holds more precision than encode() writes as float32.
Value::Value(double v) : type_(Type::Float), f_(static_cast<float>(v)) {}
Value::Value(bool v) : type_(Type::Bool), b_(v) {}
// A null pointer becomes an empty string, since building a std::string from null is undefined.
Value::Value(const char* v) : type_(Type::String), s_(v ? v : "") {}
Value::Value(std::string v) : type_(Type::String), s_(std::move(v)) {}
Value::Value(const Table& v) : type_(Type::Table), t_(std::make_unique<Table>(v)) {}
Value::Value(const Value& o)
    : type_(o.type_), i_(o.i_), f_(o.f_), b_(o.b_), s_(o.s_), t_(o.t_ ? std::make_unique<Table>(*o.t_) : nullptr) {}
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;

Value& Value::operator=(const Value& o) {
    if (this != &o) {
        // Copying before moving leaves this value untouched if the copy throws, and keeps the
        // result right when `o` lies inside this value's own nested table, which the move
        // destroys.
        Value copy(o);
        *this = std::move(copy);
    }
    return *this;
}

const std::string& Value::asString() const { return type_ == Type::String ? s_ : kNoString; }
// A moved-from value keeps its Table type with a null pointer, hence the second test.
const Table& Value::asTable() const { return type_ == Type::Table && t_ ? *t_ : kNoTable; }

bool Value::operator==(const Value& o) const {
    if (type_ != o.type_) return false;
    switch (type_) {
    case Type::Int: return i_ == o.i_;
    // NaN never equals itself, so without the second test a table holding one would differ from
    // its own copy.
    case Type::Float: return f_ == o.f_ || (std::isnan(f_) && std::isnan(o.f_));
    case Type::String: return s_ == o.s_;
    case Type::Bool: return b_ == o.b_;
    case Type::Table: return asTable() == o.asTable();
    }
    return false;
}

void Table::set(int32_t key, Value value) { entries_.insert_or_assign(key, std::move(value)); }

const Value* Table::find(int32_t key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

int32_t Table::getInt(int32_t key, int32_t fallback) const {
    const Value* v = find(key);
    return v && v->type() == Value::Type::Int ? v->asInt() : fallback;
}

float Table::getFloat(int32_t key, float fallback) const {
    const Value* v = find(key);
    return v && v->type() == Value::Type::Float ? v->asFloat() : fallback;
}

bool Table::getBool(int32_t key, bool fallback) const {
    const Value* v = find(key);
    return v && v->type() == Value::Type::Bool ? v->asBool() : fallback;
}

std::string Table::getString(int32_t key, const std::string& fallback) const {
    const Value* v = find(key);
    return v && v->type() == Value::Type::String ? v->asString() : fallback;
}

Table Table::getTable(int32_t key) const {
    const Value* v = find(key);
    return v && v->type() == Value::Type::Table ? v->asTable() : Table();
}

namespace {

// Needed before the Value overload: without it, the call for a nested table would still compile by
// converting the table to a Value, and would recurse without end.
void write(MsgpackWriter& w, const Table& t);

void write(MsgpackWriter& w, const Value& v) {
    switch (v.type()) {
    case Value::Type::Int: w.integer(v.asInt()); break;
    case Value::Type::Float: w.float32(v.asFloat()); break;
    case Value::Type::String: w.str(v.asString()); break;
    case Value::Type::Bool: w.boolean(v.asBool()); break;
    case Value::Type::Table: write(w, v.asTable()); break;
    }
}

void write(MsgpackWriter& w, const Table& t) {
    w.mapHeader(static_cast<uint32_t>(t.size()));
    for (const auto& e : t.entries()) {
        w.integer(e.first);
        write(w, e.second);
    }
}

// Reads one map into `out`; `budget` counts the entries left for the whole event.
bool readTable(MsgpackReader& r, Table& out, int depth, size_t& budget) {
    // The outermost table is depth 1. The limit also bounds this function's recursion.
    if (depth > kMaxTableDepth) return r.fail();
    uint32_t n = 0;
    if (!r.readMapHeader(n)) return false;
    // An entry takes at least two bytes, one for the key and one for the value, so a header
    // claiming 10 entries with 19 bytes left is refused before the loop. The product is 64-bit so
    // that it cannot wrap.
    if (n > budget || uint64_t(n) * 2 > r.remaining()) return r.fail();
    budget -= n;
    for (uint32_t i = 0; i < n; ++i) {
        // An unusable key only withholds the set() call. Its value is still read, so the reader
        // stands at the start of the next entry.
        bool keyOk = false;
        int32_t key = 0;
        if (r.peek() == MsgpackReader::Kind::Int) {
            int64_t k;
            if (!r.readInt(k)) return false;
            keyOk = k >= INT32_MIN && k <= INT32_MAX;
            key = keyOk ? static_cast<int32_t>(k) : 0;
        } else {
            size_t skipBudget = budget + 1;
            if (!r.skip(kMaxTableDepth - depth, skipBudget)) return false;
        }
        switch (r.peek()) {
        case MsgpackReader::Kind::Int: {
            int64_t v;
            if (!r.readInt(v)) return false;
            if (keyOk && v >= INT32_MIN && v <= INT32_MAX) out.set(key, Value(static_cast<int32_t>(v)));
            break;
        }
        case MsgpackReader::Kind::Float: {
            // NaN and the infinities survive the narrowing; 1e300 is finite but above FLT_MAX, so
            // its entry is dropped.
            double d;
            if (!r.readFloat(d)) return false;
            // A double beyond float's range has no float value: it reads as missing.
            if (keyOk && (std::isnan(d) || std::fabs(d) <= double(FLT_MAX) || std::isinf(d)))
                out.set(key, Value(static_cast<float>(d)));
            break;
        }
        case MsgpackReader::Kind::Str: {
            std::string s;
            if (!r.readStr(s, kMaxEventBytes)) return false;
            if (keyOk) out.set(key, Value(std::move(s)));
            break;
        }
        case MsgpackReader::Kind::Bool: {
            bool b;
            if (!r.readBool(b)) return false;
            if (keyOk) out.set(key, Value(b));
            break;
        }
        case MsgpackReader::Kind::Map: {
            Table inner;
            if (!readTable(r, inner, depth + 1, budget)) return false;
            if (keyOk) out.set(key, Value(inner));
            break;
        }
        default: {
            // This value was already counted with its entry, so the skip gets one more than is
            // left and the one is taken off afterwards. With a budget of 0 the skip gets 1; the
            // test for zero keeps the unsigned subtraction from wrapping.
            size_t skipBudget = budget + 1;
            if (!r.skip(kMaxTableDepth - depth, skipBudget)) return false;
            budget = skipBudget > 0 ? skipBudget - 1 : 0;
            break;
        }
        }
    }
    return r.ok();
}

} // namespace

std::vector<uint8_t> Table::encode() const {
    MsgpackWriter w;
    write(w, *this);
    return w.take();
}

bool Table::decode(const uint8_t* data, size_t size, Table& out) {
    out.clear();
    if (!data || size == 0 || size > kMaxEventBytes) return false;
    MsgpackReader r(data, size);
    size_t budget = kMaxTableEntries;
    // Filled locally and moved out only after the end check, so no half-read table reaches the
    // caller.
    Table t;
    if (!readTable(r, t, 1, budget) || !r.atEnd()) return false;
    out = std::move(t);
    return true;
}

} // namespace net
