// A real pindol-relay for tests, served from a thread of the test process on a free loopback port.
#pragma once

#include <cstdlib>
#include <string>
#include <thread>

#include "Relay.h"
#include "common/ProductSettings.h"

// Starts in the constructor (check ok()); stops and joins in the destructor. It accepts the
// game's own application id, so links made with the product settings meet in it.
// `connectionsPerAddress`: the relay's bound on one source address (every test client is 127.0.0.1).
class LoopbackRelay {
public:
    explicit LoopbackRelay(int connectionsPerAddress = relay::kDefaultConnectionsPerAddress) {
        relay::RelayOptions options;
        options.listenHost = "127.0.0.1";
        options.listenPort = 0;
        options.advertiseHost = "127.0.0.1";
        options.appIds = {ProductSettings::kRealtimeAppId};
        options.logEvents = getenv("RELAY_LOG") != nullptr;
        options.workers = 1;
        options.connectionsPerAddress = connectionsPerAddress;
        relay_ = std::make_unique<relay::Relay>(options);
        ok_ = relay_->start(error_);
        if (ok_) thread_ = std::thread([this] { relay_->run(); });
    }
    ~LoopbackRelay() {
        if (!relay_) return;
        relay_->stop();
        if (thread_.joinable()) thread_.join();
    }
    LoopbackRelay(const LoopbackRelay&) = delete;
    LoopbackRelay& operator=(const LoopbackRelay&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    int port() const { return relay_->port(); }
    void stop() {
        relay_->stop();
        if (thread_.joinable()) thread_.join();
    }

private:
    std::unique_ptr<relay::Relay> relay_;
    std::thread thread_;
    std::string error_;
    bool ok_ = false;
};
