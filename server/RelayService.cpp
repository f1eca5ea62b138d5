// One ENet port's service loop: the stateless handshake answer, the proven accept, per-address counts and event dispatch.
#include "RelayService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include <enet/enet.h>

#include "Protocol.h"
#include "RelayLimits.h"

namespace relay {

namespace {
// The service whose poll() is running on this thread: ENet's intercept hook carries no user pointer.
thread_local RelayService* tPolling = nullptr;

// Where the proof rides in the handshake answer, and so in the client's acknowledgement of it:
// bits 0-15 the answer's sent time, 16-19 the top of its sequence number (whose low 12 bits
// carry the client's own peer index back), 20-21 the session the client will send under.
constexpr uint64_t kProofMask = 0x3FFFFF;
inline uint16_t sentTimeBits(uint64_t p) { return static_cast<uint16_t>(p & 0xFFFF); }
inline uint16_t sequenceBits(uint64_t p) { return static_cast<uint16_t>((p >> 16) & 0xF); }
inline uint8_t clientSession(uint64_t p) { return static_cast<uint8_t>((p >> 20) & 3); }
inline uint8_t relaySession(uint64_t p) { return static_cast<uint8_t>((p >> 22) & 3); }

bool overdue(uint32_t now, uint32_t since, uint32_t limitMs) {
    return static_cast<int32_t>(now - since) >= static_cast<int32_t>(limitMs);
}
// Marks a peer the service opened (and so counts), in ENet's own per-peer pointer.
char kOpened;
} // namespace

RelayService::RelayService(Handler& handler, GuardStats& guard, const AddressBounds& bounds)
    : handler_(handler), guard_(guard), bounds_(bounds), handshakes_(kMaxTrackedAddresses, kAddressIdleMs),
      counts_(bounds.counts ? bounds.counts : std::make_shared<AddressCounts>()) {}

RelayService::~RelayService() {
    if (host_) enet_host_destroy(host_);
}

bool RelayService::open(const std::string& bindHost, uint16_t port, size_t maxPeers, size_t waitingPackets,
                        bool sharePort) {
    ENetAddress a;
    if (enet_address_set_host_ip(&a, bindHost.c_str()) != 0) return false;
    a.port = port;
    // A shared port is bound here, after the option ENet has no call for.
    host_ = enet_host_create(sharePort ? nullptr : &a, maxPeers, net::kChannelCount, 0, 0);
    if (!host_) return false;
    if (sharePort) {
        const int one = 1;
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = a.host;
        sa.sin_port = htons(port);
        if (port == 0 || setsockopt(host_->socket, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0 ||
            bind(host_->socket, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
            return false;
    }
    // Room for a burst of arrivals: a datagram the kernel drops for want of buffer is a
    // handshake or a hello retried half a second later. Beyond the system's bound only with
    // the privilege to force it.
    const int buffer = static_cast<int>(kSocketBufferBytes);
    if (setsockopt(host_->socket, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) != 0)
        setsockopt(host_->socket, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    if (setsockopt(host_->socket, SOL_SOCKET, SO_SNDBUFFORCE, &buffer, sizeof buffer) != 0)
        setsockopt(host_->socket, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    host_->maximumPacketSize = net::kMaxPacketBytes;
    host_->maximumWaitingData = waitingPackets * net::kMaxPacketBytes;
    host_->intercept = &RelayService::intercept;
    offers_.assign(host_->peerCount, Offer());
    ENetAddress bound;
    if (enet_socket_get_address(host_->socket, &bound) != 0) return false;
    port_ = bound.port;
    lastHousekeeping_ = enet_time_get();
    return true;
}

void RelayService::poll(uint32_t waitMs) {
    RelayService* outer = tPolling;
    tPolling = this;
    ENetEvent ev;
    int r = enet_host_service(host_, &ev, waitMs);
    while (r > 0) {
        switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT: // not reached: every handshake is answered here
            counts_->take(ev.peer->address.host, 0);
            opened(ev.peer);
            handler_.onConnect(ev.peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            handler_.onReceive(ev.peer, ev.channelID, ev.packet->data, ev.packet->dataLength);
            enet_packet_destroy(ev.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (ev.peer->data == &kOpened) {
                closed(ev.peer);
                handler_.onDisconnect(ev.peer);
            }
            break;
        default: break;
        }
        // Drain what is already queued without waiting again.
        r = enet_host_check_events(host_, &ev);
    }
    enet_host_flush(host_);
    tPolling = outer;
    const uint32_t now = enet_time_get();
    if (overdue(now, lastHousekeeping_, kHousekeepingMs)) {
        lastHousekeeping_ = now;
        handler_.onHousekeeping(now);
    }
}

bool RelayService::hasQueued() const {
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
    return host_ && enet_socket_wait(host_->socket, &condition, 0) == 0 && (condition & ENET_SOCKET_WAIT_RECEIVE);
}

uint32_t RelayService::heardFrom(const ENetPeer* peer, uint32_t connectedAt) {
    return peer->lastReceiveTime ? peer->lastReceiveTime : connectedAt;
}

void RelayService::flush() {
    if (host_) enet_host_flush(host_);
}

void RelayService::drop(ENetPeer* peer) {
    if (peer->data == &kOpened) closed(peer);
    enet_peer_disconnect_now(peer, 0);
}

// The peer's connection has been counted for its address already.
void RelayService::opened(ENetPeer* peer) {
    peer->data = &kOpened;
    ++connections_;
}

void RelayService::closed(ENetPeer* peer) {
    peer->data = nullptr;
    counts_->give(peer->address.host);
    --connections_;
}

int RelayService::connectionBound(const ENetAddress& from) const {
    return bounds_.trusts(from.host, from.port) ? 0 : bounds_.connections;
}

void RelayService::refuse(const ENetAddress& to, uint16_t clientPeer, uint8_t session, uint32_t code) {
    uint8_t out[2 + sizeof(ENetProtocolDisconnect)];
    const uint16_t peerId = htons(static_cast<uint16_t>(clientPeer | (session << ENET_PROTOCOL_HEADER_SESSION_SHIFT)));
    ENetProtocolDisconnect d;
    std::memset(&d, 0, sizeof d);
    d.header.command = ENET_PROTOCOL_COMMAND_DISCONNECT | ENET_PROTOCOL_COMMAND_FLAG_UNSEQUENCED;
    d.header.channelID = 0xFF;
    d.data = htonl(code);
    std::memcpy(out, &peerId, 2);
    std::memcpy(out + 2, &d, sizeof d);
    ENetBuffer buffer;
    buffer.data = out;
    buffer.dataLength = sizeof out;
    enet_socket_send(host_->socket, &to, &buffer, 1);
}

// A datagram for a host not being polled here should not happen; it is dropped, never let
// through to ENet's own handshake, which would take a slot for it.
int RelayService::intercept(ENetHost* host, ENetEvent*) {
    return tPolling && tPolling->host_ == host ? tPolling->onDatagram() : 1;
}

// 1: the datagram is consumed here; 0: ENet goes on with it.
int RelayService::onDatagram() {
    uint8_t* data = host_->receivedData;
    const size_t size = host_->receivedDataLength;
    if (size < 2) return 1;
    uint16_t word;
    std::memcpy(&word, data, 2);
    word = ntohs(word);
    const uint16_t flags = word & ENET_PROTOCOL_HEADER_FLAG_MASK;
    const uint8_t session =
        static_cast<uint8_t>((word & ENET_PROTOCOL_HEADER_SESSION_MASK) >> ENET_PROTOCOL_HEADER_SESSION_SHIFT);
    const uint16_t peerId = word & ENET_PROTOCOL_MAXIMUM_PEER_ID;
    // The relay's hosts never compress; a compressed datagram is nobody's we know.
    if (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return 1;
    const size_t headerSize = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : 2;
    if (peerId == ENET_PROTOCOL_MAXIMUM_PEER_ID) {
        // No slot yet: a handshake, answered without taking one.
        if (size >= headerSize + sizeof(ENetProtocolConnect) &&
            (data[headerSize] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT)
            answerConnect(data + headerSize);
        return 1;
    }
    if (peerId >= host_->peerCount) return 1;
    if (host_->peers[peerId].state != ENET_PEER_STATE_DISCONNECTED) return 0; // ENet checks its own peers
    // A free slot hears only the acknowledgement of a handshake answer, with its proof.
    if (size >= headerSize + sizeof(ENetProtocolAcknowledge) &&
        (data[headerSize] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_ACKNOWLEDGE &&
        data[headerSize + 1] == 0xFF)
        return acceptProven(peerId, session, data + headerSize, headerSize);
    // Anything else there comes from a client that lost its acknowledgement, or from nobody.
    return answerAgain(peerId);
}

void RelayService::answerConnect(const uint8_t* raw) {
    ENetProtocolConnect c;
    std::memcpy(&c, raw, sizeof c);
    const ENetAddress from = host_->receivedAddress;
    const uint32_t now = enet_time_get();
    const double perSecond = bounds_.handshakesPerSecond;
    RateLimiter& rate = handshakes_.at(
        from.host, now,
        RateLimiter(perSecond, perSecond * (kHandshakeBurstPerAddress / kHandshakesPerAddressPerSecond), 1e12, 1e12));
    if (perSecond > 0 && !bounds_.trusts(from.host, from.port) && !rate.take(now, 0)) {
        ++guard_.refusedHandshakeRate;
        return;
    }
    const uint32_t channels = ntohl(c.channelCount);
    const uint16_t clientPeer = ntohs(c.outgoingPeerID);
    // The slot opened later is set up for the relay's own channel count and MTU, which the
    // client must then be able to take as they are.
    if (channels < host_->channelLimit || channels > ENET_PROTOCOL_MAXIMUM_CHANNEL_COUNT || ntohl(c.mtu) < host_->mtu ||
        clientPeer >= ENET_PROTOCOL_MAXIMUM_PEER_ID) {
        ++guard_.refusedUnsupported;
        return;
    }
    // Refusals the player should see, answered now rather than left to a 3 s time-out. The
    // client is still connecting, so its ENet takes the refusal in any session.
    if (!accepting_) {
        ++guard_.refusedDraining;
        refuse(from, clientPeer, 0, net::kErrUnavailable);
        return;
    }
    const int bound = connectionBound(from);
    if (bound > 0 && counts_->held(from.host) >= bound) {
        ++guard_.refusedAddressFull;
        refuse(from, clientPeer, 0, net::kErrFull);
        return;
    }
    // Offer the next free slot after the last one offered, so that handshakes in flight at
    // the same time are offered different slots.
    size_t slot = host_->peerCount;
    for (size_t i = 0; i < host_->peerCount; ++i) {
        const size_t s = (nextSlot_ + i) % host_->peerCount;
        if (host_->peers[s].state == ENET_PEER_STATE_DISCONNECTED) {
            slot = s;
            break;
        }
    }
    if (slot == host_->peerCount) {
        ++guard_.refusedPortFull;
        return;
    }
    nextSlot_ = static_cast<uint16_t>((slot + 1) % host_->peerCount);
    Offer& o = offers_[slot];
    o.host = from.host;
    o.port = from.port;
    o.at = now;
    o.clientPeer = clientPeer;
    o.windowSize =
        std::clamp<uint32_t>(ntohl(c.windowSize), ENET_PROTOCOL_MINIMUM_WINDOW_SIZE, ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
    o.throttleInterval = c.packetThrottleInterval;
    o.throttleAcceleration = c.packetThrottleAcceleration;
    o.throttleDeceleration = c.packetThrottleDeceleration;
    o.connectId = c.connectID;
    o.resends = 0;
    o.live = true;
    sendAnswer(static_cast<uint16_t>(slot), o);
    ++guard_.proofsSent;
}

void RelayService::sendAnswer(uint16_t slot, const Offer& o) {
    // The proof of the offer's own time: a repeated answer carries the same one, since the
    // client keeps the session it took from the first.
    const uint64_t p = proof_.make(o.host, o.port, slot, o.clientPeer, o.at);
    uint8_t out[sizeof(ENetProtocolHeader) + sizeof(ENetProtocolVerifyConnect)];
    ENetProtocolHeader header;
    // The relay's session in the header: a client that is already connected (a repeated
    // answer) drops a datagram of another session unread.
    header.peerID = htons(static_cast<uint16_t>(o.clientPeer | (relaySession(p) << ENET_PROTOCOL_HEADER_SESSION_SHIFT) |
                                                ENET_PROTOCOL_HEADER_FLAG_SENT_TIME));
    header.sentTime = htons(sentTimeBits(p));
    ENetProtocolVerifyConnect v;
    std::memset(&v, 0, sizeof v);
    v.header.command = ENET_PROTOCOL_COMMAND_VERIFY_CONNECT | ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE;
    v.header.channelID = 0xFF;
    v.header.reliableSequenceNumber = htons(static_cast<uint16_t>((sequenceBits(p) << 12) | o.clientPeer));
    v.outgoingPeerID = htons(slot);
    v.incomingSessionID = relaySession(p);
    v.outgoingSessionID = clientSession(p);
    v.mtu = htonl(host_->mtu);
    v.windowSize = htonl(o.windowSize);
    v.channelCount = htonl(static_cast<uint32_t>(host_->channelLimit));
    v.incomingBandwidth = htonl(host_->incomingBandwidth);
    v.outgoingBandwidth = htonl(host_->outgoingBandwidth);
    // The client checks these and its connect id come back as it sent them.
    v.packetThrottleInterval = o.throttleInterval;
    v.packetThrottleAcceleration = o.throttleAcceleration;
    v.packetThrottleDeceleration = o.throttleDeceleration;
    v.connectID = o.connectId;
    std::memcpy(out, &header, sizeof header);
    std::memcpy(out + sizeof header, &v, sizeof v);
    ENetBuffer buffer;
    buffer.data = out;
    buffer.dataLength = sizeof out;
    ENetAddress to;
    to.host = o.host;
    to.port = o.port;
    enet_socket_send(host_->socket, &to, &buffer, 1);
}

int RelayService::answerAgain(uint16_t slot) {
    Offer& o = offers_[slot];
    const ENetAddress from = host_->receivedAddress;
    const uint32_t now = enet_time_get();
    // Only to the address and port the answer went to, only while its proof is good, and
    // only a few times: never a reflector.
    if (!o.live || o.host != from.host || o.port != from.port || o.resends >= kProofResends ||
        now / kCookiePeriodMs - o.at / kCookiePeriodMs > 1)
        return 1;
    ++o.resends;
    sendAnswer(slot, o);
    ++guard_.proofsResent;
    return 1;
}

int RelayService::acceptProven(uint16_t slot, uint8_t session, uint8_t* command, size_t headerSize) {
    ENetProtocolAcknowledge ack;
    std::memcpy(&ack, command, sizeof ack);
    const ENetAddress from = host_->receivedAddress;
    const uint32_t now = enet_time_get();
    const uint16_t seq = ntohs(ack.receivedReliableSequenceNumber);
    const uint16_t clientPeer = seq & 0xFFF;
    const uint64_t bits =
        uint64_t(ntohs(ack.receivedSentTime)) | (uint64_t(seq >> 12) << 16) | (uint64_t(session) << 20);
    uint64_t p = 0;
    const int age = proof_.age(from.host, from.port, slot, clientPeer, now, bits, kProofMask, p);
    if (age < 0) {
        ++guard_.refusedForgedProof;
        return 1;
    }
    if (age > 1) {
        ++guard_.halfOpenExpired;
        return 1;
    }
    // The client took the answer and is connected on its side: the refusal comes in the
    // session the answer gave it.
    if (!accepting_) {
        ++guard_.refusedDraining;
        refuse(from, clientPeer, relaySession(p), net::kErrUnavailable);
        return 1;
    }
    if (!counts_->take(from.host, connectionBound(from))) {
        ++guard_.refusedAddressFull;
        refuse(from, clientPeer, relaySession(p), net::kErrFull);
        return 1;
    }
    // The slot as ENet itself sets one up on a handshake, straight to connected: the values the
    // answer announced, the client's peer index it carried back.
    ENetPeer* peer = &host_->peers[slot];
    const size_t channels = host_->channelLimit;
    peer->channels = static_cast<ENetChannel*>(enet_malloc(channels * sizeof(ENetChannel)));
    if (!peer->channels) {
        counts_->give(from.host);
        return 1;
    }
    peer->channelCount = channels;
    for (size_t i = 0; i < channels; ++i) {
        ENetChannel& ch = peer->channels[i];
        ch.outgoingReliableSequenceNumber = 0;
        ch.outgoingUnreliableSequenceNumber = 0;
        ch.incomingReliableSequenceNumber = 0;
        ch.incomingUnreliableSequenceNumber = 0;
        enet_list_clear(&ch.incomingReliableCommands);
        enet_list_clear(&ch.incomingUnreliableCommands);
        ch.usedReliableWindows = 0;
        std::memset(ch.reliableWindows, 0, sizeof ch.reliableWindows);
    }
    peer->connectID = static_cast<enet_uint32>(p >> 32);
    peer->address = from;
    peer->mtu = host_->mtu;
    peer->outgoingPeerID = clientPeer;
    peer->incomingBandwidth = 0;
    peer->outgoingBandwidth = 0;
    peer->eventData = 0;
    peer->outgoingSessionID = relaySession(p);
    peer->incomingSessionID = clientSession(p);
    peer->windowSize = ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE;
    // Never heard from yet, as ENet leaves a new peer: its first acknowledgement then sets the
    // round-trip time outright instead of easing it down from ENet's default half second,
    // which for seconds would hold back every resend on a lossy link.
    peer->lastReceiveTime = 0;
    offers_[slot].live = false;
    enet_peer_on_connect(peer); // counts the peer as connected; before the state changes
    peer->state = ENET_PEER_STATE_CONNECTED;
    host_->recalculateBandwidthLimits = 1;
    opened(peer);
    handler_.onConnect(peer);
    // The acknowledgement answered a command ENet never sent: cut it out, so that ENet reads
    // no round-trip time from the proof, and let it go on with whatever came with it (a
    // client's first message often does).
    const size_t rest = host_->receivedDataLength - headerSize - sizeof(ENetProtocolAcknowledge);
    if (rest == 0) return 1;
    std::memmove(command, command + sizeof(ENetProtocolAcknowledge), rest);
    host_->receivedDataLength -= sizeof(ENetProtocolAcknowledge);
    return 0;
}

} // namespace relay
