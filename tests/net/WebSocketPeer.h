// Test helper: a browser's side of the relay's WebSocket front, spoken by hand over Boost.Beast.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "Protocol.h"

namespace nettest {

// One WebSocket connection, pumped by the test: it sends keep-alives while pumped, as the page
// does, and keeps every message that arrives. `from` picks the loopback source address, so that
// attackers and players can be told apart by the relay's per-address limits.
class WsLink {
public:
    // `receiveBuffer` bytes of kernel buffer (0: the system's), small for a client that will not read.
    bool connect(uint16_t port, const std::string& origin = "", const std::string& from = "127.0.0.1",
                 int receiveBuffer = 0) {
        namespace beast = boost::beast;
        using tcp = boost::asio::ip::tcp;
        boost::system::error_code ec;
        // An IPv6 source dials the front on ::1, an IPv4 one on 127.0.0.1.
        const auto source = boost::asio::ip::make_address(from, ec);
        if (ec) return false;
        const bool v6 = source.is_v6();
        tcp::socket& s = beast::get_lowest_layer(ws_).socket();
        s.open(v6 ? tcp::v6() : tcp::v4(), ec);
        if (!ec && receiveBuffer) s.set_option(boost::asio::socket_base::receive_buffer_size(receiveBuffer), ec);
        if (!ec) s.bind(tcp::endpoint(source, 0), ec);
        if (!ec) s.connect(tcp::endpoint(boost::asio::ip::make_address(v6 ? "::1" : "127.0.0.1"), port), ec);
        if (ec) return false;
        beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(3));
        ws_.set_option(beast::websocket::stream_base::decorator([origin](beast::websocket::request_type& req) {
            if (!origin.empty()) req.set(beast::http::field::origin, origin);
        }));
        bool done = false;
        ws_.async_handshake((v6 ? "[::1]:" : "127.0.0.1:") + std::to_string(port), "/",
                            [&](boost::system::error_code e) {
                                ec = e;
                                done = true;
                            });
        io_.restart();
        while (!done && io_.run_one_for(std::chrono::seconds(3))) {}
        if (!done || ec) return false;
        beast::get_lowest_layer(ws_).expires_never();
        ws_.binary(true);
        open_ = true;
        read();
        return true;
    }

    // A wire message; unreliable ones go after a zero byte.
    void send(const std::vector<uint8_t>& message, bool reliable = true) {
        std::vector<uint8_t> frame;
        if (!reliable) frame.push_back(0);
        frame.insert(frame.end(), message.begin(), message.end());
        raw(frame);
    }
    void raw(const std::vector<uint8_t>& frame, bool binary = true) {
        if (!open_) return;
        boost::system::error_code ec;
        ws_.binary(binary);
        ws_.write(boost::asio::buffer(frame), ec);
        ws_.binary(true);
        if (ec) open_ = false;
        sentAt_ = std::chrono::steady_clock::now();
    }

    // Runs the connection for `ms`, keeping it alive.
    void pump(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            if (open_ && std::chrono::steady_clock::now() - sentAt_ > std::chrono::milliseconds(200)) raw({});
            io_.restart();
            io_.run_for(std::chrono::milliseconds(1));
        } while (std::chrono::steady_clock::now() < until);
    }
    // The next decoded message with `op` (others before it are kept aside), within `ms`.
    std::optional<net::Message> waitFor(net::Op op, int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            for (auto it = inbox_.begin(); it != inbox_.end(); ++it) {
                net::Message m;
                if (net::decodeServerPacket(it->data(), it->size(), m) && m.op == op) {
                    inbox_.erase(it);
                    return m;
                }
            }
            if (std::chrono::steady_clock::now() >= until) return std::nullopt;
            pump(2);
        }
    }
    bool isOpen() const { return open_; }
    size_t received() const { return count_; }

private:
    void read() {
        ws_.async_read(buffer_, [this](boost::system::error_code ec, size_t) {
            if (ec) {
                open_ = false;
                return;
            }
            const auto* d = static_cast<const uint8_t*>(buffer_.data().data());
            if (buffer_.size() > 0) {
                inbox_.emplace_back(d, d + buffer_.size());
                ++count_;
            }
            buffer_.consume(buffer_.size());
            read();
        });
    }

    boost::asio::io_context io_;
    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_{io_};
    boost::beast::flat_buffer buffer_;
    std::deque<std::vector<uint8_t>> inbox_;
    size_t count_ = 0;
    bool open_ = false;
    std::chrono::steady_clock::time_point sentAt_ = std::chrono::steady_clock::now();
};

// A browser player: front link, then room link after the hand-off.
struct WsPlayer {
    explicit WsPlayer(std::string n) : name(std::move(n)) {}
    std::string name;
    WsLink front, room;
    int number = 0;
    std::string handoffHost;
    uint16_t handoffPort = 0;

    // Hello, region, matchmaking and the room join; true once in a room.
    bool join(uint16_t wsPort, const std::string& from = "127.0.0.1", int receiveBuffer = 0) {
        if (!front.connect(wsPort, "", from)) return false;
        front.send(net::encodeHello(net::kDefaultAppId, "1.7", name, ""));
        auto regions = front.waitFor(net::Op::Regions, 3000);
        if (!regions || regions->regions.empty()) return false;
        front.send(net::encodeSelectRegion(regions->regions.front()));
        if (!front.waitFor(net::Op::Connected, 3000)) return false;
        front.send(net::encodeJoinRandomOrCreate(true, true, 0));
        auto handoff = front.waitFor(net::Op::Handoff, 3000);
        if (!handoff) return false;
        handoffHost = handoff->host;
        handoffPort = handoff->port;
        if (!room.connect(handoff->port, "", from, receiveBuffer)) return false;
        room.send(net::encodeRoomJoin(handoff->ticket, net::kDefaultAppId, "1.7"));
        auto joined = room.waitFor(net::Op::Joined, 3000);
        if (!joined) return false;
        number = joined->number;
        return true;
    }
    void pump(int ms) {
        front.pump(0);
        room.pump(ms);
    }
};

} // namespace nettest
