// Matchmaking under a burst of players on loopback: joins per second and join latency, one relay
// with its rooms in memory against two relays sharing theirs through one Redis server.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Relay.h"
#include "net/RealtimeClient.h"

namespace {

using Clock = std::chrono::steady_clock;

// One player: connects, then asks for a place when told to, and notes how long the answer took.
struct Joiner : net::RealtimeListener {
    // The client is built around this very object as its listener, so a Joiner must keep its
    // address; burst() holds each one through a unique_ptr.
    Joiner() : client(*this, net::kDefaultAppId, "1.7") {}
    void onAvailableRegions(const std::vector<std::string>& r) override { client.selectRegion(r.front()); }
    void connectReturn(int e, const std::string&, const std::string&) override {
        connected = e == 0;
        failed = e != 0;
    }
    void joinRandomOrCreateRoomReturn(int, int e, const std::string& why) override {
        if (e != 0) {
            failed = true;
            error = e;
            if (std::getenv("RELAY_BENCH_LOG")) std::fprintf(stderr, "join failed: %d %s\n", e, why.c_str());
            return;
        }
        joined = true;
        // Stamped inside the callback, so any wait for the pump thread to get round to this client
        // counts towards the latency.
        at = Clock::now();
    }
    // A connection lost after a join also sets this, but burst() counts by joined alone, so that
    // player still enters the figures.
    void connectionErrorReturn(int) override { failed = true; }
    net::RealtimeClient client;
    bool connected = false, joined = false, failed = false;
    int error = 0;
    // The difference is meaningful only when joined is true; a player that fails never sets the
    // second stamp.
    Clock::time_point asked, at;
};

// Figures of one burst. They stay at zero when nobody joined, and joined below players shows how
// many were left out of the percentiles.
struct Result {
    double joinsPerSecond = 0, p50ms = 0, p99ms = 0;
    int joined = 0, players = 0;
};

// `players` clients spread over the relays on `ports`, pumped by `threads` threads: all connect
// first, then all ask for a place in a room of two at once.
Result burst(const std::vector<uint16_t>& ports, int players, int threads) {
    // Filled before the first thread starts and not resized afterwards, so the pumps can index it
    // without a lock.
    std::vector<std::unique_ptr<Joiner>> all;
    for (int i = 0; i < players; ++i) all.push_back(std::make_unique<Joiner>());
    // Together these two form a start gate: each pump raises ready once its connecting phase is
    // over, then keeps pumping until go is set.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> pumps;
    for (int t = 0; t < threads; ++t)
        pumps.emplace_back([&, t] {
            std::vector<Joiner*> mine;
            // A stride gives each player to exactly one thread: with 4 threads, thread 1 takes
            // players 1, 5, 9 and so on.
            for (size_t i = t; i < all.size(); i += threads) mine.push_back(all[i].get());
            for (size_t k = 0; k < mine.size(); ++k) {
                net::ConnectOptions o;
                o.userName = "bench";
                o.serverHost = "127.0.0.1";
                // k * threads + t is the player's index in the whole list, so ports alternate
                // across all players. With 4 threads, k = 3 on thread 1 is player 13, which goes
                // to ports[1] of two.
                o.serverPort = ports[(k * threads + t) % ports.size()];
                mine[k]->client.connect(o);
                // Two rounds over the thread's whole share after each connect space out the new
                // connections and keep the earlier ones moving meanwhile.
                for (int s = 0; s < 2; ++s)
                    for (Joiner* j : mine) j->client.service();
            }
            // Returns when done() holds or the time runs out, without telling which; callers read
            // the outcome from the joiners' flags. A done() that is always false makes it plain
            // pumping for ms milliseconds.
            auto pumpUntil = [&](auto done, int ms) {
                const auto until = Clock::now() + std::chrono::milliseconds(ms);
                while (!done() && Clock::now() < until) {
                    for (Joiner* j : mine) j->client.service();
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            };
            pumpUntil(
                [&] {
                    return std::all_of(mine.begin(), mine.end(), [](Joiner* j) { return j->connected || j->failed; });
                },
                20000);
            // Counts threads, not connected players: a thread also arrives here when its 20
            // seconds run out, so one stuck client cannot hold the gate shut for good.
            ++ready;
            while (!go) pumpUntil([] { return false; }, 2);
            net::RoomOptions two;
            two.maxPlayers = 2;
            for (Joiner* j : mine) {
                j->asked = Clock::now();
                // A player that never connected sends no request. If it has not failed either, it
                // keeps the wait below going until its time limit.
                if (j->connected) j->client.opJoinRandomOrCreateRoom(two);
            }
            pumpUntil(
                [&] { return std::all_of(mine.begin(), mine.end(), [](Joiner* j) { return j->joined || j->failed; }); },
                20000);
        });
    while (ready < threads) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto t0 = Clock::now();
    go = true;
    // Once the pumps have ended, nothing else touches the joiners, and the results can be read
    // from this thread without locking.
    for (auto& p : pumps) p.join();
    Result r;
    r.players = players;
    std::vector<double> ms;
    Clock::time_point last = t0;
    for (auto& j : all)
        if (j->joined) {
            ms.push_back(std::chrono::duration<double, std::milli>(j->at - j->asked).count());
            last = std::max(last, j->at);
        }
    r.joined = static_cast<int>(ms.size());
    // Leaves before the percentiles, where an empty list would make ms.size() - 1 wrap round and
    // the index invalid.
    if (ms.empty()) return r;
    std::sort(ms.begin(), ms.end());
    r.p50ms = ms[ms.size() / 2];
    // With 150 samples the index is 148, the second largest value.
    r.p99ms = ms[std::min(ms.size() - 1, static_cast<size_t>(0.99 * ms.size()))];
    // The span runs from the opening of the gate to the last successful join, so a single
    // straggler lowers the rate: 2000 joins with the last at 0.5 s give 4000 per second.
    r.joinsPerSecond = r.joined / std::chrono::duration<double>(last - t0).count();
    return r;
}

// An in-process relay serving on its own thread. Every load client comes from 127.0.0.1, so
// the per-address bounds are off.
struct RelayRun {
    explicit RelayRun(const std::string& redisUrl, int workers) {
        relay::RelayOptions o;
        o.listenHost = "127.0.0.1";
        // Port 0 lets the system choose, so two relays can run side by side; callers ask r->port()
        // for the result.
        o.listenPort = 0;
        o.workers = workers;
        o.redisUrl = redisUrl;
        o.connectionsPerAddress = 0;
        o.handshakesPerAddress = 0;
        o.claimsPerAddress = 0;
        o.summarySeconds = 3600;
        r = std::make_unique<relay::Relay>(o);
        std::string error;
        ok = r->start(error);
        // The thread captures this, so the object must stay where it was built. After a failed
        // start there is no thread, and callers must check ok before using the relay.
        if (ok) thread = std::thread([this] { r->run(); });
    }
    ~RelayRun() {
        // Stopping comes before joining, because the thread ends only when run() returns.
        r->stop();
        if (thread.joinable()) thread.join();
    }
    std::unique_ptr<relay::Relay> r;
    std::thread thread;
    bool ok = false;
};

// redis-server on a free loopback port, nothing saved, stopped with the object.
struct RedisServer {
    RedisServer() {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        // Binding to port 0 made the kernel pick a port; this reads it back into a, which the
        // connection attempts below use again as the server's address.
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        close(s);
        port = ntohs(a.sin_port);
        pid = fork();
        if (pid == 0) {
            const std::string p = std::to_string(port);
            execl("/usr/bin/redis-server", "redis-server", "--port", p.c_str(), "--bind", "127.0.0.1", "--save", "",
                  "--appendonly", "no", "--dir", "/tmp", "--loglevel", "warning", static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit ends the child without running the parent's exit
            // handlers or flushing its copied stdio buffers; the parent notices only because ready
            // stays false.
            _exit(127);
        }
        // Up to 200 tries with 10 ms pauses, about two seconds in all. Each try takes a new
        // socket, since one whose connect failed cannot be relied on for another.
        for (int i = 0; i < 200 && !ready; ++i) {
            const int c = socket(AF_INET, SOCK_STREAM, 0);
            ready = connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            close(c);
            if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~RedisServer() {
        // The guard matters: after a failed fork pid is -1, and kill(-1, ...) would signal every
        // process this user may signal.
        if (pid > 0) {
            kill(pid, SIGKILL);
            // Reaps the child, which would otherwise remain a zombie until the benchmark exits.
            waitpid(pid, nullptr, 0);
        }
    }
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port); }
    uint16_t port = 0;
    pid_t pid = -1;
    bool ready = false;
};

constexpr int kPlayers = 2000;
constexpr int kThreads = 4;
constexpr int kWorkers = 2;
// An odd number, so the median is the true middle burst: runs[1] of three.
constexpr int kBursts = 3;

// The prefix keeps the counters of the two set-ups apart, as in memory_joined and redis_joined.
void report(benchmark::State& state, const Result& r, const std::string& prefix) {
    state.counters[prefix + "joins_per_s"] = r.joinsPerSecond;
    state.counters[prefix + "join_p50_ms"] = r.p50ms;
    state.counters[prefix + "join_p99_ms"] = r.p99ms;
    state.counters[prefix + "joined"] = r.joined;
}

// The median of a few bursts, by join rate: a shared machine makes single bursts noisy.
Result medianBurst(const std::vector<uint16_t>& ports) {
    std::vector<Result> runs;
    for (int i = 0; i < kBursts; ++i) {
        runs.push_back(burst(ports, kPlayers, kThreads));
        // Let the last burst's players leave before the next arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::sort(runs.begin(), runs.end(),
              [](const Result& a, const Result& b) { return a.joinsPerSecond < b.joinsPerSecond; });
    // The whole Result of the middle burst is returned, so its latencies belong to the same burst
    // as its rate rather than being medians of their own.
    return runs[runs.size() / 2];
}

// The two set-ups, one after the other in the same run, with the same bursts.
void BM_RelayJoinRate(benchmark::State& state) {
    if (access("/usr/bin/redis-server", X_OK) != 0) {
        state.SkipWithError("redis-server is not installed");
        return;
    }
    Result memory, shared;
    for (auto _ : state) {
        {
            // The inner scope ends this relay before Redis and the other two start, so the set-ups
            // do not compete for the machine.
            RelayRun one("", kWorkers);
            if (!one.ok) {
                state.SkipWithError("the relay did not start");
                return;
            }
            memory = medianBurst({one.r->port()});
        }
        // Declared before the relays so that it is destroyed after them and outlives their use of
        // it.
        RedisServer redis;
        if (!redis.ready) {
            state.SkipWithError("redis-server did not start");
            return;
        }
        // Each relay gets kWorkers, so this set-up runs four workers in all against two in memory;
        // redis_over_memory compares them on those terms.
        RelayRun a(redis.url(), kWorkers), b(redis.url(), kWorkers);
        if (!a.ok || !b.ok) {
            state.SkipWithError("the relays did not start");
            return;
        }
        shared = medianBurst({a.r->port(), b.r->port()});
    }
    report(state, memory, "memory_");
    report(state, shared, "redis_");
    state.counters["players"] = kPlayers;
    state.counters["bursts"] = kBursts;
    state.counters["redis_over_memory"] = memory.joinsPerSecond > 0 ? shared.joinsPerSecond / memory.joinsPerSecond : 0;
}
// One iteration already holds three bursts for each set-up. Real time is used because the work
// happens on other threads and in another process, which this thread's CPU time would miss.
BENCHMARK(BM_RelayJoinRate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
