// The address proof: SipHash-2-4 over the address, the offered slot, the client's peer index and the cookie period.
#include "AddressProof.h"

#include <cstdio>
#include <random>

#include "RelayLimits.h"

namespace relay {

namespace {
// b must be 1 to 63: with 0 the right shift would be by 64, which is undefined.
inline uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }
// One SipRound, mixing the four state words in place; each step uses results of earlier ones, so
// the order is part of the hash.
inline void round(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
}
// SipHash-2-4 of two 64-bit words (16 bytes of message).
uint64_t sip(uint64_t k0, uint64_t k1, uint64_t m0, uint64_t m1) {
    uint64_t v0 = k0 ^ 0x736f6d6570736575ULL, v1 = k1 ^ 0x646f72616e646f6dULL;
    uint64_t v2 = k0 ^ 0x6c7967656e657261ULL, v3 = k1 ^ 0x7465646279746573ULL;
    // Each word is XORed into v3 before its two rounds and into v0 after them; these are the 2 of
    // SipHash-2-4.
    for (uint64_t m : {m0, m1}) {
        v3 ^= m;
        round(v0, v1, v2, v3);
        round(v0, v1, v2, v3);
        v0 ^= m;
    }
    // The closing block carries the message length, 16, in its top byte. Its other bytes are zero
    // because 16 is a multiple of 8 and leaves no message bytes over.
    const uint64_t last = uint64_t(16) << 56;
    v3 ^= last;
    round(v0, v1, v2, v3);
    round(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xff;
    // The four finishing rounds, the 4 in the name.
    for (int i = 0; i < 4; ++i) round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}
} // namespace

AddressProof::AddressProof() {
    std::random_device rd; // the system's random source
    // Each draw gives 32 bits, so two fill one half of the key. A restart draws a new key, and
    // proofs made before it no longer match.
    k0_ = (uint64_t(rd()) << 32) ^ rd();
    k1_ = (uint64_t(rd()) << 32) ^ rd();
}

uint64_t AddressProof::hash(uint32_t host, uint16_t port, uint16_t slot, uint16_t clientPeer, uint32_t period) const {
    // Each field has its own bits (host 32-63, port 16-31, slot 0-15; then clientPeer from 32,
    // period 0-31), so different inputs never pack into the same message.
    return sip(k0_, k1_, (uint64_t(host) << 32) | (uint64_t(port) << 16) | slot, (uint64_t(clientPeer) << 32) | period);
}

uint64_t AddressProof::make(uint32_t host, uint16_t port, uint16_t slot, uint16_t clientPeer, uint32_t nowMs) const {
    return hash(host, port, slot, clientPeer, nowMs / kCookiePeriodMs);
}

int AddressProof::age(uint32_t host, uint16_t port, uint16_t slot, uint16_t clientPeer, uint32_t nowMs, uint64_t bits,
                      uint64_t mask, uint64_t& full) const {
    const uint32_t period = nowMs / kCookiePeriodMs;
    // Tries the newest period first: a proof made in period 10 and checked in period 12 fails for
    // 12 and 11, then matches at back = 2.
    for (uint32_t back = 0; back < 4; ++back) {
        // Overwritten on every try, so `full` means something to the caller only when the result
        // is not -1.
        full = hash(host, port, slot, clientPeer, period - back);
        if ((full & mask) == (bits & mask)) return static_cast<int>(back);
    }
    return -1;
}

} // namespace relay
