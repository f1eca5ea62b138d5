// SIGTERM, SIGINT and SIGHUP as a polite request to stop a headless run, and SIGPIPE ignored.
#pragma once

// Installs the handlers (once per process). A stop signal only records its number; with
// `closeInput` it also closes standard input, so a driver blocked reading its script wakes up
// at once instead of waiting for a line that never comes. SIGPIPE is ignored, so a closed
// answer pipe shows as a failed write rather than killing the process.
void installStopSignals(bool closeInput);
// Only ignores SIGPIPE (a window gets its stop requests from SDL as quit events).
void ignoreBrokenPipe();
// The stop signal received, 0 while none was.
int pendingStopSignal();
// Forgets a received signal (tests).
void clearStopSignal();
