// The embedded room directory: every room of this process in memory, behind one lock.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "Directory.h"

namespace relay {

// Keeps this process's rooms and outstanding tickets in two maps that refer to each other by room
// name and ticket text. One mutex guards both maps and the room counter, so threads may claim,
// redeem and leave in any order. Expiry happens on redeem() or on tick(), which has to be called
// regularly.
class MemoryDirectory : public Directory {
public:
    explicit MemoryDirectory(std::string namePrefix) : prefix_(std::move(namePrefix)) {}
    bool claim(const RoomSpec& spec, const Claimant& who, const Endpoint& newHost, RoomOffer& out) override;
    bool redeem(const std::string& ticket, const Endpoint& me, RoomClaim& out) override;
    void setFlags(const std::string& room, bool open, bool visible) override;
    void playerLeft(const std::string& room) override;
    void tick() override;
    void drain() override { draining_ = true; }
    const char* kind() const override { return "memory"; }
    size_t roomCount() const;
    size_t ticketCount() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Room {
        RoomSpec spec;
        Endpoint host;
        int members = 0;
        // Places held but not yet redeemed; each also has its entry in tickets_.
        std::set<std::string> tickets;
    };
    struct Ticket {
        std::string room;
        Claimant who;
        Clock::time_point expires;
    };
    void removeIfEmpty(std::map<std::string, Room>::iterator it);

    mutable std::mutex mutex_;
    std::string prefix_;
    uint64_t nextRoom_ = 1;
    std::map<std::string, Room> rooms_; // names sort in creation order
    std::map<std::string, Ticket> tickets_;
    // Atomic because drain() sets it without taking the lock.
    std::atomic<bool> draining_{false};
};

} // namespace relay
