// The kit client's transport over ENet.
#include "EnetTransport.h"

#include <mutex>

#include <enet/enet.h>

#include "Limits.h"

namespace net {

namespace {

void initEnetOnce() {
    // Each create() passes through here, but ENet's global setup must run once per process, also
    // when two threads make transports together.
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
}

bool resolve(const std::string& host, uint16_t port, ENetAddress& out) {
    out.port = port;
    // Numeric addresses never block; a host name goes through the resolver.
    if (enet_address_set_host_ip(&out, host.c_str()) == 0) return true;
    // This lookup can block the calling thread until the resolver answers.
    return enet_address_set_host(&out, host.c_str()) == 0;
}

// The data pointer holds the link number itself, not an address. A null pointer reads as 0, which
// means no link.
LinkId linkOf(const ENetPeer* peer) { return static_cast<LinkId>(reinterpret_cast<uintptr_t>(peer->data)); }

} // namespace

#ifndef __EMSCRIPTEN__
std::unique_ptr<Transport> Transport::createDefault() { return EnetTransport::create(); }
#endif

std::unique_ptr<EnetTransport> EnetTransport::create(size_t maxLinks) {
    initEnetOnce();
    // A null address makes a client-only host, and the two zeros leave bandwidth unlimited in both
    // directions.
    ENetHost* host = enet_host_create(nullptr, maxLinks, kChannelCount, 0, 0);
    if (!host) return nullptr;
    host->maximumPacketSize = 4 * kMaxPacketBytes;
    return std::unique_ptr<EnetTransport>(new EnetTransport(host));
}

EnetTransport::~EnetTransport() {
    // The packet last given out by poll() still belongs to this object.
    if (received_) enet_packet_destroy(received_);
    for (auto& [link, p] : links_)
        if (linkOf(p) == link) enet_peer_reset(p);
    enet_host_destroy(host_);
}

ENetPeer* EnetTransport::peer(LinkId link) const {
    // The map and the peer must agree. After ENet reuses a peer, an old entry would otherwise lead
    // to somebody else's connection. Callers take null as a link that is gone and do nothing.
    const auto it = links_.find(link);
    if (it == links_.end() || linkOf(it->second) != link) return nullptr;
    return it->second;
}

LinkId EnetTransport::connect(const std::string& host, uint16_t port) {
    ENetAddress address;
    if (!resolve(host, port, address)) return 0;
    ENetPeer* p = enet_host_connect(host_, &address, kChannelCount, 0);
    if (!p) return 0;
    // A slot ENet took back on its own (a connect that timed out) may come round again.
    for (auto it = links_.begin(); it != links_.end();) it = it->second == p ? links_.erase(it) : std::next(it);
    // Handles count up from 1, so a new connection on a reused peer gets a new handle.
    const LinkId link = nextLink_++;
    p->data = reinterpret_cast<void*>(static_cast<uintptr_t>(link));
    links_[link] = p;
    return link;
}

void EnetTransport::send(LinkId link, const uint8_t* data, size_t size, bool reliable) {
    ENetPeer* p = peer(link);
    if (!p) return;
    // ENet copies the bytes, so the caller may reuse its buffer at once. A successful send hands
    // the packet to ENet; after a failed one it is still ours to free.
    ENetPacket* packet = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (packet && enet_peer_send(p, reliable ? kReliableChannel : kUnreliableChannel, packet) != 0)
        enet_packet_destroy(packet);
}

void EnetTransport::close(LinkId link) {
    // On a connected peer this drops packets still queued and starts the goodbye. The entry stays
    // in links_ until poll() sees the disconnect event.
    if (ENetPeer* p = peer(link)) enet_peer_disconnect(p, 0);
}

void EnetTransport::reset(LinkId link) {
    if (ENetPeer* p = peer(link)) {
        // No event follows a reset and ENet keeps the data pointer, so both the handle and the map
        // entry are cleared here.
        enet_peer_reset(p);
        p->data = nullptr;
    }
    links_.erase(link);
}

bool EnetTransport::isOpen(LinkId link) const {
    const ENetPeer* p = peer(link);
    // A link still connecting or closing counts as open. A connect that ENet gave up on by itself
    // does not.
    return p && p->state != ENET_PEER_STATE_DISCONNECTED;
}

uint32_t EnetTransport::silentMs(LinkId link) const {
    const ENetPeer* p = peer(link);
    if (!p) return 0;
    // The subtraction survives the clock's wrap: now 5 and last 4294967290 give 11 ms. A receive
    // time ahead of now comes out negative and counts as 0.
    const int32_t silent = static_cast<int32_t>(enet_time_get() - p->lastReceiveTime);
    return silent > 0 ? static_cast<uint32_t>(silent) : 0;
}

bool EnetTransport::poll(TransportEvent& event) {
    // A received event points into this packet, so its data is valid only until the next poll().
    if (received_) {
        enet_packet_destroy(received_);
        received_ = nullptr;
    }
    ENetEvent ev;
    while (enet_host_service(host_, &ev, 0) > 0) {
        const LinkId link = linkOf(ev.peer);
        if (!link || peer(link) != ev.peer) {
            // A link reset or taken back since: nothing of it is wanted any more.
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
            continue;
        }
        event = TransportEvent();
        event.link = link;
        switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
            enet_peer_ping_interval(ev.peer, kPingIntervalMs);
            // With equal lower and upper limits, a reliable packet left unacknowledged for that
            // long drops the peer, whatever the retry count.
            enet_peer_timeout(ev.peer, 0, kUnackedLimitMs, kUnackedLimitMs);
            event.type = TransportEvent::Type::Connected;
            return true;
        case ENET_EVENT_TYPE_RECEIVE:
            received_ = ev.packet;
            event.type = TransportEvent::Type::Received;
            event.data = ev.packet->data;
            event.size = ev.packet->dataLength;
            return true;
        case ENET_EVENT_TYPE_DISCONNECT:
            ev.peer->data = nullptr;
            links_.erase(link);
            event.type = TransportEvent::Type::Closed;
            event.reason = ev.data;
            return true;
        default: break;
        }
    }
    return false;
}

void EnetTransport::flush() { enet_host_flush(host_); }

} // namespace net
