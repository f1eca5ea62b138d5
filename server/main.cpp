// pindol-relay: the name server, matchmaker and room hosts the game's online battle connects to.
#include <csignal>
#include <cstdio>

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
    gRelay = &relay;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    relay.run();
    gRelay = nullptr;
    return 0;
}
