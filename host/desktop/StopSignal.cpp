// SIGTERM, SIGINT and SIGHUP as a polite request to stop a headless run, and SIGPIPE ignored.
#include "StopSignal.h"

#include <csignal>
#include <initializer_list>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t closeInputOnStop = 0;

extern "C" void onStopSignal(int signo) {
    // Only async-signal-safe work here: note it, and end a blocked read of the script.
    if (stopSignal == 0) stopSignal = signo;
    if (closeInputOnStop) ::close(STDIN_FILENO);
}

} // namespace

void installStopSignals(bool closeInput) {
    closeInputOnStop = closeInput ? 1 : 0;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocked read returns instead of waiting on
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) sigaction(signo, &action, nullptr);
    ignoreBrokenPipe();
}

void ignoreBrokenPipe() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

int pendingStopSignal() { return stopSignal; }

void clearStopSignal() { stopSignal = 0; }
