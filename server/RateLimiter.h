// A token bucket per client: packets and bytes it may send, refilled with time.
#pragma once

#include <algorithm>
#include <cstdint>

namespace relay {

// Times in milliseconds. A packet that finds the bucket empty is over the limit. The default
// allows ten times what a fight sends (60 state events a second and a few reliable ones).
class RateLimiter {
public:
    RateLimiter(double packetsPerSecond = 600, double burstPackets = 600, double bytesPerSecond = 128 * 1024,
                double burstBytes = 128 * 1024)
        : pRate_(packetsPerSecond / 1000.0), pBurst_(burstPackets), bRate_(bytesPerSecond / 1000.0),
          bBurst_(burstBytes), packets_(burstPackets), bytes_(burstBytes) {}

    // Takes one packet of `size` bytes; false when over the limit (nothing is taken then).
    bool take(uint32_t nowMs, double size) {
        if (!started_) {
            last_ = nowMs;
            started_ = true;
        }
        const double dt = static_cast<double>(static_cast<int32_t>(nowMs - last_));
        if (dt > 0) {
            packets_ = std::min(pBurst_, packets_ + dt * pRate_);
            bytes_ = std::min(bBurst_, bytes_ + dt * bRate_);
            last_ = nowMs;
        }
        if (packets_ < 1 || bytes_ < size) return false;
        packets_ -= 1;
        bytes_ -= size;
        return true;
    }

private:
    double pRate_, pBurst_, bRate_, bBurst_;
    double packets_, bytes_;
    uint32_t last_ = 0;
    bool started_ = false;
};

} // namespace relay
