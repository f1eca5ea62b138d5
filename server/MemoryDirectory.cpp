// The embedded room directory: rooms and tickets in memory.
#include "MemoryDirectory.h"

#include <cstdio>

#include "Limits.h"

namespace relay {

// Hands out places in rooms as tickets and follows each until it is redeemed, expires or its
// player leaves. A claim puts its ticket both in tickets_ and in the room's own set; redeem()
// turns it into a member, and tick() takes back the late ones. The two records change together
// under mutex_, so members plus tickets is the number of places taken.
static int capacity(const RoomSpec& s) {
    // Zero, a negative number or anything above the relay's bound all come out as kMaxRoomPlayers.
    return s.maxPlayers > 0 && s.maxPlayers < net::kMaxRoomPlayers ? s.maxPlayers : net::kMaxRoomPlayers;
}

bool MemoryDirectory::claim(const RoomSpec& spec, const Claimant& who, const Endpoint& newHost, RoomOffer& out) {
    if (draining_) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string ticket = randomHex(32);
    for (auto& [name, room] : rooms_) {
        // A claim on probation skips the search and always gets a room of its own.
        if (spec.listOnJoin) break;
        const RoomSpec& s = room.spec;
        if (!s.open || !s.visible || s.listOnJoin || s.appId != spec.appId || s.appVersion != spec.appVersion ||
            s.region != spec.region)
            continue;
        // The room's own limit counts, not the asker's: with maxPlayers 4, three members and one
        // ticket fill it.
        if (room.members + static_cast<int>(room.tickets.size()) >= capacity(s)) continue;
        room.tickets.insert(ticket);
        tickets_[ticket] = Ticket{name, who, Clock::now() + std::chrono::milliseconds(net::kTicketLifetimeMs)};
        out = RoomOffer{name, ticket, room.host, false};
        return true;
    }
    char buf[32];
    // Counter value 26 gives "00001a"; the fixed width makes text order follow number order.
    std::snprintf(buf, sizeof buf, "%06llx", static_cast<unsigned long long>(nextRoom_++));
    const std::string name = prefix_ + "-" + buf;
    Room room{spec, newHost, 0, {ticket}};
    rooms_.emplace(name, room);
    tickets_[ticket] = Ticket{name, who, Clock::now() + std::chrono::milliseconds(net::kTicketLifetimeMs)};
    out = RoomOffer{name, ticket, newHost, true};
    return true;
}

bool MemoryDirectory::redeem(const std::string& ticket, const Endpoint& me, RoomClaim& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto t = tickets_.find(ticket);
    if (t == tickets_.end()) return false;
    // Copied out because the erase below ends the life of what `t` points to.
    const std::string name = t->second.room;
    const Claimant who = t->second.who;
    const bool fresh = t->second.expires > Clock::now();
    // The ticket is used up before the checks that follow, so a late try or one at the wrong host
    // spends it too.
    tickets_.erase(t);
    auto r = rooms_.find(name);
    if (r == rooms_.end()) return false;
    r->second.tickets.erase(ticket);
    if (!fresh || !(r->second.host == me)) {
        removeIfEmpty(r);
        return false;
    }
    ++r->second.members;
    out = RoomClaim{name, r->second.spec, who};
    return true;
}

void MemoryDirectory::setFlags(const std::string& room, bool open, bool visible) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto r = rooms_.find(room);
    if (r == rooms_.end()) return;
    r->second.spec.open = open;
    r->second.spec.visible = visible;
    // Any flag change lists a probation room, whatever flags it sets.
    r->second.spec.listOnJoin = false;
}

void MemoryDirectory::playerLeft(const std::string& room) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto r = rooms_.find(room);
    if (r == rooms_.end()) return;
    if (r->second.members > 0) --r->second.members;
    removeIfEmpty(r);
}

// Call with mutex_ held; `it` may be invalid afterwards.
void MemoryDirectory::removeIfEmpty(std::map<std::string, Room>::iterator it) {
    if (it->second.members == 0 && it->second.tickets.empty()) rooms_.erase(it);
}

size_t MemoryDirectory::ticketCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tickets_.size();
}

void MemoryDirectory::tick() {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = Clock::now();
    for (auto t = tickets_.begin(); t != tickets_.end();) {
        if (t->second.expires > now) {
            ++t;
            continue;
        }
        auto r = rooms_.find(t->second.room);
        if (r != rooms_.end()) {
            // The room's copy goes first, while t->first is still there to name it.
            r->second.tickets.erase(t->first);
            removeIfEmpty(r);
        }
        t = tickets_.erase(t);
    }
}

size_t MemoryDirectory::roomCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rooms_.size();
}

} // namespace relay
