// pindol-relay's options through CLI11: every option checked, each also from the environment and a configuration file.
#include "RelayOptions.h"
#include "WebSocketFront.h"

#include <arpa/inet.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <sstream>

#include "Limits.h"
#include "Protocol.h"

#ifndef PINDOL_RELAY_VERSION
// A build that passes its own PINDOL_RELAY_VERSION keeps it. This value only fills in when none
// was given, so that --version still has something to print.
#define PINDOL_RELAY_VERSION "0.0.0"
#endif

namespace relay {

namespace {
// Empty items are dropped, so "jp,,eu," gives jp and eu, and "" or "," gives an empty list, which
// callers must test for themselves. Blanks are kept: "jp, eu" yields " eu" with its space.
std::vector<std::string> splitList(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) out.push_back(item);
    return out;
}
// Digits only: a sign, a blank or a decimal point is refused. The limit of nine characters,
// leading zeros included, keeps the value at 999999999 or less, which fits even a 32-bit long, so
// std::stol cannot throw. A number out of range is still written to v, so use v only after true.
bool parseInt(const std::string& s, long lo, long hi, long& v) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    v = std::stol(s);
    return v >= lo && v <= hi;
}
// Takes a dotted IPv4 address and nothing else: inet_pton looks up no names, so "localhost" fails,
// and so does an IPv6 address.
bool numericHost(const std::string& h) {
    in_addr a;
    return inet_pton(AF_INET, h.c_str(), &a) == 1;
}
// The reverse of splitList, used to turn the default lists back into option text, so that defaults
// pass through the same checks as typed values.
std::string join(const std::vector<std::string>& items) {
    std::string s;
    for (const auto& i : items) s += (s.empty() ? "" : ",") + i;
    return s;
}
} // namespace

const char* relayVersion() { return PINDOL_RELAY_VERSION; }

