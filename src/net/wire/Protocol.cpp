// Encoding and checked decoding of the packets between the real-time client and the relay.
#include "Protocol.h"

#include "Limits.h"
#include "MsgpackReader.h"
#include "MsgpackWriter.h"
#include "Table.h"

namespace net {

// Turns each message between client and relay into a MessagePack array that starts with its op
// code, and received bytes back into a Message. An encoder calls start(), appends its fields in a
// fixed order and hands over the buffer. The two decoders, one for each direction, run header(),
// choose a case by op and read those fields in the same order through small checking helpers. The
// helpers record a failure in the shared reader, which is tested once more at the end. An encoder
// and its decoder case must therefore change together.
bool isValidToken(const std::string& s) {
    if (s.empty() || s.size() > kMaxNameBytes) return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Checks the name as UTF-8, one code point per round. The limit counts bytes, not characters: 64
// ASCII letters fit, but only 21 characters of three bytes. An empty name passes, as the loop
// never runs.
bool isValidUserName(const std::string& s) {
    if (s.size() > kMaxNameBytes) return false;
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t len;
        uint32_t cp;
        // The lead byte gives the sequence length and the top bits of the code point. A
        // continuation byte in this place matches no branch and is refused.
        if (c < 0x80) {
            len = 1;
            cp = c;
        } else if ((c & 0xe0) == 0xc0) {
            len = 2;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4;
            cp = c & 0x07;
        } else return false;
        // Must precede the loop, which reads up to len - 1 bytes further on.
        if (i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80) return false;
            // Each continuation byte adds six bits: 0xc3 0xa9 starts with 3 and gives (3 << 6) |
            // 0x29 = 0xe9.
            cp = (cp << 6) | (cc & 0x3f);
        }
        // The smallest code point that needs each length, indexed by len. It refuses overlong
        // spellings: 0xc0 0xaf decodes to 0x2f, which is below 0x80 and belongs in one byte.
        static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        // Control characters such as a line break or a tab are refused, and so is DEL.
        if (cp < 0x20 || cp == 0x7f) return false;
        i += len;
    }
    return true;
}

namespace {

// `fields` leaves out the op code, which is added here: encodeHello() passes 5 and gets an array
// of 6. The caller must then write exactly that many values, a nested array counting as one.
MsgpackWriter start(Op op, uint32_t fields) {
    MsgpackWriter w;
    w.arrayHeader(fields + 1);
    w.integer(static_cast<int>(op));
    return w;
}

} // namespace

std::vector<uint8_t> encodeHello(const std::string& appId, const std::string& appVersion, const std::string& userName,
                                 const std::string& userId) {
    MsgpackWriter w = start(Op::Hello, 5);
    w.integer(kProtocolVersion);
    w.str(appId);
    w.str(appVersion);
    w.str(userName);
    w.str(userId);
    return w.take();
}

std::vector<uint8_t> encodeSelectRegion(const std::string& region) {
    MsgpackWriter w = start(Op::SelectRegion, 1);
    w.str(region);
    return w.take();
}

std::vector<uint8_t> encodeJoinRandomOrCreate(bool open, bool visible, int maxPlayers) {
    MsgpackWriter w = start(Op::JoinRandomOrCreate, 3);
    w.boolean(open);
    w.boolean(visible);
    w.integer(maxPlayers);
    return w.take();
}

std::vector<uint8_t> encodeRoomJoin(const std::string& ticket, const std::string& appId,
                                    const std::string& appVersion) {
    MsgpackWriter w = start(Op::RoomJoin, 3);
    w.str(ticket);
    w.str(appId);
    w.str(appVersion);
    return w.take();
}

std::vector<uint8_t> encodeSetRoomFlags(bool open, bool visible) {
    MsgpackWriter w = start(Op::SetRoomFlags, 2);
    w.boolean(open);
    w.boolean(visible);
    return w.take();
}

