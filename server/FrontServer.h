// The relay's front port: the name server and the matchmaker behind one ENet port.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "ClaimLedger.h"
#include "GuardStats.h"
#include "Matchmaker.h"
#include "NameServer.h"
#include "Protocol.h"
#include "RateLimiter.h"
#include "RelayLimits.h"
#include "RelayLog.h"
#include "RelayService.h"

namespace relay {

// Runs on the thread that calls poll(). A client goes hello -> region -> matchmaking, in
// that order only; each step is checked by its role and anything out of order is refused.
// A connection holds at most one unused place at a time, an address claims at a bounded
// rate, and an address whose place went unused is on probation (see kProbationMs). The
// front may be several of these on one port, each on its own thread, sharing the roles.
class FrontServer : private RelayService::Handler {
public:
    // `lane`: which of the front's sockets this is (0 to sockets-1), the directory's lane for
    // its claims; socket 0 also sweeps the shared ledger.
    FrontServer(NameServer& names, Matchmaker& matchmaker, ClaimLedger& ledger, RelayStats& stats, GuardStats& guard,
                const AddressBounds& bounds, size_t lane);
    FrontServer(const FrontServer&) = delete;
    FrontServer& operator=(const FrontServer&) = delete;

    // `sharePort`: one of several sockets on one port, each client kept on one of them by the
    // system (see RelayService::open).
    bool open(const std::string& host, uint16_t port, size_t maxPeers, bool sharePort);
    uint16_t port() const { return service_.port(); }
    // One turn: waits kFrontTurnMs (or `waitMs` if shorter), serves what arrived meanwhile,
    // then runs the directory's answers to this socket's claims.
    void poll(uint32_t waitMs);
    // Stopping: no new connections, matchmaking refused; connected clients stay connected,
    // since their games are in rooms at the room hosts. Safe from another thread.
    void drain();
    void closeAll();

private:
    enum class Stage { Hello, Region, Ready };
    struct Session {
        ENetPeer* peer = nullptr;
        uint64_t id = 0;
        Stage stage = Stage::Hello;
        net::Message hello;
        std::string userId, region;
        RateLimiter limit{kFrontPacketsPerSecond, kFrontBurstPackets, kFrontBytesPerSecond, kFrontBurstBytes};
        int malformed = 0;
        uint32_t connectedAt = 0;
        bool claiming = false; // a claim asked and not yet answered
    };
    void onConnect(ENetPeer* peer) override;
    void onReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size) override;
    void onDisconnect(ENetPeer* peer) override;
    void onHousekeeping(uint32_t now) override;
    void matchmake(Session& s, const net::Message& m);
    void drop(ENetPeer* peer, const char* why);
    void send(ENetPeer* peer, const std::vector<uint8_t>& bytes);

    NameServer& names_;
    Matchmaker& matchmaker_;
    ClaimLedger& ledger_;
    RelayStats& stats_;
    GuardStats& guard_;
    RelayService service_;
    size_t lane_;
    std::atomic<bool> draining_{false};
    std::unordered_map<ENetPeer*, Session> sessions_;
};

} // namespace relay
