// The relay's WebSocket front through Boost.Beast: handshakes, origins, framing, back-pressure and the ENet side.
#include "WebSocketFront.h"

#include <arpa/inet.h>
#include <poll.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>
#include <unordered_map>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <enet/enet.h>

#include "Limits.h"
#include "Protocol.h"
#include "RateLimiter.h"
#include "RelayLimits.h"
#include "RelayPeer.h"

namespace relay {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// Bounds the reading of the request, the upgrade and the closing handshake, and how long a closing
// session may take to send its last messages.
constexpr auto kHandshakeTime = std::chrono::milliseconds(kWebSocketHandshakeMs);
constexpr auto kTicketLife = std::chrono::milliseconds(kWebSocketTicketMs);

// Milliseconds for the rate limiters. Cut to 32 bits, the value wraps about every 49.7 days, so
// only differences between two readings mean anything.
uint32_t nowMs() {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

// Plain ASCII ranges, so the result does not depend on the locale and bytes above 127 are refused.
bool isHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// The Host header as the browser sent it: a name, an IPv4 address or a bracketed IPv6 address
// (kept with its brackets, so that a hand-off naming it makes a URL), and a port (443 when none
// is given: only a TLS proxy on the standard port leaves it out for us). False for anything else.
bool parseHostHeader(const std::string& text, std::string& host, uint16_t& port) {
    // Stays npos while no port has been found, which later selects the default.
    size_t colon = std::string::npos;
    if (!text.empty() && text[0] == '[') {
        const size_t close = text.find(']');
        // The longest IPv6 text has 45 characters; after the opening bracket at 0, its closing
        // bracket is at 46 at the latest.
        if (close == std::string::npos || close > 46) return false;
        in6_addr a;
        // inet_pton takes the address without brackets: for "[::1]:8080" the bracket closes at 4
        // and "::1" is tested.
        if (inet_pton(AF_INET6, text.substr(1, close - 1).c_str(), &a) != 1) return false;
        host = text.substr(0, close + 1);
        if (close + 1 < text.size()) {
            // Only a port may follow the bracket, so "[::1]x" is refused.
            if (text[close + 1] != ':') return false;
            colon = close + 1;
        }
    } else {
        // The last colon starts the port. An IPv6 address without brackets leaves other colons in
        // the host part, which isHostChar() then refuses.
        colon = text.rfind(':');
        host = colon == std::string::npos ? text : text.substr(0, colon);
        // 253 characters is the longest a DNS name can be in text. An empty header fails here too.
        if (host.empty() || host.size() > 253) return false;
        for (char c : host)
            if (!isHostChar(c)) return false;
    }
    port = 443;
    if (colon == std::string::npos) return true;
    const std::string digits = text.substr(colon + 1);
    // At most five digits keeps the sum at 99999 or less, so it cannot overflow before the range
    // test below.
    if (digits.empty() || digits.size() > 5) return false;
    unsigned long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value < 1 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

} // namespace

bool isOriginText(const std::string& origin) {
    size_t start = 0;
    if (origin.rfind("http://", 0) == 0) start = 7;
    else if (origin.rfind("https://", 0) == 0) start = 8;
    else return false;
    std::string host;
    uint16_t port = 0;
    return parseHostHeader(origin.substr(start), host, port);
}

// The front's state. Once start() has made the thread, the handlers run on it through `io`, so the
// maps and sessions need no lock; other threads signal it through `running`. Browser data goes
// from Session::onMessage() to toEnet() and out by ENet; the relay's data comes back through
// onEnetEvent() to fromEnet() and queue().
struct WebSocketFront::Impl {
    struct Session;
    // The acceptor is built on `io`, so `io` must stay declared before it.
    Impl(WebSocketFrontOptions o, RelayStats& s) : options(std::move(o)), stats(s), acceptor(io) {}
    ~Impl() {
        // Sessions still held by handlers inside io go after the address counts: they must not count.
        tearingDown = true;
        sessions.clear();
    }

    void accept();
    void run();
    void serviceEnet();
    void serviceNow();
    // A turn of ENet's service soon: what browsers sent goes out, what came in is read.
    void requestService();
    void tick();
    void onEnetEvent(ENetEvent& ev);
    void checkSessions();
    void forget(Session& s);

    bool tearingDown = false;
    WebSocketFrontOptions options;
    RelayStats& stats;
    asio::io_context io;
    tcp::acceptor acceptor;
    asio::steady_timer ticker{io};
    asio::posix::stream_descriptor* enetReady = nullptr; // ENet's socket in the reactor, while run() runs
    // At most one serviceNow() is posted and at most one wait on ENet's socket is outstanding;
    // these flags keep it so.
    bool servicePending = false, enetWaiting = false;
    ENetHost* enet = nullptr;
    // The local address of the ENet side, by which the ENet ports recognise this front's
    // connections.
    ENetAddress enetSource{};
    uint16_t port = 0;
    std::thread thread;
    std::atomic<bool> running{false};
    // Starts at 1 because an id of 0 in a peer's data means that no session owns it.
    uint32_t nextId = 1;
    // Sessions alive per address: raised in accept(), lowered in ~Session(). A closed session
    // counts until its last handler has let go of it.
    std::unordered_map<std::string, size_t> perAddress;
    // Handshake and room-request rates of each browser address (forgotten wholesale when too many).
    std::unordered_map<std::string, RateLimiter> handshakeRates, claimRates;
    // Finds or makes the limiter of an address. The rate and burst apply only when it is made; a
    // later call with other values changes nothing. The byte bounds are set out of reach, since
    // callers take 0 bytes. Clearing gives all addresses a full burst again, the price of a
    // bounded map.
    RateLimiter& rateOf(std::unordered_map<std::string, RateLimiter>& rates, const std::string& address,
                        double perSecond, double burst) {
        if (rates.size() >= kWebSocketTrackedAddresses) rates.clear();
        return rates.try_emplace(address, perSecond, burst, 1e12, 1e12).first->second;
    }
    std::unordered_map<uint32_t, std::shared_ptr<Session>> sessions;
    // Where a ticket really leads, kept here while the browser is given this front's own address,
    // and when it was handed out, for its expiry.
    struct Ticket {
        Endpoint roomHost;
        Clock::time_point at;
    };
    std::unordered_map<std::string, Ticket> tickets;
    Clock::time_point lastCheck = Clock::now();
};

// Lives while an asio operation holds it; everything runs on the front's thread.
struct WebSocketFront::Impl::Session : std::enable_shared_from_this<Session> {
    // No operation starts here: shared_from_this() works only once a shared_ptr owns the session,
    // so accept() calls start() afterwards.
    Session(Impl& impl, uint32_t id, tcp::socket socket, std::string address)
        : impl(impl), id(id), address(std::move(address)), ws(std::move(socket)) {}
    // The entry goes when it reaches zero, so the map holds only addresses with live sessions.
    ~Session() {
        if (impl.tearingDown) return;
        auto it = impl.perAddress.find(address);
        if (it != impl.perAddress.end() && --it->second == 0) impl.perAddress.erase(it);
    }

    void start();
    void onRequest(beast::error_code ec);
    void refuse(http::status status);
    void read();
    void onMessage();
    void connectEnet(const Endpoint& to);
    void toEnet(const uint8_t* data, size_t size, bool reliable);
    void fromEnet(const uint8_t* data, size_t size, bool reliable);
    void queue(std::shared_ptr<std::string> frame);
    void write();
    void drop(const char* why);
    void close();
    // The relay's side has closed: what is queued goes, then a closing handshake.
    void closeAfterWrites();

    const WebSocketFrontOptions& options() const { return impl.options; }
    Impl& impl;
    uint32_t id;
    std::string address;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    http::request_parser<http::empty_body> parser;
    std::string publicHost; // this front as the browser named it, for hand-offs
    uint16_t publicPort = 0;
    // `open` means the upgrade is done, `closing` that the relay's side has ended and queued
    // frames are still going out, and `closed` that handlers must return without acting.
    bool open = false, closed = false, closing = false;
    ENetPeer* peer = nullptr;
    // Until `peerUp`, messages wait in `early`. `peerIsFront` is set by a first hello and turns on
    // the room-request limit and the rewriting of hand-offs.
    bool peerUp = false, peerIsFront = false;
    std::deque<std::pair<std::vector<uint8_t>, bool>> early;
    // The first frame is the one being written and must stay until that write ends, as asio only
    // refers to its bytes.
    std::deque<std::shared_ptr<std::string>> out;
    // Bytes in `out`, the frame being written included and `held` not.
    size_t unsent = 0;
    bool writing = false;
    std::shared_ptr<std::string> held; // the newest unreliable message waiting for room
    // `sentAt` is when the last write began; `closingAt` has a meaning only while `closing` is
    // set.
    Clock::time_point heardAt = Clock::now(), sentAt = Clock::now(), closingAt;
    RateLimiter limit{kWebSocketPacketsPerSecond, kWebSocketBurstPackets, kWebSocketBytesPerSecond,
                      kWebSocketBurstBytes};
};

void WebSocketFront::Impl::Session::start() {
    // Each pending handler holds such a pointer, so the session outlives the operations it has
    // started.
    auto self = shared_from_this();
    // A small kernel buffer: what a client does not read is held (and bounded) here instead.
    beast::error_code ignored;
    beast::get_lowest_layer(ws).socket().set_option(asio::socket_base::send_buffer_size(kWebSocketSocketBufferBytes),
                                                    ignored);
    // Small messages go out at once instead of waiting to be joined with later ones.
    beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), ignored);
    // A client that connects and sends its request slowly, or not at all, ends here with a
    // timeout. onRequest() lifts this deadline when the WebSocket's own takes over.
    beast::get_lowest_layer(ws).expires_after(kHandshakeTime);
    parser.header_limit(kWebSocketHeaderBytes);
    http::async_read(beast::get_lowest_layer(ws), buffer, parser,
                     [self](beast::error_code ec, size_t) { self->onRequest(ec); });
}

