// Fuzzes the client's event-table reading: any bytes, then every getter, then a round trip.
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "Limits.h"
#include "Table.h"

namespace {

size_t walk(const net::Table& t, int depth) {
    FUZZ_CHECK(depth <= net::kMaxTableDepth, "a table deeper than the limit was accepted");
    size_t n = t.size();
    for (const auto& [key, value] : t.entries()) {
        (void)t.getInt(key, 1);
        (void)t.getFloat(key, 1.0f);
        (void)t.getBool(key, true);
        (void)t.getString(key, "x");
        FUZZ_CHECK(t.find(key) == &value, "a listed key is not found");
        if (value.type() == net::Value::Type::Table) n += walk(value.asTable(), depth + 1);
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    net::Table t;
    if (!net::Table::decode(data, size, t)) {
        FUZZ_CHECK(t.empty(), "a refused table left entries behind");
        return 0;
    }
    FUZZ_CHECK(walk(t, 1) <= net::kMaxTableEntries, "more entries than the bound");
    // What was read writes and reads back the same.
    const auto again = t.encode();
    net::Table back;
    FUZZ_CHECK(net::Table::decode(again, back), "a table we wrote does not read back");
    FUZZ_CHECK(back == t, "a table changed in a round trip");
    return 0;
}
