// A whole relay process: wiring of its roles, the front loop and the periodic summary.
#include "Relay.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include <enet/enet.h>

#include "MemoryDirectory.h"
#include "RedisDirectory.h"

namespace relay {

Relay::Relay(RelayOptions options) : options_(std::move(options)) {
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
    RelayLog::setLevel(options_.logEvents ? LogLevel::Debug : options_.logLevel);
}

Relay::~Relay() {
    websocket_.reset();
    for (auto& h : hosts_) h->stop();
    if (front_) front_->closeAll();
}

bool Relay::start(std::string& error) {
    if (options_.advertiseHost.empty())
        options_.advertiseHost = options_.listenHost == "0.0.0.0" ? "127.0.0.1" : options_.listenHost;
    const std::string id = randomHex(8);
    if (options_.redisUrl.empty()) {
        directory_ = std::make_unique<MemoryDirectory>(id);
    } else {
        RedisUrl url;
        if (!url.parse(options_.redisUrl, error)) return false;
        directory_ = std::make_unique<RedisDirectory>(id);
    }
    names_ = std::make_unique<NameServer>(options_.regions, options_.appIds);
    std::vector<RoomHost*> raw;
    for (int i = 0; i < options_.workers; ++i) {
        auto h = std::make_unique<RoomHost>(i, *directory_, stats_, options_.listenHost, options_.advertiseHost,
                                            options_.maxPeers);
        if (!h->open()) {
            error = "cannot open a room-host port on " + options_.listenHost;
            return false;
        }
        raw.push_back(h.get());
        hosts_.push_back(std::move(h));
    }
    matchmaker_ = std::make_unique<Matchmaker>(*directory_, raw);
    front_ = std::make_unique<FrontServer>(*names_, *matchmaker_, stats_, options_.maxPeers);
    if (!front_->open(options_.listenHost, options_.listenPort)) {
        error = "cannot listen on " + options_.listenHost + ":" + std::to_string(options_.listenPort);
        return false;
    }
    if (auto* redis = dynamic_cast<RedisDirectory*>(directory_.get())) {
        std::vector<Endpoint> eps;
        for (auto& h : hosts_) eps.push_back(h->endpoint());
        redis->registerRelay(Endpoint{options_.advertiseHost, front_->port()}, eps);
        bool reachable = false;
        if (!redis->start(options_.redisUrl, 1000, reachable, error)) return false;
    }
    for (auto& h : hosts_) h->start();
    if (!options_.websocketHost.empty() && !startWebSocket(error)) return false;
    std::string regions, apps, ports;
    for (const auto& r : options_.regions) regions += (regions.empty() ? "" : ",") + r;
    for (const auto& a : options_.appIds) apps += (apps.empty() ? "" : ",") + a;
    for (auto& h : hosts_) ports += (ports.empty() ? "" : ",") + std::to_string(h->endpoint().port);
    RelayLog::always("relay " + id + ": listening on " + options_.listenHost + ":" + std::to_string(front_->port()) +
                     ", room hosts on ports " + ports + ", regions " + regions + ", app ids " + apps + ", directory " +
                     directory_->kind());
    return true;
}

bool Relay::startWebSocket(std::string& error) {
    WebSocketFrontOptions o;
    o.host = options_.websocketHost;
    o.port = options_.websocketPort;
    o.allowedOrigins = options_.allowOrigins;
    o.front = Endpoint{options_.listenHost == "0.0.0.0" ? "127.0.0.1" : options_.listenHost, front_->port()};
    o.maxClients = options_.maxPeers;
    websocket_ = std::make_unique<WebSocketFront>(o, stats_);
    if (!websocket_->open(error)) return false;
    websocket_->start();
    RelayLog::always("websocket front on " + o.host + ":" + std::to_string(websocket_->port()));
    return true;
}

std::vector<double> Relay::workerCpuSeconds() const {
    std::vector<double> out;
    for (const auto& h : hosts_) out.push_back(h->cpuSeconds());
    return out;
}

double Relay::roomHostCpuSeconds() const {
    double total = 0;
    for (const auto& h : hosts_) total += h->cpuSeconds();
    return total;
}

void Relay::summary(double seconds) {
    const uint64_t events = stats_.events.load();
    const double rate = seconds > 0 ? (events - lastEvents_) / seconds : 0;
    lastEvents_ = events;
    char line[256];
    std::snprintf(line, sizeof line,
                  "summary: %lld rooms, %lld players, %lld connections, %.0f events/s, %llu malformed, %llu limited, "
                  "%llu peers dropped",
                  static_cast<long long>(stats_.rooms.load()), static_cast<long long>(stats_.players.load()),
                  static_cast<long long>(stats_.connections.load()), rate,
                  static_cast<unsigned long long>(stats_.malformed.load()),
                  static_cast<unsigned long long>(stats_.limited.load()),
                  static_cast<unsigned long long>(stats_.droppedPeers.load()));
    RelayLog::always(line);
}

void Relay::run() {
    using Clock = std::chrono::steady_clock;
    auto lastTick = Clock::now();
    auto lastSummary = lastTick;
    while (!stopping_) {
        front_->poll(5);
        directory_->deliver();
        const auto now = Clock::now();
        if (now - lastTick >= std::chrono::milliseconds(500)) {
            lastTick = now;
            directory_->tick();
        }
        const double since = std::chrono::duration<double>(now - lastSummary).count();
        if (since >= options_.summarySeconds) {
            lastSummary = now;
            summary(since);
        }
    }
    if (websocket_) websocket_->stop();
    front_->closeAll();
    for (auto& h : hosts_) h->stop();
    RelayLog::always("relay: stopped");
}

} // namespace relay
