// A whole relay process: directory, name server, matchmaker, front and room-host threads.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Directory.h"
#include "FrontServer.h"
#include "Matchmaker.h"
#include "NameServer.h"
#include "RelayLog.h"
#include "RelayOptions.h"
#include "RoomHost.h"
#include "WebSocketFront.h"

namespace relay {

// start() binds every port and starts the room hosts; run() serves the front on the
// calling thread until stop() is called (from any thread or a signal handler's flag).
class Relay {
public:
    explicit Relay(RelayOptions options);
    ~Relay();

    // False with a message when a port cannot be bound or Redis cannot be reached.
    bool start(std::string& error);
    void run();
    void stop() { stopping_ = true; }
    uint16_t port() const { return front_ ? front_->port() : 0; }
    const RelayStats& stats() const { return stats_; }
    const RelayOptions& options() const { return options_; }
    // CPU seconds used by all room-host threads so far.
    double roomHostCpuSeconds() const;
    // The same for each room host, in worker order.
    std::vector<double> workerCpuSeconds() const;
    const Directory* directory() const { return directory_.get(); }
    // Serving no new players: the relay is on its way out.
    bool draining() const { return stopping_; }

private:
    void summary(double seconds);
    bool startWebSocket(std::string& error);

    RelayOptions options_;
    RelayStats stats_;
    std::unique_ptr<Directory> directory_;
    std::unique_ptr<NameServer> names_;
    std::vector<std::unique_ptr<RoomHost>> hosts_;
    std::unique_ptr<Matchmaker> matchmaker_;
    std::unique_ptr<FrontServer> front_;
    std::unique_ptr<WebSocketFront> websocket_;
    std::atomic<bool> stopping_{false};
    uint64_t lastEvents_ = 0;
};

} // namespace relay
