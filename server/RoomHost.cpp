// Room hosting: joins by ticket, player numbers, room flags, event relay, leaves and drops.
#include "RoomHost.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <pthread.h>

#include <enet/enet.h>

#include "Limits.h"
#include "Protocol.h"
#include "RelayLimits.h"
#include "RelayPeer.h"

namespace relay {

using namespace net;

namespace {
// A maxPlayers of zero, below zero or at least kMaxRoomPlayers gives kMaxRoomPlayers, so the
// result can be compared and sent without further checks. With a cap above 4, a spec of 4 gives 4
// and a spec of 0 gives the cap.
int capacity(const RoomSpec& s) {
    return s.maxPlayers > 0 && s.maxPlayers < kMaxRoomPlayers ? s.maxPlayers : kMaxRoomPlayers;
}
} // namespace

// Handing *this to service_ before sessions_ and rooms_ are built is all right because the service
// calls its handler from inside poll(), which run() reaches once start() has made the thread.
RoomHost::RoomHost(int index, Directory& directory, ClaimLedger& ledger, RelayStats& stats, GuardStats& guard,
                   const std::string& bindHost, const std::string& advertiseHost, size_t maxPeers,
                   const AddressBounds& bounds)
    : index_(index), directory_(directory), ledger_(ledger), stats_(stats), guard_(guard), bindHost_(bindHost),
      maxPeers_(maxPeers), service_(*this, guard, bounds) {
    // The advertised host, not the bound one, since this is the address clients are sent to;
    // open() adds the port.
    endpoint_.host = advertiseHost;
}

// The thread uses the members until run() returns, so it is joined before they are destroyed.
RoomHost::~RoomHost() { stop(); }

// The port is read back from the service because a `port` of 0 lets the system choose. endpoint_
// has no lock and join() reads it on the host's thread, so this belongs before start().
bool RoomHost::open(uint16_t port) {
    if (!service_.open(bindHost_, port, maxPeers_, kRoomHostWaitingPackets)) return false;
    endpoint_.port = service_.port();
    return true;
}

void RoomHost::start() {
    // Set before the thread exists; otherwise run() could find it false and end at once.
    running_ = true;
    thread_ = std::thread([this] {
        // Named so that an operator (or the scaling bench) can find and pin each room host.
        const std::string name = "room-host-" + std::to_string(index_);
        // Linux refuses thread names longer than 15 characters instead of cutting them.
        // "room-host-" takes 10, which leaves room for five digits of index.
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        run();
    });
}

// Reads the CPU clock of the host's thread from the caller's thread. It also gives 0 after stop()
// and when the clock cannot be read.
double RoomHost::cpuSeconds() const {
    if (!running_ || !thread_.joinable()) return 0;
    clockid_t id;
    timespec ts{};
    if (pthread_getcpuclockid(const_cast<std::thread&>(thread_).native_handle(), &id) != 0 ||
        clock_gettime(id, &ts) != 0)
        return 0;
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The loop sees the flag after its current turn, whose wait is at most kRoomHostWaitMs, and join()
// then waits for run() to clean up. A second call finds nothing to join.
void RoomHost::stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
}

// The room and number appear only while the session is in a room. leave() clears both, so callers
// that want them logged call this first.
std::string RoomHost::who(const Session& s) const {
    return "peer " + RelayPeer::addressText(s.peer->address) +
           (s.room.empty() ? "" : " (" + s.room + " #" + std::to_string(s.number) + ")");
}

void RoomHost::send(ENetPeer* peer, const std::vector<uint8_t>& bytes, bool reliable) {
    RelayPeer::send(peer, bytes, reliable);
}

void RoomHost::run() {
    while (running_) service_.poll(kRoomHostWaitMs);
    // The service's own drop() does not call onDisconnect(), so sessions_ stays unchanged during
    // this loop and the totals below can still be taken from it.
    for (auto& [peer, s] : sessions_) service_.drop(peer);
    stats_.connections -= static_cast<int64_t>(sessions_.size());
    // Counts just the sessions with a room, because join() adds to this figure and a bare
    // connection does not.
    stats_.players -= static_cast<int64_t>(
        std::count_if(sessions_.begin(), sessions_.end(), [](const auto& e) { return !e.second.room.empty(); }));
    stats_.rooms -= static_cast<int64_t>(rooms_.size());
    sessions_.clear();
    rooms_.clear();
    service_.flush();
}

void RoomHost::onConnect(ENetPeer* peer) {
    RelayPeer::greet(peer);
    Session& s = sessions_[peer];
    // ENet reuses its peer slots, so the entry is reset: no room, rate budget or malformed count
    // may carry over from an earlier connection at the same pointer.
    s = Session();
    s.peer = peer;
    // ENet's clock, the same one onHousekeeping() is given, so that the two can be subtracted.
    s.connectedAt = enet_time_get();
    ++stats_.connections;
    ++load_;
}

// The log line needs the room and leave() needs the session, so forget() comes last. A peer
// without a session is ignored.
void RoomHost::onDisconnect(ENetPeer* peer) {
    auto it = sessions_.find(peer);
    if (it == sessions_.end()) return;
    RelayLog::event("room host " + std::to_string(index_) + ": disconnect " + who(it->second));
    leave(it->second, false);
    forget(peer);
}

void RoomHost::forget(ENetPeer* peer) {
    // Counting only when something was erased lowers the totals once per connection. References to
    // the session dangle from here on.
    if (sessions_.erase(peer)) {
        --stats_.connections;
        --load_;
    }
}

void RoomHost::drop(Session& s, const char* why) {
    RelayLog::event("room host " + std::to_string(index_) + ": dropped " + who(s) + " for " + why);
    stats_.countDrop(why);
    // Copied out because forget() destroys `s`. Callers must not touch their session after drop()
    // returns.
    ENetPeer* peer = s.peer;
    leave(s, false);
    service_.drop(peer);
    forget(peer);
}

void RoomHost::onHousekeeping(uint32_t now) {
    // Collected first and dropped afterwards, since drop() erases from sessions_ and would
    // invalidate the iterator of the loop. The join deadline runs from connecting, not from the
    // last leave.
    std::vector<ENetPeer*> silent;
    for (auto& [peer, s] : sessions_) {
        if (RelayPeer::isOverdue(now, RelayService::heardFrom(peer, s.connectedAt), kSilenceLimitMs))
            silent.push_back(peer);
        // A connection that does not join a room soon after connecting has no business here.
        else if (s.room.empty() && RelayPeer::isOverdue(now, s.connectedAt, kRoomJoinDeadlineMs))
            silent.push_back(peer);
    }
    for (ENetPeer* p : silent) {
        auto it = sessions_.find(p);
        if (it == sessions_.end()) continue;
        ++guard_.droppedSilence;
        drop(it->second, "silence");
    }
}

void RoomHost::onReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size) {
    auto it = sessions_.find(peer);
    if (it == sessions_.end()) return;
    Session& s = it->second;
    Message m;
    const char* why = nullptr;
    // Rate and format are checked before anything acts on the message. False with `why` still null
    // means the packet is just ignored; with a reason set, the connection ends.
    if (!RelayPeer::readClientPacket(s.limit, s.malformed, kRoomHostMalformedLimit, stats_, data, size, m, why)) {
        if (why) drop(s, why);
        return;
    }
    const bool reliable = channel == kReliableChannel;
    switch (m.op) {
    case Op::RoomJoin:
        // One room per connection: a client has to leave before it may join again.
        if (!s.room.empty()) {
            ++stats_.limited;
            return;
        }
        join(s, m);
        return;
    case Op::SetRoomFlags: {
        // The room comes from the session. Outside a room its name is empty and matches no entry,
        // which is how such a client is turned away here and in RaiseEvent.
        auto r = rooms_.find(s.room);
        if (r == rooms_.end()) {
            ++stats_.limited;
            return;
        }
        // Flags that change nothing cost no directory call and no log line.
        if (r->second.spec.open != m.open || r->second.spec.visible != m.visible) {
            r->second.spec.open = m.open;
            r->second.spec.visible = m.visible;
            directory_.setFlags(s.room, m.open, m.visible);
            RelayLog::event("room host " + std::to_string(index_) + ": room " + s.room +
                            (m.open ? " open" : " closed") + (m.visible ? ", visible" : ", hidden") + " by #" +
                            std::to_string(s.number));
        }
        return;
    }
    case Op::RaiseEvent: {
        auto r = rooms_.find(s.room);
        if (r == rooms_.end()) {
            ++stats_.limited;
            return;
        }
        // The sender's number is the host's record; the receivers are looked up in its room only.
        std::vector<ENetPeer*> to;
        for (ENetPeer* p : r->second.players) {
            // players holds only peers with a session, because leave() takes a peer out before
            // forget() erases it. Without that order this lookup would create an empty session.
            const Session& o = sessions_[p];
            // A target list overrides the group and may name the sender. In a room of 1, 2 and 3,
            // targets {2, 5} reach player 2 alone. Without targets, any group but All leaves the
            // sender out.
            const bool wanted = !m.targets.empty()
                                    ? std::find(m.targets.begin(), m.targets.end(), o.number) != m.targets.end()
                                    : (m.group == ReceiverGroup::All || p != peer);
            if (wanted) to.push_back(p);
        }
        // Counted even when nobody is there to receive it.
        ++stats_.events;
        if (to.empty()) return;
        const std::vector<uint8_t> bytes = encodeEvent(s.number, m.code, m.content.data(), m.content.size());
        // One packet is shared by all receivers, so the event is encoded and copied once whatever
        // the size of the room.
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (!packet) return;
        for (ENetPeer* p : to) enet_peer_send(p, reliable ? kReliableChannel : kUnreliableChannel, packet);
        // Counted per receiver: 40 bytes to 3 players add 120.
        stats_.bytesRelayed += bytes.size() * to.size();
        // Each successful send takes a reference. At zero no peer took the packet, so ENet will
        // not free it.
        if (packet->referenceCount == 0) enet_packet_destroy(packet);
        return;
    }
    case Op::LeaveRoom:
        if (s.room.empty()) {
            ++stats_.limited;
            return;
        }
        leave(s, true);
        return;
    default:
        // Front operations have no meaning here.
        ++stats_.limited;
        return;
    }
}

