// The kit client's transport over ENet: one UDP socket, a reliable and an unreliable channel.
#pragma once

#include <unordered_map>

#include "Transport.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetPacket ENetPacket;

namespace net {

// Room for a few links at once: the front, the room host, and room hosts still closing or
// still connecting after being given up on.
class EnetTransport : public Transport {
public:
    // Null when the socket cannot be made.
    static std::unique_ptr<EnetTransport> create(size_t maxLinks = 6);
    ~EnetTransport() override;
    EnetTransport(const EnetTransport&) = delete;
    EnetTransport& operator=(const EnetTransport&) = delete;

    LinkId connect(const std::string& host, uint16_t port) override;
    void send(LinkId link, const uint8_t* data, size_t size, bool reliable) override;
    void close(LinkId link) override;
    void reset(LinkId link) override;
    bool isOpen(LinkId link) const override;
    uint32_t silentMs(LinkId link) const override;
    bool poll(TransportEvent& event) override;
    void flush() override;

private:
    explicit EnetTransport(ENetHost* host) : host_(host) {}
    ENetPeer* peer(LinkId link) const;

    ENetHost* host_;
    LinkId nextLink_ = 1;
    // ENet reuses its peers: each one carries the handle of the link it now serves in its data.
    std::unordered_map<LinkId, ENetPeer*> links_;
    ENetPacket* received_ = nullptr; // the last packet poll() gave out, freed at the next
};

} // namespace net
