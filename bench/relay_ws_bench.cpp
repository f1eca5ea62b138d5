// Browser players on the relay: rooms of two WebSocket players one room-host core holds against ENet players, and the latency the WebSocket front adds.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "Relay.h"
#include "RelayBenchKit.h"
#include "net/RealtimeClient.h"
#include "net/wire/Protocol.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace relaybench;

// CPU seconds of this process's thread named `name` (0 when there is none).
double threadCpuByName(const std::string& name) {
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return 0;
    double total = 0;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const std::string base = std::string("/proc/self/task/") + e->d_name;
        std::string comm;
        std::getline(std::ifstream(base + "/comm"), comm);
        if (comm != name) continue;
        std::string stat;
        std::getline(std::ifstream(base + "/stat"), stat);
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        // Fields after the name: state is the 3rd field of the line, utime the 14th, stime the 15th.
        std::vector<std::string> fields;
        size_t at = close + 2;
        while (at < stat.size()) {
            const size_t sp = stat.find(' ', at);
            fields.push_back(stat.substr(at, sp - at));
            if (sp == std::string::npos) break;
            at = sp + 1;
        }
        if (fields.size() > 12) total += (std::stod(fields[11]) + std::stod(fields[12])) / tick;
    }
    closedir(dir);
    return total;
}

// One player of a room of two, streaming state events at 60 a second to the other.
struct Player {
    virtual ~Player() = default;
    virtual void start() = 0;
    virtual void tick(Clock::time_point now) = 0;
    int players = 0;
    bool failed = false;
    std::vector<double> local;
};

// A browser's player, as the page's WebSocket transport speaks: binary frames, unreliable ones
// after a zero byte, a front link for the hello and matchmaking and a room link after the
// hand-off. Runs on its thread's io_context; `from` is its own loopback source address (the
// front bounds connections per address, and browsers come from many).
struct WsPlayer : Player {
    struct Link {
        explicit Link(asio::io_context& io) : ws(io) {}
        websocket::stream<beast::tcp_stream> ws;
        beast::flat_buffer buffer;
        std::deque<std::string> out;
        bool writing = false, open = false;
    };

    WsPlayer(asio::io_context& io, Samples& s, uint16_t port, std::string from)
        : io(io), samples(s), port(port), from(std::move(from)) {}

    void start() override {
        front = std::make_unique<Link>(io);
        open(*front, port, [this] { send(*front, net::encodeHello(net::kDefaultAppId, "1.7", "bench", ""), true); });
    }

    void tick(Clock::time_point now) override {
        if (players < 2 || !room || !room->open) return;
        if (now - next > std::chrono::milliseconds(100)) next = now;
        while (next <= now) {
            const auto content = stateTable().encode();
            send(*room, net::encodeRaiseEvent(6, net::ReceiverGroup::Others, {}, content), false);
            next += std::chrono::microseconds(1000000 / 60);
        }
    }

    void open(Link& l, uint16_t to, std::function<void()> then) {
        beast::error_code ec;
        tcp::socket& s = beast::get_lowest_layer(l.ws).socket();
        s.open(tcp::v4(), ec);
        if (!ec) s.set_option(tcp::no_delay(true), ec);
        if (!ec) s.bind(tcp::endpoint(asio::ip::make_address(from), 0), ec);
        if (ec) {
            failed = true;
            return;
        }
        const tcp::endpoint at(asio::ip::make_address("127.0.0.1"), to);
        beast::get_lowest_layer(l.ws).async_connect(at, [this, &l, to, then](beast::error_code e) {
            if (e) {
                failed = true;
                return;
            }
            l.ws.async_handshake("127.0.0.1:" + std::to_string(to), "/", [this, &l, then](beast::error_code e2) {
                if (e2) {
                    failed = true;
                    return;
                }
                l.ws.binary(true);
                l.open = true;
                read(l);
                then();
            });
        });
    }

    void send(Link& l, const std::vector<uint8_t>& message, bool reliable) {
        if (!l.open) return;
        std::string frame = reliable ? std::string() : std::string(1, '\0');
        frame.append(message.begin(), message.end());
        l.out.push_back(std::move(frame));
        write(l);
    }

    void write(Link& l) {
        if (l.writing || l.out.empty() || !l.open) return;
        l.writing = true;
        l.ws.async_write(asio::buffer(l.out.front()), [this, &l](beast::error_code ec, size_t) {
            l.writing = false;
            if (ec) {
                l.open = false;
                return;
            }
            l.out.pop_front();
            write(l);
        });
    }

