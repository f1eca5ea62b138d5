// Where rooms are found and places in them claimed: in memory, or shared through Redis.
#pragma once

#include <cstdint>
#include <string>

namespace relay {

struct Endpoint {
    std::string host;
    uint16_t port = 0;
    bool operator==(const Endpoint& o) const { return host == o.host && port == o.port; }
};

struct RoomSpec {
    std::string appId, appVersion, region;
    bool open = true, visible = true;
    int maxPlayers = 0; // 0: the relay's bound
    // A claim from an address on probation: a new room, matched to nobody else until its
    // player is in it (setFlags then lists it).
    bool listOnJoin = false;
};

// A matched place: the room, the room host to go to, and the ticket that host will take.
struct RoomOffer {
    std::string room, ticket;
    Endpoint host;
    bool created = false;
};

// Who a place is claimed for, as the front established it at hello (never what a room host is told).
struct Claimant {
    std::string name, userId;
};

// A redeemed ticket: the room it leads to, with its options as they are now, and its player.
struct RoomClaim {
    std::string room;
    RoomSpec spec;
    Claimant who;
};

// Every method is safe to call from any thread (the front and the room hosts share one).
// A room's count of places is its players plus its unredeemed tickets; a ticket not
// redeemed within kTicketLifetimeMs gives its place back. A room with no players and no
// tickets is removed.
class Directory {
public:
    virtual ~Directory() = default;
    // Finds an open, visible room of the same application id, version and region with a
    // free place, else creates one hosted at `newHost`, and reserves the place under a fresh
    // ticket. False when neither can be done (the shared store is unreachable).
    virtual bool claim(const RoomSpec& spec, const Claimant& who, const Endpoint& newHost, RoomOffer& out) = 0;
    // Takes a ticket (once): true when it is valid and its room is hosted at `me`.
    virtual bool redeem(const std::string& ticket, const Endpoint& me, RoomClaim& out) = 0;
    virtual void setFlags(const std::string& room, bool open, bool visible) = 0;
    // A redeemed player of the room left it.
    virtual void playerLeft(const std::string& room) = 0;
    // Expiry and registration; called about every 500 ms by the front.
    virtual void tick() = 0;
    virtual const char* kind() const = 0;
};

// Random hex digits from the system's random source (tickets, ids, room names).
std::string randomHex(size_t digits);

} // namespace relay
