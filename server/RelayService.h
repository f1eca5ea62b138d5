// One ENet port's service loop, shared by the front and the room hosts: proven handshakes, per-address bounds, events, housekeeping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "AddressProof.h"
#include "AddressTable.h"
#include "GuardStats.h"
#include "RateLimiter.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace relay {

// A connection attempt takes no peer slot. The service answers a client's CONNECT itself
// with ENet's own handshake answer, its fields carrying an address proof; only the client's
// acknowledgement of that answer, proof intact and fresh, opens a slot, already connected.
// An unchanged ENet client connects as it always does. Everything runs on the thread that
// calls poll(); the handler is called from inside it.
class RelayService {
public:
    class Handler {
    public:
        virtual ~Handler() = default;
        // A proven client is connected (its peer is ready to send to).
        virtual void onConnect(ENetPeer* peer) = 0;
        virtual void onReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size) = 0;
        // The peer went (left, timed out); not called for drop().
        virtual void onDisconnect(ENetPeer* peer) = 0;
        // About every kHousekeepingMs, with ENet's clock.
        virtual void onHousekeeping(uint32_t now) = 0;
    };

    // `connectionsPerAddress` 0: unbounded.
    RelayService(Handler& handler, GuardStats& guard, int connectionsPerAddress);
    ~RelayService();
    RelayService(const RelayService&) = delete;
    RelayService& operator=(const RelayService&) = delete;

    // Binds `bindHost`:`port` (0: any free port) for `maxPeers` peers with room for
    // `waitingPackets` full packets waiting per peer. False when it cannot.
    bool open(const std::string& bindHost, uint16_t port, size_t maxPeers, size_t waitingPackets);
    uint16_t port() const { return port_; }
    // One turn: waits at most `waitMs` for traffic, hands every event to the handler, sends.
    void poll(uint32_t waitMs);
    // False: new handshakes are refused (existing connections go on).
    void setAccepting(bool accepting) { accepting_ = accepting; }
    // Ends a connection at once; the handler hears nothing more of it.
    void drop(ENetPeer* peer);
    // Sends what is queued now (before a shutdown).
    void flush();
    size_t connections() const { return connections_; }

private:
    static int intercept(ENetHost* host, ENetEvent* event);
    int onDatagram();
    void answerConnect(const uint8_t* command);
    int acceptProven(uint16_t slot, uint8_t session, uint8_t* command, size_t headerSize);
    void opened(ENetPeer* peer);
    void closed(ENetPeer* peer);

    Handler& handler_;
    GuardStats& guard_;
    int perAddress_;
    ENetHost* host_ = nullptr;
    uint16_t port_ = 0;
    bool accepting_ = true;
    uint32_t lastHousekeeping_ = 0;
    uint16_t nextSlot_ = 0;
    size_t connections_ = 0;
    AddressProof proof_;
    AddressTable<RateLimiter> handshakes_;
    std::unordered_map<uint32_t, int> perAddressCount_;
};

} // namespace relay
