// Relay packets: each operation round-trips, and anything out of shape or range is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Limits.h"
#include "MsgpackWriter.h"
#include "Protocol.h"
#include "Table.h"

using namespace net;

namespace {
// The two wrappers differ in direction: client() reads what a client sends, server() reads what
// the relay sends back. Both pass on the decoder's verdict, and the decoded fields land in m.
bool client(const std::vector<uint8_t>& b, Message& m) { return decodeClientPacket(b.data(), b.size(), m); }
bool server(const std::vector<uint8_t>& b, Message& m) { return decodeServerPacket(b.data(), b.size(), m); }

// A raise-event packet written field by field, to forge what our encoder never makes.
std::vector<uint8_t> rawEvent(int64_t code, int64_t group, std::vector<int64_t> targets, std::vector<uint8_t> content,
                              int extraFields = 0) {
    MsgpackWriter w;
    // The header counts the extra fields too. With extraFields = 1 it claims 6 and 6 follow, so
    // the packet is still well-formed MessagePack and only its number of fields is wrong.
    w.arrayHeader(5 + extraFields);
    w.integer(int(Op::RaiseEvent));
    w.integer(code);
    w.integer(group);
    w.arrayHeader(static_cast<uint32_t>(targets.size()));
    // Targets stay 64-bit up to here, so a test can write a number that the encoder's int list
    // would not hold.
    for (auto t : targets) w.integer(t);
    w.bin(content);
    for (int i = 0; i < extraFields; ++i) w.nil();
    return w.take();
}
} // namespace

TEST(NetProtocol, PacketsRoundTripWithTheirFields) {
    Message m;
    // The user name is one three-byte UTF-8 character, which must come back byte for byte.
    ASSERT_TRUE(client(encodeHello("pindol", "1.7", "\xe5\x90\x8d", ""), m));
    EXPECT_EQ(m.op, Op::Hello);
    EXPECT_EQ(m.protocol, kProtocolVersion);
    EXPECT_EQ(m.appVersion, "1.7");
    EXPECT_EQ(m.userName, "\xe5\x90\x8d");

    Table t;
    t.set(1, Value(2.0f));
    ASSERT_TRUE(client(encodeRaiseEvent(6, ReceiverGroup::All, {1, 2}, t.encode()), m));
    EXPECT_EQ(m.op, Op::RaiseEvent);
    EXPECT_EQ(m.code, 6);
    EXPECT_EQ(m.group, ReceiverGroup::All);
    EXPECT_EQ(m.targets, (std::vector<int>{1, 2}));
    // The decoder hands the content on still encoded, so it is compared with the table's bytes and
    // not with a Table.
    EXPECT_EQ(m.content, t.encode());

    ASSERT_TRUE(server(encodeJoined("r-1", 2, false, true, 2, {{1, "a", "u1"}, {2, "b", "u2"}}), m));
    EXPECT_EQ(m.room, "r-1");
    EXPECT_EQ(m.number, 2);
    EXPECT_FALSE(m.open);
    // This has to stop the test on a mismatch, because players[1] below would read past the end of
    // a shorter list. The index counts from 0, so players[1] is player number 2.
    ASSERT_EQ(m.players.size(), 2u);
    EXPECT_EQ(m.players[1].name, "b");

    ASSERT_TRUE(server(encodeHandoff("127.0.0.1", 4000, "abc"), m));
    EXPECT_EQ(m.port, 4000);
    EXPECT_EQ(m.ticket, "abc");

    // Each side reads only the other side's operations.
    EXPECT_FALSE(server(encodeHello("pindol", "1.7", "n", ""), m));
    EXPECT_FALSE(client(encodeLeft(), m));
}

TEST(NetProtocol, OutOfShapeOrRangeIsRefused) {
    Table t;
    t.set(1, Value(int32_t(1)));
    const std::vector<uint8_t> good = t.encode();
    // The control for the cases below: the same hand-written event with values in range is
    // accepted. Without it, a mistake in rawEvent could make every forged event fail for the wrong
    // reason.
    ASSERT_TRUE([&] {
        Message m;
        return client(rawEvent(6, 0, {2}, good), m);
    }());
    // Every entry is 1, a player number the round trip above accepts, so only the length of the
    // list is out of range.
    std::vector<int64_t> tooMany(kMaxTargets + 1, 1);
    const struct {
        const char* what;
        std::vector<uint8_t> in;
    } cases[] = {
        {"empty", {}},
        {"unknown op", std::vector<uint8_t>{0x91, 0x63}},
        {"not an array", std::vector<uint8_t>{0x81, 0x01, 0x01}},
        {"a field too many", rawEvent(6, 0, {2}, good, 1)},
        {"event code above a byte", rawEvent(256, 0, {2}, good)},
        {"unknown receiver group", rawEvent(6, 7, {2}, good)},
        {"player number 0 in targets", rawEvent(6, 0, {0}, good)},
        {"more targets than a room holds", rawEvent(6, 0, tooMany, good)},
        {"content not a table", rawEvent(6, 0, {}, std::vector<uint8_t>{0x93, 1, 2, 3})},
        {"content past the bound", rawEvent(6, 0, {}, std::vector<uint8_t>(kMaxEventBytes + 1, 0x80))},
        {"app id with a space", encodeHello("pin dol", "1.7", "n", "")},
        {"user name too long", encodeHello("pindol", "1.7", std::string(kMaxNameBytes + 1, 'a'), "")},
        {"user name with a control character", encodeHello("pindol", "1.7", "a\nb", "")},
        {"user name not UTF-8", encodeHello("pindol", "1.7", "\xc3\x28", "")},
        {"user name with an overlong form", encodeHello("pindol", "1.7", "\xc0\xaf", "")},
        {"region empty", encodeSelectRegion("")},
        {"room size above a byte", encodeJoinRandomOrCreate(true, true, 300)},
        {"ticket with a slash", encodeRoomJoin("a/b", "pindol", "1.7")},
        {"packet past the bound", std::vector<uint8_t>(kMaxPacketBytes + 1, 0x90)},
    };
    for (const auto& c : cases) {
        // A fresh Message for each case, so nothing decoded earlier can carry over.
        Message m;
        EXPECT_FALSE(client(c.in, m)) << c.what;
    }
    // A truncated copy of every valid packet is refused at every length.
    for (const auto& whole : {encodeHello("pindol", "1.7", "name", "u1"), rawEvent(6, 1, {1, 2}, good),
                              encodeRoomJoin("t", "pindol", "1.7")}) {
        // n runs from 0, the empty packet, to one byte short of the whole, so the complete packet
        // is never among the cuts.
        for (size_t n = 0; n < whole.size(); ++n) {
            // The cut is copied into a vector of its own. A decoder that ignored the length would
            // then run off the buffer instead of finding the missing bytes still in place.
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + n);
            Message m;
            EXPECT_FALSE(client(cut, m)) << n;
        }
    }
}