// Answers in plain HTTP and closes once the answer has gone or failed. It is called before the
// upgrade, so the deadline from start() still covers the write. The response is shared because it
// must outlive the asynchronous write.
void WebSocketFront::Impl::Session::refuse(http::status status) {
    auto self = shared_from_this();
    auto res = std::make_shared<http::response<http::string_body>>(status, 11);
    res->set(http::field::connection, "close");
    res->prepare_payload();
    http::async_write(beast::get_lowest_layer(ws), *res, [self, res](beast::error_code, size_t) {
        beast::error_code ignored;
        beast::get_lowest_layer(self->ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
        self->close();
    });
}

void WebSocketFront::Impl::Session::onRequest(beast::error_code ec) {
    if (closed) return;
    if (ec) {
        drop("handshake");
        return;
    }
    const auto& req = parser.get();
    if (!websocket::is_upgrade(req)) {
        refuse(http::status::bad_request);
        return;
    }
    // A request without an Origin header goes on, as programs other than browsers need not send
    // one. When present it must equal an allowed entry character by character, so with an empty
    // list each request that carries an origin is refused.
    const auto origin = req.find(http::field::origin);
    if (origin != req.end()) {
        const std::string o(origin->value());
        bool allowed = false;
        for (const auto& a : impl.options.allowedOrigins) allowed = allowed || a == o;
        if (!allowed) {
            RelayLog::debug("websocket: origin refused: " + o + " from " + address);
            refuse(http::status::forbidden);
            return;
        }
    }
    // Kept for fromEnet(), which names this address in hand-offs. A missing Host header reads as
    // empty text and is refused.
    if (!parseHostHeader(std::string(req[http::field::host]), publicHost, publicPort)) {
        refuse(http::status::bad_request);
        return;
    }
    // The stream's own timer has to be off before the WebSocket layer's timeouts are used, or the
    // old deadline would cut the connection later.
    beast::get_lowest_layer(ws).expires_never();
    websocket::stream_base::timeout t;
    // Covers the closing handshake as well, so the close in closeAfterWrites() cannot hang on a
    // silent client.
    t.handshake_timeout = kHandshakeTime;
    t.idle_timeout = websocket::stream_base::none(); // silence is checked on the keep-alives
    t.keep_alive_pings = false;
    ws.set_option(t);
    // A larger message ends the read with message_too_big, which read() counts as malformed.
    ws.read_message_max(kWebSocketFrameBytes);
    ws.binary(true);
    auto self = shared_from_this();
    // `req` lives in the session's parser, which `self` keeps alive until the handler has run.
    ws.async_accept(req, [self](beast::error_code ec) {
        if (self->closed) return;
        if (ec) {
            self->drop("handshake");
            return;
        }
        self->open = true;
        self->heardAt = Clock::now();
        self->read();
    });
}

// One read at a time: the next starts after onMessage() has handled the last. It goes on while
// `closing`, when messages are discarded, and stops once `closed`.
void WebSocketFront::Impl::Session::read() {
    auto self = shared_from_this();
    ws.async_read(buffer, [self](beast::error_code ec, size_t) {
        if (self->closed) return;
        if (ec) {
            // A close frame, a reset, or a frame over the size limit.
            if (ec == websocket::error::message_too_big) ++self->impl.stats.malformed;
            // A proper close by the browser gets the reason "closed", which drop() neither counts
            // nor logs.
            self->drop(ec == websocket::error::closed ? "closed" : "read");
            return;
        }
        self->onMessage();
        if (!self->closed) self->read();
    });
}

// Takes one whole message: checks it, opens the ENet side on the first one, then passes it on. The
// checks go from cheap to costly, and after each drop() it returns at once.
void WebSocketFront::Impl::Session::onMessage() {
    // Set before any check, so an empty keep-alive also counts as a sign of life.
    heardAt = Clock::now();
    // The ENet peer is already gone, so there is nowhere to send this.
    if (closing) {
        buffer.consume(buffer.size());
        return;
    }
    const auto* data = static_cast<const uint8_t*>(buffer.data().data());
    const size_t size = buffer.size();
    // Empties the buffer on every way out. Left in, these bytes would be joined to the front of
    // the next message.
    struct Consume {
        beast::flat_buffer& b;
        ~Consume() { b.consume(b.size()); }
    } consume{buffer};
    if (!ws.got_binary()) {
        ++impl.stats.malformed;
        drop("text frame");
        return;
    }
    // Before the limiter, so keep-alives use up none of the client's allowance.
    if (size == 0) return; // keep-alive
    if (!limit.take(nowMs(), static_cast<double>(size))) {
        ++impl.stats.limited;
        drop("flood");
        return;
    }
    // A leading 0 marks an unreliable message and is stripped; anything else is a reliable message
    // whose first byte belongs to it. So 0, 7, 9 sends 7, 9 unreliably, while 7, 9 goes out whole
    // and reliably. This holds only as long as no message itself starts with 0.
    const bool reliable = data[0] != 0;
    const uint8_t* message = reliable ? data : data + 1;
    const size_t length = reliable ? size : size - 1;
    // The marker alone, with nothing behind it.
    if (length == 0) {
        ++impl.stats.malformed;
        drop("malformed");
        return;
    }
    // Room requests are limited here by browser address, because to the relay's front the browsers
    // all share this process's address. The burst keeps its default proportion to the rate:
    // doubling claimsPerSecond doubles both. A request over the limit gets an error and the
    // connection goes on.
    if (peerIsFront && options().claimsPerSecond > 0) {
        net::Message m;
        const double cs = options().claimsPerSecond;
        if (net::decodeClientPacket(message, length, m) && m.op == net::Op::JoinRandomOrCreate &&
            !impl.rateOf(impl.claimRates, address, cs, cs * kClaimBurstPerAddress / kClaimsPerAddressPerSecond)
                 .take(nowMs(), 0)) {
            ++impl.stats.limited;
            const auto e = net::encodeError(net::Op::JoinRandomOrCreate, net::kErrBadRequest, "too many room requests");
            fromEnet(e.data(), e.size(), true);
            return;
        }
    }
    if (!peer) {
        // The first message says where the connection goes: a hello to the front, a room join
        // to the room host its ticket was handed out for.
        net::Message m;
        if (!net::decodeClientPacket(message, length, m)) {
            ++impl.stats.malformed;
            drop("malformed");
            return;
        }
        if (m.op == net::Op::Hello) {
            peerIsFront = true;
            connectEnet(impl.options.front);
        } else if (m.op == net::Op::RoomJoin) {
            // The browser names a ticket, not an address, so it can reach only room hosts that
            // were handed out through this front. Using the ticket does not remove it; it goes by
            // age in checkSessions(). With an unknown one the session stays open and may try
            // again.
            const auto t = impl.tickets.find(m.ticket);
            if (t == impl.tickets.end()) {
                const auto e = net::encodeError(net::Op::RoomJoin, net::kErrTicket, "no such place");
                fromEnet(e.data(), e.size(), true);
                return;
            }
            connectEnet(t->second.roomHost);
        } else {
            ++impl.stats.limited;
            drop("out of order");
            return;
        }
        // connectEnet() may have dropped the session, leaving no peer to send to.
        if (closed) return;
    }
    // A first message cannot go yet, so toEnet() puts it in `early` until ENet reports the
    // connection.
    toEnet(message, length, reliable);
}

// Starts the connection; its outcome arrives in onEnetEvent(). The host must be a numeric address,
// so no name lookup can block the thread. ENet gives no peer when all its slots are taken.
void WebSocketFront::Impl::Session::connectEnet(const Endpoint& to) {
    ENetAddress a;
    a.port = to.port;
    if (enet_address_set_host_ip(&a, to.host.c_str()) != 0 ||
        !(peer = enet_host_connect(impl.enet, &a, net::kChannelCount, 0))) {
        drop("no room for the connection");
        return;
    }
    // The id rather than a pointer: an event may arrive after the session has gone, and looking up
    // an id then simply finds nothing.
    peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
    impl.requestService();
}

// Both paths copy the bytes, since they lie in the read buffer that onMessage() is about to empty.
// The number of early messages is bounded, so a client cannot pile them up while ENet is
// connecting.
void WebSocketFront::Impl::Session::toEnet(const uint8_t* data, size_t size, bool reliable) {
    if (!peerUp) {
        if (early.size() >= kWebSocketEarlyMessages) {
            ++impl.stats.limited;
            drop("flood");
            return;
        }
        early.emplace_back(std::vector<uint8_t>(data, data + size), reliable);
        return;
    }
    RelayPeer::send(peer, std::vector<uint8_t>(data, data + size), reliable);
    impl.requestService();
}

// Sends one message to the browser. Size 0 sends an empty frame, the keep-alive. onMessage() also
// uses it for its own errors, so they look like the relay's.
void WebSocketFront::Impl::Session::fromEnet(const uint8_t* data, size_t size, bool reliable) {
    if (!open || closed) return;
    if (size == 0) {
        queue(std::make_shared<std::string>());
        return;
    }
    auto frame = std::make_shared<std::string>(reinterpret_cast<const char*>(data), size);
    // Only the front's messages are decoded. A room host's go through untouched, so nothing
    // players send each other can pass for a hand-off.
    if (peerIsFront) {
        net::Message m;
        if (net::decodeServerPacket(data, size, m) && m.op == net::Op::Handoff) {
            // The browser cannot reach an ENet port: it comes back here with the ticket.
            if (impl.tickets.size() >= kWebSocketMaxTickets) impl.tickets.clear();
            // The room host's real address stays here under the ticket, and the browser gets the
            // name and port it reached this front by. Its next connection brings the ticket back
            // to onMessage().
            impl.tickets[m.ticket] = Ticket{Endpoint{m.host, m.port}, Clock::now()};
            const auto h = net::encodeHandoff(publicHost, publicPort, m.ticket);
            frame = std::make_shared<std::string>(h.begin(), h.end());
        }
    }
    // Once one message is held, later unreliable ones replace it even if there is room again; sent
    // directly, they would overtake it. Reliable messages do not pass through here and are queued
    // whatever the backlog, up to the limit in queue().
    if (!reliable && (unsent > kWebSocketBackedUpBytes || held)) {
        held = frame; // the older one is dropped, as on a congested unreliable lane
        return;
    }
    queue(frame);
}

void WebSocketFront::Impl::Session::queue(std::shared_ptr<std::string> frame) {
    // Added before the test, so the frame that would cross the limit is the one that ends the
    // connection.
    unsent += frame->size();
    if (unsent > kWebSocketUnreadBytes) {
        drop("not reading");
        return;
    }
    out.push_back(std::move(frame));
    write();
}

// Beast allows one write at a time per stream. `writing` enforces that, and each completed write
// starts the next.
void WebSocketFront::Impl::Session::write() {
    if (writing || out.empty() || closed) return;
    writing = true;
    sentAt = Clock::now();
    auto self = shared_from_this();
    ws.async_write(asio::buffer(*out.front()), [self](beast::error_code ec, size_t) {
        self->writing = false;
        if (self->closed) return;
        if (ec) {
            self->drop("write");
            return;
        }
        // Subtracted before the frame is removed, while its size can still be read.
        self->unsent -= self->out.front()->size();
        self->out.pop_front();
        // The last frame before the end has gone, so the closing handshake may start.
        if (self->out.empty() && self->closing) {
            self->closeAfterWrites();
            return;
        }
        // The held message goes out only once the queue is empty, behind everything that was
        // waiting. write() below sends it.
        if (self->out.empty() && self->held && self->unsent <= kWebSocketBackedUpBytes) {
            auto h = std::move(self->held);
            self->held.reset();
            self->unsent += h->size();
            self->out.push_back(std::move(h));
        }
        self->write();
    });
}

// Ends the session for a reason that is counted and logged. It does not wait for queued frames;
// closeAfterWrites() does that.
void WebSocketFront::Impl::Session::drop(const char* why) {
    if (closed) return;
    if (std::string(why) != "closed") {
        impl.stats.countDrop(why);
        RelayLog::debug(std::string("websocket: dropped ") + address + ": " + why);
    }
    close();
}

void WebSocketFront::Impl::Session::close() {
    if (closed) return;
    // Set first, so that the handlers cancelled by closing the socket return without acting, and a
    // second call does nothing.
    closed = true;
    if (peer) {
        // Cleared so that later events of this ENet peer find no session.
        peer->data = nullptr;
        // A connected peer is told that it ends. One still connecting is just reset, which frees
        // its slot at once and sends nothing.
        if (peerUp) enet_peer_disconnect(peer, 0);
        else enet_peer_reset(peer);
        peer = nullptr;
        if (!impl.tearingDown) impl.requestService();
    }
    beast::error_code ignored;
    beast::get_lowest_layer(ws).socket().close(ignored); // ends every pending operation
    impl.forget(*this);
}

// Called when the relay has ended its side, so `peer` is already null and only the browser's
// remains. With frames left it starts a write, whose completion comes back here.
void WebSocketFront::Impl::Session::closeAfterWrites() {
    if (closed) return;
    if (!out.empty()) {
        write();
        return;
    }
    // Set before the closing handshake, so the pending read and the periodic checks leave the
    // session alone while `self` keeps it alive.
    closed = true;
    auto self = shared_from_this();
    impl.forget(*this);
    ws.async_close(websocket::close_code::normal, [self](beast::error_code) {
        beast::error_code ignored;
        beast::get_lowest_layer(self->ws).socket().close(ignored);
    });
}

void WebSocketFront::Impl::forget(Session& s) {
    // The map's hold goes; pending handlers keep the session until they have run.
    auto it = sessions.find(s.id);
    if (it != sessions.end()) {
        auto keep = it->second;
        sessions.erase(it);
        // The empty handler keeps one reference until the current one has returned. Without it the
        // session could be destroyed inside its own method, or while onEnetEvent() still uses its
        // plain pointer.
        asio::post(io, [keep] {});
    }
}

// Takes one connection, then waits for the next, after an error too. Once `running` is false the
// chain ends.
void WebSocketFront::Impl::accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (!running) return;
        if (!ec) {
            beast::error_code e;
            const auto remote = socket.remote_endpoint(e);
            // "?" stands in when the client has already gone and its address cannot be read; such
            // connections share one count.
            const std::string address = e ? std::string("?") : remote.address().to_string();
            // Creates an entry of 0 for a new address; the refusal below removes it again, so
            // refused clients leave nothing behind.
            size_t& count = perAddress[address];
            const double hs = options.handshakesPerSecond;
            // Evaluated before the other limits, so an attempt refused for another reason still
            // uses up the rate. A rate of 0 or less turns the limit off.
            const bool overRate = hs > 0 && !rateOf(handshakeRates, address, hs,
                                                    hs * kHandshakeBurstPerAddress / kHandshakesPerAddressPerSecond)
                                                 .take(nowMs(), 0);
            if (sessions.size() >= options.maxClients || count >= kWebSocketConnectionsPerAddress || overRate) {
                if (count == 0) perAddress.erase(address);
                ++stats.limited;
                socket.close(e);
            } else {
                // Matched by the decrement in ~Session().
                ++count;
                const uint32_t id = nextId++;
                auto s = std::make_shared<Session>(*this, id, std::move(socket), address);
                sessions[id] = s;
                s->start();
            }
        }
        accept();
    });
}

