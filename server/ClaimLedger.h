// The places this relay's front handed out and not yet taken: one per connection at a time, and who let theirs go unused.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace relay {

// Shared by the front (which records and expires) and the room hosts (which report a ticket
// taken); every method locks. Times in ENet milliseconds. Only places at this process's room
// hosts are recorded: a ticket for another relay's room is that relay's to see redeemed.
class ClaimLedger {
public:
    void record(const std::string& ticket, uint64_t connection, uint32_t address, uint32_t now);
    // Whether `connection` holds a place not yet taken nor expired.
    bool holds(uint64_t connection) const;
    // The ticket was redeemed at a room host.
    void taken(const std::string& ticket);
    // Forgets places older than net::kTicketLifetimeMs, calling `unused` with the address of
    // each; returns how many.
    size_t expire(uint32_t now, const std::function<void(uint32_t address)>& unused);
    size_t size() const;

private:
    struct Claim {
        uint64_t connection;
        uint32_t address;
        uint32_t at;
    };
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Claim> claims_;
    std::unordered_map<uint64_t, std::string> byConnection_;
};

} // namespace relay
