// The relay's health check and Prometheus metrics over HTTP, for the operator's probes and scrapers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace relay {

class Relay;

// Serves GET /healthz (200 while ready, 503 while draining; a JSON body saying ready,
// draining and whether Redis answers) and GET /metrics (Prometheus text format) from
// cpp-httplib's own threads. They only read the relay's atomic counters and the
// directory's status. The relay must outlive the server: stop() before it goes.
class MetricsServer {
public:
    explicit MetricsServer(const Relay& relay);
    ~MetricsServer();
    MetricsServer(const MetricsServer&) = delete;
    MetricsServer& operator=(const MetricsServer&) = delete;

    // Binds HOST:PORT (numeric; port 0 takes a free one) and starts serving; false when it cannot bind.
    bool start(const std::string& host, uint16_t port);
    void stop();
    uint16_t port() const { return port_; }

    std::string health(bool& ok) const;
    std::string metrics() const;

private:
    const Relay& relay_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    uint16_t port_ = 0;
};

} // namespace relay
