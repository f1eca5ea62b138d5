// pindol-relay's command line: every option checked, defaults that let two games meet on one machine.
#include "RelayOptions.h"

#include <arpa/inet.h>

#include <sstream>

#include "Limits.h"
#include "Protocol.h"

namespace relay {

namespace {
std::vector<std::string> splitList(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) out.push_back(item);
    return out;
}
bool parseInt(const std::string& s, long lo, long hi, long& v) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    v = std::stol(s);
    return v >= lo && v <= hi;
}
bool numericHost(const std::string& h) {
    in_addr a;
    return inet_pton(AF_INET, h.c_str(), &a) == 1;
}
} // namespace

bool parseHostPort(const std::string& text, std::string& host, uint16_t& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    long p = 0;
    if (!parseInt(text.substr(colon + 1), 0, 65535, p)) return false;
    host = text.substr(0, colon);
    port = static_cast<uint16_t>(p);
    return numericHost(host);
}

RelayOptions::RelayOptions()
    : listenHost(net::kDefaultRelayHost), listenPort(net::kDefaultRelayPort),
      regions(splitList(net::kDefaultRegions)), appIds{net::kDefaultAppId} {}

std::string RelayOptions::usage() {
    return "usage: pindol-relay [--listen HOST:PORT] [--advertise HOST] [--regions LIST] [--app-id ID[,ID...]]\n"
           "                    [--workers N] [--redis redis://HOST:PORT] [--max-peers N] [--summary SECONDS] [--quiet]\n"
           "                    [--room-ports FIRST] [--drain-seconds N] [--per-address N]\n"
           "                    [--handshakes-per-address N] [--claims-per-address N]\n"
           "  --listen     numeric address and port of the front (default " +
           std::string(net::kDefaultRelayHost) + ":" + std::to_string(net::kDefaultRelayPort) +
           "; port 0 takes a free one)\n"
           "  --advertise  address handed to clients for the room hosts (default: the listen address)\n"
           "  --regions    comma-separated region names offered to clients (default " + net::kDefaultRegions + ")\n"
           "  --app-id     application ids accepted (default " + net::kDefaultAppId + ")\n"
           "  --workers    room-host threads (default 2)\n"
           "  --redis      share rooms with other relays through this Redis server\n"
           "  --max-peers  connections per port (default " + std::to_string(kDefaultMaxPeers) + ")\n"
           "  --summary    seconds between summary lines (default 10)\n"
           "  --quiet      no line per connection and room event\n"
           "  --room-ports room hosts on FIRST..FIRST+workers-1 (default 0: free ports)\n"
           "  --drain-seconds  how long running rooms may go on after SIGTERM (default " +
           std::to_string(kDefaultDrainSeconds) + ")\n"
           "  --per-address connections one address may hold per port (default " +
           std::to_string(kDefaultConnectionsPerAddress) + "; 0: unbounded)\n"
           "  --handshakes-per-address  connection attempts a second one address may make per port (default " +
           std::to_string(static_cast<int>(kHandshakesPerAddressPerSecond)) + "; 0: unbounded)\n"
           "  --claims-per-address      room requests a second one address may make (default " +
           std::to_string(static_cast<int>(kClaimsPerAddressPerSecond)) + "; 0: unbounded)\n";
}

bool RelayOptions::parse(int argc, char** argv, std::string& error, bool& help) {
    help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            help = true;
            error = usage();
            return false;
        }
        if (a == "--quiet") {
            logEvents = false;
            continue;
        }
        if (i + 1 >= argc) {
            error = a + " needs a value, or is unknown\n" + usage();
            return false;
        }
        const std::string v = argv[++i];
        long n = 0;
        if (a == "--listen") {
            if (!parseHostPort(v, listenHost, listenPort)) { error = "--listen wants a numeric HOST:PORT, got " + v; return false; }
        } else if (a == "--advertise") {
            if (!numericHost(v)) { error = "--advertise wants a numeric address, got " + v; return false; }
            advertiseHost = v;
        } else if (a == "--regions") {
            regions = splitList(v);
            if (regions.empty() || regions.size() > net::kMaxRegions) { error = "--regions wants 1 to 16 names"; return false; }
            for (const auto& r : regions)
                if (!net::isValidToken(r)) { error = "bad region name: " + r; return false; }
        } else if (a == "--app-id") {
            appIds.clear();
            for (const auto& id : splitList(v)) {
                if (!net::isValidToken(id)) { error = "bad application id: " + id; return false; }
                appIds.insert(id);
            }
            if (appIds.empty()) { error = "--app-id wants at least one id"; return false; }
        } else if (a == "--workers") {
            if (!parseInt(v, 1, 256, n)) { error = "--workers wants 1 to 256"; return false; }
            workers = static_cast<int>(n);
        } else if (a == "--redis") {
            redisUrl = v;
        } else if (a == "--max-peers") {
            if (!parseInt(v, 1, 4095, n)) { error = "--max-peers wants 1 to 4095"; return false; }
            maxPeers = static_cast<size_t>(n);
        } else if (a == "--summary") {
            if (!parseInt(v, 1, 86400, n)) { error = "--summary wants 1 to 86400 seconds"; return false; }
            summarySeconds = static_cast<int>(n);
        } else if (a == "--room-ports") {
            if (!parseInt(v, 0, 65535, n)) { error = "--room-ports wants a port, or 0"; return false; }
            roomPorts = static_cast<uint16_t>(n);
        } else if (a == "--drain-seconds") {
            if (!parseInt(v, 0, 86400, n)) { error = "--drain-seconds wants 0 to 86400"; return false; }
            drainSeconds = static_cast<int>(n);
        } else if (a == "--per-address") {
            if (!parseInt(v, 0, 4095, n)) { error = "--per-address wants 0 to 4095"; return false; }
            connectionsPerAddress = static_cast<int>(n);
        } else if (a == "--handshakes-per-address") {
            if (!parseInt(v, 0, 100000, n)) { error = "--handshakes-per-address wants 0 to 100000"; return false; }
            handshakesPerAddress = static_cast<double>(n);
        } else if (a == "--claims-per-address") {
            if (!parseInt(v, 0, 100000, n)) { error = "--claims-per-address wants 0 to 100000"; return false; }
            claimsPerAddress = static_cast<double>(n);
        } else {
            error = "unknown option " + a + "\n" + usage();
            return false;
        }
    }
    if (roomPorts != 0 && roomPorts + workers - 1 > 65535) {
        error = "--room-ports " + std::to_string(roomPorts) + " leaves no room for " + std::to_string(workers) + " ports";
        return false;
    }
    if (advertiseHost.empty()) advertiseHost = listenHost == "0.0.0.0" ? "127.0.0.1" : listenHost;
    return true;
}

} // namespace relay
