// The ENet steps the front port and the room hosts share: greeting and addressing peers, sending, intake and silence.
#include "RelayPeer.h"

#include <enet/enet.h>

#include "Limits.h"

namespace relay {

using namespace net;

bool RelayPeer::readClientPacket(RateLimiter& limit, int& malformed, int malformedLimit, RelayStats& stats,
                                 const uint8_t* data, size_t size, Message& m, const char*& why) {
    why = nullptr;
    // Counted before either check, so refused packets are in bytesIn as well.
    stats.bytesIn += size;
    // The rate comes before decoding, so a flooding sender's packets cost no decoding work.
    if (!limit.take(enet_time_get(), static_cast<double>(size))) {
        ++stats.limited;
        why = "flooding";
        return false;
    }
    if (!decodeClientPacket(data, size, m)) {
        ++stats.malformed;
        // The count belongs to the caller and is not reset here by a good packet: with a limit of
        // 3, the third malformed packet sets why.
        if (++malformed >= malformedLimit) why = "malformed packets";
        return false;
    }
    return true;
}

void RelayPeer::greet(ENetPeer* peer) {
    enet_peer_ping_interval(peer, kPingIntervalMs);
    // Zero keeps ENet's default retry limit. With equal minimum and maximum, the time alone
    // decides.
    enet_peer_timeout(peer, 0, kUnackedLimitMs, kUnackedLimitMs);
}

std::string RelayPeer::addressText(const ENetAddress& address) {
    char ip[64] = "?";
    enet_address_get_host_ip(&address, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(address.port);
}

void RelayPeer::send(ENetPeer* peer, const std::vector<uint8_t>& bytes, bool reliable) {
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet owns the packet only once the send succeeds; after a refusal it must be freed here or
    // it leaks.
    if (p && enet_peer_send(peer, reliable ? kReliableChannel : kUnreliableChannel, p) != 0) enet_packet_destroy(p);
}

} // namespace relay