void WebSocketFront::Impl::onEnetEvent(ENetEvent& ev) {
    const uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ev.peer->data));
    const auto it = id ? sessions.find(id) : sessions.end();
    // The id alone is not enough: the session must still regard this very peer as its own, as ENet
    // hands its slots out again.
    Session* s = it == sessions.end() || it->second->peer != ev.peer ? nullptr : it->second.get();
    switch (ev.type) {
    case ENET_EVENT_TYPE_CONNECT:
        // Its browser left while the connection was being made.
        if (!s) {
            enet_peer_disconnect(ev.peer, 0);
            break;
        }
        enet_peer_ping_interval(ev.peer, net::kPingIntervalMs);
        // 0 keeps ENet's default retry limit. With equal minimum and maximum, a relay that stops
        // answering is given up after kSilenceLimitMs.
        enet_peer_timeout(ev.peer, 0, net::kSilenceLimitMs, net::kSilenceLimitMs);
        // Set before the loop, else toEnet() would put each message back into `early` and the loop
        // would not end.
        s->peerUp = true;
        while (!s->early.empty() && !s->closed) {
            auto [bytes, reliable] = std::move(s->early.front());
            s->early.pop_front();
            s->toEnet(bytes.data(), bytes.size(), reliable);
        }
        break;
    case ENET_EVENT_TYPE_RECEIVE:
        if (s) s->fromEnet(ev.packet->data, ev.packet->dataLength, ev.channelID == net::kReliableChannel);
        // A received packet belongs to the receiver, so it is freed even when no session wants it.
        // fromEnet() has made its copy by then.
        enet_packet_destroy(ev.packet);
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        if (s) {
            // The relay closed its side (a leave, a drop): the browser's connection ends with it,
            // once what was sent before has gone.
            s->peer = nullptr;
            s->peerUp = false;
            if (s->open) {
                s->closing = true;
                s->closingAt = Clock::now();
                // An unreliable message is not worth delaying the end for.
                s->held.reset();
                // When a write is running, its completion makes this call instead.
                if (!s->writing) s->closeAfterWrites();
            } else {
                s->close();
            }
        }
        // The slot may serve another session next, which must not inherit this id.
        ev.peer->data = nullptr;
        break;
    default: break;
    }
}

