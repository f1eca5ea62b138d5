// Reads standard MessagePack bytes from an untrusted buffer.
#include "MsgpackReader.h"

#include <cstring>

namespace net {

// Decodes MessagePack values from a borrowed byte range by moving one cursor forward. A typed read
// first asks peek() whether the next tag is of its kind, then consumes the tag and takes any
// payload through the bounds check here. A mismatch, a short buffer or an exceeded limit clears
// the shared ok_ flag, which peek() and this check both test, so later reads fail too. Container
// headers yield just a count; the caller must then read that many elements, or that many key and
// value pairs.
bool MsgpackReader::take(size_t n, const uint8_t*& out) {
    if (!ok_ || remaining() < n) return fail();
    out = p_;
    p_ += n;
    return true;
}

// Big-endian: the bytes 0x01 0x02 give 1, then (1 << 8) | 2 = 258. Callers ask for 1, 2, 4 or 8
// bytes, which fit in v; on a short buffer v keeps its old value.
bool MsgpackReader::beUint(int bytes, uint64_t& v) {
    const uint8_t* b;
    if (!take(static_cast<size_t>(bytes), b)) return false;
    v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | b[i];
    return true;
}

MsgpackReader::Kind MsgpackReader::peek() const {
    if (!ok_) return Kind::Invalid;
    // Must come before the dereference below: at the end there is no tag byte to look at.
    if (p_ == end_) return Kind::End;
    const uint8_t t = *p_;
    if (t <= 0x7f || t >= 0xe0) return Kind::Int;
    // The range tests depend on their order. Each gives just an upper bound, because lower tags
    // have already returned: 0x85 gets here as a map, 0x93 falls to the array test.
    if (t <= 0x8f) return Kind::Map;
    if (t <= 0x9f) return Kind::Array;
    if (t <= 0xbf) return Kind::Str;
    switch (t) {
    case 0xc0: return Kind::Nil;
    case 0xc2:
    case 0xc3: return Kind::Bool;
    case 0xc4:
    case 0xc5:
    case 0xc6: return Kind::Bin;
    case 0xc7:
    case 0xc8:
    case 0xc9:
    case 0xd4:
    case 0xd5:
    case 0xd6:
    case 0xd7:
    case 0xd8: return Kind::Ext;
    case 0xca:
    case 0xcb: return Kind::Float;
    case 0xcc:
    case 0xcd:
    case 0xce:
    case 0xcf:
    case 0xd0:
    case 0xd1:
    case 0xd2:
    case 0xd3: return Kind::Int;
    case 0xd9:
    case 0xda:
    case 0xdb: return Kind::Str;
    case 0xdc:
    case 0xdd: return Kind::Array;
    case 0xde:
    case 0xdf: return Kind::Map;
    default: return Kind::Invalid; // 0xc1 is never used
    }
}

bool MsgpackReader::readNil() {
    if (peek() != Kind::Nil) return fail();
    ++p_;
    return true;
}

bool MsgpackReader::readBool(bool& v) {
    if (peek() != Kind::Bool) return fail();
    // peek() let through 0xc2 and 0xc3 alone, so anything but 0xc3 is false.
    v = *p_++ == 0xc3;
    return true;
}

bool MsgpackReader::readInt(int64_t& v) {
    if (peek() != Kind::Int) return fail();
    // The tag is consumed here and never put back, so a failure further down leaves the cursor
    // behind it.
    const uint8_t t = *p_++;
    if (t <= 0x7f) {
        v = t;
        return true;
    }
    if (t >= 0xe0) {
        // The tag is the value itself in two's complement: 0xff is -1, 0xe0 is -32.
        v = static_cast<int8_t>(t);
        return true;
    }
    uint64_t u = 0;
    switch (t) {
    case 0xcc:
        if (!beUint(1, u)) return false;
        v = static_cast<int64_t>(u);
        return true;
    case 0xcd:
        if (!beUint(2, u)) return false;
        v = static_cast<int64_t>(u);
        return true;
    case 0xce:
        if (!beUint(4, u)) return false;
        v = static_cast<int64_t>(u);
        return true;
    case 0xcf:
        if (!beUint(8, u)) return false;
        // Without this test a value from 2^63 up would turn negative in the cast.
        if (u > static_cast<uint64_t>(INT64_MAX)) return fail();
        v = static_cast<int64_t>(u);
        return true;
    case 0xd0:
        if (!beUint(1, u)) return false;
        // Narrowing to the signed width first brings the sign back: payload 0x80 is 128 in u and
        // becomes -128 here, where a direct cast to int64_t would keep 128.
        v = static_cast<int8_t>(static_cast<uint8_t>(u));
        return true;
    case 0xd1:
        if (!beUint(2, u)) return false;
        v = static_cast<int16_t>(static_cast<uint16_t>(u));
        return true;
    case 0xd2:
        if (!beUint(4, u)) return false;
        v = static_cast<int32_t>(static_cast<uint32_t>(u));
        return true;
    default:
        // Only 0xd3 is left. Its eight bytes are already a full two's complement value, so no
        // narrowing is needed.
        if (!beUint(8, u)) return false;
        v = static_cast<int64_t>(u);
        return true;
    }
}

bool MsgpackReader::readFloat(double& v) {
    if (peek() != Kind::Float) return fail();
    const uint8_t t = *p_++;
    uint64_t u = 0;
    if (t == 0xca) {
        if (!beUint(4, u)) return false;
        const uint32_t bits = static_cast<uint32_t>(u);
        float f;
        // Copies the bit pattern instead of converting the number: 0x3f800000 becomes 1.0.
        std::memcpy(&f, &bits, sizeof f);
        v = f;
    } else {
        if (!beUint(8, u)) return false;
        std::memcpy(&v, &u, sizeof v);
    }
    return true;
}

// `tag` is the number of length bytes to read, not a MessagePack tag. Callers pass at most 4, so
// the cast to 32 bits loses nothing.
bool MsgpackReader::length(uint8_t tag, uint32_t& n) {
    uint64_t u = 0;
    if (!beUint(tag, u)) return false;
    n = static_cast<uint32_t>(u);
    return true;
}

bool MsgpackReader::readStr(std::string& v, size_t maxBytes) {
    if (peek() != Kind::Str) return fail();
    const uint8_t t = *p_++;
    uint32_t n = 0;
    // The short form keeps the length in the low five bits: 0xa3 announces 3 bytes.
    if (t >= 0xa0 && t <= 0xbf) n = t & 0x1f;
    else if (!length(t == 0xd9 ? 1 : t == 0xda ? 2 : 4, n)) return false;
    // The limit and the bounds are both checked before v is assigned, so a false length costs no
    // allocation and a failed read leaves v as it was.
    if (n > maxBytes) return fail();
    const uint8_t* b;
    if (!take(n, b)) return false;
    v.assign(reinterpret_cast<const char*>(b), n);
    return true;
}

bool MsgpackReader::readBin(const uint8_t*& data, size_t& size, size_t maxBytes) {
    if (peek() != Kind::Bin) return fail();
    const uint8_t t = *p_++;
    uint32_t n = 0;
    if (!length(t == 0xc4 ? 1 : t == 0xc5 ? 2 : 4, n)) return false;
    if (n > maxBytes) return fail();
    // No copy is made: data points into the reader's buffer and is valid only as long as that is.
    if (!take(n, data)) return false;
    size = n;
    return true;
}

// The count is what the input claims, not compared with the bytes left. Callers must bound it
// before they loop or reserve by it.
bool MsgpackReader::readArrayHeader(uint32_t& count) {
    if (peek() != Kind::Array) return fail();
    const uint8_t t = *p_++;
    if (t <= 0x9f) {
        count = t & 0x0f;
        return true;
    }
    return length(t == 0xdc ? 2 : 4, count);
}

// Counts pairs, not values: 0x82 announces two entries, so four values follow.
bool MsgpackReader::readMapHeader(uint32_t& count) {
    if (peek() != Kind::Map) return fail();
    const uint8_t t = *p_++;
    if (t <= 0x8f) {
        count = t & 0x0f;
        return true;
    }
    return length(t == 0xde ? 2 : 4, count);
}

bool MsgpackReader::readIntIn(int64_t& v, int64_t lo, int64_t hi) {
    if (!readInt(v)) return false;
    // v already holds the refused number at this point, so callers must go by the result.
    if (v < lo || v > hi) return fail();
    return true;
}

// Calls itself for nested values. The budget is shared by the whole tree: an array of three
// integers uses four. With maxDepth 0 a scalar or an empty container still passes, but an element
// inside a container does not.
bool MsgpackReader::skip(int maxDepth, size_t& budget) {
    if (budget == 0 || maxDepth < 0) return fail();
    --budget;
    const Kind k = peek();
    switch (k) {
    case Kind::Nil: return readNil();
    case Kind::Bool: {
        bool b;
        return readBool(b);
    }
    case Kind::Int: {
        int64_t i;
        return readInt(i);
    }
    case Kind::Float: {
        double d;
        return readFloat(d);
    }
    case Kind::Str: {
        std::string s;
        // Passing remaining() as the limit leaves the bounds check as the only restriction on
        // length.
        return readStr(s, remaining());
    }
    case Kind::Bin: {
        const uint8_t* d;
        size_t n;
        return readBin(d, n, remaining());
    }
    case Kind::Array:
    case Kind::Map: {
        uint32_t n = 0;
        if (!(k == Kind::Array ? readArrayHeader(n) : readMapHeader(n))) return false;
        // Widened before doubling: a map count of 0x80000000 would wrap to 0 in 32 bits and pass
        // as empty.
        const uint64_t items = k == Kind::Map ? uint64_t(n) * 2 : n;
        if (items > remaining()) return fail(); // each item takes one byte at least
        for (uint64_t i = 0; i < items; ++i)
            if (!skip(maxDepth - 1, budget)) return false;
        return true;
    }
    case Kind::Ext: {
        // No typed read exists for this kind, so the tag is consumed here.
        const uint8_t t = *p_++;
        uint32_t n = 0;
        switch (t) {
        case 0xd4: n = 1; break;
        case 0xd5: n = 2; break;
        case 0xd6: n = 4; break;
        case 0xd7: n = 8; break;
        case 0xd8: n = 16; break;
        default:
            if (!length(t == 0xc7 ? 1 : t == 0xc8 ? 2 : 4, n)) return false;
        }
        const uint8_t* b;
        return take(size_t(n) + 1, b); // type byte, then data
    }
    default: return fail();
    }
}

} // namespace net
