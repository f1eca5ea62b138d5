// Connections held per source address: a fixed table of atomic counts, one per hashed slot.
#include "AddressCounts.h"

#include <random>

namespace relay {

AddressCounts::AddressCounts() : counts_(new std::atomic<int32_t>[kSlots]) {
    std::random_device rd; // the system's random source
    key_ = (uint64_t(rd()) << 32) ^ rd();
    for (size_t i = 0; i < kSlots; ++i) counts_[i].store(0, std::memory_order_relaxed);
}

size_t AddressCounts::slot(uint32_t host) const {
    // A multiply-shift hash of the keyed address: the top 16 bits of the product.
    uint64_t x = (uint64_t(host) | (uint64_t(host) << 32)) ^ key_;
    x *= 0x9E3779B97F4A7C15ULL;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ULL;
    return static_cast<size_t>(x >> 48);
}

bool AddressCounts::take(uint32_t host, int bound) {
    std::atomic<int32_t>& c = counts_[slot(host)];
    const int32_t before = c.fetch_add(1, std::memory_order_relaxed);
    if (bound > 0 && before >= bound) {
        c.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    return true;
}

void AddressCounts::give(uint32_t host) { counts_[slot(host)].fetch_sub(1, std::memory_order_relaxed); }

int AddressCounts::held(uint32_t host) const { return counts_[slot(host)].load(std::memory_order_relaxed); }

} // namespace relay