    void read(Link& l) {
        l.ws.async_read(l.buffer, [this, &l](beast::error_code ec, size_t) {
            if (ec) {
                l.open = false; // the front's link ends after the hand-off; the room's only at the end
                return;
            }
            const auto* d = static_cast<const uint8_t*>(l.buffer.data().data());
            if (l.buffer.size() > 0) onMessage(d, l.buffer.size());
            l.buffer.consume(l.buffer.size());
            read(l);
        });
    }

    void onMessage(const uint8_t* data, size_t size) {
        net::Message m;
        if (!net::decodeServerPacket(data, size, m)) return;
        switch (m.op) {
        case net::Op::Regions: send(*front, net::encodeSelectRegion(m.regions.front()), true); break;
        case net::Op::Connected: send(*front, net::encodeJoinRandomOrCreate(true, true, 2), true); break;
        case net::Op::Handoff:
            room = std::make_unique<Link>(io);
            open(*room, m.port, [this, ticket = m.ticket] {
                send(*room, net::encodeRoomJoin(ticket, net::kDefaultAppId, "1.7"), true);
            });
            break;
        case net::Op::Joined: players = static_cast<int>(m.players.size()); break;
        case net::Op::PlayerJoined: ++players; break;
        case net::Op::PlayerLeft: --players; break;
        case net::Op::Event: {
            net::Table t;
            if (samples.measuring && net::Table::decode(m.content, t))
                local.push_back(static_cast<double>(stampUs() - t.getInt(8)));
            break;
        }
        case net::Op::Error: failed = true; break;
        default: break;
        }
    }

    asio::io_context& io;
    Samples& samples;
    uint16_t port;
    std::string from;
    std::unique_ptr<Link> front, room;
    Clock::time_point next = Clock::now();
};

// A desktop player: the game's own kit client over ENet.
struct EnetPlayer : Player, net::RealtimeListener {
    EnetPlayer(Samples& s, uint16_t port) : client(*this, net::kDefaultAppId, "1.7"), samples(s), port(port) {}
    void onAvailableRegions(const std::vector<std::string>& r) override { client.selectRegion(r.front()); }
    void connectReturn(int e, const std::string&, const std::string&) override {
        if (e != 0) {
            failed = true;
            return;
        }
        net::RoomOptions o;
        o.maxPlayers = 2;
        client.opJoinRandomOrCreateRoom(o);
    }
    void joinRoomEventAction(int, const std::vector<int>& all, const net::Player&) override {
        players = static_cast<int>(all.size());
    }
    void leaveRoomEventAction(int) override { --players; }
    void customEventAction(int, uint8_t, const net::Table& t) override {
        if (samples.measuring) local.push_back(static_cast<double>(stampUs() - t.getInt(8)));
    }
    void connectionErrorReturn(int) override { failed = true; }
    void start() override {
        net::ConnectOptions o;
        o.userName = "bench";
        o.serverHost = "127.0.0.1";
        o.serverPort = port;
        client.connect(o);
        for (int k = 0; k < 3; ++k) client.service(); // a pace the front takes without calling it a flood
    }
    void tick(Clock::time_point now) override {
        if (players >= 2) {
            if (now - next > std::chrono::milliseconds(100)) next = now;
            while (next <= now) {
                client.opRaiseEvent(false, stateTable(), 6);
                next += std::chrono::microseconds(1000000 / 60);
            }
        }
        client.service();
    }
    net::RealtimeClient client;
    Samples& samples;
    uint16_t port;
    Clock::time_point next = Clock::now();
};

enum class Kind { Enet, WebSocket };

