// A whole relay process: directory, name server, matchmaker, front and room-host threads.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "ClaimLedger.h"
#include "Directory.h"
#include "GuardStats.h"
#include "FrontServer.h"
#include "Matchmaker.h"
#include "NameServer.h"
#include "RelayLog.h"
#include "RelayOptions.h"
#include "RoomHost.h"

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
    uint16_t port() const { return front_ ? front_->port() : 0; }
    const RelayStats& stats() const { return stats_; }
    const GuardStats& guard() const { return guard_; }
    const RelayOptions& options() const { return options_; }
    // CPU seconds used by all room-host threads so far.
    double roomHostCpuSeconds() const;

private:
    void summary(double seconds);

    RelayOptions options_;
    RelayStats stats_;
    GuardStats guard_;
    ClaimLedger ledger_;
    std::unique_ptr<Directory> directory_;
    std::unique_ptr<NameServer> names_;
    std::vector<std::unique_ptr<RoomHost>> hosts_;
    std::unique_ptr<Matchmaker> matchmaker_;
    std::unique_ptr<FrontServer> front_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> drainRequested_{false};
    uint64_t lastEvents_ = 0;
};

} // namespace relay
