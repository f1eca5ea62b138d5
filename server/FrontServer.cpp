// The relay's front port: hello, region, join-random-or-create and the hand-off to a room host.
#include "FrontServer.h"

#include <enet/enet.h>

#include "Limits.h"

namespace relay {

using namespace net;

namespace {
std::string addressText(const ENetAddress& a) {
    char ip[64] = "?";
    enet_address_get_host_ip(&a, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(a.port);
}
constexpr int kMalformedLimit = 4;
} // namespace

FrontServer::FrontServer(NameServer& names, Matchmaker& matchmaker, RelayStats& stats, size_t maxPeers)
    : names_(names), matchmaker_(matchmaker), stats_(stats), maxPeers_(maxPeers) {}

FrontServer::~FrontServer() {
    if (host_) enet_host_destroy(host_);
}

bool FrontServer::open(const std::string& host, uint16_t port) {
    ENetAddress a;
    if (enet_address_set_host_ip(&a, host.c_str()) != 0) return false;
    a.port = port;
    host_ = enet_host_create(&a, maxPeers_, kChannelCount, 0, 0);
    if (!host_) return false;
    host_->maximumPacketSize = kMaxPacketBytes;
    host_->maximumWaitingData = 16 * kMaxPacketBytes;
    ENetAddress bound;
    if (enet_socket_get_address(host_->socket, &bound) != 0) return false;
    port_ = bound.port;
    lastCheck_ = enet_time_get();
    return true;
}

void FrontServer::send(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (p && enet_peer_send(peer, kReliableChannel, p) != 0) enet_packet_destroy(p);
}

void FrontServer::poll(uint32_t waitMs) {
    ENetEvent ev;
    int r = enet_host_service(host_, &ev, waitMs);
    while (r > 0) {
        switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
            enet_peer_ping_interval(ev.peer, kPingIntervalMs);
            enet_peer_timeout(ev.peer, 0, kSilenceLimitMs, kSilenceLimitMs);
            sessions_[ev.peer].peer = ev.peer;
            ++stats_.connections;
            RelayLog::event("front: connect " + addressText(ev.peer->address));
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            onReceive(ev.peer, ev.packet->data, ev.packet->dataLength);
            enet_packet_destroy(ev.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (sessions_.erase(ev.peer)) {
                --stats_.connections;
                RelayLog::event("front: disconnect " + addressText(ev.peer->address));
            }
            break;
        default:
            break;
        }
        r = enet_host_check_events(host_, &ev);
    }
    enet_host_flush(host_);
    const uint32_t now = enet_time_get();
    if (static_cast<int32_t>(now - lastCheck_) >= 100) {
        lastCheck_ = now;
        checkSilence();
    }
}

void FrontServer::checkSilence() {
    const uint32_t now = enet_time_get();
    std::vector<ENetPeer*> silent;
    for (auto& [peer, s] : sessions_)
        if (static_cast<int32_t>(now - peer->lastReceiveTime) > static_cast<int32_t>(kSilenceLimitMs))
            silent.push_back(peer);
    for (ENetPeer* p : silent) drop(p, "silence");
}

void FrontServer::drop(ENetPeer* peer, const char* why) {
    RelayLog::event("front: dropped " + addressText(peer->address) + " for " + why);
    ++stats_.droppedPeers;
    enet_peer_disconnect_now(peer, 0);
    if (sessions_.erase(peer)) --stats_.connections;
}

void FrontServer::closeAll() {
    for (auto& [peer, s] : sessions_) enet_peer_disconnect_now(peer, 0);
    stats_.connections -= static_cast<int64_t>(sessions_.size());
    sessions_.clear();
    if (host_) enet_host_flush(host_);
}

void FrontServer::onReceive(ENetPeer* peer, const uint8_t* data, size_t size) {
    auto it = sessions_.find(peer);
    if (it == sessions_.end()) return;
    Session& s = it->second;
    if (!s.limit.take(enet_time_get(), static_cast<double>(size))) {
        ++stats_.limited;
        drop(peer, "flooding");
        return;
    }
    Message m;
    if (!decodeClientPacket(data, size, m)) {
        ++stats_.malformed;
        if (++s.malformed >= kMalformedLimit) drop(peer, "malformed packets");
        return;
    }
    const std::string from = addressText(peer->address);
    switch (m.op) {
    case Op::Hello: {
        if (s.stage != Stage::Hello) { ++stats_.limited; return; }
        int code = 0;
        std::string why, userId;
        if (!names_.hello(m, userId, code, why)) {
            send(peer, encodeError(Op::Hello, code, why));
            RelayLog::event("front: refused " + from + ": " + why);
            return;
        }
        s.hello = m;
        s.userId = userId;
        s.stage = Stage::Region;
        send(peer, encodeRegions(names_.regions()));
        return;
    }
    case Op::SelectRegion:
        if (s.stage != Stage::Region) { ++stats_.limited; return; }
        if (!names_.hasRegion(m.region)) {
            send(peer, encodeError(Op::SelectRegion, kErrBadRequest, "unknown region " + m.region));
            return;
        }
        s.region = m.region;
        s.stage = Stage::Ready;
        send(peer, encodeConnected(s.userId, s.region));
        RelayLog::event("front: " + from + " is \"" + s.hello.userName + "\" (" + s.userId + ") of " + s.hello.appId +
                        " " + s.hello.appVersion + " in " + s.region);
        return;
    case Op::JoinRandomOrCreate: {
        if (s.stage != Stage::Ready) {
            send(peer, encodeError(Op::JoinRandomOrCreate, kErrBadRequest, "connect and choose a region first"));
            return;
        }
        RoomSpec spec{s.hello.appId, s.hello.appVersion, s.region, m.open, m.visible, m.maxPlayers};
        RoomOffer offer;
        if (!matchmaker_.joinRandomOrCreate(spec, offer)) {
            send(peer, encodeError(Op::JoinRandomOrCreate, kErrNoRoom, "no room could be found or made"));
            RelayLog::event("front: no room for " + from);
            return;
        }
        send(peer, encodeHandoff(offer.host.host, offer.host.port, offer.ticket));
        RelayLog::event("front: " + from + (offer.created ? " creates room " : " matched to room ") + offer.room + " at " +
                        offer.host.host + ":" + std::to_string(offer.host.port));
        return;
    }
    default:
        ++stats_.limited; // room operations belong to the room host
        return;
    }
}

} // namespace relay
