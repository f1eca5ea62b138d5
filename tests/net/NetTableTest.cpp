// Event tables: every value type through our MessagePack form and a standard reader's, and broken input refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <msgpack.hpp>

#include "Limits.h"
#include "MsgpackWriter.h"
#include "Table.h"

using net::Table;
using net::Value;

namespace {

// Both tests that use this table look entries up by key, so a changed key or value here must be
// changed there too. The entries sit at the edges: zero, a negative key, the largest key, both
// ends of int32 and an empty string.
Table everyType() {
    Table inner;
    inner.set(1, Value(int32_t(-7)));
    inner.set(2, Value("nested"));
    Table t;
    t.set(0, Value(int32_t(0)));
    t.set(1, Value(1.25f));
    t.set(2, Value(std::string("\xe3\x81\x82 name")));
    t.set(3, Value(true));
    t.set(4, Value(false));
    t.set(5, Value(INT32_MIN));
    t.set(6, Value(INT32_MAX));
    t.set(7, Value(-3.5e-3f));
    // 200 does not fit a signed byte, so a reader that confuses signed and unsigned forms would
    // return -56.
    t.set(-1, Value(int32_t(200)));
    // 300 characters are more than a one-byte length can state (255), so this string needs a
    // longer length form.
    t.set(INT32_MAX, Value(std::string(300, 'x')));
    t.set(9, Value(inner));
    t.set(10, Value(std::string()));
    return t;
}

std::vector<uint8_t> bytes(std::initializer_list<int> b) {
    std::vector<uint8_t> v;
    // The list holds ints so that hex values and characters such as 'a' can be mixed; each is cut
    // down to its low byte.
    for (int x : b) v.push_back(static_cast<uint8_t>(x));
    return v;
}

} // namespace

TEST(NetTable, EveryValueTypeRoundTripsAndReadsAsItsOwnTypeOnly) {
    const Table t = everyType();
    Table back;
    ASSERT_TRUE(Table::decode(t.encode(), back));
    EXPECT_EQ(back, t);
    EXPECT_EQ(back.getInt(5), INT32_MIN);
    EXPECT_FLOAT_EQ(back.getFloat(1), 1.25f);
    EXPECT_EQ(back.getString(2), "\xe3\x81\x82 name");
    EXPECT_TRUE(back.getBool(3));
    EXPECT_EQ(back.getTable(9).getString(2), "nested");
    // A value of another type reads as missing: the fallback.
    EXPECT_EQ(back.getInt(1, -9), -9);
    // Key 0 holds the int 0. Getting 4.0 back and not 0.0 shows that ints are not converted to
    // floats.
    EXPECT_EQ(back.getFloat(0, 4.0f), 4.0f);
    EXPECT_EQ(back.getString(3, "none"), "none");
    EXPECT_FALSE(back.getBool(0, false));
    EXPECT_TRUE(back.getTable(2).empty());
    EXPECT_EQ(back.getInt(12345, 3), 3);
}

