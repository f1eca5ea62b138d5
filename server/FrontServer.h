// The relay's front port: the name server and the matchmaker behind one ENet host.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "Matchmaker.h"
#include "NameServer.h"
#include "Protocol.h"
#include "RateLimiter.h"
#include "RelayLog.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace relay {

// Runs on the thread that calls poll(). A client goes hello -> region -> matchmaking, in
// that order only; each step is checked by its role and anything out of order is refused.
class FrontServer {
public:
    FrontServer(NameServer& names, Matchmaker& matchmaker, RelayStats& stats, size_t maxPeers);
    ~FrontServer();
    FrontServer(const FrontServer&) = delete;
    FrontServer& operator=(const FrontServer&) = delete;

    bool open(const std::string& host, uint16_t port);
    uint16_t port() const { return port_; }
    // Serves for at most `waitMs`, then returns.
    void poll(uint32_t waitMs);
    void closeAll();

private:
    enum class Stage { Hello, Region, Ready };
    struct Session {
        ENetPeer* peer = nullptr;
        Stage stage = Stage::Hello;
        net::Message hello;
        std::string userId, region;
        RateLimiter limit{60, 60, 32 * 1024, 32 * 1024};
        int malformed = 0;
    };
    void onReceive(ENetPeer* peer, const uint8_t* data, size_t size);
    void drop(ENetPeer* peer, const char* why);
    void checkSilence();
    void send(ENetPeer* peer, const std::vector<uint8_t>& bytes);

    NameServer& names_;
    Matchmaker& matchmaker_;
    RelayStats& stats_;
    size_t maxPeers_;
    ENetHost* host_ = nullptr;
    uint16_t port_ = 0;
    uint32_t lastCheck_ = 0;
    std::unordered_map<ENetPeer*, Session> sessions_;
};

} // namespace relay