// Runs from tick(), but does its work at most once in 50 ms however short the tick is.
void WebSocketFront::Impl::checkSessions() {
    const auto now = Clock::now();
    if (now - lastCheck < std::chrono::milliseconds(50)) return;
    lastCheck = now;
    // A copy, because drop() and close() erase from `sessions` and would break a loop over it.
    std::vector<std::shared_ptr<Session>> all;
    for (auto& [id, s] : sessions) all.push_back(s);
    for (auto& s : all) {
        // Sessions not yet open are bounded by the handshake timeouts.
        if (s->closed || !s->open) continue;
        if (s->closing) {
            // Its last messages found no reader.
            if (now - s->closingAt > kHandshakeTime) s->close();
            continue;
        }
        // A browser with nothing to say must still send empty frames to stay connected.
        if (now - s->heardAt > std::chrono::milliseconds(kWebSocketSilenceMs)) {
            s->drop("silence");
            continue;
        }
        // An empty frame when no write has begun for one ping interval. Unlike a WebSocket ping,
        // it reaches the page's script. While a write is under way none is added.
        if (!s->writing && now - s->sentAt >= std::chrono::milliseconds(net::kPingIntervalMs))
            s->fromEnet(nullptr, 0, true);
    }
    for (auto it = tickets.begin(); it != tickets.end();)
        it = now - it->second.at > kTicketLife ? tickets.erase(it) : std::next(it);
}

