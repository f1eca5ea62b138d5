// The address proof of a handshake: a keyed hash of the client's address, the slot offered and the time, checked without stored state.
#pragma once

#include <cstdint>

namespace relay {

// The proof rides in fields the peer's ENet echoes back unchanged when it acknowledges the
// relay's handshake answer: 22 bits of hash, so a spoofer that never sees the answer guesses
// right once in four million tries. The key is drawn from the system's random source at
// construction and never leaves the process. Safe to share between threads once built.
class AddressProof {
public:
    AddressProof();

    // The proof for this address, offered slot and client-side peer index in the current
    // cookie period (`nowMs`, ENet milliseconds).
    uint64_t make(uint32_t host, uint16_t port, uint16_t slot, uint16_t clientPeer, uint32_t nowMs) const;
    // How old a proof is in cookie periods (0 or 1: good; 2 or 3: expired), or -1 when the
    // relay never made it. `bits` is the masked part that came back; `full` is set to the
    // whole proof it matched.
    int age(uint32_t host, uint16_t port, uint16_t slot, uint16_t clientPeer, uint32_t nowMs, uint64_t bits,
            uint64_t mask, uint64_t& full) const;

private:
    uint64_t hash(uint32_t host, uint16_t port, uint16_t slot, uint16_t clientPeer, uint32_t period) const;
    uint64_t k0_ = 0, k1_ = 0;
};

} // namespace relay
