// Fuzzes the relay's packet reading: any bytes as a client packet, then what a relay would act on.
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "Limits.h"
#include "Protocol.h"
#include "Table.h"

// Decodes the bytes as a client packet and, if that succeeds, checks the fields that matter for
// the operation it carries. An event goes further: its content must decode as a table and survive
// being encoded for the clients and decoded again. Whether or not the client packet was accepted,
// the same bytes then go through the server-packet decoder, whose result is ignored because only a
// crash or a sanitizer report counts there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    net::Message m;
    if (net::decodeClientPacket(data, size, m)) {
        FUZZ_CHECK(size <= net::kMaxPacketBytes, "a packet past the bound was accepted");
        switch (m.op) {
        case net::Op::RoomJoin:
            FUZZ_CHECK(net::isValidToken(m.ticket), "a bad ticket passed");
            FUZZ_CHECK(net::isValidToken(m.appId) && net::isValidToken(m.appVersion), "a bad app id or version passed");
            break;
        case net::Op::Hello:
            FUZZ_CHECK(net::isValidToken(m.appId) && net::isValidToken(m.appVersion), "a bad app id or version passed");
            FUZZ_CHECK(net::isValidUserName(m.userName), "a bad user name passed");
            // Unlike the other fields of this operation, the user id may be empty; only one that
            // is given has to be a valid token.
            FUZZ_CHECK(m.userId.empty() || net::isValidToken(m.userId), "a bad user id passed");
            break;
        case net::Op::SelectRegion: FUZZ_CHECK(net::isValidToken(m.region), "a bad region passed"); break;
        case net::Op::JoinRandomOrCreate:
            FUZZ_CHECK(m.maxPlayers >= 0 && m.maxPlayers <= 255, "a room size out of range passed");
            break;
        // The braces give the locals their own scope; without them the later case labels would
        // jump past their initialization, which C++ rejects.
        case net::Op::RaiseEvent: {
            FUZZ_CHECK(m.code >= 0 && m.code <= 255, "an event code out of range passed");
            FUZZ_CHECK(m.targets.size() <= net::kMaxTargets, "too many targets passed");
            // Targets start at 1, so 0 aborts here although it is a valid event code.
            for (int t : m.targets) FUZZ_CHECK(t >= 1 && t <= 255, "a target out of range passed");
            net::Table t;
            FUZZ_CHECK(net::Table::decode(m.content, t), "the relay passed content that is not a table");
            // What the relay forwards must read back on the client side.
            const auto out = net::encodeEvent(1, m.code, m.content.data(), m.content.size());
            net::Message back;
            // Only the content is compared, byte for byte; the code and the leading 1 are not
            // checked after decoding.
            FUZZ_CHECK(net::decodeServerPacket(out.data(), out.size(), back) && back.content == m.content,
                       "a forwarded event does not read back");
            break;
        }
        case net::Op::SetRoomFlags:
        case net::Op::LeaveRoom: break;
        default: FUZZ_CHECK(false, "a relay-to-client operation was accepted from a client");
        }
    }
    // The client's reader sees the same bytes without harm.
    net::Message s;
    (void)net::decodeServerPacket(data, size, s);
    return 0;
}