TEST(NetTable, AgreesWithAStandardMessagePackLibraryBothWays) {
    // Ours -> msgpack-cxx.
    const Table t = everyType();
    const std::vector<uint8_t> ours = t.encode();
    msgpack::object_handle oh = msgpack::unpack(reinterpret_cast<const char*>(ours.data()), ours.size());
    // The objects in m point into memory owned by oh, so oh must outlive m. The conversion throws
    // if a key does not fit int32.
    auto m = oh.get().as<std::map<int32_t, msgpack::object>>();
    EXPECT_EQ(m.at(5).as<int32_t>(), INT32_MIN);
    EXPECT_FLOAT_EQ(m.at(1).as<float>(), 1.25f);
    EXPECT_EQ(m.at(INT32_MAX).as<std::string>(), std::string(300, 'x'));
    EXPECT_EQ(m.at(3).as<bool>(), true);
    using Inner = std::map<int32_t, msgpack::object>;
    EXPECT_EQ(m.at(9).as<Inner>().at(2).as<std::string>(), "nested");

    // msgpack-cxx -> ours, including kinds we do not use: doubles, big ints, arrays, nil.
    msgpack::sbuffer buf;
    msgpack::packer<msgpack::sbuffer> pk(&buf);
    // The count must match the key and value pairs packed below, nine of them. Any other number
    // would make the buffer truncated or leave bytes over, and the decode would fail as a whole.
    pk.pack_map(9);
    pk.pack(1);
    pk.pack(2.5); // float64 reads as a float
    pk.pack(2);
    pk.pack(std::string("hi"));
    pk.pack(3);
    pk.pack(int64_t(1) << 40); // outside int32: missing
    pk.pack(4);
    pk.pack(std::vector<int>{1, 2, 3}); // an array: missing
    pk.pack(5);
    pk.pack_nil(); // nil: missing
    pk.pack(std::string("k"));
    pk.pack(1); // a string key: skipped
    pk.pack(int64_t(1) << 33);
    pk.pack(1); // a key outside int32: skipped
    pk.pack(6);
    pk.pack(1e300); // a double beyond float: missing
    pk.pack(7);
    // 250 has its top bit set and must read as 250, not -6.
    pk.pack(uint8_t(250));
    Table back;
    ASSERT_TRUE(Table::decode(reinterpret_cast<const uint8_t*>(buf.data()), buf.size(), back));
    EXPECT_FLOAT_EQ(back.getFloat(1), 2.5f);
    EXPECT_EQ(back.getString(2), "hi");
    EXPECT_EQ(back.getInt(7), 250);
    for (int missing : {3, 4, 5, 6}) EXPECT_FALSE(back.has(missing)) << missing;
    // Of nine entries only 1, 2 and 7 remain. The size also catches what the loop above does not
    // look up: the key 1 << 33 cut to 32 bits would turn up as key 0.
    EXPECT_EQ(back.size(), 3u);
}

TEST(NetTable, BrokenInputIsRefusedWhole) {
    // Nesting one past the limit.
    std::vector<uint8_t> deep;
    // Each round opens a map with one entry, whose key is 1 and whose value is the next map. The
    // empty map after the loop closes the chain, giving kMaxTableDepth + 1 maps.
    for (int i = 0; i < net::kMaxTableDepth; ++i) {
        deep.push_back(0x81);
        deep.push_back(0x01);
    }
    deep.push_back(0x80);
    // Dropping the first two bytes removes the outermost map and leaves exactly kMaxTableDepth.
    // That this decodes pins the limit from both sides.
    std::vector<uint8_t> okDepth(deep.begin() + 2, deep.end());
    Table t;
    EXPECT_TRUE(Table::decode(okDepth, t));
    // More entries in all than the bound.
    net::MsgpackWriter many;
    many.mapHeader(static_cast<uint32_t>(net::kMaxTableEntries + 1));
    // The <= writes kMaxTableEntries + 1 pairs, as the header claims. With every key distinct,
    // only the total is wrong.
    for (size_t i = 0; i <= net::kMaxTableEntries; ++i) {
        many.integer(int64_t(i));
        many.boolean(true);
    }

    const struct {
        const char* what;
        std::vector<uint8_t> in;
    } cases[] = {
        {"empty input", {}},
        {"not a map", bytes({0x91, 0x01})},
        {"a bare int", bytes({0x05})},
        {"map claims more entries than bytes", bytes({0xdf, 0xff, 0xff, 0xff, 0xff, 0x01})},
        {"truncated value", bytes({0x81, 0x01, 0xca, 0x00, 0x00})},
        {"string past the end", bytes({0x81, 0x01, 0xd9, 0x20, 'a'})},
        {"bytes left over", bytes({0x80, 0x00})},
        {"the never-used byte", bytes({0x81, 0x01, 0xc1})},
        {"deeper than the limit", deep},
        {"more entries than the bound", many.bytes()},
        {"array claims more than it holds", bytes({0x81, 0x01, 0xdd, 0x7f, 0xff, 0xff, 0xff})},
    };
    for (const auto& c : cases) {
        Table out;
        // The table starts with an entry, so the emptiness check proves that a failed decode
        // clears what was there before.
        out.set(1, Value(int32_t(1)));
        EXPECT_FALSE(Table::decode(c.in, out)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}
