// Per-address state for a bounded number of source addresses, the longest idle forgotten first.
#pragma once

#include <cstdint>
#include <unordered_map>

namespace relay {

// Keyed by IPv4 address (network order, as ENet holds it); times in ENet milliseconds.
// At most `capacity` entries: a new address past that first forgets the ones idle for
// `idleMs`, then an arbitrary one. Single-threaded, like the service loop that owns it.
template <class T> class AddressTable {
public:
    AddressTable(size_t capacity, uint32_t idleMs) : capacity_(capacity), idleMs_(idleMs) {}

    // The entry of `host`, made from `fresh` when new; marked as used at `now`.
    T& at(uint32_t host, uint32_t now, const T& fresh) {
        auto it = entries_.find(host);
        if (it == entries_.end()) {
            if (entries_.size() >= capacity_) evict(now);
            it = entries_.emplace(host, Entry{fresh, now}).first;
        }
        it->second.lastUsed = now;
        return it->second.value;
    }
    T* find(uint32_t host) {
        auto it = entries_.find(host);
        return it == entries_.end() ? nullptr : &it->second.value;
    }
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        T value;
        uint32_t lastUsed;
    };
    // A full sweep at most once a second, so that a flood of new addresses costs O(1) each.
    void evict(uint32_t now) {
        if (static_cast<int32_t>(now - lastSweep_) >= 1000 || !swept_) {
            swept_ = true;
            lastSweep_ = now;
            for (auto it = entries_.begin(); it != entries_.end();)
                it = static_cast<int32_t>(now - it->second.lastUsed) > static_cast<int32_t>(idleMs_)
                         ? entries_.erase(it)
                         : std::next(it);
        }
        if (entries_.size() >= capacity_) entries_.erase(entries_.begin());
    }
    size_t capacity_;
    uint32_t idleMs_;
    uint32_t lastSweep_ = 0;
    bool swept_ = false;
    std::unordered_map<uint32_t, Entry> entries_;
};

} // namespace relay
