// pindol-relay: the name server, matchmaker and room hosts the game's online battle connects to.
#include <csignal>
#include <cstdio>

#include "Relay.h"

namespace {
relay::Relay* gRelay = nullptr;
void onSignal(int) {
    if (gRelay) gRelay->stop(); // only sets an atomic flag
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
