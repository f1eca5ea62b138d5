// Connections held per source address across a group of relay sockets, so that one bound holds however many sockets share the load.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace relay {

// The front's sockets share one port and the system spreads a client's connections over them
// by its source port, so a bound kept per socket would let an address hold the bound once per
// socket. One table for the group keeps it once. Taking and giving back are one atomic add on
// the address's slot, no lock, from any thread (the front's sockets each run their own).
//
// Addresses are counted in a fixed table of slots chosen by a keyed hash (the key drawn at
// start and never shown), so the table never grows whatever an attacker sends from how many
// addresses. Two addresses that share a slot share its count: the bound is never exceeded for
// anyone, and an address is refused early only when the addresses sharing its slot together
// hold the bound, which with 65,536 slots and a key unknown to outsiders is rare by chance and
// cannot be aimed at.
class AddressCounts {
public:
    static constexpr size_t kSlots = 65536;
    AddressCounts();

    // Counts one more connection of `host` (network order, as ENet holds it) unless its slot
    // holds `bound` already (0: unbounded, always counted). True when counted.
    bool take(uint32_t host, int bound);
    // One connection of `host` counted by take() has closed.
    void give(uint32_t host);
    // Connections counted at `host`'s slot now.
    int held(uint32_t host) const;

private:
    size_t slot(uint32_t host) const;
    uint64_t key_ = 0;
    std::unique_ptr<std::atomic<int32_t>[]> counts_;
};

} // namespace relay
