// The relay's front port: hello, region, join-random-or-create and the hand-off to a room host.
#include "FrontServer.h"

#include <enet/enet.h>

#include "Limits.h"
#include "RelayPeer.h"

namespace relay {

using namespace net;

namespace {
constexpr int kMalformedLimit = 4;
} // namespace

FrontServer::FrontServer(NameServer& names, Matchmaker& matchmaker, RelayStats& stats, size_t maxPeers)
    : names_(names), matchmaker_(matchmaker), stats_(stats), maxPeers_(maxPeers) {}

FrontServer::~FrontServer() {
    if (host_) enet_host_destroy(host_);
}

bool FrontServer::open(const std::string& host, uint16_t port) {
    if (!RelayPeer::openHost(host_, host, port, maxPeers_, 16, port_)) return false;
    lastCheck_ = enet_time_get();
    return true;
}

void FrontServer::send(ENetPeer* peer, const std::vector<uint8_t>& bytes) { RelayPeer::send(peer, bytes, true); }

void FrontServer::poll(uint32_t waitMs) {
    ENetEvent ev;
    int r = enet_host_service(host_, &ev, waitMs);
    while (r > 0) {
        switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
            RelayPeer::greet(ev.peer);
            sessions_[ev.peer].peer = ev.peer;
            sessions_[ev.peer].connectedAt = enet_time_get();
            ++stats_.connections;
            RelayLog::event("front: connect " + RelayPeer::addressText(ev.peer->address));
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            onReceive(ev.peer, ev.packet->data, ev.packet->dataLength);
            enet_packet_destroy(ev.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (sessions_.erase(ev.peer)) {
                --stats_.connections;
                RelayLog::event("front: disconnect " + RelayPeer::addressText(ev.peer->address));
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
    std::vector<ENetPeer*> idle;
    for (auto& [peer, s] : sessions_) {
        if (RelayPeer::isOverdue(now, peer->lastReceiveTime, kSilenceLimitMs))
            silent.push_back(peer);
        // A connection that has not said hello and chosen a region in time holds a place for nothing.
        else if (s.stage != Stage::Ready && RelayPeer::isOverdue(now, s.connectedAt, kTicketLifetimeMs))
            idle.push_back(peer);
    }
    for (ENetPeer* p : silent) drop(p, "silence");
    for (ENetPeer* p : idle) drop(p, "an unfinished hello");
}

void FrontServer::drop(ENetPeer* peer, const char* why) {
    RelayLog::event("front: dropped " + RelayPeer::addressText(peer->address) + " for " + why);
    stats_.countDrop(why);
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
    Message m;
    const char* why = nullptr;
    if (!RelayPeer::readClientPacket(s.limit, s.malformed, kMalformedLimit, stats_, data, size, m, why)) {
        if (why) drop(peer, why);
        return;
    }
    const std::string from = RelayPeer::addressText(peer->address);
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
        if (!s.claims.take(enet_time_get(), 0)) {
            ++stats_.limited;
            send(peer, encodeError(Op::JoinRandomOrCreate, kErrBadRequest, "too many room requests"));
            return;
        }
        RoomSpec spec{s.hello.appId, s.hello.appVersion, s.region, m.open, m.visible, m.maxPlayers};
        // The answer may come on a later loop turn (a shared directory): by then the client
        // may be gone and its peer slot taken by another connection.
        const uint32_t connectId = peer->connectID;
        matchmaker_.joinRandomOrCreate(
            spec, Claimant{s.hello.userName, s.userId}, [this, peer, connectId, from](bool ok, const RoomOffer& offer) {
                if (!sessions_.count(peer) || peer->connectID != connectId) return;
                if (!ok) {
                    send(peer, encodeError(Op::JoinRandomOrCreate, kErrNoRoom, "no room could be found or made"));
                    RelayLog::event("front: no room for " + from);
                    return;
                }
                send(peer, encodeHandoff(offer.host.host, offer.host.port, offer.ticket));
                RelayLog::event("front: " + from + (offer.created ? " creates room " : " matched to room ") +
                                offer.room + " at " + offer.host.host + ":" + std::to_string(offer.host.port));
            });
        return;
    }
    default:
        ++stats_.limited; // room operations belong to the room host
        return;
    }
}

} // namespace relay
