// The relay's front port: hello, region, join-random-or-create and the hand-off to a room host.
#include "FrontServer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <enet/enet.h>

#include "Limits.h"
#include "RelayPeer.h"

namespace relay {

using namespace net;

FrontServer::FrontServer(NameServer& names, Matchmaker& matchmaker, ClaimLedger& ledger, RelayStats& stats,
                         GuardStats& guard, const AddressBounds& bounds, size_t lane)
    : names_(names), matchmaker_(matchmaker), ledger_(ledger), stats_(stats), guard_(guard),
      service_(*this, guard, bounds), lane_(lane) {}

bool FrontServer::open(const std::string& host, uint16_t port, size_t maxPeers, bool sharePort) {
    return service_.open(host, port, maxPeers, kFrontWaitingPackets, sharePort);
}

void FrontServer::send(ENetPeer* peer, const std::vector<uint8_t>& bytes) { RelayPeer::send(peer, bytes, true); }

void FrontServer::onConnect(ENetPeer* peer) {
    RelayPeer::greet(peer);
    Session& s = sessions_[peer];
    s = Session();
    s.peer = peer;
    s.id = ledger_.newConnection();
    s.connectedAt = enet_time_get();
    ++stats_.connections;
    RelayLog::event("front: connect " + RelayPeer::addressText(peer->address));
}

void FrontServer::onDisconnect(ENetPeer* peer) {
    if (sessions_.erase(peer)) {
        --stats_.connections;
        RelayLog::event("front: disconnect " + RelayPeer::addressText(peer->address));
    }
}

void FrontServer::onHousekeeping(uint32_t now) {
    std::vector<ENetPeer*> silent;
    std::vector<ENetPeer*> unfinished;
    for (auto& [peer, s] : sessions_) {
        if (RelayPeer::isOverdue(now, RelayService::heardFrom(peer, s.connectedAt), kSilenceLimitMs))
            silent.push_back(peer);
        // A connection that has not said hello and chosen a region in time holds a slot for nothing.
        else if (s.stage != Stage::Ready && RelayPeer::isOverdue(now, s.connectedAt, kHelloDeadlineMs))
            unfinished.push_back(peer);
    }
    for (ENetPeer* p : silent) {
        ++guard_.droppedSilence;
        drop(p, "silence");
    }
    for (ENetPeer* p : unfinished) {
        ++guard_.halfOpenExpired;
        drop(p, "an unfinished hello");
    }
    // Places handed out and never taken put their address on probation. Every front socket
    // shares the ledger; the first one keeps it.
    if (lane_ == 0) guard_.claimsExpired += ledger_.expire(now);
}

void FrontServer::drop(ENetPeer* peer, const char* why) {
    RelayLog::event("front: dropped " + RelayPeer::addressText(peer->address) + " for " + why);
    stats_.countDrop(why);
    service_.drop(peer);
    if (sessions_.erase(peer)) --stats_.connections;
}

void FrontServer::drain() {
    draining_ = true;
    service_.setAccepting(false);
}

void FrontServer::closeAll() {
    for (auto& [peer, s] : sessions_) service_.drop(peer);
    stats_.connections -= static_cast<int64_t>(sessions_.size());
    sessions_.clear();
    service_.flush();
}

void FrontServer::onReceive(ENetPeer* peer, uint8_t, const uint8_t* data, size_t size) {
    auto it = sessions_.find(peer);
    if (it == sessions_.end()) return;
    Session& s = it->second;
    Message m;
    const char* why = nullptr;
    if (!RelayPeer::readClientPacket(s.limit, s.malformed, kFrontMalformedLimit, stats_, data, size, m, why)) {
        if (why) drop(peer, why);
        return;
    }
    switch (m.op) {
    case Op::Hello: {
        if (s.stage != Stage::Hello) {
            ++stats_.limited;
            return;
        }
        int code = 0;
        std::string refusal, userId;
        if (!names_.hello(m, userId, code, refusal)) {
            send(peer, encodeError(Op::Hello, code, refusal));
            RelayLog::event("front: refused " + RelayPeer::addressText(peer->address) + ": " + refusal);
            return;
        }
        s.hello = m;
        s.userId = userId;
        s.stage = Stage::Region;
        send(peer, encodeRegions(names_.regions()));
        return;
    }
    case Op::SelectRegion:
        if (s.stage != Stage::Region) {
            ++stats_.limited;
            return;
        }
        if (!names_.hasRegion(m.region)) {
            send(peer, encodeError(Op::SelectRegion, kErrBadRequest, "unknown region " + m.region));
            return;
        }
        s.region = m.region;
        s.stage = Stage::Ready;
        send(peer, encodeConnected(s.userId, s.region));
        RelayLog::event("front: " + RelayPeer::addressText(peer->address) + " is \"" + s.hello.userName + "\" (" +
                        s.userId + ") of " + s.hello.appId + " " + s.hello.appVersion + " in " + s.region);
        return;
    case Op::JoinRandomOrCreate: matchmake(s, m); return;
    default:
        ++stats_.limited; // room operations belong to the room host
        return;
    }
}

void FrontServer::matchmake(Session& s, const Message& m) {
    ENetPeer* peer = s.peer;
    if (s.stage != Stage::Ready) {
        send(peer, encodeError(Op::JoinRandomOrCreate, kErrBadRequest, "connect and choose a region first"));
        return;
    }
    if (draining_) {
        ++guard_.refusedDraining;
        send(peer, encodeError(Op::JoinRandomOrCreate, kErrNoRoom, "the relay is stopping"));
        return;
    }
    // Each place is held for its player until taken or expired: one at a time per connection,
    // counting the one still being looked for.
    const uint32_t now = enet_time_get();
    if (s.claiming || ledger_.holds(s.id, now)) {
        ++guard_.refusedClaimHeld;
        send(peer, encodeError(Op::JoinRandomOrCreate, kErrBadRequest, "a room place is already held for you"));
        return;
    }
    const ClaimLedger::Admit admit = ledger_.admit(peer->address.host, now, peer->address.port);
    if (admit == ClaimLedger::Admit::OverRate) {
        ++guard_.refusedClaimRate;
        send(peer, encodeError(Op::JoinRandomOrCreate, kErrBadRequest, "too many room requests"));
        return;
    }
    RoomSpec spec{s.hello.appId, s.hello.appVersion, s.region, m.open, m.visible, m.maxPlayers};
    spec.listOnJoin = admit == ClaimLedger::Admit::OnProbation;
    // The answer may come on a later loop turn (a shared directory): by then the client may
    // be gone and its peer slot taken by another connection, which must not get this place.
    s.claiming = true;
    const uint32_t connectId = peer->connectID;
    const uint64_t id = s.id;
    const uint32_t address = peer->address.host;
    matchmaker_.joinRandomOrCreate(
        spec, Claimant{s.hello.userName, s.userId}, lane_,
        [this, peer, connectId, id, address](bool ok, const RoomOffer& offer) {
            auto it = sessions_.find(peer);
            const bool same = it != sessions_.end() && it->second.id == id && peer->connectID == connectId;
            // A place here is held for its connection even when nobody is left to take it: it
            // expires as an unused one, so a client cannot shed a claim by hanging up. A place
            // in another relay's room is that relay's to see taken; it is not held here, so a
            // client whose hand-off there fails may ask again at once.
            const int host = ok ? matchmaker_.localIndex(offer.host) : -1;
            if (host >= 0) ledger_.record(offer.ticket, id, address, enet_time_get(), host);
            if (!same) return;
            it->second.claiming = false;
            if (!ok) {
                send(peer, encodeError(Op::JoinRandomOrCreate, kErrNoRoom, "no room could be found or made"));
                RelayLog::event("front: no room for " + RelayPeer::addressText(peer->address));
                return;
            }
            send(peer, encodeHandoff(offer.host.host, offer.host.port, offer.ticket));
            RelayLog::event("front: " + RelayPeer::addressText(peer->address) +
                            (offer.created ? " creates room " : " matched to room ") + offer.room + " at " +
                            offer.host.host + ":" + std::to_string(offer.host.port));
        });
}

void FrontServer::poll(uint32_t waitMs) {
    // Every player in a room keeps its front connection alive (both ends ping a few times a
    // second), and ENet makes a pass over all of the socket's peer slots each time it wakes
    // for a datagram. Served in turns instead of on each arrival, the keep-alives of thousands
    // of players cost a pass a turn; a request waits one turn at most.
    // A flood or a burst of arrivals is taken in whole: passes go on while datagrams wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(waitMs, kFrontTurnMs)));
    service_.poll(0);
    for (int pass = 0; pass < kFrontPassesPerTurn && service_.hasQueued(); ++pass) service_.poll(0);
    matchmaker_.deliver(lane_);
}

} // namespace relay
