// Room hosting: one worker thread with its own ENet port, holding rooms and relaying events.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ClaimLedger.h"
#include "Directory.h"
#include "GuardStats.h"
#include "Protocol.h"
#include "RateLimiter.h"
#include "RelayLimits.h"
#include "RelayLog.h"
#include "RelayService.h"

namespace relay {

// Clients are handed here by the matchmaker with a ticket. Everything about a player
// (its room, its number) is this host's own record, never what the client says. A room
// lives here while it has players. Runs on its own thread between start() and stop().
class RoomHost : private RelayService::Handler {
public:
    RoomHost(int index, Directory& directory, ClaimLedger& ledger, RelayStats& stats, GuardStats& guard,
             const std::string& bindHost, const std::string& advertiseHost, size_t maxPeers,
             const AddressBounds& bounds);
    ~RoomHost();
    RoomHost(const RoomHost&) = delete;
    RoomHost& operator=(const RoomHost&) = delete;

    // Binds `port` (0: an ephemeral one); false when it cannot.
    bool open(uint16_t port);
    void start();
    void stop();

    const Endpoint& endpoint() const { return endpoint_; }
    // Players now connected here (read by the matchmaker to spread new rooms).
    int load() const { return load_.load(); }
    // CPU time the host's thread has used, in seconds (0 before start()).
    double cpuSeconds() const;

private:
    struct Session {
        ENetPeer* peer = nullptr;
        std::string room; // empty until joined
        int number = 0;
        std::string name, userId;
        RateLimiter limit{kRoomPacketsPerSecond, kRoomBurstPackets, kRoomBytesPerSecond, kRoomBurstBytes};
        int malformed = 0;
        uint32_t connectedAt = 0;
    };
    struct Room {
        RoomSpec spec;
        int nextNumber = 1;
        std::vector<ENetPeer*> players; // in join order
    };

    void run();
    void onConnect(ENetPeer* peer) override;
    void onReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size) override;
    void onDisconnect(ENetPeer* peer) override;
    void onHousekeeping(uint32_t now) override;
    void join(Session& s, const net::Message& m);
    void leave(Session& s, bool answer);
    void drop(Session& s, const char* why);
    void forget(ENetPeer* peer);
    void send(ENetPeer* peer, const std::vector<uint8_t>& bytes, bool reliable);
    std::string who(const Session& s) const;

    int index_;
    Directory& directory_;
    ClaimLedger& ledger_;
    RelayStats& stats_;
    GuardStats& guard_;
    std::string bindHost_;
    Endpoint endpoint_;
    size_t maxPeers_;
    RelayService service_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<int> load_{0};
    std::unordered_map<ENetPeer*, Session> sessions_;
    std::map<std::string, Room> rooms_;
};

} // namespace relay
