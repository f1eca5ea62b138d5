// The kit client's transport in the browser: one WebSocket per link, binary frames carrying the wire messages.
#pragma once

#ifdef __EMSCRIPTEN__

#include <deque>
#include <map>
#include <vector>

#include "Transport.h"

namespace net {

// Each link is a ws://host:port/ connection (wss:// on a page served over https); one binary
// frame is one message, both ways. A frame for the relay that starts with a zero byte carries
// an unreliable message after that byte; no wire message starts so. An empty frame is a keep-alive: each end sends one when it has sent nothing for a ping interval,
// so a lost peer shows as silence as it does over ENet. The socket is ordered and reliable;
// an unreliable message meeting a backed-up socket waits in a slot of one, the newest kept,
// and goes when the socket drains. The browser delivers the socket's callbacks between frames,
// on this thread.
class WebSocketTransport : public Transport {
public:
    WebSocketTransport() = default;
    ~WebSocketTransport() override;
    WebSocketTransport(const WebSocketTransport&) = delete;
    WebSocketTransport& operator=(const WebSocketTransport&) = delete;

    LinkId connect(const std::string& host, uint16_t port) override;
    void send(LinkId link, const uint8_t* data, size_t size, bool reliable) override;
    void close(LinkId link) override;
    void reset(LinkId link) override;
    bool isOpen(LinkId link) const override;
    uint32_t silentMs(LinkId link) const override;
    bool poll(TransportEvent& event) override;
    void flush() override;

private:
    struct Link {
        int socket = 0;
        bool open = false;    // the handshake is done
        bool closing = false; // close() asked for the goodbye
        double heardAt = 0, sentAt = 0;
        bool holding = false;
        std::vector<uint8_t> held; // the newest unreliable message waiting for room
    };
    struct Queued {
        TransportEvent::Type type;
        LinkId link;
        std::vector<uint8_t> data;
    };
    static int onOpen(int, const void* event, void* self);
    static int onMessage(int, const void* event, void* self);
    static int onClose(int, const void* event, void* self);
    Link* find(LinkId link);
    const Link* find(LinkId link) const;
    LinkId linkOfSocket(int socket) const;
    bool backedUp(const Link& l) const;
    void sendNow(Link& l, const uint8_t* data, size_t size);
    void drop(LinkId link);

    LinkId nextLink_ = 1;
    std::map<LinkId, Link> links_;
    std::deque<Queued> events_;
    std::vector<uint8_t> current_; // the message poll() last gave out
};

} // namespace net

#endif