// Players on a few threads until finish(), each thread pumping its share every 0.3 ms.
struct Load {
    Load(Kind kind, Samples& s, uint16_t port, int players, int threads) {
        for (int t = 0; t < threads; ++t) ios.push_back(std::make_unique<asio::io_context>());
        for (int i = 0; i < players; ++i) {
            if (kind == Kind::Enet) {
                all.push_back(std::make_unique<EnetPlayer>(s, port));
            } else {
                // one loopback address per player: 127.1.x.y
                const std::string from = "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
                all.push_back(std::make_unique<WsPlayer>(*ios[i % threads], s, port, from));
            }
        }
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([this, t, threads, &s] {
                std::vector<Player*> mine;
                for (size_t i = t; i < all.size(); i += threads) mine.push_back(all[i].get());
                asio::io_context& io = *ios[t];
                auto guard = asio::make_work_guard(io);
                for (Player* p : mine) {
                    p->start();
                    io.poll();
                }
                while (!stop) {
                    io.run_for(std::chrono::microseconds(300));
                    const auto now = Clock::now();
                    for (Player* p : mine) p->tick(now);
                }
                for (Player* p : mine) s.add(p->local);
                guard.reset();
                io.stop();
            });
    }
    int paired() const {
        int n = 0;
        for (auto& p : all) n += p->players >= 2;
        return n;
    }
    void finish() {
        stop = true;
        for (auto& w : workers) w.join();
        workers.clear();
    }
    ~Load() {
        if (!workers.empty()) finish();
        all.clear(); // the players' sockets go before their io_contexts
    }
    std::vector<std::unique_ptr<asio::io_context>> ios;
    std::vector<std::unique_ptr<Player>> all;
    std::vector<std::thread> workers;
    std::atomic<bool> stop{false};
};

uint16_t freeTcpPort() {
    asio::io_context io;
    tcp::acceptor a(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return a.local_endpoint().port();
}

// An in-process relay with one room host and its WebSocket front; per-address bounds off (every
// ENet load client comes from 127.0.0.1).
struct RelayRun {
    RelayRun() {
        relay::RelayOptions o;
        o.listenHost = "127.0.0.1";
        o.listenPort = 0;
        o.workers = 1;
        o.connectionsPerAddress = 0;
        o.handshakesPerAddress = 0;
        o.claimsPerAddress = 0;
        o.summarySeconds = 3600;
        o.websocketHost = "127.0.0.1";
        for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
            o.websocketPort = freeTcpPort();
            r = std::make_unique<relay::Relay>(o);
            std::string error;
            ok = r->start(error);
        }
        if (ok) thread = std::thread([this] { r->run(); });
        wsPort = o.websocketPort;
    }
    ~RelayRun() {
        r->stop();
        if (thread.joinable()) thread.join();
    }
    std::unique_ptr<relay::Relay> r;
    std::thread thread;
    uint16_t wsPort = 0;
    bool ok = false;
};

struct Window {
    int rooms = 0;
    double p50 = 0, p99 = 0, seconds = 0, events = 0;
    double roomHostShare = 0, frontShare = 0; // CPU of the room host's and the WebSocket front's threads
};

// `rooms` rooms of two of `kind` players streaming for `seconds`; ok when 95 % of them filled.
Window roomsWindow(Kind kind, int rooms, int threads, double seconds, bool& ok) {
    Window w;
    RelayRun run;
    ok = run.ok;
    if (!ok) return w;
    Samples s;
    Load load(kind, s, kind == Kind::Enet ? run.r->port() : run.wsPort, 2 * rooms, threads);
    waitFor([&] { return load.paired() == 2 * rooms; }, 30000);
    w.rooms = load.paired() / 2;
    ok = w.rooms * 100 >= rooms * 95;
    if (!ok) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double host0 = run.r->roomHostCpuSeconds(), front0 = threadCpuByName("pindol-ws");
    const uint64_t ev0 = run.r->stats().events.load();
    const auto t0 = Clock::now();
    s.measuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    s.measuring = false;
    w.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    w.roomHostShare = (run.r->roomHostCpuSeconds() - host0) / w.seconds;
    w.frontShare = (threadCpuByName("pindol-ws") - front0) / w.seconds;
    w.events = static_cast<double>(run.r->stats().events.load() - ev0);
    load.finish();
    w.p50 = s.percentile(0.50) / 1000.0;
    w.p99 = s.percentile(0.99) / 1000.0;
    return w;
}

// The relay's latency goal for a room: well inside a frame.
constexpr double kRoomP99GoalMs = 5.0;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The median of `reps` windows of each kind, taken in turns so that a busy spell of the shared
// machine falls on both kinds alike. false when a load did not fill.
bool windows(int rooms, int threads, double seconds, int reps, const std::vector<Kind>& kinds,
             std::vector<Window>& out) {
    std::vector<std::vector<Window>> all(kinds.size());
    for (int r = 0; r < reps; ++r)
        for (size_t k = 0; k < kinds.size(); ++k) {
            bool ok = false;
            all[k].push_back(roomsWindow(kinds[k], rooms, threads, seconds, ok));
            if (!ok) return false;
        }
    out.clear();
    for (auto& ws : all) {
        Window m;
        auto med = [&](double Window::*f) {
            std::vector<double> v;
            for (auto& w : ws) v.push_back(w.*f);
            return median(v);
        };
        m.rooms = ws.front().rooms;
        m.p50 = med(&Window::p50);
        m.p99 = med(&Window::p99);
        m.seconds = med(&Window::seconds);
        m.events = med(&Window::events);
        m.roomHostShare = med(&Window::roomHostShare);
        m.frontShare = med(&Window::frontShare);
        out.push_back(m);
    }
    return true;
}

