// Room hosting: one worker thread with its own ENet port, holding rooms and relaying events.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Directory.h"
#include "Protocol.h"
#include "RateLimiter.h"
#include "RelayLog.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace relay {

// Clients are handed here by the matchmaker with a ticket. Everything about a player
// (its room, its number) is this host's own record, never what the client says. A room
// lives here while it has players. Runs on its own thread between start() and stop().
class RoomHost {
public:
    RoomHost(int index, Directory& directory, RelayStats& stats, const std::string& bindHost,
             const std::string& advertiseHost, size_t maxPeers);
    ~RoomHost();
    RoomHost(const RoomHost&) = delete;
    RoomHost& operator=(const RoomHost&) = delete;

    // Binds the port (an ephemeral one); false when it cannot.
    bool open();
    void start();
    void stop();

    const Endpoint& endpoint() const { return endpoint_; }
    // Players now connected here (read by the matchmaker to spread new rooms).
    int load() const { return load_.load(); }

private:
    struct Session {
        ENetPeer* peer = nullptr;
        std::string room;  // empty until joined
        int number = 0;
        std::string name, userId;
        RateLimiter limit;
        int malformed = 0;
        uint32_t connectedAt = 0;
    };
    struct Room {
        RoomSpec spec;
        int nextNumber = 1;
        std::vector<ENetPeer*> players; // in join order
    };

    void run();
    void onReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size);
    void join(Session& s, const net::Message& m);
    void leave(Session& s, bool answer);
    void drop(Session& s, const char* why);
    void forget(ENetPeer* peer);
    void checkSilence();
    void send(ENetPeer* peer, const std::vector<uint8_t>& bytes, bool reliable);
    std::string who(const Session& s) const;

    int index_;
    Directory& directory_;
    RelayStats& stats_;
    std::string bindHost_;
    Endpoint endpoint_;
    size_t maxPeers_;
    ENetHost* host_ = nullptr;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<int> load_{0};
    std::unordered_map<ENetPeer*, Session> sessions_;
    std::map<std::string, Room> rooms_;
};

} // namespace relay
