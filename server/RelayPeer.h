// The ENet steps the front port and the room hosts share: greeting and addressing peers, sending, intake and silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Protocol.h"
#include "RateLimiter.h"
#include "RelayLog.h"

typedef struct _ENetAddress ENetAddress;
typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace relay {

// Stateless helpers on the thread that owns the host.
class RelayPeer {
public:
    // Keep-alive and the silence timeout for a peer that has just connected.
    static void greet(ENetPeer* peer);
    // "ip:port" of an address, for the log.
    static std::string addressText(const ENetAddress& address);
    // Sends a copy of `bytes` on the reliable or the unreliable channel; a packet ENet refuses is freed.
    static void send(ENetPeer* peer, const std::vector<uint8_t>& bytes, bool reliable);
    // A client's packet through the relay's intake: its rate `limit` first, then decoding. True
    // with `m` set for a message to act on. False for one to ignore, with `why` set when the
    // sender is to be dropped: for flooding, or for its `malformedLimit`-th malformed packet
    // (`malformed` counts them). Counts the refusals in `stats`.
    static bool readClientPacket(RateLimiter& limit, int& malformed, int malformedLimit, RelayStats& stats,
                                 const uint8_t* data, size_t size, net::Message& m, const char*& why);
    // Whether more than `limitMs` have passed from `since` to `now` (ENet milliseconds, which wrap).
    static bool isOverdue(uint32_t now, uint32_t since, uint32_t limitMs) {
        return static_cast<int32_t>(now - since) > static_cast<int32_t>(limitMs);
    }
};

} // namespace relay
