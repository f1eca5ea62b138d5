// Writes standard MessagePack bytes.
#include "MsgpackWriter.h"

#include <cstring>

namespace net {

// Appends encoded values to one growing buffer, choosing for integers, strings, binary data and
// container headers the shortest form that fits. Tags go out through byte(), and numbers behind
// them through this function, most significant byte first. A header writes only its count, so the
// caller must follow it with exactly that many elements, or twice as many values for a map.
void MsgpackWriter::be(uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) byte(static_cast<uint8_t>(v >> (8 * i)));
}

void MsgpackWriter::nil() { byte(0xc0); }

void MsgpackWriter::boolean(bool v) { byte(v ? 0xc3 : 0xc2); }

// Non-negative values take the unsigned forms: 200 becomes 0xcc 0xc8, where the signed form would
// need two payload bytes.
void MsgpackWriter::integer(int64_t v) {
    if (v >= 0) {
        const uint64_t u = static_cast<uint64_t>(v);
        if (u < 0x80) byte(static_cast<uint8_t>(u));
        else if (u <= 0xff) {
            byte(0xcc);
            be(u, 1);
        } else if (u <= 0xffff) {
            byte(0xcd);
            be(u, 2);
        } else if (u <= 0xffffffffu) {
            byte(0xce);
            be(u, 4);
        } else {
            byte(0xcf);
            be(u, 8);
        }
        return;
    }
    // One byte that is tag and value at once: -1 is 0xff, -32 is 0xe0.
    if (v >= -32) byte(static_cast<uint8_t>(static_cast<int8_t>(v)));
    else if (v >= INT8_MIN) {
        byte(0xd0);
        // The casts keep the low byte of the two's complement: -100 is written as 0x9c.
        be(static_cast<uint8_t>(static_cast<int8_t>(v)), 1);
    } else if (v >= INT16_MIN) {
        byte(0xd1);
        be(static_cast<uint16_t>(static_cast<int16_t>(v)), 2);
    } else if (v >= INT32_MIN) {
        byte(0xd2);
        be(static_cast<uint32_t>(static_cast<int32_t>(v)), 4);
    } else {
        byte(0xd3);
        be(static_cast<uint64_t>(v), 8);
    }
}

void MsgpackWriter::float32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    byte(0xca);
    be(bits, 4);
}

void MsgpackWriter::str(const std::string& v) {
    const size_t n = v.size();
    // Five bits of the tag hold the length, hence the limit of 32.
    if (n < 32) byte(static_cast<uint8_t>(0xa0 | n));
    else if (n <= 0xff) {
        byte(0xd9);
        be(n, 1);
    } else if (n <= 0xffff) {
        byte(0xda);
        be(n, 2);
    } else {
        byte(0xdb);
        be(n, 4);
    }
    out_.insert(out_.end(), v.begin(), v.end());
}

void MsgpackWriter::bin(const uint8_t* data, size_t size) {
    if (size <= 0xff) {
        byte(0xc4);
        be(size, 1);
    } else if (size <= 0xffff) {
        byte(0xc5);
        be(size, 2);
    } else {
        byte(0xc6);
        be(size, 4);
    }
    // Empty data still gets its header with length 0; the test keeps a null pointer out of the
    // insert.
    if (size) out_.insert(out_.end(), data, data + size);
}

void MsgpackWriter::arrayHeader(uint32_t count) {
    if (count < 16) byte(static_cast<uint8_t>(0x90 | count));
    else if (count <= 0xffff) {
        byte(0xdc);
        be(count, 2);
    } else {
        byte(0xdd);
        be(count, 4);
    }
}

void MsgpackWriter::mapHeader(uint32_t count) {
    if (count < 16) byte(static_cast<uint8_t>(0x80 | count));
    else if (count <= 0xffff) {
        byte(0xde);
        be(count, 2);
    } else {
        byte(0xdf);
        be(count, 4);
    }
}

// Adds no header. Inside a container the caller must count the values these bytes hold.
void MsgpackWriter::raw(const uint8_t* data, size_t size) {
    if (size) out_.insert(out_.end(), data, data + size);
}

} // namespace net
