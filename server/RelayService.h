// One ENet port's service loop, shared by the front and the room hosts: proven handshakes, per-address bounds, events, housekeeping.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "AddressCounts.h"
#include "AddressProof.h"
#include "AddressTable.h"
#include "GuardStats.h"
#include "RateLimiter.h"
#include "RelayLimits.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;
typedef struct _ENetAddress ENetAddress;

namespace relay {

// What one source address may do; 0: unbounded. The handshake rate is per socket; the
// connections are counted in `counts`, shared by every socket given the same table (the
// front's sockets on its one port; the room hosts), or per socket when it is null.
struct AddressBounds {
    int connections = kDefaultConnectionsPerAddress;
    double handshakesPerSecond = kHandshakesPerAddressPerSecond;
    std::shared_ptr<AddressCounts> counts;
    // One source (address and port, as ENet holds them; 0: none) past these bounds: the relay's
    // own WebSocket front, whose browsers all come from it and which bounds each browser itself.
    uint32_t trustedHost = 0;
    uint16_t trustedPort = 0;
    bool trusts(uint32_t host, uint16_t port) const {
        return trustedHost != 0 && host == trustedHost && port == trustedPort;
    }
};

// A connection attempt takes no peer slot. The service answers a client's CONNECT itself
// with ENet's own handshake answer, its fields carrying an address proof; only the client's
// acknowledgement of that answer, proof intact and fresh, opens a slot, already connected.
// A client refused for a reason it should show (the relay is stopping; its address holds all
// the connections it may) is told at once: a DISCONNECT datagram whose data is the net::ErrorCode,
// which its ENet reports as the connection closing with that code. The refusal is smaller than
// the CONNECT it answers and comes only within the address's handshake rate: no amplifier.
// An unchanged ENet client connects as it always does. The last answer offered for each slot
// is remembered (a fixed table, overwritten as slots are offered again): when the client's
// acknowledgement is lost and its next datagram reaches the still free slot, the answer is
// sent again, at most kProofResends times, so that a lossy link still connects. Everything
// runs on the thread that calls poll(); the handler is called from inside it.
class RelayService {
public:
    class Handler {
    public:
        virtual ~Handler() = default;
        // A proven client is connected (its peer is ready to send to). Its lastReceiveTime is
        // 0 until it first acknowledges something: see heardFrom().
        virtual void onConnect(ENetPeer* peer) = 0;
        virtual void onReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size) = 0;
        // The peer went (left, timed out); not called for drop().
        virtual void onDisconnect(ENetPeer* peer) = 0;
        // About every kHousekeepingMs, with ENet's clock.
        virtual void onHousekeeping(uint32_t now) = 0;
    };

    RelayService(Handler& handler, GuardStats& guard, const AddressBounds& bounds);
    ~RelayService();
    RelayService(const RelayService&) = delete;
    RelayService& operator=(const RelayService&) = delete;

    // Binds `bindHost`:`port` (0: any free port) for `maxPeers` peers with room for
    // `waitingPackets` full packets waiting per peer. False when it cannot. `sharePort`: the
    // port is shared with other services of this process (SO_REUSEPORT), the system keeping
    // each client address and port on one of them; every one must share it, on a set port.
    bool open(const std::string& bindHost, uint16_t port, size_t maxPeers, size_t waitingPackets,
              bool sharePort = false);
    uint16_t port() const { return port_; }
    // One turn: waits at most `waitMs` for traffic, hands every event to the handler, sends.
    // A turn takes in at most ENet's one pass of datagrams (256).
    void poll(uint32_t waitMs);
    // Whether datagrams are waiting on the socket (after a turn: more than one pass held).
    bool hasQueued() const;
    // False: new handshakes are refused (existing connections go on). Safe from any thread.
    void setAccepting(bool accepting) { accepting_ = accepting; }
    // Ends a connection at once; the handler hears nothing more of it.
    void drop(ENetPeer* peer);
    // Sends what is queued now (before a shutdown).
    void flush();
    size_t connections() const { return connections_; }
    // When a peer was last heard from (ENet milliseconds), or `connectedAt` before it first was.
    static uint32_t heardFrom(const ENetPeer* peer, uint32_t connectedAt);

private:
    static int intercept(ENetHost* host, ENetEvent* event);
    int onDatagram();
    struct Offer {
        uint32_t host = 0, at = 0;
        uint16_t port = 0, clientPeer = 0;
        // as the client asked, to be echoed
        uint32_t windowSize = 0, throttleInterval = 0, throttleAcceleration = 0, throttleDeceleration = 0,
                 connectId = 0;
        int resends = 0;
        bool live = false;
    };
    void answerConnect(const uint8_t* command);
    // Tells the client at `to` (its peer index `clientPeer`, expecting `session`) it is refused for `code`.
    void refuse(const ENetAddress& to, uint16_t clientPeer, uint8_t session, uint32_t code);
    int connectionBound(const ENetAddress& from) const;
    void sendAnswer(uint16_t slot, const Offer& offer);
    int acceptProven(uint16_t slot, uint8_t session, uint8_t* command, size_t headerSize);
    int answerAgain(uint16_t slot);
    void opened(ENetPeer* peer);
    void closed(ENetPeer* peer);

    Handler& handler_;
    GuardStats& guard_;
    AddressBounds bounds_;
    ENetHost* host_ = nullptr;
    uint16_t port_ = 0;
    std::atomic<bool> accepting_{true};
    uint32_t lastHousekeeping_ = 0;
    uint16_t nextSlot_ = 0;
    size_t connections_ = 0;
    AddressProof proof_;
    AddressTable<RateLimiter> handshakes_;
    std::shared_ptr<AddressCounts> counts_;
    std::vector<Offer> offers_; // by slot
};

} // namespace relay
