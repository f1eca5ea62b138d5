// Reads standard MessagePack bytes from an untrusted buffer, one value at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

// A cursor over bytes it does not own (they must outlive it). Every read checks the bounds
// first; a failed read puts the reader in the failed state, after which every read fails,
// so a caller may read a whole packet and check ok() once at the end.
class MsgpackReader {
public:
    enum class Kind { Nil, Bool, Int, Float, Str, Bin, Array, Map, Ext, Invalid, End };

    MsgpackReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

    bool ok() const { return ok_; }
    bool atEnd() const { return p_ == end_; }
    size_t remaining() const { return static_cast<size_t>(end_ - p_); }
    const uint8_t* position() const { return p_; }
    // What the next value is, without consuming it.
    Kind peek() const;

    bool readNil();
    bool readBool(bool& v);
    // Any integer that fits int64 (uint64 values above INT64_MAX fail).
    bool readInt(int64_t& v);
    // float32 or float64, as a double.
    bool readFloat(double& v);
    // A string of at most maxBytes bytes.
    bool readStr(std::string& v, size_t maxBytes);
    // Binary data of at most maxBytes bytes: a view into the buffer.
    bool readBin(const uint8_t*& data, size_t& size, size_t maxBytes);
    bool readArrayHeader(uint32_t& count);
    bool readMapHeader(uint32_t& count);
    // Skips one value of any kind, containers nested at most maxDepth deep; `budget` counts
    // down the values skipped so that a tiny input cannot claim millions of elements.
    bool skip(int maxDepth, size_t& budget);

    // Convenience for packet fields: reads an int in [lo, hi].
    bool readIntIn(int64_t& v, int64_t lo, int64_t hi);
    bool fail() {
        ok_ = false;
        return false;
    }

private:
    bool take(size_t n, const uint8_t*& out);
    bool beUint(int bytes, uint64_t& v);
    bool length(uint8_t tag, uint32_t& n);

    const uint8_t* p_;
    const uint8_t* end_;
    bool ok_ = true;
};

} // namespace net
