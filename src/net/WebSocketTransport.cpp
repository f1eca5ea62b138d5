// The kit client's transport in the browser, through emscripten's WebSocket API.
#ifdef __EMSCRIPTEN__

#include "WebSocketTransport.h"

#include <emscripten/emscripten.h>
#include <emscripten/websocket.h>

#include "Limits.h"

namespace net {

namespace {

// More than this waiting in the browser's send buffer is a backed-up socket: a few frames of
// state at the game's rate, so an unreliable message is never older than that when it goes.
constexpr size_t kBackedUpBytes = 8 * 1024;

} // namespace

std::unique_ptr<Transport> Transport::createDefault() { return std::make_unique<WebSocketTransport>(); }

WebSocketTransport::~WebSocketTransport() {
    while (!links_.empty()) reset(links_.begin()->first);
}

WebSocketTransport::Link* WebSocketTransport::find(LinkId link) {
    const auto it = links_.find(link);
    return it == links_.end() ? nullptr : &it->second;
}

const WebSocketTransport::Link* WebSocketTransport::find(LinkId link) const {
    const auto it = links_.find(link);
    return it == links_.end() ? nullptr : &it->second;
}

LinkId WebSocketTransport::linkOfSocket(int socket) const {
    for (const auto& [id, l] : links_)
        if (l.socket == socket) return id;
    return 0;
}

LinkId WebSocketTransport::connect(const std::string& host, uint16_t port) {
    if (!emscripten_websocket_is_supported() || host.empty()) return 0;
    // A numeric IPv6 address would need brackets; the game's relay setting never holds one.
    // A page served over https may only open wss:// sockets: the relay is then behind a proxy
    // that speaks TLS.
    static const bool secure = emscripten_run_script_int("location.protocol == \"https:\" ? 1 : 0") != 0;
    const std::string url = (secure ? "wss://" : "ws://") + host + ":" + std::to_string(port) + "/";
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = url.c_str();
    attributes.protocols = nullptr;
    attributes.createOnMainThread = EM_TRUE;
    const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
    if (socket <= 0) return 0;
    const LinkId link = nextLink_++;
    Link& l = links_[link];
    l.socket = socket;
    l.heardAt = l.sentAt = emscripten_get_now();
    emscripten_websocket_set_onopen_callback(
        socket, this,
        [](int type, const EmscriptenWebSocketOpenEvent* e, void* self) -> EM_BOOL { return onOpen(type, e, self); });
    emscripten_websocket_set_onmessage_callback(socket, this,
                                                [](int type, const EmscriptenWebSocketMessageEvent* e,
                                                   void* self) -> EM_BOOL { return onMessage(type, e, self); });
    emscripten_websocket_set_onclose_callback(
        socket, this,
        [](int type, const EmscriptenWebSocketCloseEvent* e, void* self) -> EM_BOOL { return onClose(type, e, self); });
    // An error is always followed by a close, which is where the link ends.
    return link;
}

int WebSocketTransport::onOpen(int, const void* e, void* self) {
    auto* t = static_cast<WebSocketTransport*>(self);
    const auto* event = static_cast<const EmscriptenWebSocketOpenEvent*>(e);
    const LinkId link = t->linkOfSocket(event->socket);
    if (Link* l = t->find(link)) {
        l->open = true;
        l->heardAt = emscripten_get_now();
        t->events_.push_back(Queued{TransportEvent::Type::Connected, link, {}});
    }
    return EM_TRUE;
}

int WebSocketTransport::onMessage(int, const void* e, void* self) {
    auto* t = static_cast<WebSocketTransport*>(self);
    const auto* event = static_cast<const EmscriptenWebSocketMessageEvent*>(e);
    const LinkId link = t->linkOfSocket(event->socket);
    Link* l = t->find(link);
    if (!l) return EM_TRUE;
    l->heardAt = emscripten_get_now();
    // Text frames are not ours; an empty frame only says the peer is there.
    if (event->isText || event->numBytes == 0) return EM_TRUE;
    t->events_.push_back(
        Queued{TransportEvent::Type::Received, link, std::vector<uint8_t>(event->data, event->data + event->numBytes)});
    return EM_TRUE;
}

int WebSocketTransport::onClose(int, const void* e, void* self) {
    auto* t = static_cast<WebSocketTransport*>(self);
    const auto* event = static_cast<const EmscriptenWebSocketCloseEvent*>(e);
    const LinkId link = t->linkOfSocket(event->socket);
    if (!link) return EM_TRUE;
    t->drop(link);
    t->events_.push_back(Queued{TransportEvent::Type::Closed, link, {}});
    return EM_TRUE;
}

void WebSocketTransport::drop(LinkId link) {
    Link* l = find(link);
    if (!l) return;
    emscripten_websocket_delete(l->socket); // takes its callbacks away with it
    links_.erase(link);
}

bool WebSocketTransport::backedUp(const Link& l) const {
    unsigned long long buffered = 0;
    if (emscripten_websocket_get_buffered_amount(l.socket, &buffered) != EMSCRIPTEN_RESULT_SUCCESS) return true;
    return buffered > kBackedUpBytes;
}

void WebSocketTransport::sendNow(Link& l, const uint8_t* data, size_t size) {
    static uint8_t none = 0;
    emscripten_websocket_send_binary(l.socket, size ? const_cast<uint8_t*>(data) : &none, static_cast<uint32_t>(size));
    l.sentAt = emscripten_get_now();
}

void WebSocketTransport::send(LinkId link, const uint8_t* data, size_t size, bool reliable) {
    Link* l = find(link);
    if (!l || !l->open || l->closing || size == 0) return;
    if (reliable) {
        sendNow(*l, data, size);
        return;
    }
    // The unreliable lane's frames start with a zero byte, which no wire message does.
    l->held.assign(1, 0);
    l->held.insert(l->held.end(), data, data + size);
    l->holding = true;
    if (!backedUp(*l)) {
        l->holding = false;
        sendNow(*l, l->held.data(), l->held.size());
    }
}

void WebSocketTransport::close(LinkId link) {
    Link* l = find(link);
    if (!l || l->closing) return;
    l->closing = true;
    l->holding = false;
    // The browser sends what is buffered before the closing handshake; onClose ends the link.
    emscripten_websocket_close(l->socket, 1000, "");
}

void WebSocketTransport::reset(LinkId link) {
    Link* l = find(link);
    if (!l) return;
    emscripten_websocket_close(l->socket, 1000, "");
    drop(link);
    for (auto it = events_.begin(); it != events_.end();) it = it->link == link ? events_.erase(it) : std::next(it);
}

bool WebSocketTransport::isOpen(LinkId link) const { return find(link) != nullptr; }

uint32_t WebSocketTransport::silentMs(LinkId link) const {
    const Link* l = find(link);
    if (!l) return 0;
    const double silent = emscripten_get_now() - l->heardAt;
    return silent > 0 ? static_cast<uint32_t>(silent) : 0;
}

void WebSocketTransport::flush() {
    const double now = emscripten_get_now();
    for (auto& [id, l] : links_) {
        if (!l.open || l.closing) continue;
        if (l.holding && !backedUp(l)) {
            l.holding = false;
            sendNow(l, l.held.data(), l.held.size());
        }
        if (now - l.sentAt >= kPingIntervalMs) sendNow(l, nullptr, 0);
    }
}

bool WebSocketTransport::poll(TransportEvent& event) {
    flush();
    if (events_.empty()) return false;
    Queued q = std::move(events_.front());
    events_.pop_front();
    current_ = std::move(q.data);
    event = TransportEvent();
    event.type = q.type;
    event.link = q.link;
    event.data = current_.data();
    event.size = current_.size();
    return true;
}

} // namespace net

#endif
