// The kit client's connections to the relay: one small interface over ENet (UDP) or WebSocket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace net {

// A connection's handle. 0 is no connection; a closed connection's handle is never reused.
using LinkId = uint32_t;

struct TransportEvent {
    enum class Type { Connected, Received, Closed };
    Type type = Type::Closed;
    LinkId link = 0;
    // For Received: the message, valid until the next poll() or the transport's destruction.
    const uint8_t* data = nullptr;
    size_t size = 0;
    // For Closed: the net::ErrorCode the other side closed the link with (a refusal), 0 for none.
    uint32_t reason = 0;
};

// Whole messages to and from a few peers. Reliable messages arrive once and in order; unreliable
// ones may be lost (or, when the link is backed up, replaced by a newer one) but never arrive
// twice. Not thread-safe: every call on one thread. Nothing blocks except connect() on a host
// name, which may wait on the system resolver.
class Transport {
public:
    virtual ~Transport() = default;

    // Starts a connection to host:port; Connected (or Closed, when it cannot be made) follows
    // from poll(). 0 when it cannot even be started (an unresolvable name, no free slot).
    virtual LinkId connect(const std::string& host, uint16_t port) = 0;
    // Queues a message; a message for a link that is not open is dropped.
    virtual void send(LinkId link, const uint8_t* data, size_t size, bool reliable) = 0;
    // Says goodbye once what is queued is sent; Closed follows.
    virtual void close(LinkId link) = 0;
    // Drops the link at once, without a goodbye or an event; the peer notices the silence.
    virtual void reset(LinkId link) = 0;
    // Whether the link is connecting or connected (false once closed, reset or timed out).
    virtual bool isOpen(LinkId link) const = 0;
    // Milliseconds since anything was last heard on the link (0 for an unknown link). Both ends
    // keep an idle link alive, so a long silence is a lost peer.
    virtual uint32_t silentMs(LinkId link) const = 0;
    // The next event, false when there is none now. Sends what is due on the way.
    virtual bool poll(TransportEvent& event) = 0;
    // Sends what is queued now, without reading.
    virtual void flush() = 0;

    // The game's transport: WebSocket in the browser build, ENet elsewhere.
    static std::unique_ptr<Transport> createDefault();
};

} // namespace net