// Never blocks, as the wait is 0.
void WebSocketFront::Impl::serviceEnet() {
    // One service call sends what is queued and reads what came; the events it read are then
    // taken without another walk over the peer slots.
    ENetEvent ev;
    if (enet_host_service(enet, &ev, 0) <= 0) return;
    // At most 1024 events a turn, the first included, so a burst from the relay cannot hold up the
    // browsers. What is left stays in ENet's queue for the next call.
    int budget = 1024;
    do onEnetEvent(ev);
    while (--budget > 0 && enet_host_check_events(enet, &ev) > 0);
}

void WebSocketFront::Impl::serviceNow() {
    // Cleared before the work, so that events handled below can ask for another turn.
    servicePending = false;
    // `enetReady` is null outside run(), when there is no descriptor to wait on.
    if (!running || !enetReady) return;
    serviceEnet();
    // The reactor reports ENet's socket by its edges: what is still unread must be served before
    // waiting again, else it would wait for the next datagram.
    pollfd p{enet->socket, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) {
        requestService();
    } else if (!enetWaiting) {
        // Turns are also requested by the timer and by sessions, so a wait may already be pending;
        // a second is not added.
        enetWaiting = true;
        enetReady->async_wait(asio::posix::descriptor_base::wait_read, [this](beast::error_code ec) {
            enetWaiting = false;
            if (!ec) requestService();
        });
    }
}

