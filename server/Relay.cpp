// A whole relay process: wiring of its roles, the front loop and the periodic summary.
#include "Relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>

#include <enet/enet.h>

#include "MemoryDirectory.h"
#include "RedisDirectory.h"
#include "RelayLimits.h"

namespace relay {

// Builds the relay in dependency order, serves until told to stop, then takes it down. start()
// creates the directory, ledger, room hosts, matchmaker and front sockets, and the later parts
// hold references or pointers to the earlier ones. run() then polls the first front on the calling
// thread and also drives the directory ticks, the drain and the summaries, while the other fronts
// and the room hosts run beside it. run() needs a start() that returned true, because it uses the
// first front unconditionally.
Relay::Relay(RelayOptions options) : options_(std::move(options)) {
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
    RelayLog::setLevel(options_.logEvents ? LogLevel::Debug : options_.logLevel);
}

// Stops the threads before any member is destroyed, since they use the directory, ledger and
// counters. It also covers a start() that failed halfway; after run() the front lists are already
// empty.
Relay::~Relay() {
    websocket_.reset();
    stopFronts();
    for (auto& h : hosts_) h->stop();
}

// Joins every front thread before closing a socket, so none is closed under a running poll. The
// flag is read between polls, so a join can last one poll. The first front has no thread here:
// run() must have left its loop.
void Relay::stopFronts() {
    frontsStop_ = true;
    for (auto& t : frontThreads_) t.join();
    frontThreads_.clear();
    for (auto& f : fronts_) f->closeAll();
    fronts_.clear();
}

bool Relay::openFront(std::string& error) {
    // The count comes from hosts_, so the room hosts must already exist.
    const size_t count = frontCount();
    const AddressBounds bounds = addressBounds(frontCounts_);
    // Several sockets share one port only once it is known: a free one is found first, then
    // all bind it (a second process taking it meanwhile makes the first bind fail: tried again).
    for (int attempt = 0; attempt < 5; ++attempt) {
        uint16_t port = options_.listenPort;
        // With port 0 each of several sockets could end up on a different port, so a throwaway
        // socket asks the system for one number that all of them then bind. A single socket can
        // take port 0 directly.
        if (port == 0 && count > 1) {
            const int s = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            inet_pton(AF_INET, options_.listenHost.c_str(), &a.sin_addr);
            socklen_t len = sizeof a;
            const bool ok = s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                            getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0;
            // The probe has to release the port before the fronts bind it, which leaves the short
            // gap the retries cover.
            if (s >= 0) close(s);
            if (!ok) break;
            port = ntohs(a.sin_port);
        }
        fronts_.clear();
        bool ok = true;
        for (size_t i = 0; i < count && ok; ++i) {
            auto f = std::make_unique<FrontServer>(*names_, *matchmaker_, *ledger_, stats_, guard_, bounds, i);
            ok = f->open(options_.listenHost, port, options_.maxPeers, count > 1);
            // Records the port really bound, which differs from the requested one when that was 0.
            if (ok) port_ = f->port();
            fronts_.push_back(std::move(f));
        }
        if (ok) return true;
        fronts_.clear();
        // A port set in the options is tried once; only a system-chosen one gets up to five
        // attempts.
        if (options_.listenPort != 0) break;
    }
    error = "cannot listen on " + options_.listenHost + ":" + std::to_string(options_.listenPort);
    return false;
}

bool Relay::start(std::string& error) {
    if (options_.advertiseHost.empty())
        options_.advertiseHost = options_.listenHost == "0.0.0.0" ? "127.0.0.1" : options_.listenHost;
    const std::string id = randomHex(8);
    if (options_.redisUrl.empty()) {
        directory_ = std::make_unique<MemoryDirectory>(id);
    } else {
        // Parsed here only to reject a malformed URL before any port is opened; the result is
        // dropped and the directory gets the URL again in its own start().
        RedisUrl url;
        if (!url.parse(options_.redisUrl, error)) return false;
        directory_ = std::make_unique<RedisDirectory>(id);
    }
    ledger_ = std::make_unique<ClaimLedger>(options_.claimsPerAddress);
    // Must follow the ledger, which it updates, and precede the room hosts and fronts, whose
    // bounds are computed from websocket_ as they are built.
    if (!options_.websocketHost.empty() && !openWebSocket(error)) return false;
    names_ = std::make_unique<NameServer>(options_.regions, options_.appIds);
    std::vector<RoomHost*> raw;
    for (int i = 0; i < options_.workers; ++i) {
        auto h = std::make_unique<RoomHost>(i, *directory_, *ledger_, stats_, guard_, options_.listenHost,
                                            options_.advertiseHost, options_.maxPeers, addressBounds(roomCounts_));
        // Consecutive ports: roomPorts 6000 with three workers gives 6000, 6001 and 6002. With
        // roomPorts 0 every host is passed port 0.
        const uint16_t port = options_.roomPorts ? static_cast<uint16_t>(options_.roomPorts + i) : 0;
        if (!h->open(port)) {
            error = "cannot open a room-host port on " + options_.listenHost +
                    (port ? ":" + std::to_string(port) : std::string());
            return false;
        }
        raw.push_back(h.get());
        hosts_.push_back(std::move(h));
    }
    matchmaker_ = std::make_unique<Matchmaker>(*directory_, *ledger_, raw);
    // One lane of claim answers per front socket, each delivered on that socket's thread.
    directory_->setLanes(frontCount());
    if (!openFront(error)) return false;
    // Comes after openFront() because the front's real port is known only then, and registration
    // must precede the directory's start(). A Redis server that does not answer within the 1000 ms
    // leaves `reachable` false but does not fail the relay.
    if (auto* redis = dynamic_cast<RedisDirectory*>(directory_.get())) {
        std::vector<Endpoint> eps;
        for (auto& h : hosts_) eps.push_back(h->endpoint());
        redis->registerRelay(Endpoint{options_.advertiseHost, port_}, eps);
        bool reachable = false;
        if (!redis->start(options_.redisUrl, 1000, reachable, error)) return false;
    }
    // Threads start only after the last step that can return false.
    for (auto& h : hosts_) h->start();
    // Starts at 1 because run() polls front 0. The captured pointers stay valid: fronts_ is not
    // changed until stopFronts() has joined these threads.
    for (size_t i = 1; i < fronts_.size(); ++i)
        frontThreads_.emplace_back([this, f = fronts_[i].get()] {
            while (!frontsStop_) f->poll(kFrontWaitMs);
        });
    if (websocket_) {
        // Fills in the front port that openWebSocket() had to leave at 0.
        websocket_->setFrontPort(port_);
        websocket_->start();
        // An IPv6 address is bracketed so that its colons stay apart from the port: ::1 becomes
        // [::1].
        const std::string& h = options_.websocketHost;
        RelayLog::always("websocket front on " + (h.find(':') == std::string::npos ? h : "[" + h + "]") + ":" +
                         std::to_string(websocket_->port()));
    }
    std::string regions, apps, ports;
    for (const auto& r : options_.regions) regions += (regions.empty() ? "" : ",") + r;
    for (const auto& a : options_.appIds) apps += (apps.empty() ? "" : ",") + a;
    for (auto& h : hosts_) ports += (ports.empty() ? "" : ",") + std::to_string(h->endpoint().port);
    RelayLog::always("relay " + id + ": listening on " + options_.listenHost + ":" + std::to_string(port_) +
                     ", room hosts on ports " + ports + ", regions " + regions + ", app ids " + apps + ", directory " +
                     directory_->kind());
    return true;
}

bool Relay::openWebSocket(std::string& error) {
    WebSocketFrontOptions o;
    o.host = options_.websocketHost;
    o.port = options_.websocketPort;
    o.allowedOrigins = options_.allowOrigins;
    o.front = Endpoint{options_.listenHost == "0.0.0.0" ? "127.0.0.1" : options_.listenHost, 0};
    o.maxClients = options_.maxPeers;
    o.claimsPerSecond = options_.claimsPerAddress;
    o.handshakesPerSecond = options_.handshakesPerAddress;
    websocket_ = std::make_unique<WebSocketFront>(o, stats_);
    if (!websocket_->open(error)) return false;
    // Read after open() has succeeded, so that the ledger gets the endpoint in use.
    ledger_->trust(websocket_->enetHost(), websocket_->enetPort());
    return true;
}

AddressBounds Relay::addressBounds(const std::shared_ptr<AddressCounts>& counts) const {
    // The counts are shared by pointer, so all sockets given the same one fill a single tally per
    // address.
    AddressBounds b{options_.connectionsPerAddress, options_.handshakesPerAddress, counts};
    if (websocket_) {
        b.trustedHost = websocket_->enetHost();
        b.trustedPort = websocket_->enetPort();
    }
    return b;
}

std::vector<double> Relay::workerCpuSeconds() const {
    std::vector<double> out;
    for (const auto& h : hosts_) out.push_back(h->cpuSeconds());
    return out;
}

std::vector<int> Relay::workerConnections() const {
    std::vector<int> out;
    for (const auto& h : hosts_) out.push_back(h->load());
    return out;
}

double Relay::roomHostCpuSeconds() const {
    double total = 0;
    for (const auto& h : hosts_) total += h->cpuSeconds();
    return total;
}

void Relay::summary(double seconds) {
    const uint64_t events = stats_.events.load();
    // Rate since the previous summary: from 1000 to 4000 events in 10 seconds is 300 per second.
    const double rate = seconds > 0 ? (events - lastEvents_) / seconds : 0;
    lastEvents_ = events;
    // Gives every counter the exact type %llu expects, as uint64_t may be another type on some
    // platforms.
    auto u = [](uint64_t v) { return static_cast<unsigned long long>(v); };
    char line[768];
    std::snprintf(
        line, sizeof line,
        "summary: %lld rooms, %lld players, %lld connections, %.0f events/s, %llu malformed, %llu limited, "
        "%llu peers dropped (%llu for silence); %llu proofs sent, %llu sent again; refused: %llu handshakes over rate, "
        "%llu unsupported, %llu forged proofs, %llu address full, %llu port full, %llu while draining, "
        "%llu claims over rate, %llu claims while one is held; %llu half-open expired, %llu claims expired",
        static_cast<long long>(stats_.rooms.load()), static_cast<long long>(stats_.players.load()),
        static_cast<long long>(stats_.connections.load()), rate, u(stats_.malformed), u(stats_.limited),
        u(stats_.droppedPeers), u(guard_.droppedSilence), u(guard_.proofsSent), u(guard_.proofsResent),
        u(guard_.refusedHandshakeRate), u(guard_.refusedUnsupported), u(guard_.refusedForgedProof),
        u(guard_.refusedAddressFull), u(guard_.refusedPortFull), u(guard_.refusedDraining), u(guard_.refusedClaimRate),
        u(guard_.refusedClaimHeld), u(guard_.halfOpenExpired), u(guard_.claimsExpired));
    RelayLog::always(line);
}

void Relay::run() {
    using Clock = std::chrono::steady_clock;
    auto lastTick = Clock::now();
    auto lastSummary = lastTick;
    bool draining = false;
    Clock::time_point drainUntil;
    while (!stopping_) {
        // The local flag makes this run once, so a repeated drain request does not extend the
        // deadline.
        if (drainRequested_ && !draining) {
            draining = true;
            drainUntil = Clock::now() + std::chrono::seconds(options_.drainSeconds);
            directory_->drain();
            for (auto& f : fronts_) f->drain();
            RelayLog::always("relay: draining, " + std::to_string(stats_.rooms.load()) + " rooms running, at most " +
                             std::to_string(options_.drainSeconds) + " s");
        }
        // This wait paces the whole loop: stop, drain and tick are noticed between polls.
        fronts_.front()->poll(kFrontWaitMs);
        const auto now = Clock::now();
        if (now - lastTick >= std::chrono::milliseconds(kDirectoryTickMs)) {
            lastTick = now;
            directory_->tick();
        }
        const double since = std::chrono::duration<double>(now - lastSummary).count();
        // The measured time is passed on, not the configured interval, so a late turn still yields
        // a correct rate.
        if (since >= options_.summarySeconds) {
            lastSummary = now;
            summary(since);
        }
        // With no rooms left, a drain ends in the very turn it began.
        if (draining && (stats_.rooms.load() <= 0 || now >= drainUntil)) {
            RelayLog::always(stats_.rooms.load() <= 0
                                 ? "relay: every room finished"
                                 : "relay: drain time is up, " + std::to_string(stats_.rooms.load()) + " rooms cut");
            break;
        }
    }
    // Entry points close first and room hosts last. The hosts stay in hosts_, so their figures can
    // still be asked for.
    if (websocket_) websocket_->stop();
    stopFronts();
    for (auto& h : hosts_) h->stop();
    RelayLog::always("relay: stopped");
}

} // namespace relay