// Sender to receiver through the relay, at a light load (50 rooms), WebSocket players against
// ENet players: the difference is what the WebSocket front adds (its bridge onto ENet, and TCP
// with WebSocket framing instead of UDP on both of the players' hops). Medians of five windows.
void BM_WebSocketAddedLatency(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<Window> m;
        if (!windows(50, 4, 3.0, 5, {Kind::Enet, Kind::WebSocket}, m)) {
            state.SkipWithError("a load did not start");
            return;
        }
        const Window &e = m[0], &w = m[1];
        state.counters["enet_p50_ms"] = e.p50;
        state.counters["enet_p99_ms"] = e.p99;
        state.counters["ws_p50_ms"] = w.p50;
        state.counters["ws_p99_ms"] = w.p99;
        state.counters["added_p50_ms"] = w.p50 - e.p50;
        state.counters["added_p99_ms"] = w.p99 - e.p99;
        state.counters["ws_front_core_share"] = w.frontShare;
    }
}
BENCHMARK(BM_WebSocketAddedLatency)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Rooms of two streaming 60 state events a second each way, more and more, on one room host
// (each step the median of three windows): the most whose p99 stays within kRoomP99GoalMs with the room host's core below 90 % and every
// event due relayed; for WebSocket players also with the front's own thread below 90 % (it
// carries every browser's traffic, so it, not the room host, may be what stops the climb).
void capacity(benchmark::State& state, Kind kind, const char* tag) {
    int held = 0;
    double heldP99 = 0, heldHost = 0, heldFront = 0;
    double lastRooms = 0, lastHost = 0, lastFront = 0; // the last step that filled
    for (int asked : {50, 100, 150, 200, 300, 400, 600, 800}) {
        std::vector<Window> m;
        const bool ok = windows(asked, 6, 2.0, 3, {kind}, m);
        const std::string at = "_" + std::to_string(asked);
        if (!ok) break;
        const Window& w = m[0];
        state.counters[std::string(tag) + "_filled" + at] = w.rooms;
        const double kept = w.events / w.seconds / (w.rooms * 2 * 60.0);
        lastRooms = w.rooms;
        lastHost = w.roomHostShare;
        lastFront = w.frontShare;
        state.counters[std::string(tag) + "_p99_ms" + at] = w.p99;
        state.counters[std::string(tag) + "_host_share" + at] = w.roomHostShare;
        if (kind == Kind::WebSocket) state.counters[std::string(tag) + "_front_share" + at] = w.frontShare;
        if (w.p99 > kRoomP99GoalMs || w.roomHostShare > 0.9 || w.frontShare > 0.9 || kept < 0.95) break;
        held = w.rooms;
        heldP99 = w.p99;
        heldHost = w.roomHostShare;
        heldFront = w.frontShare;
    }
    state.counters[std::string(tag) + "_rooms_held"] = held;
    // What the CPU cost per room says a whole core would carry (the load clients share the
    // machine, so on a busy one the p99 climb stops early).
    if (lastHost > 0) state.counters[std::string(tag) + "_rooms_per_host_core_by_cpu"] = lastRooms / lastHost;
    if (lastFront > 0) state.counters[std::string(tag) + "_rooms_per_front_core_by_cpu"] = lastRooms / lastFront;
    state.counters[std::string(tag) + "_held_p99_ms"] = heldP99;
    state.counters[std::string(tag) + "_held_host_share"] = heldHost;
    if (kind == Kind::WebSocket) state.counters[std::string(tag) + "_held_front_share"] = heldFront;
}

void BM_RoomsHeldEnet(benchmark::State& state) {
    for (auto _ : state) capacity(state, Kind::Enet, "enet");
}
BENCHMARK(BM_RoomsHeldEnet)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RoomsHeldWebSocket(benchmark::State& state) {
    for (auto _ : state) capacity(state, Kind::WebSocket, "ws");
}
BENCHMARK(BM_RoomsHeldWebSocket)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