// The target list is one of the four fields, whatever its length. The receiving decoder refuses
// more than kMaxTargets targets, a target outside 1 to 255 and content above kMaxEventBytes;
// callers must keep to these limits, since nothing is checked here.
std::vector<uint8_t> encodeRaiseEvent(int code, ReceiverGroup group, const std::vector<int>& targets,
                                      const std::vector<uint8_t>& content) {
    MsgpackWriter w = start(Op::RaiseEvent, 4);
    w.integer(code);
    w.integer(static_cast<int>(group));
    w.arrayHeader(static_cast<uint32_t>(targets.size()));
    for (int t : targets) w.integer(t);
    // The content is an encoded table already. Wrapped as binary data it stays one opaque field of
    // the packet.
    w.bin(content);
    return w.take();
}

std::vector<uint8_t> encodeLeaveRoom() { return start(Op::LeaveRoom, 0).take(); }

std::vector<uint8_t> encodeRegions(const std::vector<std::string>& regions) {
    MsgpackWriter w = start(Op::Regions, 1);
    w.arrayHeader(static_cast<uint32_t>(regions.size()));
    for (const auto& r : regions) w.str(r);
    return w.take();
}

std::vector<uint8_t> encodeConnected(const std::string& userId, const std::string& region) {
    MsgpackWriter w = start(Op::Connected, 2);
    w.str(userId);
    w.str(region);
    return w.take();
}

std::vector<uint8_t> encodeError(Op answered, int code, const std::string& message) {
    MsgpackWriter w = start(Op::Error, 3);
    w.integer(static_cast<int>(answered));
    w.integer(code);
    // The same 200 bytes are the limit in decodeServerPacket(); a longer text would make the
    // client refuse the whole packet.
    w.str(message.substr(0, 200));
    return w.take();
}

std::vector<uint8_t> encodeHandoff(const std::string& host, uint16_t port, const std::string& ticket) {
    MsgpackWriter w = start(Op::Handoff, 3);
    w.str(host);
    w.integer(port);
    w.str(ticket);
    return w.take();
}

std::vector<uint8_t> encodeJoined(const std::string& room, int myNumber, bool open, bool visible, int maxPlayers,
                                  const std::vector<PlayerInfo>& players) {
    MsgpackWriter w = start(Op::Joined, 6);
    w.str(room);
    w.integer(myNumber);
    w.boolean(open);
    w.boolean(visible);
    w.integer(maxPlayers);
    // The sixth field is an array of players, each a nested array of three. decodeServerPacket()
    // takes at most kMaxRoomPlayers of them.
    w.arrayHeader(static_cast<uint32_t>(players.size()));
    for (const auto& p : players) {
        w.arrayHeader(3);
        w.integer(p.number);
        w.str(p.name);
        w.str(p.userId);
    }
    return w.take();
}

// The same three values as a player in encodeJoined(), but placed directly in the packet's array
// without a nested one.
std::vector<uint8_t> encodePlayerJoined(const PlayerInfo& p) {
    MsgpackWriter w = start(Op::PlayerJoined, 3);
    w.integer(p.number);
    w.str(p.name);
    w.str(p.userId);
    return w.take();
}

std::vector<uint8_t> encodePlayerLeft(int number) {
    MsgpackWriter w = start(Op::PlayerLeft, 1);
    w.integer(number);
    return w.take();
}

std::vector<uint8_t> encodeEvent(int sender, int code, const uint8_t* content, size_t size) {
    MsgpackWriter w = start(Op::Event, 3);
    w.integer(sender);
    w.integer(code);
    w.bin(content, size);
    return w.take();
}

std::vector<uint8_t> encodeLeft() { return start(Op::Left, 0).take(); }