// Redeems the ticket, finds or creates the room, then seats the player. From the redeem on, the
// directory counts the player, so each later refusal must call playerLeft() to give the place
// back.
void RoomHost::join(Session& s, const Message& m) {
    RoomClaim claim;
    ledger_.taken(m.ticket); // used, whatever comes of it: its connection may claim again
    if (!directory_.redeem(m.ticket, endpoint_, claim)) {
        send(s.peer, encodeError(Op::RoomJoin, kErrTicket, "the room place expired or is not hosted here"), true);
        RelayLog::event("room host " + std::to_string(index_) + ": refused " + who(s) + ": bad ticket");
        return;
    }
    // The application the client names must match the one the ticket was issued for.
    if (claim.spec.appId != m.appId || claim.spec.appVersion != m.appVersion) {
        directory_.playerLeft(claim.room);
        send(s.peer, encodeError(Op::RoomJoin, kErrTicket, "the ticket is for another application"), true);
        return;
    }
    auto r = rooms_.find(claim.room);
    if (r == rooms_.end()) {
        r = rooms_.emplace(claim.room, Room{claim.spec, 1, {}}).first;
        ++stats_.rooms;
        // A room kept to itself for a client on probation is matched to others now that it is here.
        if (claim.spec.listOnJoin) {
            r->second.spec.listOnJoin = false;
            directory_.setFlags(claim.room, claim.spec.open, claim.spec.visible);
        }
        RelayLog::event("room host " + std::to_string(index_) + ": room " + claim.room + " created (" +
                        claim.spec.appId + " " + claim.spec.appVersion + " " + claim.spec.region + ", max " +
                        std::to_string(capacity(claim.spec)) + ")");
    }
    Room& room = r->second;
    // Numbers are not reused while a room lives, so it takes at most 255 joins in all: after the
    // 255th, nextNumber is 256 and newcomers are refused even if places are free.
    if (static_cast<int>(room.players.size()) >= capacity(room.spec) || room.nextNumber > 255) {
        directory_.playerLeft(claim.room);
        send(s.peer, encodeError(Op::RoomJoin, kErrFull, "the room is full"), true);
        // Rooms are otherwise removed by the last leave(), which an empty room would never see.
        if (room.players.empty()) {
            rooms_.erase(r);
            --stats_.rooms;
        }
        return;
    }
    // The session changes only after the last refusal, so a refused client stays without a room
    // and may try another ticket.
    s.room = claim.room;
    s.number = room.nextNumber++;
    s.name = claim.who.name;
    s.userId = claim.who.userId;
    // Added before the list is built, so that the newcomer finds itself in it.
    room.players.push_back(s.peer);
    ++stats_.players;
    std::vector<PlayerInfo> players;
    for (ENetPeer* p : room.players) {
        const Session& o = sessions_[p];
        players.push_back(PlayerInfo{o.number, o.name, o.userId});
    }
    // The newcomer gets the whole room, itself included; the others get just the newcomer.
    send(s.peer, encodeJoined(s.room, s.number, room.spec.open, room.spec.visible, capacity(room.spec), players), true);
    const std::vector<uint8_t> joined = encodePlayerJoined(PlayerInfo{s.number, s.name, s.userId});
    for (ENetPeer* p : room.players)
        if (p != s.peer) send(p, joined, true);
    RelayLog::event("room host " + std::to_string(index_) + ": " + who(s) + " joined, " +
                    std::to_string(room.players.size()) + " in the room");
}