// Many calls before the posted turn make one turn: ten messages read in one round go to ENet
// together. Once `running` is false it does nothing, so run() flushes ENet itself at the end.
void WebSocketFront::Impl::requestService() {
    if (servicePending || !running) return;
    servicePending = true;
    // After the handlers that are ready now, so that what they queue for ENet goes in one turn.
    asio::post(io, [this] { serviceNow(); });
}

void WebSocketFront::Impl::tick() {
    // Re-armed by its own handler, so one timer is pending at a time and the chain ends with
    // `running`.
    ticker.expires_after(std::chrono::milliseconds(kWebSocketTickMs));
    ticker.async_wait([this](beast::error_code ec) {
        if (ec || !running) return;
        // ENet's own timing (resends, pings, time-outs) and the sessions' silence checks.
        requestService();
        checkSessions();
        tick();
    });
}

void WebSocketFront::Impl::run() {
    // One reactor waits on the browsers' sockets and ENet's together, so a message from either
    // side is carried on as soon as it arrives. The descriptor is ENet's: released, not closed.
    asio::posix::stream_descriptor ready(io, enet->socket);
    enetReady = &ready;
    accept();
    // Registers the first wait on ENet's socket; before this, nothing would report its traffic.
    serviceNow();
    tick();
    while (running) io.run_for(std::chrono::milliseconds(kWebSocketTickMs * 4));
    ticker.cancel();
    // Without the release, the descriptor's destructor would close a socket that the flush below
    // and enet_host_destroy() still use.
    ready.release();
    enetReady = nullptr;
    // A context that has stopped runs nothing until it is restarted, and the poll() at the end
    // still has handlers to run.
    io.restart();
    std::vector<std::shared_ptr<Session>> all;
    for (auto& [id, s] : sessions) all.push_back(s);
    for (auto& s : all) s->close();
    // Sends the disconnects that the close() calls have just queued.
    enet_host_flush(enet);
    beast::error_code ignored;
    acceptor.close(ignored);
    // Runs the cancelled handlers without waiting, so that they let go of their sessions.
    io.poll();
}

