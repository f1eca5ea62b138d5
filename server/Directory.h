// Where rooms are found and places in them claimed: in memory, or shared through Redis.
#pragma once

#include <cstdint>
#include <functional>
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

// The answer to a claim: `ok` false when no place could be found or made.
using ClaimDone = std::function<void(bool ok, const RoomOffer& offer)>;

// What the health check and the metrics report about the directory.
struct DirectoryStatus {
    bool shared = false;   // rooms are shared with other relays (Redis)
    bool reachable = true; // the shared store answers now
    uint64_t commands = 0, errors = 0;
    uint64_t localClaims = 0;  // claims answered among this relay's own rooms while the store was away
    double latencySeconds = 0; // sum over `commands`
    static constexpr int kBuckets = 10;
    static constexpr double kBucketBounds[kBuckets] = {0.0005, 0.001, 0.002, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 1.0};
    uint64_t latencyBuckets[kBuckets] = {}; // commands at or under each bound (cumulative)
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
    // ticket. Never waits on a shared store (a shared directory answers among its own rooms).
    // False when neither can be done.
    virtual bool claim(const RoomSpec& spec, const Claimant& who, const Endpoint& newHost, RoomOffer& out) = 0;
    // The same without waiting. The front is several threads, one per socket, each with its
    // own `lane` (0 to lanes-1): `done` runs on the asking lane's thread, inside this call or
    // from a later deliver(lane) on it. The default answers at once from claim().
    virtual void claimAsync(const RoomSpec& spec, const Claimant& who, const Endpoint& newHost, size_t lane,
                            ClaimDone done);
    // How many lanes will claim and deliver; before the first claim, never after (default 1).
    virtual void setLanes(size_t lanes) { (void)lanes; }
    // Runs the answers of this lane's claims that finished since; each front thread calls it
    // for its own lane on every loop turn. Cheap when there is nothing to answer.
    virtual void deliver(size_t lane) { (void)lane; }
    // The relay is stopping: no new claims from here (each is answered not ok), and this
    // relay's rooms are offered to no other relay. Redeeming, leaving and expiry go on, so
    // that running rooms finish. Safe from any thread; cannot be undone.
    virtual void drain() = 0;
    // Takes a ticket (once): true when it is valid and its room is hosted at `me`.
    virtual bool redeem(const std::string& ticket, const Endpoint& me, RoomClaim& out) = 0;
    virtual void setFlags(const std::string& room, bool open, bool visible) = 0;
    // A redeemed player of the room left it.
    virtual void playerLeft(const std::string& room) = 0;
    // Expiry and registration; called about every 500 ms by the front.
    virtual void tick() = 0;
    virtual const char* kind() const = 0;
    virtual DirectoryStatus status() const { return DirectoryStatus(); }
};

// Random hex digits from the system's random source (tickets, ids, room names).
std::string randomHex(size_t digits);

} // namespace relay
