// pindol-relay's settings and their command line.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "RelayLimits.h"

namespace relay {

struct RelayOptions {
    std::string listenHost;   // numeric address the front and the room hosts bind
    uint16_t listenPort = 0;  // the front's port; 0 takes a free one
    std::string advertiseHost; // the address clients are handed to (defaults to listenHost)
    std::vector<std::string> regions;
    std::set<std::string> appIds;
    int workers = 2;
    std::string redisUrl;     // empty: the embedded in-memory directory
    size_t maxPeers = kDefaultMaxPeers; // connections per ENet port (ENet holds 4095 at most)
    uint16_t roomPorts = 0;   // first of the room hosts' consecutive ports; 0: ephemeral ones
    int drainSeconds = kDefaultDrainSeconds;                 // rooms may go on this long after SIGTERM
    // Per source address, on each relay socket; 0: unbounded.
    int connectionsPerAddress = kDefaultConnectionsPerAddress;
    double handshakesPerAddress = kHandshakesPerAddressPerSecond; // per second
    double claimsPerAddress = kClaimsPerAddressPerSecond;         // per second, all sockets together
    int summarySeconds = 10;
    bool logEvents = true;

    RelayOptions();
    // Reads argv; false with a message in `error` (the usage when `help` is set).
    bool parse(int argc, char** argv, std::string& error, bool& help);
    static std::string usage();
};

// "HOST:PORT" with a numeric host; false when malformed.
bool parseHostPort(const std::string& text, std::string& host, uint16_t& port);

} // namespace relay