// Takes the player out of its room and tells the rest. `answer` is true only when the client asked
// to leave. Without a room it does nothing, so drop() and onDisconnect() can call it for any
// session.
void RoomHost::leave(Session& s, bool answer) {
    if (s.room.empty()) return;
    // Looked up and copied before the session's fields are cleared, as the directory, the log and
    // the other players still need them.
    auto r = rooms_.find(s.room);
    const std::string name = s.room;
    const int number = s.number;
    s.room.clear();
    s.number = 0;
    if (answer) send(s.peer, encodeLeft(), true);
    if (r == rooms_.end()) return;
    auto& ps = r->second.players;
    // Keeps the others in join order, and comes before the notices so that the leaver gets none.
    ps.erase(std::remove(ps.begin(), ps.end(), s.peer), ps.end());
    --stats_.players;
    const std::vector<uint8_t> left = encodePlayerLeft(number);
    for (ENetPeer* p : ps) send(p, left, true);
    directory_.playerLeft(name);
    RelayLog::event("room host " + std::to_string(index_) + ": #" + std::to_string(number) + " left room " + name +
                    ", " + std::to_string(ps.size()) + " in the room");
    // `ps` lives inside the room and is gone after the erase, so its size is logged before.
    if (ps.empty()) {
        rooms_.erase(r);
        --stats_.rooms;
        RelayLog::event("room host " + std::to_string(index_) + ": room " + name + " removed");
    }
}

} // namespace relay
