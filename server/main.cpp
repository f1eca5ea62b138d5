// pindol-relay: the name server, matchmaker and room hosts the game's online battle connects to.
#include <csignal>
#include <cstdio>
#include <memory>

#include "MetricsServer.h"
#include "Relay.h"

namespace {
relay::Relay* gRelay = nullptr;
volatile std::sig_atomic_t gTerms = 0;
// SIGTERM drains: no new players, running rooms finish. A second SIGTERM, or SIGINT, stops
// at once. Both only set the relay's atomic flags.
void onSignal(int sig) {
    if (!gRelay) return;
    if (sig == SIGTERM && gTerms++ == 0) gRelay->drain();
    else gRelay->stop();
}
} // namespace

int main(int argc, char** argv) {
    relay::RelayOptions options;
    std::string error;
    bool help = false;
    if (!options.parse(argc, argv, error, help)) {
        std::fprintf(help ? stdout : stderr, "%s\n", error.c_str());
        return help ? 0 : 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    // A hang-up (a closed terminal, a reload by habit) is ignored: the log is standard
    // output, which has nothing to reopen.
    std::signal(SIGHUP, SIG_IGN);
    relay::Relay relay(options);
    if (!relay.start(error)) {
        std::fprintf(stderr, "pindol-relay: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<relay::MetricsServer> metrics;
    if (!options.metricsHost.empty()) {
        metrics = std::make_unique<relay::MetricsServer>(relay);
        if (!metrics->start(options.metricsHost, options.metricsPort)) {
            std::fprintf(stderr, "pindol-relay: cannot serve metrics on %s:%u\n", options.metricsHost.c_str(),
                         options.metricsPort);
            return 1;
        }
        relay::RelayLog::info("metrics: /healthz and /metrics on http://" + options.metricsHost + ":" +
                              std::to_string(metrics->port()));
    }
    gRelay = &relay;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    relay.run();
    gRelay = nullptr;
    if (metrics) metrics->stop();
    return 0;
}
