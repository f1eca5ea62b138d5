// Room hosting: joins by ticket, player numbers, room flags, event relay, leaves and drops.
#include "RoomHost.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <pthread.h>

#include <enet/enet.h>

#include "Limits.h"
#include "Protocol.h"
#include "RelayPeer.h"

namespace relay {

using namespace net;

namespace {
int capacity(const RoomSpec& s) {
    return s.maxPlayers > 0 && s.maxPlayers < kMaxRoomPlayers ? s.maxPlayers : kMaxRoomPlayers;
}
// A client that sends this many malformed packets is sending garbage: it is dropped.
constexpr int kMalformedLimit = 8;
} // namespace

RoomHost::RoomHost(int index, Directory& directory, RelayStats& stats, const std::string& bindHost,
                   const std::string& advertiseHost, size_t maxPeers)
    : index_(index), directory_(directory), stats_(stats), bindHost_(bindHost), maxPeers_(maxPeers) {
    endpoint_.host = advertiseHost;
}

RoomHost::~RoomHost() {
    stop();
    if (host_) enet_host_destroy(host_);
}

bool RoomHost::open() { return RelayPeer::openHost(host_, bindHost_, 0, maxPeers_, 64, endpoint_.port); }

void RoomHost::start() {
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

double RoomHost::cpuSeconds() const {
    if (!running_ || !thread_.joinable()) return 0;
    clockid_t id;
    timespec ts{};
    if (pthread_getcpuclockid(const_cast<std::thread&>(thread_).native_handle(), &id) != 0 || clock_gettime(id, &ts) != 0)
        return 0;
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

void RoomHost::stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
}

std::string RoomHost::who(const Session& s) const {
    return "peer " + RelayPeer::addressText(s.peer->address) + (s.room.empty() ? "" : " (" + s.room + " #" + std::to_string(s.number) + ")");
}

void RoomHost::send(ENetPeer* peer, const std::vector<uint8_t>& bytes, bool reliable) {
    RelayPeer::send(peer, bytes, reliable);
}

void RoomHost::run() {
    uint32_t lastCheck = enet_time_get();
    while (running_) {
        ENetEvent ev;
        int r = enet_host_service(host_, &ev, 2);
        while (r > 0) {
            switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                RelayPeer::greet(ev.peer);
                Session& s = sessions_[ev.peer];
                s.peer = ev.peer;
                s.connectedAt = enet_time_get();
                ++stats_.connections;
                ++load_;
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE:
                onReceive(ev.peer, ev.channelID, ev.packet->data, ev.packet->dataLength);
                enet_packet_destroy(ev.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT: {
                auto it = sessions_.find(ev.peer);
                if (it != sessions_.end()) {
                    RelayLog::event("room host " + std::to_string(index_) + ": disconnect " + who(it->second));
                    leave(it->second, false);
                    forget(ev.peer);
                }
                break;
            }
            default:
                break;
            }
            // Drain what is already queued without waiting again.
            r = enet_host_check_events(host_, &ev);
        }
        enet_host_flush(host_);
        const uint32_t now = enet_time_get();
        if (static_cast<int32_t>(now - lastCheck) >= 100) {
            lastCheck = now;
            checkSilence();
        }
    }
    for (auto& [peer, s] : sessions_) enet_peer_disconnect_now(peer, 0);
    stats_.connections -= static_cast<int64_t>(sessions_.size());
    sessions_.clear();
}

void RoomHost::forget(ENetPeer* peer) {
    if (sessions_.erase(peer)) {
        --stats_.connections;
        --load_;
    }
}

void RoomHost::drop(Session& s, const char* why) {
    RelayLog::event("room host " + std::to_string(index_) + ": dropped " + who(s) + " for " + why);
    stats_.countDrop(why);
    ENetPeer* peer = s.peer;
    leave(s, false);
    enet_peer_disconnect_now(peer, 0);
    forget(peer);
}

void RoomHost::checkSilence() {
    const uint32_t now = enet_time_get();
    std::vector<ENetPeer*> silent;
    for (auto& [peer, s] : sessions_) {
        if (RelayPeer::isOverdue(now, peer->lastReceiveTime, kSilenceLimitMs)) silent.push_back(peer);
        // A connection that never joins a room within the ticket's lifetime has no business here.
        else if (s.room.empty() && RelayPeer::isOverdue(now, s.connectedAt, kTicketLifetimeMs))
            silent.push_back(peer);
    }
    for (ENetPeer* p : silent) {
        auto it = sessions_.find(p);
        if (it != sessions_.end()) drop(it->second, "silence");
    }
}

void RoomHost::onReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size) {
    auto it = sessions_.find(peer);
    if (it == sessions_.end()) return;
    Session& s = it->second;
    Message m;
    const char* why = nullptr;
    if (!RelayPeer::readClientPacket(s.limit, s.malformed, kMalformedLimit, stats_, data, size, m, why)) {
        if (why) drop(s, why);
        return;
    }
    const bool reliable = channel == kReliableChannel;
    switch (m.op) {
    case Op::RoomJoin:
        if (!s.room.empty()) { ++stats_.limited; return; }
        join(s, m);
        return;
    case Op::SetRoomFlags: {
        auto r = rooms_.find(s.room);
        if (r == rooms_.end()) { ++stats_.limited; return; }
        if (r->second.spec.open != m.open || r->second.spec.visible != m.visible) {
            r->second.spec.open = m.open;
            r->second.spec.visible = m.visible;
            directory_.setFlags(s.room, m.open, m.visible);
            RelayLog::event("room host " + std::to_string(index_) + ": room " + s.room + (m.open ? " open" : " closed") +
                            (m.visible ? ", visible" : ", hidden") + " by #" + std::to_string(s.number));
        }
        return;
    }
    case Op::RaiseEvent: {
        auto r = rooms_.find(s.room);
        if (r == rooms_.end()) { ++stats_.limited; return; }
        // The sender's number is the host's record; the receivers are looked up in its room only.
        std::vector<ENetPeer*> to;
        for (ENetPeer* p : r->second.players) {
            const Session& o = sessions_[p];
            const bool wanted = !m.targets.empty()
                                    ? std::find(m.targets.begin(), m.targets.end(), o.number) != m.targets.end()
                                    : (m.group == ReceiverGroup::All || p != peer);
            if (wanted) to.push_back(p);
        }
        ++stats_.events;
        if (to.empty()) return;
        const std::vector<uint8_t> bytes = encodeEvent(s.number, m.code, m.content.data(), m.content.size());
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (!packet) return;
        for (ENetPeer* p : to) enet_peer_send(p, reliable ? kReliableChannel : kUnreliableChannel, packet);
        stats_.bytesRelayed += bytes.size() * to.size();
        if (packet->referenceCount == 0) enet_packet_destroy(packet);
        return;
    }
    case Op::LeaveRoom:
        if (s.room.empty()) { ++stats_.limited; return; }
        leave(s, true);
        return;
    default:
        // Front operations have no meaning here.
        ++stats_.limited;
        return;
    }
}

void RoomHost::join(Session& s, const Message& m) {
    RoomClaim claim;
    if (!directory_.redeem(m.ticket, endpoint_, claim)) {
        send(s.peer, encodeError(Op::RoomJoin, kErrTicket, "the room place expired or is not hosted here"), true);
        RelayLog::event("room host " + std::to_string(index_) + ": refused " + who(s) + ": bad ticket");
        return;
    }
    if (claim.spec.appId != m.appId || claim.spec.appVersion != m.appVersion) {
        directory_.playerLeft(claim.room);
        send(s.peer, encodeError(Op::RoomJoin, kErrTicket, "the ticket is for another application"), true);
        return;
    }
    auto r = rooms_.find(claim.room);
    if (r == rooms_.end()) {
        r = rooms_.emplace(claim.room, Room{claim.spec, 1, {}}).first;
        ++stats_.rooms;
        RelayLog::event("room host " + std::to_string(index_) + ": room " + claim.room + " created (" + claim.spec.appId +
                        " " + claim.spec.appVersion + " " + claim.spec.region + ", max " +
                        std::to_string(capacity(claim.spec)) + ")");
    }
    Room& room = r->second;
    if (static_cast<int>(room.players.size()) >= capacity(room.spec) || room.nextNumber > 255) {
        directory_.playerLeft(claim.room);
        send(s.peer, encodeError(Op::RoomJoin, kErrFull, "the room is full"), true);
        if (room.players.empty()) { rooms_.erase(r); --stats_.rooms; }
        return;
    }
    s.room = claim.room;
    s.number = room.nextNumber++;
    s.name = claim.who.name;
    s.userId = claim.who.userId;
    room.players.push_back(s.peer);
    ++stats_.players;
    std::vector<PlayerInfo> players;
    for (ENetPeer* p : room.players) {
        const Session& o = sessions_[p];
        players.push_back(PlayerInfo{o.number, o.name, o.userId});
    }
    send(s.peer, encodeJoined(s.room, s.number, room.spec.open, room.spec.visible, capacity(room.spec), players), true);
    const std::vector<uint8_t> joined = encodePlayerJoined(PlayerInfo{s.number, s.name, s.userId});
    for (ENetPeer* p : room.players)
        if (p != s.peer) send(p, joined, true);
    RelayLog::event("room host " + std::to_string(index_) + ": " + who(s) + " joined, " +
                    std::to_string(room.players.size()) + " in the room");
}

void RoomHost::leave(Session& s, bool answer) {
    if (s.room.empty()) return;
    auto r = rooms_.find(s.room);
    const std::string name = s.room;
    const int number = s.number;
    s.room.clear();
    s.number = 0;
    if (answer) send(s.peer, encodeLeft(), true);
    if (r == rooms_.end()) return;
    auto& ps = r->second.players;
    ps.erase(std::remove(ps.begin(), ps.end(), s.peer), ps.end());
    --stats_.players;
    const std::vector<uint8_t> left = encodePlayerLeft(number);
    for (ENetPeer* p : ps) send(p, left, true);
    directory_.playerLeft(name);
    RelayLog::event("room host " + std::to_string(index_) + ": #" + std::to_string(number) + " left room " + name + ", " +
                    std::to_string(ps.size()) + " in the room");
    if (ps.empty()) {
        rooms_.erase(r);
        --stats_.rooms;
        RelayLog::event("room host " + std::to_string(index_) + ": room " + name + " removed");
    }
}

} // namespace relay
