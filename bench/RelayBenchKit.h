// What the relay benches share: the clock their players stamp events with, the state event they send, and the latencies they collect.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "net/RealtimeClient.h"

namespace relaybench {

using Clock = std::chrono::steady_clock;
inline const Clock::time_point kEpoch = Clock::now();

// Microseconds since the program started, as a sender stamps its events.
inline int32_t stampUs() {
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - kEpoch).count());
}

// A fighter's state event, as the online battle sends it 60 times a second, plus a time stamp.
inline net::Table stateTable() {
    net::Table t;
    for (int k = 1; k <= 6; ++k) t.set(k, net::Value(0.25f * k));
    t.set(7, net::Value(int32_t(100)));
    t.set(8, net::Value(stampUs()));
    return t;
}

// Latencies (sender's stamp to receiver, microseconds) collected while `measuring` is set.
struct Samples {
    std::mutex mutex;
    std::vector<double> us;
    std::atomic<bool> measuring{false};
    std::atomic<uint64_t> received{0};
    void add(const std::vector<double>& v) {
        std::lock_guard<std::mutex> lock(mutex);
        us.insert(us.end(), v.begin(), v.end());
    }
    // In microseconds.
    double percentile(double p) {
        std::lock_guard<std::mutex> lock(mutex);
        if (us.empty()) return 0;
        std::sort(us.begin(), us.end());
        return us[std::min(us.size() - 1, static_cast<size_t>(p * us.size()))];
    }
};

// Polls `done` every 5 ms for up to `ms`.
inline bool waitFor(const std::function<bool()>& done, int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

} // namespace relaybench
