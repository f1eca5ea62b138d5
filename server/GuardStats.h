// What the relay's guards refused, expired or dropped, by cause: counted for the summary line and the metrics.
#pragma once

#include <atomic>
#include <cstdint>

namespace relay {

// Written by the front and room-host threads, read from any thread. Every counter only
// grows, from the relay's start.
struct GuardStats {
    std::atomic<uint64_t> proofsSent{0};           // handshakes answered with an address proof (no slot taken)
    std::atomic<uint64_t> proofsResent{0};         // answers sent again after a lost acknowledgement
    std::atomic<uint64_t> refusedHandshakeRate{0}; // handshakes over their address's rate, not answered
    std::atomic<uint64_t> refusedUnsupported{0};   // handshakes asking for what the relay does not offer
    std::atomic<uint64_t> refusedForgedProof{0};   // answers with a proof the relay never gave
    std::atomic<uint64_t> refusedAddressFull{0};   // proven connections over their address's bound
    std::atomic<uint64_t> refusedPortFull{0};      // proven connections finding no free slot
    std::atomic<uint64_t> refusedDraining{0};      // connections and matchmaking refused while stopping
    std::atomic<uint64_t> refusedClaimRate{0};     // matchmaking over its address's rate
    std::atomic<uint64_t> refusedClaimHeld{0};     // matchmaking by a connection whose last place is unused yet
    std::atomic<uint64_t> halfOpenExpired{0};      // proofs answered too late, and connections without a hello in time
    std::atomic<uint64_t> claimsExpired{0};        // matched places never taken, returned to the pool
    std::atomic<uint64_t> droppedSilence{0};       // established peers dropped for silence or for never joining
};

} // namespace relay