namespace {

// n includes the op code, hence the + 1. fail() returns false, so `|| r.fail()` both marks the
// reader as failed and ends the caller's && chain; the helpers below use the same form.
bool fieldCount(MsgpackReader& r, uint32_t n, uint32_t want) { return n == want + 1 || r.fail(); }

bool token(MsgpackReader& r, std::string& s) { return r.readStr(s, kMaxNameBytes) && (isValidToken(s) || r.fail()); }
// A token that may also be empty (a user id not yet assigned).
bool optionalToken(MsgpackReader& r, std::string& s) {
    return r.readStr(s, kMaxNameBytes) && (s.empty() || isValidToken(s) || r.fail());
}
bool userName(MsgpackReader& r, std::string& s) {
    return r.readStr(s, kMaxNameBytes) && (isValidUserName(s) || r.fail());
}
bool intIn(MsgpackReader& r, int& v, int64_t lo, int64_t hi) {
    // Read into a local first, so that v changes only when the value is in range. The bounds given
    // must fit an int.
    int64_t x = 0;
    if (!r.readIntIn(x, lo, hi)) return false;
    v = static_cast<int>(x);
    return true;
}
bool content(MsgpackReader& r, std::vector<uint8_t>& out, bool checkTable) {
    const uint8_t* d = nullptr;
    size_t n = 0;
    if (!r.readBin(d, n, kMaxEventBytes)) return false;
    if (checkTable) {
        // The decoded table is thrown away; only whether the bytes decode matters here.
        Table t;
        if (!Table::decode(d, n, t)) return r.fail();
    }
    // d points into the packet, so the bytes are copied for the message to outlive it.
    out.assign(d, d + n);
    return true;
}

// The header: an array of at least one element, then the op code.
bool header(MsgpackReader& r, uint32_t& n, int& op) {
    // A coarse bound; the largest packet, Joined, has 7 elements. The exact count is checked by
    // fieldCount() once the op is known.
    if (!r.readArrayHeader(n) || n == 0 || n > 16) return r.fail();
    return intIn(r, op, 0, 255);
}

} // namespace

// m is meaningful only when this returns true: a failure in the header leaves it untouched, a
// later one can leave it partly filled.
bool decodeClientPacket(const uint8_t* data, size_t size, Message& m) {
    if (!data || size == 0 || size > kMaxPacketBytes) return false;
    MsgpackReader r(data, size);
    uint32_t n = 0;
    int op = 0;
    if (!header(r, n, op)) return false;
    // Clears what an earlier packet left in m; the targets below are appended, so old ones would
    // otherwise stay in the list.
    m = Message();
    m.op = static_cast<Op>(op);
    switch (m.op) {
    case Op::Hello:
        // The result of the chain is dropped on purpose, as the reader remembers the failure. The
        // protocol number is only checked for range; comparing it with kProtocolVersion is left to
        // the caller.
        fieldCount(r, n, 5) && intIn(r, m.protocol, 0, 1 << 20) && token(r, m.appId) && token(r, m.appVersion) &&
            userName(r, m.userName) && optionalToken(r, m.userId);
        break;
    case Op::SelectRegion: fieldCount(r, n, 1) && token(r, m.region); break;
    case Op::JoinRandomOrCreate:
        fieldCount(r, n, 3) && r.readBool(m.open) && r.readBool(m.visible) && intIn(r, m.maxPlayers, 0, 255);
        break;
    case Op::RoomJoin: fieldCount(r, n, 3) && token(r, m.ticket) && token(r, m.appId) && token(r, m.appVersion); break;
    case Op::SetRoomFlags: fieldCount(r, n, 2) && r.readBool(m.open) && r.readBool(m.visible); break;
    case Op::RaiseEvent: {
        int group = 0;
        uint32_t count = 0;
        if (!(fieldCount(r, n, 4) && intIn(r, m.code, 0, 255) && intIn(r, group, 0, 1) && r.readArrayHeader(count)))
            break;
        m.group = static_cast<ReceiverGroup>(group);
        // Checked before the loop, so a huge claimed count cannot drive it.
        if (count > kMaxTargets) {
            r.fail();
            break;
        }
        // Testing ok() stops the loop at the first bad target. The content() call after it then
        // fails too, because the reader stays failed.
        for (uint32_t i = 0; i < count && r.ok(); ++i) {
            int t = 0;
            if (intIn(r, t, 1, 255)) m.targets.push_back(t);
        }
        content(r, m.content, true);
        break;
    }
    case Op::LeaveRoom: fieldCount(r, n, 0); break;
    // Ops that only the relay sends end here as well, so a client cannot pass one off as its own.
    default: return false;
    }
    // atEnd() refuses a packet with extra bytes behind its last field.
    return r.ok() && r.atEnd();
}

