// The relay under load on loopback: rooms one room-host core holds, added latency against a bare
// ENet echo server, throughput per core, and a normal room beside a flooding and a garbage client.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Relay.h"
#include "RelayBenchKit.h"
#include "net/RealtimeClient.h"

namespace {

using namespace relaybench;

double threadCpu() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// A kit player streaming state events at 60 per second to the other player of its room.
struct Player : net::RealtimeListener {
    Player(Samples& s, int rateHz, int maxPlayers)
        : client(*this, net::kDefaultAppId, "1.7"), samples(s), rate(rateHz), maxPlayers(maxPlayers) {}
    void onAvailableRegions(const std::vector<std::string>& r) override { client.selectRegion(r.front()); }
    void connectReturn(int e, const std::string&, const std::string&) override {
        if (e == 0) {
            net::RoomOptions o;
            o.maxPlayers = maxPlayers;
            client.opJoinRandomOrCreateRoom(o);
        } else failed = true;
    }
    void joinRoomEventAction(int, const std::vector<int>& all, const net::Player&) override {
        players = static_cast<int>(all.size());
    }
    void leaveRoomEventAction(int) override { --players; }
    void customEventAction(int, uint8_t, const net::Table& t) override {
        samples.received++;
        if (samples.measuring) local.push_back(static_cast<double>(stampUs() - t.getInt(8)));
    }
    void connectionErrorReturn(int) override { failed = true; }
    void start(uint16_t port) {
        net::ConnectOptions o;
        o.userName = "bench";
        o.serverHost = "127.0.0.1";
        o.serverPort = port;
        client.connect(o);
    }
    void tick(Clock::time_point now) {
        if (players >= 2 && rate > 0) {
            // Every event due since the last call, so high rates are met between pumps.
            if (now - next > std::chrono::milliseconds(100)) next = now;
            while (next <= now) {
                client.opRaiseEvent(false, stateTable(), 6);
                next += std::chrono::microseconds(1000000 / rate);
            }
        }
        client.service();
    }
    net::RealtimeClient client;
    Samples& samples;
    int rate, maxPlayers;
    int players = 0;
    bool failed = false;
    Clock::time_point next = Clock::now();
    std::vector<double> local;
};

// Runs players on a few threads until `stop`, each thread pumping its share.
struct Load {
    Load(Samples& s, uint16_t port, int players, int threads, int rateHz = 60) {
        for (int i = 0; i < players; ++i) all.push_back(std::make_unique<Player>(s, rateHz, 2));
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([this, t, threads, port] {
                std::vector<Player*> mine;
                for (size_t i = t; i < all.size(); i += threads) mine.push_back(all[i].get());
                for (Player* p : mine) {
                    p->start(port);
                    // Connect at a pace the front takes without counting it as a flood of new peers.
                    for (int k = 0; k < 3; ++k)
                        for (Player* q : mine) q->client.service();
                }
                while (!stop) {
                    const auto now = Clock::now();
                    for (Player* p : mine) p->tick(now);
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                }
                for (Player* p : mine) p->samples.add(p->local);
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
    }
    std::vector<std::unique_ptr<Player>> all;
    std::vector<std::thread> workers;
    std::atomic<bool> stop{false};
};

// An in-process relay with `workers` room hosts, serving on its own thread. Every load client
// comes from 127.0.0.1, so the per-address bounds are off.
struct RelayRun {
    explicit RelayRun(int workers = 1) {
        relay::RelayOptions o;
        o.listenHost = "127.0.0.1";
        o.listenPort = 0;
        o.workers = workers;
        o.connectionsPerAddress = 0;
        o.handshakesPerAddress = 0;
        o.claimsPerAddress = 0;
        o.logEvents = std::getenv("RELAY_BENCH_LOG") != nullptr;
        o.summarySeconds = 3600;
        r = std::make_unique<relay::Relay>(o);
        std::string error;
        ok = r->start(error);
        if (ok) thread = std::thread([this] { r->run(); });
    }
    ~RelayRun() {
        r->stop();
        if (thread.joinable()) thread.join();
    }
    std::unique_ptr<relay::Relay> r;
    std::thread thread;
    bool ok = false;
};

struct Window {
    double p50 = 0, p99 = 0, cpu = 0, seconds = 0, events = 0;
};

// Streams for `seconds` with samples on; the relay's room-host CPU over that time.
Window measureRelay(RelayRun& run, Samples& s, Load& load, double seconds) {
    Window w;
    const double cpu0 = run.r->roomHostCpuSeconds();
    const uint64_t ev0 = run.r->stats().events.load();
    const auto t0 = Clock::now();
    s.measuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    s.measuring = false;
    w.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    w.cpu = run.r->roomHostCpuSeconds() - cpu0;
    w.events = static_cast<double>(run.r->stats().events.load() - ev0);
    load.finish();
    w.p50 = s.percentile(0.50) / 1000.0;
    w.p99 = s.percentile(0.99) / 1000.0;
    return w;
}

// The bare ENet echo server: every packet goes straight back to its sender.
struct EchoServer {
    EchoServer() {
        ENetAddress a;
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = 0;
        host = enet_host_create(&a, 4000, 2, 0, 0);
        ENetAddress bound;
        enet_socket_get_address(host->socket, &bound);
        port = bound.port;
        thread = std::thread([this] {
            ENetEvent ev;
            while (!stop) {
                int r = enet_host_service(host, &ev, 2);
                while (r > 0) {
                    if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                        ENetPacket* back = enet_packet_create(ev.packet->data, ev.packet->dataLength, ev.packet->flags);
                        enet_peer_send(ev.peer, ev.channelID, back);
                        enet_packet_destroy(ev.packet);
                        ++echoed;
                    }
                    r = enet_host_check_events(host, &ev);
                }
                enet_host_flush(host);
                cpu = threadCpu();
            }
        });
    }
    ~EchoServer() {
        stop = true;
        thread.join();
        enet_host_destroy(host);
    }
    ENetHost* host;
    uint16_t port;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> echoed{0};
    std::atomic<double> cpu{0};
};

// Echo clients: the same packets (an event of the same table) at the same rate.
Window measureEcho(int clients, int threads, double seconds) {
    EchoServer echo;
    Samples s;
    std::atomic<bool> stop{false};
    std::atomic<int> up{0};
    std::vector<std::thread> ts;
    for (int t = 0; t < threads; ++t)
        ts.emplace_back([&, t] {
            std::vector<ENetHost*> hosts;
            std::vector<ENetPeer*> peers;
            std::vector<bool> connected;
            std::vector<Clock::time_point> next;
            for (int i = t; i < clients; i += threads) {
                ENetHost* h = enet_host_create(nullptr, 1, 2, 0, 0);
                ENetAddress a;
                enet_address_set_host_ip(&a, "127.0.0.1");
                a.port = echo.port;
                peers.push_back(enet_host_connect(h, &a, 2, 0));
                hosts.push_back(h);
                connected.push_back(false);
                next.push_back(Clock::now());
            }
            std::vector<double> local;
            while (!stop) {
                const auto now = Clock::now();
                for (size_t i = 0; i < hosts.size(); ++i) {
                    if (connected[i] && now >= next[i]) {
                        const std::vector<uint8_t> content = stateTable().encode();
                        const auto bytes = net::encodeEvent(1, 6, content.data(), content.size());
                        enet_peer_send(peers[i], 1, enet_packet_create(bytes.data(), bytes.size(), 0));
                        next[i] = now + std::chrono::microseconds(1000000 / 60);
                    }
                    ENetEvent ev;
                    while (enet_host_service(hosts[i], &ev, 0) > 0) {
                        if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                            connected[i] = true;
                            ++up;
                        }
                        if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                            net::Message m;
                            net::Table tb;
                            if (net::decodeServerPacket(ev.packet->data, ev.packet->dataLength, m) &&
                                net::Table::decode(m.content, tb) && s.measuring)
                                local.push_back(static_cast<double>(stampUs() - tb.getInt(8)));
                            enet_packet_destroy(ev.packet);
                        }
                    }
                }
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
            s.add(local);
            for (ENetHost* h : hosts) enet_host_destroy(h);
        });
    waitFor([&] { return up == clients; }, 10000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Window w;
    const double cpu0 = echo.cpu;
    const uint64_t ev0 = echo.echoed;
    const auto t0 = Clock::now();
    s.measuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    s.measuring = false;
    w.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    w.cpu = echo.cpu - cpu0;
    w.events = static_cast<double>(echo.echoed - ev0);
    stop = true;
    for (auto& th : ts) th.join();
    w.p50 = s.percentile(0.50) / 1000.0;
    w.p99 = s.percentile(0.99) / 1000.0;
    return w;
}

// `rooms` asked; on return, the rooms that really filled (all but a few must).
Window relayWindow(int& rooms, int threads, double seconds, bool& ok, int workers = 1) {
    RelayRun run(workers);
    Samples s;
    ok = run.ok;
    if (!ok) return {};
    Load load(s, run.r->port(), 2 * rooms, threads);
    waitFor([&] { return load.paired() == 2 * rooms; }, 20000);
    const int filled = load.paired() / 2;
    ok = filled * 100 >= rooms * 95;
    rooms = filled;
    if (!ok) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return measureRelay(run, s, load, seconds);
}

constexpr int kThreads = 4;
// The relay's latency goal for a room: well inside a frame, so the relay is never what a
// player feels.
constexpr double kRoomP99GoalMs = 5.0;

// Added latency and cost per event: the relay against the echo server at the same load.
void BM_RelayAgainstEcho(benchmark::State& state) {
    for (auto _ : state) {
        int rooms = 50;
        bool ok = false;
        const Window relay = relayWindow(rooms, kThreads, 3.0, ok);
        if (!ok) {
            state.SkipWithError("the relay load did not start");
            return;
        }
        const Window echo = measureEcho(2 * rooms, kThreads, 3.0);
        state.counters["rooms"] = rooms;
        state.counters["relay_p50_ms"] = relay.p50;
        state.counters["relay_p99_ms"] = relay.p99;
        state.counters["echo_p50_ms"] = echo.p50;
        state.counters["echo_p99_ms"] = echo.p99;
        state.counters["added_p50_ms"] = relay.p50 - echo.p50;
        state.counters["added_p99_ms"] = relay.p99 - echo.p99;
        const double relayPerCore = relay.cpu > 0 ? relay.events / relay.cpu : 0;
        const double echoPerCore = echo.cpu > 0 ? echo.events / echo.cpu : 0;
        state.counters["relay_events_per_core_s"] = relayPerCore;
        state.counters["echo_events_per_core_s"] = echoPerCore;
        state.counters["throughput_ratio"] = echoPerCore > 0 ? relayPerCore / echoPerCore : 0;
    }
}
BENCHMARK(BM_RelayAgainstEcho)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Rooms of two streaming 60 state events a second each way, more and more, on one room host:
// the most rooms whose p99 stays within kRoomP99GoalMs with the host's core below 90 % and
// every event due relayed. The load clients share the machine with the relay, so on a busy machine
// they, not the relay, may be what stops the climb; the extrapolation from the CPU cost per
// room says what the core alone would hold.
void BM_RelayCapacity(benchmark::State& state) {
    for (auto _ : state) {
        int held = 0;
        double heldP99 = 0, heldCpu = 0, perRoomCpu = 0;
        for (int asked : {100, 200, 400, 600, 800}) {
            bool ok = false;
            int rooms = asked;
            const Window w = relayWindow(rooms, 6, 2.0, ok);
            state.counters["rooms_filled_" + std::to_string(asked)] = rooms;
            if (!ok) break;
            const double share = w.cpu / w.seconds;
            // The events really relayed against those due: short of them, the clients (or
            // the relay) fell behind and the step does not count as held.
            const double kept = w.events / w.seconds / (rooms * 2 * 60.0);
            state.counters["core_share_" + std::to_string(asked)] = share;
            state.counters["p99_ms_" + std::to_string(asked)] = w.p99;
            state.counters["rate_kept_" + std::to_string(asked)] = kept;
            if (w.p99 > kRoomP99GoalMs || share > 0.9 || kept < 0.95) break;
            held = rooms;
            heldP99 = w.p99;
            heldCpu = share;
            perRoomCpu = share / rooms;
        }
        state.counters["rooms_held"] = held;
        state.counters["p99_ms_at_held"] = heldP99;
        state.counters["core_share_at_held"] = heldCpu;
        state.counters["rooms_per_core_extrapolated"] = perRoomCpu > 0 ? 1.0 / perRoomCpu : 0;
    }
}
BENCHMARK(BM_RelayCapacity)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A normal room's latency alone, then beside a client flooding its room at 100 times the
// normal rate (reconnecting each time it is dropped) and one sending garbage.
void BM_RelayIsolation(benchmark::State& state) {
    for (auto _ : state) {
        RelayRun run;
        if (!run.ok) {
            state.SkipWithError("no relay");
            return;
        }
        auto normal = [&](bool attacked, uint64_t& drops, uint64_t& malformed) {
            Samples s;
            Load load(s, run.r->port(), 2, 1);
            waitFor([&] { return load.paired() == 2; }, 5000);
            std::atomic<bool> stop{false};
            std::vector<std::thread> attackers;
            const uint64_t drops0 = run.r->stats().droppedPeers, bad0 = run.r->stats().malformed;
            if (attacked) {
                attackers.emplace_back([&] { // the flooder: 6000 events a second into its own room
                    Samples fs;
                    while (!stop) {
                        Load flood(fs, run.r->port(), 2, 1, 6000);
                        const auto until = Clock::now() + std::chrono::milliseconds(500);
                        while (!stop && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                });
                attackers.emplace_back([&] { // garbage: ENet packets of random bytes to the front
                    std::mt19937 rng(7);
                    while (!stop) {
                        ENetHost* h = enet_host_create(nullptr, 1, 2, 0, 0);
                        ENetAddress a;
                        enet_address_set_host_ip(&a, "127.0.0.1");
                        a.port = run.r->port();
                        ENetPeer* p = enet_host_connect(h, &a, 2, 0);
                        const auto until = Clock::now() + std::chrono::milliseconds(500);
                        ENetEvent ev;
                        bool up = false;
                        while (!stop && Clock::now() < until) {
                            while (enet_host_service(h, &ev, 0) > 0)
                                if (ev.type == ENET_EVENT_TYPE_CONNECT) up = true;
                            if (up) {
                                uint8_t junk[64];
                                for (auto& b : junk) b = static_cast<uint8_t>(rng());
                                enet_peer_send(p, 0,
                                               enet_packet_create(junk, 1 + rng() % 64, ENET_PACKET_FLAG_RELIABLE));
                            }
                            std::this_thread::sleep_for(std::chrono::microseconds(170));
                        }
                        enet_host_destroy(h);
                    }
                });
                attackers.emplace_back([&] { // raw UDP garbage at the front port
                    const int sock = socket(AF_INET, SOCK_DGRAM, 0);
                    sockaddr_in to{};
                    to.sin_family = AF_INET;
                    to.sin_port = htons(run.r->port());
                    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                    std::mt19937 rng(11);
                    uint8_t junk[512];
                    while (!stop) {
                        for (auto& b : junk) b = static_cast<uint8_t>(rng());
                        sendto(sock, junk, 1 + rng() % sizeof junk, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
                        std::this_thread::sleep_for(std::chrono::microseconds(170));
                    }
                    close(sock);
                });
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            const Window w = measureRelay(run, s, load, 3.0);
            stop = true;
            for (auto& t : attackers) t.join();
            drops = run.r->stats().droppedPeers - drops0;
            malformed = run.r->stats().malformed - bad0;
            return w;
        };
        uint64_t d0, m0, d1, m1;
        const Window calm = normal(false, d0, m0);
        const Window attacked = normal(true, d1, m1);
        state.counters["normal_p99_ms"] = calm.p99;
        state.counters["attacked_p99_ms"] = attacked.p99;
        state.counters["p99_delta_ms"] = attacked.p99 - calm.p99;
        state.counters["attackers_dropped"] = static_cast<double>(d1);
        state.counters["malformed_counted"] = static_cast<double>(m1);
    }
}
BENCHMARK(BM_RelayIsolation)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A player that asks for a room the moment it is connected, and times the answer.
struct Matcher : net::RealtimeListener {
    Matcher() : client(*this, net::kDefaultAppId, "1.7") {}
    void onAvailableRegions(const std::vector<std::string>& r) override { client.selectRegion(r.front()); }
    void connectReturn(int e, const std::string&, const std::string&) override {
        if (e != 0) {
            failed = true;
            why = "connect " + std::to_string(e);
            return;
        }
        net::RoomOptions o;
        o.maxPlayers = 2;
        asked = Clock::now();
        client.opJoinRandomOrCreateRoom(o);
    }
    void joinRandomOrCreateRoomReturn(int, int e, const std::string& m) override {
        if (e != 0) {
            failed = true;
            why = "join " + std::to_string(e) + " " + m;
            return;
        }
        joined = Clock::now();
        in = true;
    }
    void connectionErrorReturn(int e) override {
        failed = true;
        why = "connection " + std::to_string(e);
    }
    net::RealtimeClient client;
    std::string why;
    Clock::time_point asked, joined;
    bool in = false, failed = false;
};

// `players` arrive at `rate` a second (0: all at once), each asking for a room as soon as it
// is connected: matchmakings a second from the first request to the last room joined, and
// each player's time from its request to being in its room.
void BM_RelayMatchmaking(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    const int workers = static_cast<int>(state.range(1));
    const double rate = state.range(2) > 0 ? static_cast<double>(state.range(2)) : 1e9;
    for (auto _ : state) {
        RelayRun run(workers);
        if (!run.ok) {
            state.SkipWithError("no relay");
            return;
        }
        std::vector<std::unique_ptr<Matcher>> all;
        for (int i = 0; i < players; ++i) all.push_back(std::make_unique<Matcher>());
        std::atomic<int> done{0};
        std::vector<std::thread> ts;
        const int threads = 6;
        for (int t = 0; t < threads; ++t)
            ts.emplace_back([&, t] {
                std::vector<Matcher*> mine;
                for (size_t i = t; i < all.size(); i += threads) mine.push_back(all[i].get());
                // Each thread starts its share of the arrivals at its share of the rate.
                const auto t0 = Clock::now();
                const auto gap = std::chrono::microseconds(static_cast<long long>(1e6 * threads / rate));
                size_t started = 0, left = mine.size();
                const auto until = t0 + std::chrono::seconds(30);
                while (left > 0 && Clock::now() < until) {
                    while (started < mine.size() && Clock::now() >= t0 + gap * static_cast<long long>(started)) {
                        net::ConnectOptions o;
                        o.userName = "bench";
                        o.serverHost = "127.0.0.1";
                        o.serverPort = run.r->port();
                        mine[started++]->client.connect(o);
                    }
                    left = 0;
                    for (size_t i = 0; i < started; ++i) {
                        mine[i]->client.service();
                        left += !mine[i]->in && !mine[i]->failed;
                    }
                    left += mine.size() - started;
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
                done += static_cast<int>(mine.size() - left);
            });
        for (auto& t : ts) t.join();
        std::vector<double> ms;
        Clock::time_point first = Clock::time_point::max(), last = Clock::time_point::min();
        int failed = 0;
        for (auto& m : all) {
            if (!m->in) {
                if (failed++ < 5 && std::getenv("RELAY_BENCH_LOG"))
                    std::fprintf(stderr, "failed: %s\n", m->why.c_str());
                continue;
            }
            ms.push_back(std::chrono::duration<double, std::milli>(m->joined - m->asked).count());
            first = std::min(first, m->asked);
            last = std::max(last, m->joined);
        }
        if (std::getenv("RELAY_BENCH_LOG")) {
            const relay::GuardStats& g = run.r->guard();
            std::fprintf(stderr, "proofs %llu again %llu forged %llu expired %llu portfull %llu\n",
                         (unsigned long long)g.proofsSent.load(), (unsigned long long)g.proofsResent.load(),
                         (unsigned long long)g.refusedForgedProof.load(), (unsigned long long)g.halfOpenExpired.load(),
                         (unsigned long long)g.refusedPortFull.load());
        }
        std::sort(ms.begin(), ms.end());
        auto pct = [&](double p) {
            return ms.empty() ? 0 : ms[std::min(ms.size() - 1, static_cast<size_t>(p * ms.size()))];
        };
        const double seconds = ms.empty() ? 0 : std::chrono::duration<double>(last - first).count();
        state.counters["players"] = players;
        state.counters["workers"] = workers;
        state.counters["arrivals_per_s"] = state.range(2);
        state.counters["joined"] = static_cast<double>(ms.size());
        state.counters["failed"] = failed;
        state.counters["joins_per_s"] = seconds > 0 ? ms.size() / seconds : 0;
        state.counters["join_p50_ms"] = pct(0.50);
        state.counters["join_p99_ms"] = pct(0.99);
    }
}
BENCHMARK(BM_RelayMatchmaking)
    ->Args({4000, 2, 2500})
    ->Args({8000, 2, 5000})
    ->Args({2000, 2, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Rooms of two streaming 60 state events a second each way, 125 per room host, with 1, 2, 4
// and 8 room hosts: p99 and the room hosts' CPU, so rooms per busy core show how the
// workers scale (the load clients share the machine, so a busy machine caps the larger runs).
void BM_RelayWorkers(benchmark::State& state) {
    const int workers = static_cast<int>(state.range(0));
    for (auto _ : state) {
        int rooms = 125 * workers;
        bool ok = false;
        const Window w = relayWindow(rooms, 6, 2.0, ok, workers);
        state.counters["workers"] = workers;
        state.counters["rooms_filled"] = rooms;
        if (!ok) {
            state.SkipWithError("the rooms did not fill");
            return;
        }
        const double cores = w.cpu / w.seconds;
        state.counters["p99_ms"] = w.p99;
        state.counters["room_host_cores_busy"] = cores;
        state.counters["rooms_per_busy_core"] = cores > 0 ? rooms / cores : 0;
        state.counters["rate_kept"] = w.events / w.seconds / (rooms * 2 * 60.0);
    }
}
BENCHMARK(BM_RelayWorkers)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 8,000 players in rooms of two on one relay with 8 room hosts, idle but for keep-alives:
// more than one front socket's 4,000 slots, so only a front as wide as the room hosts holds them.
void BM_RelayPlayersHeld(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    for (auto _ : state) {
        RelayRun run(8);
        if (!run.ok) {
            state.SkipWithError("no relay");
            return;
        }
        Samples s;
        Load load(s, run.r->port(), players, 6, 0);
        waitFor([&] { return load.paired() == players; }, 60000);
        state.counters["players_asked"] = players;
        state.counters["players_in_rooms"] = load.paired();
        state.counters["relay_players"] = static_cast<double>(run.r->stats().players.load());
    }
}
BENCHMARK(BM_RelayPlayersHeld)->Arg(8000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
