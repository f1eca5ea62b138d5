// pindol-relay's settings and where they come from: the command line, the environment, a configuration file.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "RelayLimits.h"
#include "RelayLog.h"

namespace relay {

struct RelayOptions {
    std::string listenHost;    // numeric address the front and the room hosts bind
    uint16_t listenPort = 0;   // the front's port; 0 takes a free one
    std::string advertiseHost; // the address clients are handed to (defaults to listenHost)
    std::vector<std::string> regions;
    std::set<std::string> appIds;
    int workers = 2;
    std::string redisUrl;               // empty: the embedded in-memory directory. May hold a password: never log it
    size_t maxPeers = kDefaultMaxPeers; // connections per ENet port (ENet holds 4095 at most)
    // Per source address, on each relay socket; 0: unbounded.
    int connectionsPerAddress = kDefaultConnectionsPerAddress;
    double handshakesPerAddress = kHandshakesPerAddressPerSecond; // per second
    double claimsPerAddress = kClaimsPerAddressPerSecond;         // per second, all sockets together
    int summarySeconds = 10;
    LogLevel logLevel = LogLevel::Info;
    bool logEvents = false;                  // in-process users: the debug lines whatever logLevel says
    uint16_t roomPorts = 0;                  // the first room host's port, the others follow; 0: free ports
    int drainSeconds = kDefaultDrainSeconds; // how long running rooms may finish after the first SIGTERM
    std::string metricsHost;                 // empty: no health and metrics server
    uint16_t metricsPort = 0;
    std::string websocketHost; // empty: no WebSocket front
    uint16_t websocketPort = 0;
    std::vector<std::string> allowOrigins; // pages (scheme://host[:port]) whose browsers may connect

    RelayOptions();
    // Reads the command line, then PINDOL_RELAY_* variables, then the file of --config, in
    // that order of precedence. False with a message in `error`; with `help` set, the
    // message is the usage or the version and the caller exits successfully.
    bool parse(int argc, char** argv, std::string& error, bool& help);
};

// "HOST:PORT" with a numeric host; false when malformed.
bool parseHostPort(const std::string& text, std::string& host, uint16_t& port);

// The relay's release, as --version prints it.
const char* relayVersion();

} // namespace relay
