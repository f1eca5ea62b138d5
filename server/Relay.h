// A whole relay process: directory, name server, matchmaker, front and room-host threads.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ClaimLedger.h"
#include "Directory.h"
#include "FrontServer.h"
#include "GuardStats.h"
#include "Matchmaker.h"
#include "NameServer.h"
#include "RelayLog.h"
#include "RelayOptions.h"
#include "RoomHost.h"
#include "WebSocketFront.h"

namespace relay {

// start() binds every port and starts the room hosts; run() serves the front on the
// calling thread until stop() is called, or until a drain() has let the running rooms finish
// (or run out of drainSeconds). Both only set a flag: safe from any thread or a signal handler.
class Relay {
public:
    explicit Relay(RelayOptions options);
    ~Relay();

    // False with a message when a port cannot be bound or Redis cannot be reached.
    bool start(std::string& error);
    void run();
    void stop() { stopping_ = true; }
    void drain() { drainRequested_ = true; }
    uint16_t port() const { return port_; }
    const RelayStats& stats() const { return stats_; }
    const GuardStats& guard() const { return guard_; }
    const RelayOptions& options() const { return options_; }
    // CPU seconds used by all room-host threads so far.
    double roomHostCpuSeconds() const;
    // The same for each room host, in worker order.
    std::vector<double> workerCpuSeconds() const;
    // Connections each room host holds now, in worker order: how evenly the players spread.
    std::vector<int> workerConnections() const;
    const Directory* directory() const { return directory_.get(); }
    // Serving no new players: draining after SIGTERM, or stopping.
    bool draining() const { return drainRequested_ || stopping_; }

private:
    void summary(double seconds);
    // Binds the WebSocket front before the ENet ports open: they let its own source past their bounds.
    bool openWebSocket(std::string& error);
    AddressBounds addressBounds(const std::shared_ptr<AddressCounts>& counts) const;
    bool openFront(std::string& error);
    // Front sockets on the one port: one per room host.
    size_t frontCount() const { return hosts_.size() > 1 ? hosts_.size() : 1; }
    void stopFronts();

    RelayOptions options_;
    RelayStats stats_;
    GuardStats guard_;
    std::unique_ptr<ClaimLedger> ledger_;
    // Connections per address: one count for the front's sockets, one for the room hosts
    // (a player holds one of each).
    std::shared_ptr<AddressCounts> frontCounts_ = std::make_shared<AddressCounts>();
    std::shared_ptr<AddressCounts> roomCounts_ = std::make_shared<AddressCounts>();
    std::unique_ptr<Directory> directory_;
    std::unique_ptr<NameServer> names_;
    std::vector<std::unique_ptr<RoomHost>> hosts_;
    std::unique_ptr<Matchmaker> matchmaker_;
    // The front: one socket per room host on the one port, so that the front holds as many
    // players as the room hosts; the first is served on run()'s thread, the others on their own.
    std::vector<std::unique_ptr<FrontServer>> fronts_;
    std::vector<std::thread> frontThreads_;
    std::atomic<bool> frontsStop_{false};
    uint16_t port_ = 0;
    std::unique_ptr<WebSocketFront> websocket_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> drainRequested_{false};
    uint64_t lastEvents_ = 0;
};

} // namespace relay