namespace {
// The WebSocket front's listen address: HOST:PORT with a numeric IPv4 host, or [IPv6]:PORT (the
// host is kept without its brackets).
bool parseListenAddress(const std::string& text, std::string& host, uint16_t& port) {
    // Text without a leading bracket takes the IPv4 path, so a bare IPv6 address such as ::1:80
    // fails there on its host.
    if (text.empty() || text[0] != '[') return parseHostPort(text, host, port);
    // An IPv6 address has colons of its own, so the port is found by the closing bracket. In
    // "[::1]:8080" close is 4: the port text starts at 6 and the host is the 3 characters from 1,
    // "::1".
    const size_t close = text.find("]:");
    if (close == std::string::npos) return false;
    long p = 0;
    if (!parseInt(text.substr(close + 2), 0, 65535, p)) return false;
    host = text.substr(1, close - 1);
    port = static_cast<uint16_t>(p);
    in6_addr a;
    // The host is checked last, when host and port have already been written, so a false result
    // can leave both changed.
    return inet_pton(AF_INET6, host.c_str(), &a) == 1;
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

// Sets the defaults that come from the protocol's constants; the other fields take theirs from the
// initializers in the header. parse starts from these values.
RelayOptions::RelayOptions()
    : listenHost(net::kDefaultRelayHost), listenPort(net::kDefaultRelayPort),
      regions(splitList(net::kDefaultRegions)), appIds{net::kDefaultAppId} {}

// Works in three stages: seed a text for each option, let CLI11 overwrite the texts, then check
// them one by one into the fields. The first bad value ends it, with the fields checked before it
// already changed, so the options are fit for use only after true.
bool RelayOptions::parse(int argc, char** argv, std::string& error, bool& help) {
    help = false;
    // Everything is read as text first and checked below, so that a value from the
    // environment or the file gets the same checks and messages as one typed.
    std::string listen = listenHost + ":" + std::to_string(listenPort), advertise, regionList = join(regions);
    // The ids come out of a set, so they are joined in sorted order.
    std::string apps = join(std::vector<std::string>(appIds.begin(), appIds.end()));
    std::string workersText = std::to_string(workers), peersText = std::to_string(maxPeers);
    std::string summaryText = std::to_string(summarySeconds), level = "info", metrics, roomPortsText;
    std::string drainText = std::to_string(drainSeconds), perAddressText = std::to_string(connectionsPerAddress);
    // Cast to a whole number first: std::to_string of a double writes a decimal point and zeros,
    // which parseInt would refuse as a default.
    std::string handshakesText = std::to_string(static_cast<long>(handshakesPerAddress));
    std::string claimsText = std::to_string(static_cast<long>(claimsPerAddress));
    std::string websocket, origins;
    bool quiet = false;

    CLI::App app{"pindol-relay: the name server, matchmaker and room hosts of pindol's online battle.\n"
                 "Every option can also be set by the environment variable shown, or in the file of --config\n"
                 "(lines of KEY = VALUE, KEY the option's name without dashes, e.g. max-peers = 2000).\n"
                 "The command line wins over the environment (the variable in brackets), which wins over the file."};
    app.name("pindol-relay");
    app.set_version_flag("--version", std::string("pindol-relay ") + relayVersion() + " (protocol " +
                                          std::to_string(net::kProtocolVersion) + ")");
    // The environment goes in as arguments before the typed ones: it then wins over the
    // file (which fills only what no argument set) and loses to the command line (the last
    // value of an option is the one taken).
    std::vector<std::string> args{argc > 0 ? argv[0] : "pindol-relay"};
    // A variable that is set but empty counts as unset. Otherwise the name and the value go in as
    // two separate arguments, as if typed.
    auto fromEnv = [&](const char* name, const char* env) {
        const char* v = std::getenv(env);
        if (v && *v) args.insert(args.end(), {name, v});
    };
    // CLI11 keeps a reference to `into` and fills it during app.parse, so it must be a variable
    // that lives until then. TakeLast is what allows an option to appear twice: with 4 in the
    // environment and 8 typed, the arguments hold --workers 4 --workers 8 and 8 is taken, where
    // CLI11 would by default report an error.
    auto opt = [&](const char* name, std::string& into, const char* env, const std::string& what, const char* type) {
        app.add_option(name, into, what + " [" + env + "]")
            ->type_name(type)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        fromEnv(name, env);
    };
    app.set_config("--config", "", "Configuration file of KEY = VALUE lines [PINDOL_RELAY_CONFIG]")
        ->type_name("FILE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    fromEnv("--config", "PINDOL_RELAY_CONFIG");
    // An unknown key in the file is an error, so a misspelt option is reported instead of being
    // silently ignored.
    app.allow_config_extras(CLI::config_extras_mode::error);
    // A list such as "regions = jp,eu,us" is one value, as on the command line: CLI11 splits
    // values at its array separator, and none of ours holds a semicolon.
    auto format = std::make_shared<CLI::ConfigBase>();
    format->arrayDelimiter(';');
    app.config_formatter(format);
    opt("--listen", listen, "PINDOL_RELAY_LISTEN",
        "Numeric HOST:PORT of the front that clients dial (default " + std::string(net::kDefaultRelayHost) + ":" +
            std::to_string(net::kDefaultRelayPort) + "; port 0 takes a free one)",
        "HOST:PORT");
    opt("--advertise", advertise, "PINDOL_RELAY_ADVERTISE",
        "Numeric address clients are handed to for the room hosts (default: the listen address)", "HOST");
    opt("--room-ports", roomPortsText, "PINDOL_RELAY_ROOM_PORTS",
        "First UDP port of the room hosts; worker N takes FIRST+N (default 0: free ports)", "FIRST");
    opt("--regions", regionList, "PINDOL_RELAY_REGIONS",
        "Comma-separated region names offered to clients (default " + std::string(net::kDefaultRegions) + ")", "LIST");
    opt("--app-id", apps, "PINDOL_RELAY_APP_ID",
        "Application ids accepted, comma-separated (default " + std::string(net::kDefaultAppId) + ")", "LIST");
    opt("--workers", workersText, "PINDOL_RELAY_WORKERS", "Room-host threads, 1 to 256 (default 2)", "N");
    // Bound straight to the field, unlike the other options: its text is not checked in this
    // function.
    opt("--redis", redisUrl, "PINDOL_RELAY_REDIS",
        "Share rooms with other relays through redis://[[USER]:PASSWORD@]HOST[:PORT][/DB] (default: alone)", "URL");
    opt("--max-peers", peersText, "PINDOL_RELAY_MAX_PEERS", "Connections per port, 1 to 4095 (default 4000)", "N");
    opt("--summary", summaryText, "PINDOL_RELAY_SUMMARY", "Seconds between summary lines (default 10)", "SECONDS");
    opt("--drain-seconds", drainText, "PINDOL_RELAY_DRAIN_SECONDS",
        "Seconds running rooms may go on after SIGTERM (default " + std::to_string(kDefaultDrainSeconds) + ")",
        "SECONDS");
    opt("--per-address", perAddressText, "PINDOL_RELAY_PER_ADDRESS",
        "Connections one source address may hold at the front and at the room hosts, 0 to 4095; 0: unbounded "
        "(default " +
            std::to_string(kDefaultConnectionsPerAddress) + ")",
        "N");
    opt("--handshakes-per-address", handshakesText, "PINDOL_RELAY_HANDSHAKES_PER_ADDRESS",
        "Connection attempts a second one source address may make on each port; 0: unbounded (default " +
            std::to_string(static_cast<int>(kHandshakesPerAddressPerSecond)) + ")",
        "N");
    opt("--claims-per-address", claimsText, "PINDOL_RELAY_CLAIMS_PER_ADDRESS",
        "Room requests a second one source address may make; 0: unbounded (default " +
            std::to_string(static_cast<int>(kClaimsPerAddressPerSecond)) + ")",
        "N");
    opt("--metrics", metrics, "PINDOL_RELAY_METRICS",
        "Numeric HOST:PORT serving /healthz and /metrics over HTTP (default: off)", "HOST:PORT");
    opt("--websocket", websocket, "PINDOL_RELAY_WEBSOCKET",
        "Numeric HOST:PORT or [IPv6]:PORT taking browsers' WebSocket connections, plain ws:// (TLS is a proxy's; "
        "default: off)",
        "HOST:PORT");
    opt("--allow-origin", origins, "PINDOL_RELAY_ALLOW_ORIGIN",
        "Comma-separated origins (scheme://host[:port]) whose pages may connect over WebSocket; a browser from any "
        "other is refused (default: none)",
        "LIST");
    opt("--log-level", level, "PINDOL_RELAY_LOG_LEVEL",
        "error, warn, info or debug; player names and addresses only at debug (default info)", "LEVEL");
    app.add_flag("--quiet", quiet, "The info level whatever --log-level says (kept for scripts) [PINDOL_RELAY_QUIET=1]")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // A flag takes no value, so it cannot go through fromEnv. Only the exact text "1" turns it on.
    if (const char* q = std::getenv("PINDOL_RELAY_QUIET"); q && std::string(q) == "1") args.push_back("--quiet");
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    // These pointers look into the strings of args, so they are collected only once args is
    // complete: a later push_back could move the strings and leave them dangling.
    std::vector<const char*> all;
    for (const auto& a : args) all.push_back(a.c_str());
    // CLI11 reports --help and --version by exceptions that derive from ParseError, so their
    // handlers must come before the general one, or a request for help would be returned as an
    // error.
    try {
        app.parse(static_cast<int>(all.size()), all.data());
    } catch (const CLI::CallForHelp&) {
        help = true;
        error = app.help();
        return false;
    } catch (const CLI::CallForVersion&) {
        help = true;
        error = app.version();
        return false;
    } catch (const CLI::ParseError& e) {
        error = std::string(e.what()) + "\nRun with --help for the options.";
        return false;
    }

    long n = 0;
    if (!parseHostPort(listen, listenHost, listenPort)) {
        error = "--listen wants a numeric HOST:PORT, got " + listen;
        return false;
    }
    if (!advertise.empty() && !numericHost(advertise)) {
        error = "--advertise wants a numeric address, got " + advertise;
        return false;
    }
    advertiseHost = advertise;
    regions = splitList(regionList);
    // A text of commas alone reaches this as an empty list. Order and repeated names are kept, and
    // repeats count towards the limit.
    if (regions.empty() || regions.size() > net::kMaxRegions) {
        error = "--regions wants 1 to " + std::to_string(net::kMaxRegions) + " names";
        return false;
    }
    for (const auto& r : regions)
        if (!net::isValidToken(r)) {
            error = "bad region name: " + r;
            return false;
        }
    // Emptied first, or the default id would stay accepted beside the ones given. Repeated ids
    // fall together in the set.
    appIds.clear();
    for (const auto& id : splitList(apps)) {
        if (!net::isValidToken(id)) {
            error = "bad application id: " + id;
            return false;
        }
        appIds.insert(id);
    }
    if (appIds.empty()) {
        error = "--app-id wants at least one id";
        return false;
    }
    if (!parseInt(workersText, 1, 256, n)) {
        error = "--workers wants 1 to 256";
        return false;
    }
    // Must be set before the room ports are checked below, since their range depends on the number
    // of workers.
    workers = static_cast<int>(n);
    if (!parseInt(peersText, 1, 4095, n)) {
        error = "--max-peers wants 1 to 4095";
        return false;
    }
    maxPeers = static_cast<size_t>(n);
    if (!parseInt(summaryText, 1, 86400, n)) {
        error = "--summary wants 1 to 86400 seconds";
        return false;
    }
    summarySeconds = static_cast<int>(n);
    // Zero is allowed here, unlike for the summary interval.
    if (!parseInt(drainText, 0, 86400, n)) {
        error = "--drain-seconds wants 0 to 86400";
        return false;
    }
    drainSeconds = static_cast<int>(n);
    if (!parseInt(perAddressText, 0, 4095, n)) {
        error = "--per-address wants 0 to 4095";
        return false;
    }
    connectionsPerAddress = static_cast<int>(n);
    if (!parseInt(handshakesText, 0, 100000, n)) {
        error = "--handshakes-per-address wants 0 to 100000";
        return false;
    }
    handshakesPerAddress = static_cast<double>(n);
    if (!parseInt(claimsText, 0, 100000, n)) {
        error = "--claims-per-address wants 0 to 100000";
        return false;
    }
    claimsPerAddress = static_cast<double>(n);
    roomPorts = 0;
    if (!roomPortsText.empty()) {
        // The last worker's port must fit too: with 4 workers 65532 passes, as its last port is
        // 65535, and 65533 fails. A first port of 0 skips this test, because free ports do not
        // follow one another from it.
        if (!parseInt(roomPortsText, 0, 65535, n) || (n > 0 && n + workers - 1 > 65535)) {
            error = "--room-ports wants a first port such that it and the next " + std::to_string(workers - 1) +
                    " are at most 65535";
            return false;
        }
        roomPorts = static_cast<uint16_t>(n);
    }
    // An empty host is what marks the server as off, so host and port are reset before the option
    // is looked at. The WebSocket front below works the same way.
    metricsHost.clear();
    metricsPort = 0;
    if (!metrics.empty() && !parseHostPort(metrics, metricsHost, metricsPort)) {
        error = "--metrics wants a numeric HOST:PORT, got " + metrics;
        return false;
    }
    websocketHost.clear();
    websocketPort = 0;
    if (!websocket.empty() && !parseListenAddress(websocket, websocketHost, websocketPort)) {
        error = "--websocket wants a numeric HOST:PORT or [IPv6]:PORT, got " + websocket;
        return false;
    }
    allowOrigins = splitList(origins);
    for (const auto& o : allowOrigins)
        if (!isOriginText(o)) {
            error = "--allow-origin wants scheme://host[:port] origins, got " + o;
            return false;
        }
    if (!RelayLog::parseLevel(level, logLevel)) {
        error = "--log-level wants error, warn, info or debug, got " + level;
        return false;
    }
    // Only debug is brought down to info; error and warn already show less and stay as chosen.
    if (quiet && logLevel == LogLevel::Debug) logLevel = LogLevel::Info;
    logEvents = false;
    if (advertiseHost.empty()) advertiseHost = listenHost == "0.0.0.0" ? "127.0.0.1" : listenHost;
    return true;
}

} // namespace relay
