// The places this relay's front handed out and not yet taken: one per connection at a time, and who let theirs go unused.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "AddressTable.h"
#include "RateLimiter.h"
#include "RelayLimits.h"

namespace relay {

// Shared by the front's sockets (which record and expire) and the room hosts (which report a
// ticket taken); every method locks. Times in ENet milliseconds. Only places at this
// process's room hosts are recorded: a ticket for another relay's room is that relay's to see
// redeemed. Per source address it also keeps the claim rate and the probation of an address
// whose place went unused.
class ClaimLedger {
public:
    // `claimsPerSecond` 0: unbounded.
    explicit ClaimLedger(double claimsPerSecond = kClaimsPerAddressPerSecond);
    // A number for a new front connection, unique across the front's sockets.
    uint64_t newConnection() { return ++lastConnection_; }
    enum class Admit { Yes, OnProbation, OverRate };
    // Takes one claim of `address` from its rate: whether it may claim, and how.
    Admit admit(uint32_t address, uint32_t now, uint16_t port = 0);
    // A source (the relay's own WebSocket front) whose claims are not rated here: it rates each
    // browser behind it itself. Call before the front serves.
    void trust(uint32_t host, uint16_t port) {
        trustedHost_ = host;
        trustedPort_ = port;
    }
    // `host`: the index of the room host the place is at (see pending()).
    void record(const std::string& ticket, uint64_t connection, uint32_t address, uint32_t now, int host = -1);
    // Whether `connection` holds a place not yet taken nor expired that its client may still be
    // on its way to: after net::kRoomHostAnswerMs the client gives it up and may claim again.
    bool holds(uint64_t connection, uint32_t now) const;
    // The ticket was redeemed at a room host.
    void taken(const std::string& ticket);
    // Forgets places older than net::kTicketLifetimeMs and puts their addresses on probation
    // for kProbationMs; returns how many.
    size_t expire(uint32_t now);
    size_t size() const;
    // Places recorded at room host `host` and neither taken nor expired yet: players on their
    // way there, whom its own count of connections does not show yet.
    int pending(int host) const;

private:
    struct Claim {
        uint64_t connection;
        uint32_t address;
        uint32_t at;
        int host;
    };
    void struckOff(const Claim& claim); // with mutex_ held
    struct Address {
        RateLimiter rate;
        uint32_t probationUntil = 0;
        bool probation = false;
    };
    Address fresh() const;
    void forget(uint64_t connection, const std::string& ticket); // with mutex_ held
    double claimsPerSecond_;
    uint32_t trustedHost_ = 0;
    uint16_t trustedPort_ = 0;
    std::atomic<uint64_t> lastConnection_{0};
    mutable std::mutex mutex_;
    AddressTable<Address> addresses_{kMaxTrackedAddresses, kProbationMs};
    std::unordered_map<std::string, Claim> claims_;
    std::unordered_map<uint64_t, std::string> byConnection_;
    std::unordered_map<int, int> pendingByHost_;
};

} // namespace relay
