// Writes standard MessagePack bytes: the few kinds our packets and tables use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace net {

// Appends to its own buffer; each call writes one value or one container header.
class MsgpackWriter {
public:
    void nil();
    void boolean(bool v);
    void integer(int64_t v);
    void float32(float v);
    void str(const std::string& v);
    void bin(const uint8_t* data, size_t size);
    void bin(const std::vector<uint8_t>& v) { bin(v.data(), v.size()); }
    void arrayHeader(uint32_t count);
    void mapHeader(uint32_t count);
    // Bytes written as they are (an already encoded value).
    void raw(const uint8_t* data, size_t size);

    const std::vector<uint8_t>& bytes() const { return out_; }
    std::vector<uint8_t> take() { return std::move(out_); }

private:
    void byte(uint8_t b) { out_.push_back(b); }
    void be(uint64_t v, int bytes);
    std::vector<uint8_t> out_;
};

} // namespace net