// The counterpart for packets from the relay, with the same rules for m: use it only after true.
bool decodeServerPacket(const uint8_t* data, size_t size, Message& m) {
    if (!data || size == 0 || size > kMaxPacketBytes) return false;
    MsgpackReader r(data, size);
    uint32_t n = 0;
    int op = 0;
    if (!header(r, n, op)) return false;
    m = Message();
    m.op = static_cast<Op>(op);
    switch (m.op) {
    case Op::Regions: {
        uint32_t count = 0;
        if (!(fieldCount(r, n, 1) && r.readArrayHeader(count))) break;
        if (count > kMaxRegions) {
            r.fail();
            break;
        }
        // As with the targets, the count is bounded first and the loop ends at the first refused
        // name.
        for (uint32_t i = 0; i < count && r.ok(); ++i) {
            std::string s;
            if (token(r, s)) m.regions.push_back(s);
        }
        break;
    }
    case Op::Connected: fieldCount(r, n, 2) && token(r, m.userId) && token(r, m.region); break;
    case Op::Error:
        // The message is limited in length only; its characters are not checked as those of a user
        // name are.
        fieldCount(r, n, 3) && intIn(r, m.answeredOp, 0, 255) && intIn(r, m.errorCode, 0, 1000) &&
            r.readStr(m.message, 200);
        break;
    case Op::Handoff: {
        // intIn() writes an int, so the port goes through a local one; the upper bound of 65535
        // lets the later cast keep its value.
        int port = 0;
        fieldCount(r, n, 3) && r.readStr(m.host, kMaxNameBytes) && !m.host.empty() && intIn(r, port, 1, 65535) &&
            token(r, m.ticket);
        m.port = static_cast<uint16_t>(port);
        break;
    }
    case Op::Joined: {
        uint32_t count = 0;
        if (!(fieldCount(r, n, 6) && token(r, m.room) && intIn(r, m.number, 1, 255) && r.readBool(m.open) &&
              r.readBool(m.visible) && intIn(r, m.maxPlayers, 0, 255) && r.readArrayHeader(count)))
            break;
        if (count > size_t(kMaxRoomPlayers)) {
            r.fail();
            break;
        }
        for (uint32_t i = 0; i < count && r.ok(); ++i) {
            uint32_t fields = 0;
            PlayerInfo p;
            // A player is added only when all three fields pass. Each failed step marks the
            // reader, which ends the loop and refuses the packet.
            if (r.readArrayHeader(fields) && (fields == 3 || r.fail()) && intIn(r, p.number, 1, 255) &&
                userName(r, p.name) && optionalToken(r, p.userId))
                m.players.push_back(p);
        }
        break;
    }
    case Op::PlayerJoined: {
        PlayerInfo p;
        if (fieldCount(r, n, 3) && intIn(r, p.number, 1, 255) && userName(r, p.name) && optionalToken(r, p.userId)) {
            // The number is stored twice, in m.number and in the single entry of m.players, so the
            // message can be read either way.
            m.number = p.number;
            m.players.push_back(p);
        }
        break;
    }
    case Op::PlayerLeft: fieldCount(r, n, 1) && intIn(r, m.number, 1, 255); break;
    case Op::Event:
        // With false the table inside is not decoded: m.content is known only to be within
        // kMaxEventBytes, and whoever decodes it must handle a failure.
        fieldCount(r, n, 3) && intIn(r, m.number, 1, 255) && intIn(r, m.code, 0, 255) && content(r, m.content, false);
        break;
    case Op::Left: fieldCount(r, n, 0); break;
    default: return false;
    }
    return r.ok() && r.atEnd();
}

} // namespace net
