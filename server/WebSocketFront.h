// The relay's WebSocket front: browsers' connections carried onto the relay's own ENet ports.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Directory.h"
#include "RelayLog.h"

namespace relay {

struct WebSocketFrontOptions {
    std::string host;  // numeric address to listen on
    uint16_t port = 0; // 0 takes a free one
    // Origins (scheme://host[:port], exactly as browsers send them) whose pages may connect.
    // A handshake without an Origin header is not from a page and is let in.
    std::vector<std::string> allowedOrigins;
    Endpoint front;           // the relay's ENet front, as this process reaches it
    size_t maxClients = 4000; // WebSocket connections at once (each holds one ENet connection)
    // Per browser address, as the ENet ports bound each address (0: unbounded): the ENet side
    // lets this front's own source past its bounds, since every browser comes from it.
    double handshakesPerSecond = 50;
    double claimsPerSecond = 4;
};

// Each WebSocket connection is carried onto one ENet connection from this process: to the
// front for a connection whose first message is a hello, to the room host a ticket names for
// one whose first message is a room join. The front and the room hosts thus apply to browsers
// every rule, limit and ticket check they apply to any client. Hand-offs on the way back are
// rewritten to point at this front (as the browser named it), and the room host they named is
// remembered by ticket; only room hosts this relay's own front handed to are ever dialled.
//
// Frames: one binary frame per wire message; from the browser, a leading zero byte marks an
// unreliable message; an empty frame is a keep-alive, sent by both ends when idle. Text frames,
// oversize frames, silence, a flood, and a client that does not read what it is sent all end
// its connection. Runs on its own thread between start() and stop().
class WebSocketFront {
public:
    WebSocketFront(WebSocketFrontOptions options, RelayStats& stats);
    ~WebSocketFront(); // stops
    WebSocketFront(const WebSocketFront&) = delete;
    WebSocketFront& operator=(const WebSocketFront&) = delete;

    // Binds the port and the ENet side (on the front's host); false with a message when it cannot.
    bool open(std::string& error);
    // The ENet front's port, once known; before start().
    void setFrontPort(uint16_t port);
    // Where the ENet side's connections come from (ENet's host order and port), after open().
    uint32_t enetHost() const;
    uint16_t enetPort() const;
    void start();
    void stop();
    uint16_t port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// "https://a.example" -> true; the forms --allow-origin takes: scheme://host[:port], no path.
bool isOriginText(const std::string& origin);

} // namespace relay
