// Random hex digits for tickets, user ids and room names.
#include "Directory.h"

#include <random>

namespace relay {

// Answers a claim in the calling thread: `done` has run before this returns, so nothing is left
// for deliver() and the lane goes unused.
void Directory::claimAsync(const RoomSpec& spec, const Claimant& who, const Endpoint& newHost, size_t, ClaimDone done) {
    RoomOffer offer;
    const bool ok = claim(spec, who, newHost, offer);
    done(ok, offer);
}

std::string randomHex(size_t digits) {
    thread_local std::random_device device;
    static const char* kHex = "0123456789abcdef";
    std::string s;
    while (s.size() < digits) {
        uint32_t r = device();
        // One 32-bit draw yields up to eight digits, lowest four bits first: 0x1f appends
        // "f1000000".
        for (int i = 0; i < 8 && s.size() < digits; ++i, r >>= 4) s += kHex[r & 15];
    }
    return s;
}

} // namespace relay