WebSocketFront::WebSocketFront(WebSocketFrontOptions options, RelayStats& stats)
    : impl_(std::make_unique<Impl>(std::move(options), stats)) {}

// The thread must have ended before its ENet host is destroyed.
WebSocketFront::~WebSocketFront() {
    stop();
    if (impl_->enet) enet_host_destroy(impl_->enet);
}

// Opens the TCP listener and then the ENet side. It must succeed before start(), as run() uses the
// ENet host at once. On false, `error` says which part failed.
bool WebSocketFront::open(std::string& error) {
    Impl& i = *impl_;
    beast::error_code ec;
    // Accepts only a numeric address. Each later step is skipped once `ec` is set, so the message
    // reports the first failure.
    const auto address = asio::ip::make_address(i.options.host, ec);
    if (!ec) {
        const tcp::endpoint at(address, i.options.port);
        i.acceptor.open(at.protocol(), ec);
        // Lets a restarted relay bind its port while connections of the previous run are still
        // timing out.
        if (!ec) i.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) i.acceptor.bind(at, ec);
        if (!ec) i.acceptor.listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        error = "cannot listen for WebSocket clients on " + i.options.host + ":" + std::to_string(i.options.port) +
                ": " + ec.message();
        return false;
    }
    // Read back because a configured port of 0 lets the system choose.
    i.port = i.acceptor.local_endpoint().port();
    // Bound, so that the ENet ports can tell this front's connections by their source.
    ENetAddress from;
    // Any free port on the address the front is reached at; the number chosen is read back below.
    from.port = 0;
    if (enet_address_set_host_ip(&from, i.options.front.host.c_str()) != 0) {
        error = "the WebSocket front cannot reach the relay's front at " + i.options.front.host;
        return false;
    }
    // One peer for each browser. ENet cannot create a host with more than 4095, so a larger
    // maxClients is cut to that here, and browsers past it get no peer in connectEnet().
    i.enet = enet_host_create(&from, std::min<size_t>(i.options.maxClients, 4095), net::kChannelCount, 0, 0);
    if (!i.enet) {
        error = "cannot open the WebSocket front's ENet side";
        return false;
    }
    // Bounds what ENet will put together for one incoming packet.
    i.enet->maximumPacketSize = 4 * net::kMaxPacketBytes;
    if (enet_socket_get_address(i.enet->socket, &from) != 0) {
        error = "the WebSocket front's ENet side has no address";
        return false;
    }
    i.enetSource = from;
    return true;
}

// A plain write to what the front's thread reads when a hello arrives, so it belongs before
// start().
void WebSocketFront::setFrontPort(uint16_t port) { impl_->options.front.port = port; }
uint32_t WebSocketFront::enetHost() const { return impl_->enetSource.host; }
uint16_t WebSocketFront::enetPort() const { return impl_->enetSource.port; }

void WebSocketFront::start() {
    // A second start() finds the flag set and leaves the running thread alone.
    if (impl_->running.exchange(true)) return;
    impl_->thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "pindol-ws"); // so that top -H (and the bench) can tell it
        impl_->run();
    });
}

// The thread notices within one run_for() of at most four ticks, then closes its sessions before
// join() returns. Calling it again does nothing.
void WebSocketFront::stop() {
    impl_->running = false;
    if (impl_->thread.joinable()) impl_->thread.join();
}

uint16_t WebSocketFront::port() const { return impl_->port; }

} // namespace relay
