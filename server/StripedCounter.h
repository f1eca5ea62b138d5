// A counter many threads add to without sharing a cache line: one stripe per thread, summed on read.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace relay {

// Each room host adds to the relay's event and byte counters for every packet it relays. One
// shared atomic there makes every core's add pull the same cache line from the last core that
// wrote it, so the cost of counting grows with the workers. Here each thread adds to a stripe
// of its own (a thread is given the next stripe the first time it counts; past kStripes threads
// stripes are shared, which is still correct, only slower). Reads sum the stripes: a read is a
// moment's total, not a snapshot across all counters at once. Safe from any thread.
class StripedCounter {
public:
    static constexpr size_t kStripes = 32;

    void add(uint64_t n) { stripes_[stripe()].value.fetch_add(n, std::memory_order_relaxed); }
    StripedCounter& operator+=(uint64_t n) {
        add(n);
        return *this;
    }
    StripedCounter& operator++() {
        add(1);
        return *this;
    }
    uint64_t load() const {
        uint64_t sum = 0;
        for (const Stripe& s : stripes_) sum += s.value.load(std::memory_order_relaxed);
        return sum;
    }
    operator uint64_t() const { return load(); }

private:
    struct alignas(64) Stripe {
        std::atomic<uint64_t> value{0};
    };
    static size_t stripe() {
        static std::atomic<size_t> next{0};
        thread_local const size_t mine = next.fetch_add(1, std::memory_order_relaxed) % kStripes;
        return mine;
    }
    std::array<Stripe, kStripes> stripes_;
};

} // namespace relay
